#include "FailingAllocations.h"
#include "netmodel/HostIndexElementMAC.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace vq {
namespace {

// Lists only compare host pointers, so stand-ins that are never read will do.
HostAddress* Host(int n) {
    static char storage[64];
    return reinterpret_cast<HostAddress*>(&storage[n]);
}

NameKey Key(int n) {
    return NameKey{uint64_t(0x0A000000 + n), 0};
}

// A router's MAC: one list per address, searched in place while few and through the index once
// many, which must still find every key after lists in the middle were dropped.
TEST(HostIndexElementTest, AddressListsStayFoundAcrossGrowthAndDrops) {
    for (int count : {3, 40}) {
        HostIndexElementMAC::AddressMap map;
        for (int n = 0; n < count; ++n)
            map[Key(n)].push_back(Host(n));
        ASSERT_EQ(map.size(), size_t(count));
        for (int n = 0; n < count; ++n)
            ASSERT_EQ(map[Key(n)], HostAddressList{Host(n)}) << count << " " << n;
        EXPECT_EQ(map.size(), size_t(count));

        // Every other host leaves; their lists empty and go.
        for (int n = 0; n < count; n += 2)
            map.RemoveHost(Host(n));
        map.DropEmptyLists();
        EXPECT_EQ(map.size(), size_t(count / 2));
        for (int n = 0; n < count; ++n) {
            HostAddressList* list = map.Find(Key(n));
            if (n % 2 == 0)
                EXPECT_EQ(list, nullptr) << count << " " << n;
            else
                ASSERT_TRUE(list != nullptr && *list == HostAddressList{Host(n)}) << count << " " << n;
        }
    }
}

// Running out of memory while adding an address leaves the lists as they were, also when the add
// would have built the index.
TEST(HostIndexElementTest, FailedAddLeavesTheMapAsItWas) {
    for (int count : {3, 8, 40}) {
        HostIndexElementMAC::AddressMap map;
        for (int n = 0; n < count; ++n)
            map[Key(n)].push_back(Host(n));
        for (int failAt = 0;; ++failAt) {
            try {
                test::FailingAllocations failing(failAt);
                map[Key(100)];
                break;
            } catch (const std::bad_alloc&) {
                ASSERT_EQ(map.size(), size_t(count)) << failAt;
                ASSERT_EQ(map.Find(Key(100)), nullptr) << failAt;
                for (int n = 0; n < count; ++n)
                    ASSERT_NE(map.Find(Key(n)), nullptr) << count << " " << failAt << " " << n;
            }
        }
        EXPECT_EQ(map.size(), size_t(count + 1));
        EXPECT_NE(map.Find(Key(100)), nullptr);
    }
}

// A list keeps one host in place and moves to its own array at the second: erasing at every
// place of every size, and adding again to a list emptied either way, keeps the hosts and their
// order; an add that runs out of memory leaves the list as it was.
TEST(HostIndexElementTest, AddressListsKeepTheirHostsInOrderAcrossEveryShape) {
    auto contents = [](const HostAddressList& list) { return std::vector<HostAddress*>(list.begin(), list.end()); };
    for (int size = 1; size <= 4; ++size) {
        for (int at = 0; at < size; ++at) {
            SCOPED_TRACE(testing::Message() << "size " << size << " erase at " << at);
            HostAddressList list;
            std::vector<HostAddress*> expected;
            for (int n = 0; n < size; ++n) {
                list.push_back(Host(n));
                expected.push_back(Host(n));
            }
            list.erase(list.begin() + at);
            expected.erase(expected.begin() + at);
            ASSERT_EQ(contents(list), expected);
            while (!list.empty())
                list.pop_back();
            list.push_back(Host(10));
            list.push_back(Host(11));
            EXPECT_EQ(contents(list), (std::vector<HostAddress*>{Host(10), Host(11)}));
        }
    }
    for (int size = 0; size <= 3; ++size) {
        HostAddressList list;
        for (int n = 0; n < size; ++n)
            list.push_back(Host(n));
        const std::vector<HostAddress*> before = contents(list);
        for (int failAt = 0;; ++failAt) {
            try {
                test::FailingAllocations failing(failAt);
                list.push_back(Host(20));
                break;
            } catch (const std::bad_alloc&) {
                ASSERT_EQ(contents(list), before) << size << " " << failAt;
            }
        }
        EXPECT_EQ(list.size(), size_t(size + 1));
        EXPECT_EQ(list[size_t(size)], Host(20));
    }
}

} // namespace
} // namespace vq
