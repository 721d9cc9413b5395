#include "history/TupleRows.h"

#include "netmodel/FlatMap.h"
#include "netmodel/TuplePool.h"

#include <algorithm>
#include <stdexcept>

namespace vq::history {

size_t TupleRows::HashOf(const void* tuple) {
    return PointerHash{}(tuple);
}

size_t TupleRows::SlotOf(const void* tuple, const TuplePool& pool) const {
    const std::vector<TAO*>& list = pool.GetList();
    const size_t mask = m_Places.size() - 1;
    size_t i = HashOf(tuple) & mask;
    while (m_Places[i] != kFree && list[m_Places[i]] != tuple)
        i = (i + 1) & mask;
    return i;
}

void TupleRows::Rehash(size_t slots, const TuplePool& pool) {
    std::vector<uint32_t> places(slots, kFree);
    places.swap(m_Places);
    const std::vector<TAO*>& list = pool.GetList();
    const size_t mask = slots - 1;
    for (uint32_t place = 0; place < m_Rows.size(); ++place) {
        size_t i = HashOf(list[place]) & mask;
        while (m_Places[i] != kFree)
            i = (i + 1) & mask;
        m_Places[i] = place;
    }
}

size_t TupleRows::SlotsFor(size_t count) const {
    // At most three quarters full, so that a search ends soon; doubled, so that filing a tuple at a
    // time files the places again only now and then.
    return OpenTableSize(count, m_Places.empty() ? 16 : m_Places.size());
}

void TupleRows::Reserve(size_t count, const TuplePool& pool) {
    if (const size_t slots = SlotsFor(count); slots > m_Places.size()) Rehash(slots, pool);
    m_Rows.reserve(count);
}

void TupleRows::Add(int64_t row, const TuplePool& pool) {
    const std::vector<TAO*>& list = pool.GetList();
    if (list.size() != m_Rows.size() + 1)
        throw std::logic_error("a tuple row is filed for another tuple than the pool's latest");
    if (!m_Rows.empty() && row <= m_Rows.back()) throw std::logic_error("tuple rows are filed out of order");
    if (list.size() > kFree) throw std::length_error("too many tuples for their rows");
    // Grown before anything is filed, so that running out of memory leaves it as it was.
    if (const size_t slots = SlotsFor(list.size()); slots > m_Places.size()) Rehash(slots, pool);
    m_Rows.push_back(row);
    m_Places[SlotOf(list.back(), pool)] = uint32_t(m_Rows.size() - 1);
}

Tuple* TupleRows::Find(int64_t row, const TuplePool& pool) const {
    if (m_Rows.empty()) return nullptr;
    // Unsigned, so a row below the first wraps to an offset past the end.
    size_t place = size_t(uint64_t(row) - uint64_t(m_Rows.front()));
    if (place >= m_Rows.size() || m_Rows[place] != row) {
        auto at = std::lower_bound(m_Rows.begin(), m_Rows.end(), row);
        if (at == m_Rows.end() || *at != row) return nullptr;
        place = size_t(at - m_Rows.begin());
    }
    return static_cast<Tuple*>(pool.GetList()[place]);
}

std::optional<int64_t> TupleRows::FindRow(const Tuple* tuple, const TuplePool& pool) const {
    if (m_Rows.empty() || tuple == nullptr) return std::nullopt;
    const uint32_t place = m_Places[SlotOf(static_cast<const TAO*>(tuple), pool)];
    if (place == kFree) return std::nullopt;
    return m_Rows[place];
}

void TupleRows::Clear() {
    std::vector<int64_t>().swap(m_Rows);
    std::vector<uint32_t>().swap(m_Places);
}

} // namespace vq::history
