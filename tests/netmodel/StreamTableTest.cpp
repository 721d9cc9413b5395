#include "netmodel/StreamTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vq {
namespace {

Tuple* Answer(uintptr_t n) {
    return reinterpret_cast<Tuple*>(n * 64);
}

StreamKey KeyFor(uint32_t n) {
    StreamKey key;
    key.network[0] = uint8_t(n);
    key.network[1] = uint8_t(n >> 8);
    key.network[2] = uint8_t(n >> 16);
    return key;
}

// Thousands of streams across growth: each answers its own tuple at its own stamp, and a key that
// differs from a filed one in any single part, down to the last flag, is a different stream.
TEST(StreamTableTest, EveryKeyAnswersItsOwnTuple) {
    StreamTable table;
    for (uint32_t n = 0; n < 5000; ++n)
        table.Store(KeyFor(n), Answer(n + 1), 7);
    EXPECT_EQ(table.Size(), 5000u);
    for (uint32_t n = 0; n < 5000; ++n)
        ASSERT_EQ(table.Find(KeyFor(n), 7), Answer(n + 1)) << n;
    EXPECT_EQ(table.Find(KeyFor(5000), 7), nullptr);

    const StreamKey filed = KeyFor(1);
    StreamKey other = filed;
    other.interface = 1;
    EXPECT_EQ(table.Find(other, 7), nullptr);
    other = filed;
    other.protocols[FrameView::Application] = 80;
    EXPECT_EQ(table.Find(other, 7), nullptr);
    other = filed;
    other.macs[11] = 1;
    EXPECT_EQ(table.Find(other, 7), nullptr);
    other = filed;
    other.network[19] = 1;
    EXPECT_EQ(table.Find(other, 7), nullptr);
    other = filed;
    other.flags |= StreamKey::DestinationLookupOnly;
    EXPECT_EQ(table.Find(other, 7), nullptr);
}

// An answer holds only at the stamp it was filed at; filing again refreshes it in place.
TEST(StreamTableTest, AnswerHoldsOnlyAtItsStamp) {
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), 100);
    EXPECT_EQ(table.Find(KeyFor(1), 100), Answer(1));
    EXPECT_EQ(table.Find(KeyFor(1), 101), nullptr);
    EXPECT_EQ(table.Find(KeyFor(1), 99), nullptr);
    table.Store(KeyFor(1), Answer(2), 101);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(KeyFor(1), 101), Answer(2));
    EXPECT_EQ(table.Find(KeyFor(1), 100), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find(KeyFor(1), 101), nullptr);
    EXPECT_EQ(table.Size(), 0u);
}

// Slots hold 32 bits of a stamp: a stamp 2^32 further on never matches the old slot, and filing
// one that far empties the table rather than letting an old answer wrap around into validity.
TEST(StreamTableTest, StampsFarApartNeverMatch) {
    constexpr uint64_t Wrap = uint64_t(std::numeric_limits<uint32_t>::max()) + 1;
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), 5);
    EXPECT_EQ(table.Find(KeyFor(1), 5 + Wrap), nullptr);
    table.Store(KeyFor(2), Answer(2), 5 + Wrap - 1);
    EXPECT_EQ(table.Size(), 2u);
    table.Store(KeyFor(3), Answer(3), 5 + 2 * Wrap);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(KeyFor(1), 5), nullptr);
    EXPECT_EQ(table.Find(KeyFor(1), 5 + 2 * Wrap), nullptr);
    EXPECT_EQ(table.Find(KeyFor(3), 5 + 2 * Wrap), Answer(3));
    EXPECT_EQ(table.Find(KeyFor(3), 5 + Wrap), nullptr);
}

} // namespace
} // namespace vq
