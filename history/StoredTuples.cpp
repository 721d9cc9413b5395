#include "history/StoredTuples.h"

#include "netmodel/FlatMap.h"
#include "netmodel/GrowingRoom.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vq::history {

size_t StoredTuples::HashOf(const HostAddress* source, const HostAddress* destination,
                            const Tuple::Fields& fields) {
    uint64_t words[2];
    std::memcpy(words, fields.data(), sizeof(words));
    uint64_t h = MixBits(reinterpret_cast<uintptr_t>(source));
    h = MixBits(h ^ reinterpret_cast<uintptr_t>(destination));
    h = MixBits(h ^ words[0]);
    return size_t(MixBits(h ^ words[1]));
}

size_t StoredTuples::SlotOf(const HostAddress* source, const HostAddress* destination,
                            const Tuple::Fields& fields, size_t hash) const {
    const size_t mask = m_First.size() - 1;
    size_t i = hash & mask;
    for (; m_First[i] != kFree; i = (i + 1) & mask) {
        const Record& record = m_Records[m_First[i]];
        if (record.source == source && record.destination == destination && record.fields == fields) break;
    }
    return i;
}

void StoredTuples::Rehash(size_t slots) {
    std::vector<uint32_t> first(slots, kFree);
    first.swap(m_First);
    for (uint32_t position : first) {
        if (position == kFree) continue;
        const Record& record = m_Records[position];
        size_t i = HashOf(record.source, record.destination, record.fields) & (slots - 1);
        while (m_First[i] != kFree)
            i = (i + 1) & (slots - 1);
        m_First[i] = position;
    }
}

void StoredTuples::Add(const Record& record) {
    if (!m_Records.empty() && record.row <= m_Records.back().row)
        throw std::logic_error("a tuple row must come after the last one filed");
    if (m_Records.size() >= kFree) throw std::length_error("too many tuple rows");
    const size_t hash = HashOf(record.source, record.destination, record.fields);
    const bool first =
        m_First.empty() || m_First[SlotOf(record.source, record.destination, record.fields, hash)] == kFree;
    if (first && 4 * (m_Keys + 1) > 3 * m_First.size())
        Rehash(OpenTableSize(m_Keys + 1, std::max<size_t>(m_First.size(), 16)));
    m_Records.push_back(record);
    if (!first) return;
    m_First[SlotOf(record.source, record.destination, record.fields, hash)] = uint32_t(m_Records.size() - 1);
    ++m_Keys;
}

void StoredTuples::Reserve(size_t count) {
    ReserveGrowing(m_Records, count);
    const size_t slots = OpenTableSize(count, std::max<size_t>(m_First.size(), 16));
    if (slots > m_First.size()) Rehash(slots);
}

std::optional<int64_t> StoredTuples::FirstRow(const HostAddress* source, const HostAddress* destination,
                                              const Tuple::Fields& fields) const {
    if (m_Keys == 0) return std::nullopt;
    const uint32_t position =
        m_First[SlotOf(source, destination, fields, HashOf(source, destination, fields))];
    return position == kFree ? std::nullopt : std::optional<int64_t>(m_Records[position].row);
}

std::optional<size_t> StoredTuples::PositionOf(int64_t row) const {
    if (m_Records.empty()) return std::nullopt;
    // Unsigned, so a row below the first wraps to an offset past the end.
    const uint64_t offset = uint64_t(row) - uint64_t(m_Records.front().row);
    if (offset < m_Records.size() && m_Records[size_t(offset)].row == row) return size_t(offset);
    auto at = std::lower_bound(m_Records.begin(), m_Records.end(), row,
                               [](const Record& record, int64_t value) { return record.row < value; });
    if (at == m_Records.end() || at->row != row) return std::nullopt;
    return size_t(at - m_Records.begin());
}

void StoredTuples::Clear() {
    std::vector<Record>().swap(m_Records);
    std::vector<uint32_t>().swap(m_First);
    m_Keys = 0;
}

} // namespace vq::history
