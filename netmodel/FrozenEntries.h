#pragma once

#include "netmodel/PackedRecords.h"
#include "netmodel/TrafficData.h"
#include "runtime/Timestamp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vq {

// The conversations of a frozen interval, packed: a record takes about 24 bytes where an entry takes
// 112, and an interval of a million conversations is frozen beside the model it was taken from,
// at the busiest moment. Entries are read back in the order they were added, exactly.
class FrozenEntries {
public:
    // One conversation: its tuple by number and what a copy of its counters keeps (a copy's kind is
    // always 0).
    struct Entry {
        uint32_t tuple = 0;
        std::array<int64_t, TrafficData::CounterCount> counters{};
        Timestamp first = MAX_TIME;
        Timestamp last = NULL_TIME;

        // The counters and times as a conversation holds them.
        TrafficData Counts() const;
        // What a conversation absorbing another adds to its counters and times.
        void Add(const Entry& more);
    };

    // Reads the entries in order.
    class Reader {
    public:
        explicit Reader(const FrozenEntries& entries) : m_Records(entries.m_Records) {}
        // The next entry; false after the last.
        bool Next(Entry& entry);

    private:
        PackedRecords::Cursor m_Records;
        uint32_t m_Tuple = 0;
        uint64_t m_First = 0;
    };

    FrozenEntries() = default;
    FrozenEntries(const FrozenEntries&) = delete;
    FrozenEntries& operator=(const FrozenEntries&) = delete;
    // The list moved from is left empty.
    FrozenEntries(FrozenEntries&& other) noexcept { *this = std::move(other); }
    FrozenEntries& operator=(FrozenEntries&& other) noexcept;

    // Out of memory is passed on, with the entries added before kept.
    void Add(const Entry& entry);
    // The last chunk keeps only what it holds: for a list that is complete.
    void Trim() { m_Records.Trim(); }
    size_t GetCount() const { return m_Count; }
    size_t GetByteCount() const { return m_Records.GetByteCount(); }
    // Gives the memory back.
    void Clear();

private:
    PackedRecords m_Records;
    size_t m_Count = 0;
    // What the next record is written against: the tuple after the last one's (an interval names
    // its tuples in order, most for the first time) and the last one's first time.
    uint32_t m_Tuple = 0;
    uint64_t m_First = 0;
};

} // namespace vq
