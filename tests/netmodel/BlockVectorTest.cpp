#include "netmodel/BlockVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vq {
namespace {

using Blocks = BlockVector<uint32_t, 3>; // blocks of 8, so that a few elements span several

// Grown one element at a time, or after room was reserved (within the first block and beyond it),
// every element keeps its number and its place: growing never moves what is held, and adding up
// to the room reserved takes no new block.
TEST(BlockVectorTest, ElementsKeepTheirNumbersAndPlacesAsTheSequenceGrows) {
    for (size_t reserved : {size_t(0), size_t(5), size_t(8), size_t(21)}) {
        SCOPED_TRACE(reserved);
        Blocks items;
        items.reserve(reserved);
        std::vector<const uint32_t*> places;
        for (uint32_t n = 0; n < 40; ++n) {
            if (n < reserved && n > 0) {
                EXPECT_EQ(&items[n - 1], places.back()) << "moved within its room";
            }
            items.emplace_back() = 3 * n;
            places.push_back(&items[n]);
            ASSERT_EQ(items.size(), n + 1u);
        }
        for (uint32_t n = 0; n < 40; ++n) {
            EXPECT_EQ(items[n], 3 * n) << n;
            // The first block may move while it grows to a whole block; later ones never do.
            if (n >= Blocks::kBlock || n < reserved) {
                EXPECT_EQ(&items[n], places[n]) << n;
            }
        }
    }
}

TEST(BlockVectorTest, ClearedOrReleasedSequenceStartsAgainFromNumberZero) {
    Blocks items;
    for (uint32_t n = 0; n < 20; ++n)
        items.emplace_back() = n;
    items.clear();
    EXPECT_EQ(items.size(), 0u);
    items.emplace_back() = 7;
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], 7u);
    items.release();
    EXPECT_EQ(items.size(), 0u);
    items.reserve(30);
    for (uint32_t n = 0; n < 30; ++n)
        items.emplace_back() = n;
    EXPECT_EQ(items.size(), 30u);
    EXPECT_EQ(items[29], 29u);
}

} // namespace
} // namespace vq
