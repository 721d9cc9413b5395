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

void FrozenEntries::Entry::Add(const Entry& more) {
    TrafficData sum = Counts();
    sum.AddCounters(more.Counts());
    counters = sum.m_Counters;
    first = sum.m_FirstTime;
    last = sum.m_LastTime;
}

FrozenEntries& FrozenEntries::operator=(FrozenEntries&& other) noexcept {
    if (this == &other) return *this;
    m_Chunks = std::move(other.m_Chunks);
    m_Used = other.m_Used;
    m_Count = other.m_Count;
    m_Tuple = other.m_Tuple;
    m_First = other.m_First;
    other.Clear();
    return *this;
}

// A record: the tuple, a head with one bit for each counter that is not 0, the two times, then
// those counters.
void FrozenEntries::Add(const Entry& entry) {
    if (m_Chunks.empty() || m_Chunks.back().size() - m_Used < kMostRecordBytes) {
        m_Chunks.emplace_back(packed::kChunkBytes);
        // A chunk before the last ends where its records do.
        if (m_Chunks.size() > 1) m_Chunks[m_Chunks.size() - 2].resize(m_Used);
        m_Used = 0;
    }
    uint8_t* const start = m_Chunks.back().data() + m_Used;
    const uint64_t first = entry.first.GetTicks();
    uint64_t head = 0;
    for (size_t i = 0; i < entry.counters.size(); ++i)
        head |= uint64_t(entry.counters[i] != 0) << i;
    uint8_t* out = packed::PutNumber(start, packed::Distance(entry.tuple, m_Tuple));
    out = packed::PutNumber(out, head);
    out = packed::PutNumber(out, packed::Distance(first, m_First));
    out = packed::PutNumber(out, packed::Distance(entry.last.GetTicks(), first));
    for (const int64_t counter : entry.counters)
        if (counter != 0) out = packed::PutNumber(out, uint64_t(counter));
    m_Used += size_t(out - start);
    m_Tuple = entry.tuple + 1;
    m_First = first;
    ++m_Count;
}

bool FrozenEntries::Reader::Next(Entry& entry) {
    while (m_At == m_End) {
        if (m_Chunk == m_Entries.m_Chunks.size()) return false;
        const std::vector<uint8_t>& chunk = m_Entries.m_Chunks[m_Chunk++];
        m_At = chunk.data();
        // The last chunk may be filling still.
        m_End = m_At + (m_Chunk == m_Entries.m_Chunks.size() ? m_Entries.m_Used : chunk.size());
    }
    entry.tuple = uint32_t(packed::TakeDistance(m_At, m_Tuple));
    const uint64_t head = packed::TakeNumber(m_At);
    const uint64_t first = packed::TakeDistance(m_At, m_First);
    entry.first = Timestamp(first);
    entry.last = Timestamp(packed::TakeDistance(m_At, first));
    for (size_t i = 0; i < entry.counters.size(); ++i)
        entry.counters[i] = (head >> i & 1) != 0 ? int64_t(packed::TakeNumber(m_At)) : 0;
    m_Tuple = entry.tuple + 1;
    m_First = first;
    return true;
}

void FrozenEntries::Trim() {
    if (m_Chunks.empty()) return;
    m_Chunks.back().resize(m_Used);
    m_Chunks.back().shrink_to_fit();
}

size_t FrozenEntries::GetByteCount() const {
    size_t bytes = 0;
    for (const std::vector<uint8_t>& chunk : m_Chunks)
        bytes += chunk.size();
    return bytes;
}

void FrozenEntries::Clear() {
    std::vector<std::vector<uint8_t>>().swap(m_Chunks);
    m_Used = 0;
    m_Count = 0;
    m_Tuple = 0;
    m_First = 0;
}

} // namespace vq
