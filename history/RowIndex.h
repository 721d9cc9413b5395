#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vq::history {

// Objects by row index, in index order, owning none of them. Rows come in index order: a table is
// read in key order and a new row takes the next index. So adding is an append, and a table
// without gaps finds a row at its offset from the first; rows out of order or a table with gaps
// cost a binary search. One pair per row, where a node map would spend a node and a bucket.
template <typename T> class RowIndex {
public:
    // Replaces the object of a row already held.
    void Assign(int64_t index, T* object) {
        if (m_Rows.empty() || m_Rows.back().index < index) {
            m_Rows.push_back({index, object});
            return;
        }
        auto at = LowerBound(index);
        if (at != m_Rows.end() && at->index == index)
            at->object = object;
        else
            m_Rows.insert(at, {index, object});
    }
    T* Find(int64_t index) const {
        if (m_Rows.empty()) return nullptr;
        // Unsigned, so an index below the first wraps to an offset past the end.
        const uint64_t offset = uint64_t(index) - uint64_t(m_Rows.front().index);
        if (offset < m_Rows.size() && m_Rows[size_t(offset)].index == index) return m_Rows[size_t(offset)].object;
        auto at = LowerBound(index);
        return at != m_Rows.end() && at->index == index ? at->object : nullptr;
    }
    // `visit(index, object)` for every row, in index order.
    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const Row& row : m_Rows)
            visit(row.index, row.object);
    }
    size_t Size() const { return m_Rows.size(); }
    // Gives the room back: an entry is cleared when its file is read again or its write failed.
    void Clear() { std::vector<Row>().swap(m_Rows); }

private:
    struct Row {
        int64_t index;
        T* object;
    };
    typename std::vector<Row>::const_iterator LowerBound(int64_t index) const {
        return std::lower_bound(m_Rows.begin(), m_Rows.end(), index,
                                [](const Row& row, int64_t value) { return row.index < value; });
    }
    typename std::vector<Row>::iterator LowerBound(int64_t index) {
        return std::lower_bound(m_Rows.begin(), m_Rows.end(), index,
                                [](const Row& row, int64_t value) { return row.index < value; });
    }

    std::vector<Row> m_Rows;
};

} // namespace vq::history
