#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vq {
class Tuple;
class TuplePool;
} // namespace vq

namespace vq::history {

// The Tuple row of each tuple of a model's pool, from row to tuple and back, owning no tuple. The
// pool keeps its tuples in the order they came, and they come in row order: read in key order, or
// written with the next index. So the rows ascend with the places in the pool, and a row is found
// at its offset from the first row (a binary search where the rows have gaps); a tuple is found by
// its place, filed under its address in a table of places. A map each way took some 48 bytes a
// tuple, 48 MB more for every million tuples the history holds; this takes 16 at most.
class TupleRows {
public:
    // Files the row of the pool's latest tuple. Throws std::logic_error, with nothing filed, when
    // the pool holds another count of tuples than the rows filed and this one, or when the row does
    // not come after the last; out of memory is passed on, with nothing filed.
    void Add(int64_t row, const TuplePool& pool);
    // Room for `count` tuples in all, so that filing up to them never files the places again.
    void Reserve(size_t count, const TuplePool& pool);
    // The tuple of the row; null when no tuple has it.
    Tuple* Find(int64_t row, const TuplePool& pool) const;
    // The row of a tuple of the pool; none for any other tuple.
    std::optional<int64_t> FindRow(const Tuple* tuple, const TuplePool& pool) const;
    size_t Size() const { return m_Rows.size(); }
    // Gives the room back: the entry is cleared when its file is read again or its write failed.
    void Clear();

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    static size_t HashOf(const void* tuple);
    // The slot holding the place, or the free one ending the run of its home.
    size_t SlotOf(const void* tuple, const TuplePool& pool) const;
    // The number of slots that keeps `count` places at most three quarters full.
    size_t SlotsFor(size_t count) const;
    void Rehash(size_t slots, const TuplePool& pool);

    // The row of each place in the pool.
    std::vector<int64_t> m_Rows;
    // Places by the hash of their tuple's address, open addressing, a power of two in size.
    std::vector<uint32_t> m_Places;
};

} // namespace vq::history
