/*
 * Packs conversations into byte records and unpacks them again. Add writes an entry's tuple and
 * first time as distances from values the entry before it left behind. Reader::Next replays the
 * same steps from the same zero start, so the two must change together, and a list can only be
 * read from its beginning.
 */
#include "netmodel/FrozenEntries.h"

#include "netmodel/PackedNumbers.h"

namespace vq {
namespace {

// A record's numbers (tuple, head, two times, up to eleven counters) take at most ten bytes each.
constexpr size_t kMostRecordBytes = (4 + TrafficData::CounterCount) * packed::kMostNumberBytes;

} // namespace

TrafficData FrozenEntries::Entry::Counts() const {
    TrafficData counts;
    counts.m_Counters = counters;
    counts.m_FirstTime = first;
    counts.m_LastTime = last;
    return counts;
}

// TrafficData forms the sum, so the rule for merging counters and times stays in AddCounters. The
// tuple number is left alone.
void FrozenEntries::Entry::Add(const Entry& more) {
    TrafficData sum = Counts();
    sum.AddCounters(more.Counts());
    counters = sum.m_Counters;
    first = sum.m_FirstTime;
    last = sum.m_LastTime;
}

FrozenEntries& FrozenEntries::operator=(FrozenEntries&& other) noexcept {
    if (this == &other) return *this;
    m_Records = std::move(other.m_Records);
    m_Count = other.m_Count;
    m_Tuple = other.m_Tuple;
    m_First = other.m_First;
    // This also puts the other list's starting values back to 0, which a Reader assumes if that
    // list is filled again.
    other.Clear();
    return *this;
}

// A record: the tuple, a head with one bit for each counter that is not 0, the two times, then
// those counters.
void FrozenEntries::Add(const Entry& entry) {
    uint8_t* out = m_Records.Room(kMostRecordBytes);
    const uint64_t first = entry.first.GetTicks();
    // With only counters 0 and 2 nonzero, head is binary 101, or 5, and two counter values follow
    // the times.
    uint64_t head = 0;
    for (size_t i = 0; i < entry.counters.size(); ++i)
        head |= uint64_t(entry.counters[i] != 0) << i;
    out = packed::PutNumber(out, packed::Distance(entry.tuple, m_Tuple));
    out = packed::PutNumber(out, head);
    out = packed::PutNumber(out, packed::Distance(first, m_First));
    out = packed::PutNumber(out, packed::Distance(entry.last.GetTicks(), first));
    for (const int64_t counter : entry.counters)
        if (counter != 0) out = packed::PutNumber(out, uint64_t(counter));
    m_Records.Wrote(out);
    // After tuple 7 this holds 8, the number expected next.
    m_Tuple = entry.tuple + 1;
    m_First = first;
    ++m_Count;
}

bool FrozenEntries::Reader::Next(Entry& entry) {
    if (!m_Records.More()) return false;
    const uint8_t*& at = m_Records.At();
    entry.tuple = uint32_t(packed::TakeDistance(at, m_Tuple));
    const uint64_t head = packed::TakeNumber(at);
    const uint64_t first = packed::TakeDistance(at, m_First);
    entry.first = Timestamp(first);
    entry.last = Timestamp(packed::TakeDistance(at, first));
    // Absent counters are written as 0 because the caller may reuse one entry for every call.
    for (size_t i = 0; i < entry.counters.size(); ++i)
        entry.counters[i] = (head >> i & 1) != 0 ? int64_t(packed::TakeNumber(at)) : 0;
    m_Tuple = entry.tuple + 1;
    m_First = first;
    return true;
}

void FrozenEntries::Clear() {
    m_Records.Clear();
    m_Count = 0;
    m_Tuple = 0;
    m_First = 0;
}

} // namespace vq
