#include "netmodel/FrozenEntries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace vq {
namespace {

using Entry = FrozenEntries::Entry;

Entry Make(uint32_t tuple, uint64_t first, uint64_t last, int64_t counter) {
    Entry entry;
    entry.tuple = tuple;
    entry.first = Timestamp(first);
    entry.last = Timestamp(last);
    for (size_t i = 0; i < entry.counters.size(); ++i)
        entry.counters[i] = i % 3 == 0 ? counter : int64_t(i);
    return entry;
}

void ExpectSame(const Entry& read, const Entry& added) {
    EXPECT_EQ(read.tuple, added.tuple);
    EXPECT_EQ(read.counters, added.counters);
    EXPECT_EQ(read.first, added.first);
    EXPECT_EQ(read.last, added.last);
}

std::vector<Entry> ReadAll(const FrozenEntries& entries) {
    std::vector<Entry> read;
    FrozenEntries::Reader reader(entries);
    for (Entry entry; reader.Next(entry);)
        read.push_back(entry);
    return read;
}

void ExpectReads(const FrozenEntries& entries, const std::vector<Entry>& added) {
    const std::vector<Entry> read = ReadAll(entries);
    ASSERT_EQ(read.size(), added.size());
    EXPECT_EQ(entries.GetCount(), added.size());
    for (size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSame(read[i], added[i]);
    }
}

// Every value a conversation can hold comes back as it went in: the times that mean "none", a last
// time before the first, counters at both ends of their range, tuples that go back and jump.
TEST(FrozenEntriesTest, EveryEntryReadsBackExactly) {
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    const std::vector<Entry> added = {
        Make(0, MAX_TIME.GetTicks(), NULL_TIME.GetTicks(), 0),
        Make(1, 0x01DC0000'00000000, 0x01DC0000'00000100, 1),
        Make(0, 0x01DC0000'00000100, 0x01DC0000'00000000, -1),
        Make(std::numeric_limits<uint32_t>::max(), 1, ~uint64_t(0), kLeast),
        Make(0, ~uint64_t(0), 0, kMost),
        Entry{},
    };
    FrozenEntries entries;
    for (const Entry& entry : added)
        entries.Add(entry);
    entries.Trim();
    ExpectReads(entries, added);
}

// Enough entries for many chunks, read while the list is still filling, after it is trimmed, and
// after more come: a record never straddles two chunks, and the last chunk ends where it is used.
TEST(FrozenEntriesTest, ManyEntriesSpanChunksAndReadBackInOrder) {
    std::mt19937_64 random(7);
    std::vector<Entry> added;
    FrozenEntries entries;
    uint64_t time = 0x01DC5000'00000000;
    for (uint32_t i = 0; i < 20'000; ++i) {
        time += random() % 100'000'000;
        Entry entry = Make(i % 7 == 0 ? uint32_t(random()) : i, time, time + random() % 3'000'000'000,
                           int64_t(random() >> (random() % 64)));
        added.push_back(entry);
        entries.Add(entry);
    }
    ExpectReads(entries, added);
    entries.Trim();
    ExpectReads(entries, added);
    EXPECT_LT(entries.GetByteCount(), 20'000u * 50);
    for (uint32_t i = 0; i < 100; ++i) {
        added.push_back(Make(i, time, time, int64_t(i)));
        entries.Add(added.back());
    }
    ExpectReads(entries, added);

    FrozenEntries moved(std::move(entries));
    ExpectReads(moved, added);
    EXPECT_EQ(entries.GetCount(), 0u);
    EXPECT_TRUE(ReadAll(entries).empty());
    entries.Add(added.front());
    ExpectReads(entries, {added.front()});
}

} // namespace
} // namespace vq
