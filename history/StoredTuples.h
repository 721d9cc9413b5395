#pragma once

#include "netmodel/Tuple.h"

#include <cstddef>
#include <cstdint>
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
    // The position of the row's record; none when no record has the row.
    std::optional<size_t> PositionOf(int64_t row) const;
    const std::vector<Record>& Records() const { return m_Records; }
    size_t Size() const { return m_Records.size(); }
    // Gives the room back: the entry is cleared when its file is read again or its write failed.
    void Clear();

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    static size_t HashOf(const HostAddress* source, const HostAddress* destination,
                         const Tuple::Fields& fields);
    // The slot holding the first record of the key, or the free one ending the run of its home.
    size_t SlotOf(const HostAddress* source, const HostAddress* destination, const Tuple::Fields& fields,
                  size_t hash) const;
    void Rehash(size_t slots);

    std::vector<Record> m_Records;
    // The position of the first record of each key, filed by the key's hash: open addressing, a
    // power of two in size, at most three quarters full. Keys are read from the records, so a tuple
    // costs its record and a few bytes here rather than a key of its own.
    std::vector<uint32_t> m_First;
    size_t m_Keys = 0;
};

} // namespace vq::history
