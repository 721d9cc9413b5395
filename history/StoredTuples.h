#pragma once

#include "netmodel/Tuple.h"
#include "platform/core/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vq {
class HostAddress;
} // namespace vq

namespace vq::history {

// The tuples a history database holds, one record a row instead of a tuple object in a model's
// pool: the hosts of the entry's model the row names, its fields and key kind. Rows come in index
// order (read in key order, or written with the next index), so a row is found at its offset from
// the first, or by a binary search where the rows have gaps. The writer asks which row holds a
// tuple of given hosts and fields: the first row of each such key is filed for it.
// Records sit in blocks that never move: a history that grows by a checkpoint's tuples at a time
// would otherwise copy every record it holds, into memory touched for the first time, whenever its
// room doubles.
class StoredTuples {
public:
    struct Record {
        int64_t row = 0;
        HostAddress* source = nullptr;
        HostAddress* destination = nullptr;
        Tuple::Fields fields{};
        int32_t key = 0;
    };

    // Throws std::logic_error, with nothing filed, when the row does not come after the last; out of
    // memory is passed on, with nothing filed.
    void Add(const Record& record);
    // Room for `count` records in all.
    void Reserve(size_t count);
    // The first row whose tuple has these very hosts and fields; none when no row has.
    std::optional<int64_t> FirstRow(const HostAddress* source, const HostAddress* destination,
                                    const Tuple::Fields& fields) const;
    // Starts loading the slot where FirstRow's search for the key begins, for a search a little later.
    [[gnu::always_inline]] void Prefetch(const HostAddress* source, const HostAddress* destination,
                                         const Tuple::Fields& fields) const {
        if (!m_First.empty())
            PrefetchLine(m_First.data() + (HashOf(source, destination, fields) & (m_First.size() - 1)));
    }
    // The position of the row's record; none when no record has the row.
    std::optional<size_t> PositionOf(int64_t row) const;
    // The record at a position below Size(), the first added at 0.
    const Record& At(size_t position) const { return m_Blocks[position / kBlockRecords][position % kBlockRecords]; }
    size_t Size() const { return m_Size; }
    // Gives the room back: the entry is cleared when its file is read again or its write failed.
    void Clear();

private:
    static constexpr size_t kBlockRecords = 4096;
    // A slot: the position of a key's first record in its low half, the key's hash (its low bits,
    // which choose the home of the key in any table up to 2^32 slots) in its high half.
    using Slot = uint64_t;
    static constexpr Slot kFree = UINT64_MAX;
    // At most 2^31 records, so that a table of their keys, at most three quarters full, never needs
    // more hash bits than a slot keeps.
    static constexpr size_t kMostRecords = size_t(1) << 31;

    static uint64_t HashOf(const HostAddress* source, const HostAddress* destination,
                           const Tuple::Fields& fields);
    // The slot holding the first record of the key, or the free one ending the run of its home.
    // Only records whose key hashes as this one's are read.
    size_t SlotOf(const HostAddress* source, const HostAddress* destination, const Tuple::Fields& fields,
                  uint64_t hash) const;
    void Rehash(size_t slots);
    // Where the next record goes, its block made when it is the first of one.
    Record& Next();

    std::vector<std::unique_ptr<Record[]>> m_Blocks;
    size_t m_Size = 0;
    // The first record of each key, filed by the key's hash: open addressing, a power of two in
    // size, at most three quarters full. Keys are read from the records, so a tuple costs its record
    // and a few bytes here rather than a key of its own; the hash kept beside the position spares a
    // probe reading the records of other keys, and growing reading any.
    std::vector<Slot> m_First;
    size_t m_Keys = 0;
};

} // namespace vq::history
