#include "netmodel/FlatMap.h"

#include <gtest/gtest.h>
#include <random>
#include <type_traits>
#include <unordered_map>

namespace vq {
namespace {

// A hash that piles keys onto a few homes, so that erasing has long runs to close up.
struct CrowdingHash {
    size_t operator()(uint32_t key) const noexcept { return key % 5; }
};

// The same, with free slots marked by a key never filed instead of a flag.
struct CrowdingMarkingHash : CrowdingHash {
    template <typename Key> static Key FreeKey() { return ~Key(0); }
};

// A value with tail padding, where a flagged slot keeps its flag: filing whole values must leave
// the flag as it is.
struct Padded {
    int64_t number = 0;
    int32_t check = 0;
    friend bool operator==(const Padded&, const Padded&) = default;
};

template <typename Value> Value ValueOf(int step) {
    if constexpr (std::is_same_v<Value, Padded>)
        return Padded{step, ~step};
    else
        return step;
}

template <typename H, typename V> struct Kind {
    using Hash = H;
    using Value = V;
};
template <typename K> class FlatMapTest : public testing::Test {};
using Kinds = testing::Types<Kind<CrowdingHash, int>, Kind<CrowdingMarkingHash, int>, Kind<CrowdingHash, Padded>>;
TYPED_TEST_SUITE(FlatMapTest, Kinds);

// Random inserts and erases over a small key range, checked against the standard map after each
// step: every key is found exactly while it is in, also across growth, reserving and backward
// shifts.
TYPED_TEST(FlatMapTest, FindsWhatWasPutAndNotWhatWasErased) {
    std::mt19937 random(3);
    using Value = typename TypeParam::Value;
    FlatMap<uint32_t, Value, typename TypeParam::Hash> map;
    std::unordered_map<uint32_t, Value> reference;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t key = random() % 200;
        if (random() % 3 == 0) {
            EXPECT_EQ(map.Erase(key), reference.erase(key) == 1);
        } else {
            auto [value, created] = map.Emplace(key);
            EXPECT_EQ(created, reference.count(key) == 0);
            *value = ValueOf<Value>(step);
            reference[key] = ValueOf<Value>(step);
        }
        if (step % 777 == 0) map.Reserve(map.Size() + 150);
        if (step % 5000 == 4999) {
            map.Clear();
            reference.clear();
        }
        ASSERT_EQ(map.Size(), reference.size());
        for (uint32_t probe = 0; probe < 200; ++probe) {
            const Value* found = map.Find(probe);
            auto it = reference.find(probe);
            ASSERT_EQ(found != nullptr, it != reference.end()) << "step " << step << " key " << probe;
            if (found != nullptr) {
                ASSERT_EQ(*found, it->second);
            }
        }
    }
}

// Pointer maps also file small numbers as keys (interface numbers, null for interface 0): none of
// them may be taken for a free slot.
TEST(FlatMapPointerKeys, NullAndSmallNumbersAreKeys) {
    FlatMap<const void*, int, PointerHash> map;
    for (uintptr_t number = 0; number < 40; ++number)
        *map.Emplace(reinterpret_cast<const void*>(number)).first = int(number) + 1;
    int visited = 0;
    map.ForEach([&](const void*, int) { ++visited; });
    EXPECT_EQ(visited, 40);
    for (uintptr_t number = 0; number < 40; ++number) {
        const int* found = map.Find(reinterpret_cast<const void*>(number));
        ASSERT_NE(found, nullptr) << number;
        EXPECT_EQ(*found, int(number) + 1);
    }
    EXPECT_TRUE(map.Erase(nullptr));
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_EQ(map.Size(), 39u);
}

// A map whose first table holds a single entry grows through every size from there, and keeps
// finding each key on the way; crowded homes make each growth refile long runs.
TEST(FlatMapSmallFirstTable, GrowsFromOneEntryKeepingEveryKey) {
    FlatMap<uint32_t, int, CrowdingMarkingHash, 2> map;
    EXPECT_EQ(map.Find(7), nullptr);
    for (uint32_t key = 0; key < 40; ++key) {
        *map.Emplace(key).first = int(key) * 3;
        for (uint32_t probe = 0; probe <= key + 1; ++probe) {
            const int* found = map.Find(probe);
            ASSERT_EQ(found != nullptr, probe <= key) << key << " " << probe;
            if (found) {
                ASSERT_EQ(*found, int(probe) * 3);
            }
        }
    }
    for (uint32_t key = 0; key < 40; key += 2)
        EXPECT_TRUE(map.Erase(key));
    EXPECT_EQ(map.Size(), 20u);
    for (uint32_t key = 0; key < 40; ++key)
        EXPECT_EQ(map.Find(key) != nullptr, key % 2 == 1) << key;
}

} // namespace
} // namespace vq
