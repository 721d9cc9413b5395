#include "netmodel/StreamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace vq {
namespace {

Tuple* Answer(uintptr_t n) {
    return reinterpret_cast<Tuple*>(n * 64);
}

// The answer the table gives while the model stands where it stood.
Tuple* Current(const StreamTable& table, const StreamKey& key, uint64_t stamp) {
    const StreamTable::Slot* slot = table.Find(key);
    return slot != nullptr && table.IsCurrent(*slot, stamp) ? slot->tuple : nullptr;
}

const uint8_t Mac[6] = {2, 0, 0, 0, 0, 1};

// A stream whose every part is set: a change to any one of them makes another stream.
struct Parts {
    uint16_t interface = 3;
    uint16_t etherType = 0x8137;
    FrameView::ProtocolIds protocols{1, 2, 3, 4, 5, 6};
    std::array<uint8_t, 6> macs[2] = {{2, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 2}};
    std::array<uint8_t, 10> ipx[2] = {{0, 0, 0, 9, 2, 0, 0, 0, 0, 1}, {0, 0, 0, 9, 2, 0, 0, 0, 0, 2}};
    bool lookupOnly = false;

    StreamKey Key() const {
        StreamKey key;
        key.SetLayers(interface, etherType, protocols);
        key.SetMacs(macs[0].data(), macs[1].data());
        key.SetIpx(ipx[0].data(), ipx[1].data());
        if (lookupOnly) key.SetFlag(StreamKey::DestinationLookupOnly);
        return key;
    }
};

StreamKey KeyFor(uint32_t n) {
    const uint8_t ip[4] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    StreamKey key;
    key.SetMacs(Mac, Mac);
    key.SetIpv4(ip, ip);
    key.SetPorts(uint16_t(n), 80);
    return key;
}

// Thousands of streams across growth: each answers its own tuple at its own stamp, and a key that
// differs from a filed one in any single part, down to the last flag, is a different stream.
TEST(StreamTableTest, EveryKeyAnswersItsOwnTuple) {
    StreamTable table;
    for (uint32_t n = 0; n < 5000; ++n)
        table.Store(KeyFor(n), Answer(n + 1), 7, 0, false);
    EXPECT_EQ(table.Size(), 5000u);
    for (uint32_t n = 0; n < 5000; ++n)
        ASSERT_EQ(Current(table, KeyFor(n), 7), Answer(n + 1)) << n;
    EXPECT_EQ(Current(table, KeyFor(5000), 7), nullptr);

    const Parts filed;
    table.Store(filed.Key(), Answer(9000), 7, 0, false);
    ASSERT_EQ(Current(table, filed.Key(), 7), Answer(9000));
    const std::function<void(Parts&)> changes[] = {
        [](Parts& p) { p.interface = 4; },
        [](Parts& p) { p.etherType = 0x8138; },
        [](Parts& p) { p.protocols[FrameView::DataLink] = 7; },
        [](Parts& p) { p.protocols[FrameView::Application] = 7; },
        [](Parts& p) { p.macs[0][0] = 6; },
        [](Parts& p) { p.macs[1][5] = 6; },
        [](Parts& p) { p.ipx[0][0] = 1; },
        [](Parts& p) { p.ipx[0][9] = 3; },
        [](Parts& p) { p.ipx[1][0] = 1; },
        [](Parts& p) { p.ipx[1][5] = 1; },
        [](Parts& p) { p.ipx[1][9] = 3; },
        [](Parts& p) { p.lookupOnly = true; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        Parts other;
        changes[i](other);
        EXPECT_EQ(Current(table, other.Key(), 7), nullptr) << i;
    }
    // No address differs from an address of zeros.
    StreamKey absent, zeros;
    const uint8_t zero[4] = {};
    absent.SetIpv4(nullptr, zero);
    zeros.SetIpv4(zero, zero);
    table.Store(absent, Answer(9001), 7, 0, false);
    EXPECT_EQ(Current(table, zeros, 7), nullptr);
    EXPECT_EQ(Current(table, absent, 7), Answer(9001));
}

// What a key gives back of its frame's addresses, for the look-ups started before the frame comes:
// the MACs and IPv4 addresses and ports it was made of, byte for byte, and no IPv4 address for a
// side without one or a frame of another network.
TEST(StreamTableTest, AKeyGivesBackItsAddressesAndPorts) {
    const uint8_t macs[2][6] = {{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, {0xFF, 0xFE, 0x80, 0x01, 0x7F, 0x00}};
    const uint8_t ips[2][4] = {{192, 168, 200, 1}, {10, 255, 0, 129}};
    struct Case {
        uint16_t etherType;
        bool source, destination, ports;
    };
    for (const Case c : {Case{0x0800, true, true, true}, Case{0x0806, true, false, false},
                         Case{0x0800, false, true, false}, Case{0x8137, true, true, false}}) {
        StreamKey key;
        key.SetLayers(1, c.etherType, FrameView::ProtocolIds{});
        key.SetMacs(macs[0], macs[1]);
        if (c.etherType == 0x8137) {
            const uint8_t ipx[10] = {0, 0, 0, 9, 2, 0, 0, 0, 0, 1};
            key.SetIpx(ipx, ipx);
        } else {
            key.SetIpv4(c.source ? ips[0] : nullptr, c.destination ? ips[1] : nullptr);
        }
        if (c.ports) key.SetPorts(49152, 443);
        uint8_t gotMacs[2][6] = {}, gotIps[2][4] = {};
        key.GetMacs(gotMacs[0], gotMacs[1]);
        EXPECT_EQ(std::memcmp(gotMacs, macs, sizeof macs), 0) << c.etherType;
        const std::array<bool, 2> held = key.GetIpv4(gotIps[0], gotIps[1]);
        const bool ipv4 = c.etherType != 0x8137;
        EXPECT_EQ(held[0], ipv4 && c.source) << c.etherType;
        EXPECT_EQ(held[1], ipv4 && c.destination) << c.etherType;
        for (size_t side = 0; side < 2; ++side) {
            if (held[side]) {
                EXPECT_EQ(std::memcmp(gotIps[side], ips[side], 4), 0) << side;
            }
        }
        uint16_t ports[2] = {};
        EXPECT_EQ(key.GetPorts(ports[0], ports[1]), c.ports);
        if (c.ports) {
            EXPECT_EQ((std::array{ports[0], ports[1]}), (std::array<uint16_t, 2>{49152, 443}));
        }
    }
}

// A table whose room was given back answers nothing, and files and answers again from nothing.
TEST(StreamTableTest, AReleasedTableFilesAgainFromNothing) {
    StreamTable table;
    for (uint32_t n = 0; n < 1000; ++n)
        table.Store(KeyFor(n), Answer(n + 1), 7, 0, false);
    table.Release();
    EXPECT_EQ(table.Size(), 0u);
    table.Prefetch(KeyFor(3).Hash());
    EXPECT_EQ(table.Find(KeyFor(3)), nullptr);
    for (uint32_t n = 0; n < 100; ++n)
        table.Store(KeyFor(n), Answer(n + 2), 8, 0, false);
    EXPECT_EQ(table.Size(), 100u);
    EXPECT_EQ(Current(table, KeyFor(3), 8), Answer(5));
    EXPECT_EQ(table.Find(KeyFor(100)), nullptr);
}

// A stream's first two frames file a sighting, which the next finds with the hint the last left:
// the tuple and the finder's stamp when the finder gave that answer for the tuple's own hosts and
// fields, none otherwise. The third earns a slot. Sightings outlive the room's growth, the slots'
// Clear and a flood of a million streams, and go with Release.
TEST(StreamTableTest, AStreamsFirstFramesLeaveAHintAndTheThirdASlot) {
    StreamTable table;
    const auto hash = [](uint32_t n) { return KeyFor(n).Hash(); };
    Tuple* tuple = nullptr;
    uint64_t finderStamp = 0;
    EXPECT_FALSE(table.GetSighting(hash(1), tuple, finderStamp));
    EXPECT_FALSE(table.Sight(hash(1), Answer(1), 40, true));
    EXPECT_FALSE(table.Sight(hash(2), Answer(2), 41, true));
    ASSERT_TRUE(table.GetSighting(hash(1), tuple, finderStamp));
    EXPECT_EQ(tuple, Answer(1));
    EXPECT_EQ(finderStamp, 40u);
    EXPECT_FALSE(table.Sight(hash(1), Answer(3), 42, true));
    ASSERT_TRUE(table.GetSighting(hash(1), tuple, finderStamp));
    EXPECT_EQ(tuple, Answer(3));
    EXPECT_EQ(finderStamp, 42u);
    EXPECT_FALSE(table.Sight(hash(2), Answer(2), 43, false));
    ASSERT_TRUE(table.GetSighting(hash(2), tuple, finderStamp));
    EXPECT_EQ(tuple, nullptr);
    EXPECT_TRUE(table.Sight(hash(1), Answer(3), 44, true));
    EXPECT_TRUE(table.Sight(hash(2), Answer(2), 45, true));

    const auto kept = [&](uint32_t from, uint32_t to) {
        size_t count = 0;
        for (uint32_t n = from; n < to; ++n)
            count += table.GetSighting(hash(n), tuple, finderStamp) && tuple == Answer(n) && finderStamp == n;
        return count;
    };
    for (uint32_t n = 3; n < 300'000; ++n)
        ASSERT_FALSE(table.Sight(hash(n), Answer(n), n, true)) << n;
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_GT(kept(3, 300'000), size_t(270'000));

    // Past its largest room a sighting may take the place of one before it.
    for (uint32_t n = 300'000; n < 1'300'000; ++n)
        table.Sight(hash(n), Answer(n), n, true);
    EXPECT_GT(kept(300'000, 1'300'000), size_t(800'000));

    table.Release();
    EXPECT_FALSE(table.GetSighting(hash(1'299'999), tuple, finderStamp));
    EXPECT_FALSE(table.Sight(hash(1'299'999), Answer(1), 1, true));
}

// An answer holds only at the stamp it was filed at; filing again refreshes it in place.
TEST(StreamTableTest, AnswerHoldsOnlyAtItsStamp) {
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), 100, 0, false);
    EXPECT_EQ(Current(table, KeyFor(1), 100), Answer(1));
    EXPECT_EQ(Current(table, KeyFor(1), 101), nullptr);
    EXPECT_EQ(Current(table, KeyFor(1), 99), nullptr);
    table.Store(KeyFor(1), Answer(2), 101, 0, false);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(Current(table, KeyFor(1), 101), Answer(2));
    EXPECT_EQ(Current(table, KeyFor(1), 100), nullptr);
    table.Clear();
    EXPECT_EQ(Current(table, KeyFor(1), 101), nullptr);
    EXPECT_EQ(table.Size(), 0u);
}

// Refreshing the slot a look-up found answers as filing the key again would; stamps that do not fit
// the table's bases are refused with the slot untouched, for Store to empty the table instead.
TEST(StreamTableTest, RefreshFilesInTheFoundSlotOnlyWithinTheBases) {
    constexpr uint64_t Wrap = uint64_t(std::numeric_limits<uint32_t>::max()) + 1;
    constexpr uint64_t Half = Wrap / 2;
    constexpr uint64_t First = 3 * Wrap;
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), First, 40, false);
    table.Store(KeyFor(2), Answer(2), First, 40, false);
    ASSERT_TRUE(table.Refresh(*table.Find(KeyFor(1)), Answer(3), First + 5, 40 + 0xFFFE, true));
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(Current(table, KeyFor(1), First + 5), Answer(3));
    EXPECT_EQ(Current(table, KeyFor(2), First), Answer(2));
    uint64_t finderStamp = 0;
    EXPECT_TRUE(table.GetFinderStamp(*table.Find(KeyFor(1)), finderStamp));
    EXPECT_EQ(finderStamp, 40u + 0xFFFE);
    // Another key's stamp may trail the first one filed by up to half the range.
    ASSERT_TRUE(table.Refresh(*table.Find(KeyFor(2)), Answer(2), First - Half, 40, false));
    EXPECT_EQ(Current(table, KeyFor(2), First - Half), Answer(2));
    struct Case {
        uint64_t stamp, finderStamp;
    };
    const Case refused[] = {
        {First - Half - 1, 41}, {First - Half + Wrap, 41}, {First + 5, 39}, {First + 5, 40 + 0xFFFF}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.stamp);
        EXPECT_FALSE(table.Refresh(*table.Find(KeyFor(1)), Answer(4), c.stamp, c.finderStamp, false));
        EXPECT_EQ(Current(table, KeyFor(1), First + 5), Answer(3));
    }
}

// Slots hold 32 bits of a stamp: a stamp 2^32 further on never matches the old slot, and filing
// one too far from the base empties the table rather than letting an old answer wrap around into
// validity.
TEST(StreamTableTest, StampsFarApartNeverMatch) {
    constexpr uint64_t Wrap = uint64_t(std::numeric_limits<uint32_t>::max()) + 1;
    constexpr uint64_t Half = Wrap / 2;
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), 5, 0, false);
    EXPECT_EQ(Current(table, KeyFor(1), 5 + Wrap), nullptr);
    table.Store(KeyFor(2), Answer(2), Wrap - 1, 0, false);
    EXPECT_EQ(table.Size(), 2u);
    table.Store(KeyFor(3), Answer(3), 5 + 2 * Wrap, 0, false);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(Current(table, KeyFor(1), 5), nullptr);
    EXPECT_EQ(Current(table, KeyFor(1), 5 + 2 * Wrap), nullptr);
    EXPECT_EQ(Current(table, KeyFor(3), 5 + 2 * Wrap), Answer(3));
    EXPECT_EQ(Current(table, KeyFor(3), 5 + Wrap), nullptr);
    table.Store(KeyFor(4), Answer(4), 5 + 2 * Wrap - Half - 1, 0, false);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(Current(table, KeyFor(3), 5 + 2 * Wrap), nullptr);
}

// An answer kept past its stamp tells the finder stamp it was filed at, and only when it was the
// finder's own; finder stamps are kept in 16 bits, so one too far from the first filed empties the
// table rather than wrapping onto an old one.
TEST(StreamTableTest, StaleAnswersKeepTheFinderStampTheyWereFiledAt) {
    StreamTable table;
    table.Store(KeyFor(1), Answer(1), 100, 40, true);
    table.Store(KeyFor(2), Answer(2), 101, 41, false);
    table.Store(KeyFor(3), Answer(3), 102, 42, true);
    struct Case {
        uint32_t key;
        uint64_t stamp;
        bool current, byFinder;
        uint64_t finderStamp;
    };
    const Case cases[] = {
        {1, 100, true, true, 40}, {1, 150, false, true, 40}, {2, 150, false, false, 0}, {3, 102, true, true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const StreamTable::Slot* slot = table.Find(KeyFor(c.key));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->tuple, Answer(c.key));
        EXPECT_EQ(table.IsCurrent(*slot, c.stamp), c.current);
        uint64_t finderStamp = 0;
        EXPECT_EQ(table.GetFinderStamp(*slot, finderStamp), c.byFinder);
        if (c.byFinder) {
            EXPECT_EQ(finderStamp, c.finderStamp);
        }
    }
    EXPECT_EQ(table.Find(KeyFor(4)), nullptr);

    auto finderStampOf = [&table](uint32_t key) {
        uint64_t finderStamp = 0;
        const StreamTable::Slot* slot = table.Find(KeyFor(key));
        return slot != nullptr && table.GetFinderStamp(*slot, finderStamp) ? finderStamp : 0;
    };
    table.Store(KeyFor(4), Answer(4), 103, 40 + 0xFFFE, true);
    EXPECT_EQ(table.Size(), 4u);
    EXPECT_EQ(finderStampOf(4), 40u + 0xFFFE);
    table.Store(KeyFor(5), Answer(5), 104, 40 + 0xFFFF, true);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(KeyFor(1)), nullptr);
    EXPECT_EQ(finderStampOf(5), 40u + 0xFFFF);
    table.Store(KeyFor(6), Answer(6), 105, 39 + 0xFFFF, true);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(finderStampOf(6), 39u + 0xFFFF);
}

} // namespace
} // namespace vq
