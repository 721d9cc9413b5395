#include "FailingAllocations.h"
#include "netmodel/HostIndex.h"
#include "netmodel/HostIndexElementMAC.h"
#include "netmodel/HostIndexElementNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

namespace vq {
namespace {

// Lists only compare host pointers, so stand-ins that are never read will do, aligned as hosts are.
HostAddress* Host(int n) {
    static void* storage[64];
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

// A MAC's IPX lists live apart, made with the first IPX address: an add that runs out of memory at
// any point leaves the element as it was, and the last IPX host to leave takes the lists with it.
TEST(HostIndexElementTest, IpxListsComeAndGoWithTheirHosts) {
    for (bool withIp : {false, true}) {
        SCOPED_TRACE(withIp ? "beside an IP list" : "alone");
        HostIndexElementMAC element;
        if (withIp) element.IpList(Key(1)).push_back(Host(1));
        for (int failAt = 0;; ++failAt) {
            try {
                test::FailingAllocations failing(failAt);
                element.IpxList(Key(2)).push_back(Host(2));
                break;
            } catch (const std::bad_alloc&) {
                element.DropEmptyParts();
                ASSERT_EQ(element.GetIpxMap(), nullptr) << failAt;
                ASSERT_EQ(element.IsEmpty(), !withIp) << failAt;
            }
        }
        element.IpxList(Key(3)).push_back(Host(3));
        ASSERT_NE(element.GetIpxMap(), nullptr);
        EXPECT_EQ(element.GetIpxMap()->size(), 2u);
        EXPECT_TRUE(element.Contains(Host(3)));
        EXPECT_EQ(element.Count(), (withIp ? 1 : 0) + 2);
        element.Remove(Host(2));
        EXPECT_EQ(element.GetIpxMap()->size(), 1u);
        element.Remove(Host(3));
        EXPECT_EQ(element.GetIpxMap(), nullptr);
        EXPECT_FALSE(element.Contains(Host(3)));
        EXPECT_EQ(element.IsEmpty(), !withIp);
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

// Keys spread over the dump buckets, several to a bucket.
NameKey SpreadKey(int n) {
    return NameKey{uint64_t(n) * 0x9E3779B1u, 0};
}

// The index lists its keys bucket by bucket, the last filed first: `filed` holds each key and the
// order it was filed in.
template <typename Element>
void ExpectListedInBucketOrder(const HostIndex<Element>& index, std::vector<std::pair<NameKey, uint64_t>> filed) {
    std::sort(filed.begin(), filed.end(), [](const auto& a, const auto& b) {
        const unsigned bucketA = NameKeyBucket(a.first), bucketB = NameKeyBucket(b.first);
        return bucketA != bucketB ? bucketA < bucketB : a.second > b.second;
    });
    const auto listed = index.Ordered();
    ASSERT_EQ(listed.size(), filed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        ASSERT_EQ(listed[i].first, filed[i].first) << i;
        ASSERT_EQ(listed[i].second, index.Find(filed[i].first)) << i;
    }
}

// Elements are filed in records that never move and are taken again once erased: an element stays
// where it was made while others come and go, an erased key is found no more, one filed again is
// the most recent of its bucket, and the listing stays bucket by bucket, newest first. Each element
// keeps the stamp it was made with until stamped again.
TEST(HostIndexElementTest, HostIndexKeepsElementsInPlaceAndListsThemInBucketOrder) {
    HostIndex<HostIndexElementNetwork> index;
    std::vector<std::pair<NameKey, uint64_t>> filed; // key, order filed in
    uint64_t order = 0;
    std::vector<HostIndexElementNetwork*> made;
    auto create = [&](int n) {
        HostIndexElementNetwork& element = index.Create(SpreadKey(n), uint64_t(n));
        element.List(HostIndexElementNetwork::Auth).push_back(Host(1));
        filed.push_back({SpreadKey(n), order++});
        return &element;
    };
    // Past two blocks of records.
    for (int n = 0; n < 600; ++n)
        made.push_back(create(n));
    for (int n = 0; n < 600; ++n) {
        ASSERT_EQ(&index.Create(SpreadKey(n), 0), made[n]) << n;
        ASSERT_EQ(*index.StampOf(SpreadKey(n)), uint64_t(n)) << n;
        if (n % 2 == 0) made[n]->Remove(Host(1));
        index.EraseIfEmpty(SpreadKey(n));
    }
    index.EraseIfEmpty(SpreadKey(5000));
    EXPECT_EQ(index.StampOf(SpreadKey(5000)), nullptr);
    EXPECT_FALSE(index.Stamp(SpreadKey(5000), 1));
    ASSERT_EQ(index.GetCount(), 300);
    for (int n = 0; n < 600; ++n)
        ASSERT_EQ(index.Find(SpreadKey(n)), n % 2 == 0 ? nullptr : made[n]) << n;

    // The odd keys as they were filed, then new keys in the erased records and an erased key again.
    filed.clear();
    order = 0;
    for (int n = 1; n < 600; n += 2)
        filed.push_back({SpreadKey(n), order++});
    for (int n = 1000; n < 1150; ++n)
        create(n);
    HostIndexElementNetwork* again = create(0);
    for (int n = 1; n < 600; n += 2) {
        ASSERT_EQ(index.Find(SpreadKey(n)), made[n]) << n;
        ASSERT_EQ(*index.StampOf(SpreadKey(n)), uint64_t(n)) << n;
    }
    EXPECT_EQ(index.Find(SpreadKey(0)), again);
    // A record taken again carries its new key's stamp, not the erased key's.
    EXPECT_EQ(*index.StampOf(SpreadKey(1000)), 1000u);
    EXPECT_TRUE(index.Stamp(SpreadKey(1000), 7777));
    EXPECT_EQ(*index.StampOf(SpreadKey(1000)), 7777u);
    EXPECT_EQ(*index.StampOf(SpreadKey(1001)), 1001u);
    EXPECT_EQ(index.GetCount(), 451);

    ExpectListedInBucketOrder(index, filed);

    index.Clear();
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.Find(SpreadKey(1)), nullptr);
    EXPECT_TRUE(index.Ordered().empty());
    EXPECT_TRUE(index.Create(SpreadKey(1), 0).IsEmpty());
    EXPECT_EQ(index.GetCount(), 1);
}

// Running out of memory while filing a key, when the index grows (12 keys) or a new block of records
// is made (256), leaves the index as it was.
TEST(HostIndexElementTest, HostIndexFailedCreateLeavesTheIndexAsItWas) {
    for (int count : {12, 256}) {
        HostIndex<HostIndexElementMAC> index;
        for (int n = 0; n < count; ++n)
            index.Create(SpreadKey(n), 0).Primary().push_back(Host(1));
        for (int failAt = 0;; ++failAt) {
            try {
                test::FailingAllocations failing(failAt);
                index.Create(SpreadKey(9999), 0);
                break;
            } catch (const std::bad_alloc&) {
                ASSERT_EQ(index.GetCount(), count) << failAt;
                ASSERT_EQ(index.Find(SpreadKey(9999)), nullptr) << failAt;
                ASSERT_EQ(index.Ordered().size(), size_t(count)) << failAt;
                for (int n = 0; n < count; ++n)
                    ASSERT_NE(index.Find(SpreadKey(n)), nullptr) << count << " " << failAt << " " << n;
            }
        }
        EXPECT_EQ(index.GetCount(), count + 1);
        EXPECT_TRUE(index.Find(SpreadKey(9999))->IsEmpty());
    }
}

} // namespace

class HostIndexTestAccess {
public:
    // As if that many records had been filed before.
    template <typename Element> static void SetNextOrder(HostIndex<Element>& index, uint64_t order) {
        index.m_NextOrder = order;
    }
    template <typename Element> static uint64_t LastOrder(const HostIndex<Element>&) {
        return HostIndex<Element>::kFreeOrder - 1;
    }
};

namespace {

// Keys that differ in their extension alone are filed apart, every extension bit kept; and once the
// orders run out the records filed are numbered again from the start, the listing still bucket by
// bucket, newest first, and later keys still after earlier ones.
TEST(HostIndexElementTest, HostIndexKeepsKeysApartAndInOrderPastTheLastOrder) {
    HostIndex<HostIndexElementMAC> index;
    std::vector<NameKey> filed; // oldest first
    auto create = [&](NameKey key) {
        ASSERT_EQ(index.Find(key), nullptr);
        index.Create(key, 0).Primary().push_back(Host(1));
        filed.push_back(key);
    };
    for (int n = 0; n < 20; ++n)
        for (uint64_t extension : {uint64_t(0), uint64_t(1), uint64_t(0xFFFF)})
            create(NameKey{SpreadKey(n).value, extension});
    for (int n = 0; n < 20; n += 3) {
        index.Find(filed[size_t(n)])->Remove(Host(1));
        index.EraseIfEmpty(filed[size_t(n)]);
    }
    std::erase_if(filed, [&](const NameKey& key) { return index.Find(key) == nullptr; });
    HostIndexTestAccess::SetNextOrder(index, HostIndexTestAccess::LastOrder(index) - 3);
    for (int n = 20; n < 30; ++n)
        create(NameKey{SpreadKey(n).value, uint64_t(n) << 8});

    std::vector<std::pair<NameKey, uint64_t>> expected;
    for (size_t at = 0; at < filed.size(); ++at)
        expected.push_back({filed[at], at});
    ExpectListedInBucketOrder(index, expected);
}

} // namespace
} // namespace vq
