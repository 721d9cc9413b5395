#include "history/StoredTuples.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vq::history {

size_t StoredTuples::KeyHash::operator()(const Key& key) const noexcept {
    uint64_t words[2];
    std::memcpy(words, key.fields.data(), sizeof(words));
    uint64_t h = MixBits(reinterpret_cast<uintptr_t>(key.source));
    h = MixBits(h ^ reinterpret_cast<uintptr_t>(key.destination));
    h = MixBits(h ^ words[0]);
    return size_t(MixBits(h ^ words[1]));
}

void StoredTuples::Add(const Record& record) {
    if (!m_Records.empty() && record.row <= m_Records.back().row)
        throw std::logic_error("a tuple row must come after the last one filed");
    m_Records.push_back(record);
    try {
        auto [first, added] = m_First.Emplace({record.source, record.destination, record.fields});
        if (added) *first = record.row;
    } catch (...) {
        m_Records.pop_back();
        throw;
    }
}

void StoredTuples::Reserve(size_t count) {
    m_Records.reserve(count);
    m_First.Reserve(count);
}

std::optional<int64_t> StoredTuples::FirstRow(const HostAddress* source, const HostAddress* destination,
                                              const Tuple::Fields& fields) const {
    const int64_t* found = m_First.Find({source, destination, fields});
    return found == nullptr ? std::nullopt : std::optional<int64_t>(*found);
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
    m_First = {};
}

} // namespace vq::history
