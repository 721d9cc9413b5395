#pragma once

#include "netmodel/FlatMap.h"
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
    struct Key {
        const HostAddress* source = nullptr;
        const HostAddress* destination = nullptr;
        Tuple::Fields fields{};
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept;
        // No host lies at the last address.
        template <typename K> static K FreeKey() {
            return K{reinterpret_cast<const HostAddress*>(~uintptr_t(0)), nullptr, {}};
        }
    };

    std::vector<Record> m_Records;
    FlatMap<Key, int64_t, KeyHash> m_First;
};

} // namespace vq::history
