#include "netmodel/NumberIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vq {
namespace {

// Numbers filed by hashes whose low bits, the only ones the index keeps, meet often: in runs at the
// start of the slots, in runs that wrap past their end, and spread. Across growth and erasures every
// number stays found under its own key, never under another key of the same bits, and an erased one
// is found no more.
TEST(NumberIndexTest, NumbersStayFoundUnderTheirOwnKeysAcrossGrowthAndErasures) {
    struct Case {
        const char* name;
        size_t (*hash)(uint32_t key);
    };
    const Case cases[] = {
        {"clustered", [](uint32_t key) { return size_t(key % 5) | size_t(key) << 40; }},
        {"wrapping", [](uint32_t key) { return size_t(0xFFFF'FFFFu - key % 3) | size_t(key) << 40; }},
        {"spread", [](uint32_t key) { return size_t(MixBits(key)); }},
    };
    constexpr uint32_t Count = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object n has key keys[n]; the key of number n is 7 * n + 1, so that no key is a number.
        std::vector<uint32_t> keys;
        NumberIndex index;
        const auto find = [&](uint32_t key) {
            return index.Find(c.hash(key), [&](uint32_t number) { return keys[number] == key; });
        };
        const auto erase = [&](uint32_t key) {
            return index.Erase(c.hash(key), [&](uint32_t number) { return keys[number] == key; });
        };
        for (uint32_t n = 0; n < Count; ++n) {
            keys.push_back(7 * n + 1);
            index.Insert(c.hash(keys[n]), n);
        }
        for (uint32_t n = 0; n < Count; n += 3)
            ASSERT_EQ(erase(keys[n]), n);
        EXPECT_EQ(index.Size(), Count - Count / 3);
        for (uint32_t n = 0; n < Count; ++n) {
            ASSERT_EQ(find(keys[n]), n % 3 == 0 ? NumberIndex::kNone : n) << n;
            ASSERT_EQ(find(keys[n] + 1), NumberIndex::kNone) << n;
        }
        EXPECT_EQ(erase(keys[0]), NumberIndex::kNone);
        // The erased keys filed again under new numbers.
        for (uint32_t n = 0; n < Count; n += 3) {
            keys.push_back(keys[n]);
            keys[n] = 0;
            index.Insert(c.hash(keys.back()), uint32_t(keys.size() - 1));
        }
        for (uint32_t n = 0; n < keys.size(); ++n) {
            if (keys[n] != 0) {
                ASSERT_EQ(find(keys[n]), n) << n;
            }
        }
        index.Clear();
        EXPECT_EQ(find(keys[1]), NumberIndex::kNone);
        EXPECT_EQ(index.Size(), 0u);
    }
}

} // namespace
} // namespace vq
