/*
 * Files tuple records in fixed-size blocks and keeps beside them an open-addressing table of the
 * first record of each distinct key. Add checks the row order, makes room in both, then writes the
 * record and, for a new key, its slot. FirstRow goes through the table to a record, while
 * PositionOf goes by row number alone. Hosts are compared by address, so a search must pass the
 * same host objects that were filed.
 */
#include "history/StoredTuples.h"

#include "netmodel/FlatMap.h"
#include "netmodel/GrowingRoom.h"

#include <algorithm>
#include <cstring>
#include <ranges>
#include <stdexcept>

namespace vq::history {

uint64_t StoredTuples::HashOf(const HostAddress* source, const HostAddress* destination,
                              const Tuple::Fields& fields) {
    uint64_t words[2];
    std::memcpy(words, fields.data(), sizeof(words));
    uint64_t h = MixBits(reinterpret_cast<uintptr_t>(source));
    h = MixBits(h ^ reinterpret_cast<uintptr_t>(destination));
    h = MixBits(h ^ words[0]);
    return MixBits(h ^ words[1]);
}

// The table must not be empty, since the mask comes from its size. The walk wraps at the end (with
// 16 slots, slot 15 is followed by slot 0) and stops because some slots stay free.
size_t StoredTuples::SlotOf(const HostAddress* source, const HostAddress* destination,
                            const Tuple::Fields& fields, uint64_t hash) const {
    const size_t mask = m_First.size() - 1;
    const auto hashed = uint32_t(hash);
    size_t i = hash & mask;
    for (; m_First[i] != kFree; i = (i + 1) & mask) {
        const Slot slot = m_First[i];
        if (uint32_t(slot >> 32) != hashed) continue;
        const Record& record = At(uint32_t(slot));
        if (record.source == source && record.destination == destination && record.fields == fields) break;
    }
    return i;
}

void StoredTuples::Rehash(size_t slots) {
    std::vector<Slot> first(slots, kFree);
    first.swap(m_First);
    const size_t mask = slots - 1;
    for (const Slot slot : first) {
        if (slot == kFree) continue;
        // The kept half of the hash gives the home again, and the keys are already distinct, so no
        // record is read.
        size_t i = size_t(slot >> 32) & mask;
        while (m_First[i] != kFree)
            i = (i + 1) & mask;
        m_First[i] = slot;
    }
}

StoredTuples::Record& StoredTuples::Next() {
    // With 4096 records in one block, 4096 / 4096 equals the block count and a second is made.
    // m_Size is left to Add, so a block made before a failed Add serves the next one.
    if (m_Size / kBlockRecords == m_Blocks.size()) {
        auto block = std::make_unique<Record[]>(kBlockRecords);
        m_Blocks.push_back(std::move(block));
    }
    return m_Blocks[m_Size / kBlockRecords][m_Size % kBlockRecords];
}

void StoredTuples::Add(const Record& record) {
    if (m_Size != 0 && record.row <= At(m_Size - 1).row)
        throw std::logic_error("a tuple row must come after the last one filed");
    if (m_Size >= kMostRecords) throw std::length_error("too many tuple rows");
    const uint64_t hash = HashOf(record.source, record.destination, record.fields);
    size_t slot = m_First.empty() ? 0 : SlotOf(record.source, record.destination, record.fields, hash);
    const bool first = m_First.empty() || m_First[slot] == kFree;
    // The room is made before anything is filed, so that running out of memory files nothing.
    Record& stored = Next();
    // With 16 slots the twelfth key still fits (48 > 48 is false) and the thirteenth grows the
    // table (52 > 48). Growing moves the slots, so the one found earlier is searched for again.
    if (first && 4 * (m_Keys + 1) > 3 * m_First.size()) {
        Rehash(OpenTableSize(m_Keys + 1, std::max<size_t>(m_First.size(), 16)));
        slot = SlotOf(record.source, record.destination, record.fields, hash);
    }
    stored = record;
    const size_t position = m_Size++;
    // A record with a repeated key is stored but gets no slot, so FirstRow keeps answering with
    // the earlier row.
    if (!first) return;
    m_First[slot] = Slot(uint32_t(hash)) << 32 | position;
    ++m_Keys;
}

void StoredTuples::Reserve(size_t count) {
    ReserveGrowing(m_Blocks, (count + kBlockRecords - 1) / kBlockRecords);
    const size_t slots = OpenTableSize(count, std::max<size_t>(m_First.size(), 16));
    if (slots > m_First.size()) Rehash(slots);
}

std::optional<int64_t> StoredTuples::FirstRow(const HostAddress* source, const HostAddress* destination,
                                              const Tuple::Fields& fields) const {
    if (m_Keys == 0) return std::nullopt;
    const Slot slot = m_First[SlotOf(source, destination, fields, HashOf(source, destination, fields))];
    return slot == kFree ? std::nullopt : std::optional<int64_t>(At(uint32_t(slot)).row);
}

std::optional<size_t> StoredTuples::PositionOf(int64_t row) const {
    if (m_Size == 0) return std::nullopt;
    // Unsigned, so a row below the first wraps to an offset past the end.
    const uint64_t offset = uint64_t(row) - uint64_t(At(0).row);
    // For rows 10, 12 and 13, row 12 has offset 2, where row 13 sits, so the binary search finds
    // it at position 1.
    if (offset < m_Size && At(size_t(offset)).row == row) return size_t(offset);
    const auto positions = std::views::iota(size_t(0), m_Size);
    const auto at =
        std::ranges::partition_point(positions, [this, row](size_t position) { return At(position).row < row; });
    if (at == positions.end() || At(*at).row != row) return std::nullopt;
    return *at;
}

void StoredTuples::Clear() {
    std::vector<std::unique_ptr<Record[]>>().swap(m_Blocks);
    m_Size = 0;
    std::vector<Slot>().swap(m_First);
    m_Keys = 0;
}

} // namespace vq::history
