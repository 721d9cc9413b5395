#include "capture/decode/DecoderTable.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

using Factory = int (*)();

template <int V> int Make() {
    return V;
}

// Identifiers that crowd a small slot array: 0 (which an empty slot also holds), neighbours, the
// largest value and values that differ only in high bits.
constexpr std::array<DecoderTable<Factory, 9>::Row, 9> kRows{{
    {0, Make<1>},
    {3, Make<2>},
    {4, Make<3>},
    {0x0800, Make<4>},
    {0x1800, Make<5>},
    {0x8035, Make<6>},
    {0x8137, Make<7>},
    {0xFF19, Make<8>},
    {0xFFFF, Make<9>},
}};
constexpr DecoderTable<Factory, 9> kTable(kRows, Make<0>);

Factory Search(uint16_t identifier) {
    for (const auto& row : kRows)
        if (row.identifier == identifier) return row.create;
    return Make<0>;
}

TEST(DecoderTableTest, EveryIdentifierFindsItsRowOrTheFallback) {
    for (uint32_t identifier = 0; identifier <= 0xFFFF; ++identifier) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(kTable.Find(uint16_t(identifier)), Search(uint16_t(identifier)));
        EXPECT_EQ(kTable.Has(uint16_t(identifier)), Search(uint16_t(identifier)) != Make<0>);
    }
}

TEST(DecoderTableTest, WithoutARowForZeroZeroGetsTheFallback) {
    constexpr DecoderTable<Factory, 2> table({{{53, Make<1>}, {0xE000, Make<2>}}}, Make<0>);
    EXPECT_EQ(table.Find(0), Make<0>);
    EXPECT_EQ(table.Find(53), Make<1>);
    EXPECT_EQ(table.Find(0xE000), Make<2>);
    EXPECT_FALSE(table.Has(0));
}

} // namespace
} // namespace vq::test
