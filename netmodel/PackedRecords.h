#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vq {

// Records of packed numbers kept in order in a few runs of bytes, none straddling two: a list grows
// without copying what it holds, and each run is had at about the size it ends with, since lists
// of packed conversations are made at the busiest moment, where room to spare or a copy to shrink
// would come on top. What a record holds is its writer's and reader's business.
class PackedRecords {
public:
    // Reads the records in order.
    class Cursor {
    public:
        explicit Cursor(const PackedRecords& records) : m_Records(records) {}
        // Whether a record follows; its reader then reads it through At(), moving it past the record.
        bool More() {
            while (m_At == m_End) {
                if (m_Chunk == m_Records.m_Chunks.size()) return false;
                Enter(m_Records.m_Chunks[m_Chunk++]);
            }
            return true;
        }
        const uint8_t*& At() { return m_At; }

    private:
        void Enter(const std::vector<uint8_t>& chunk);

        const PackedRecords& m_Records;
        size_t m_Chunk = 0;
        const uint8_t* m_At = nullptr;
        const uint8_t* m_End = nullptr;
    };

    PackedRecords() = default;
    PackedRecords(const PackedRecords&) = delete;
    PackedRecords& operator=(const PackedRecords&) = delete;
    // The records moved from are left empty.
    PackedRecords(PackedRecords&& other) noexcept { *this = std::move(other); }
    PackedRecords& operator=(PackedRecords&& other) noexcept;

    // Where a record of at most `most` bytes is written: after the last one, or at the start of a
    // new run. Out of memory is passed on, with the records before kept.
    uint8_t* Room(size_t most);
    // The record written at the room ends at `end`.
    void Wrote(const uint8_t* end) { m_Used = size_t(end - m_Chunks.back().data()); }
    // The last run keeps only what it holds: for a list that is complete.
    void Trim();
    size_t GetByteCount() const;
    // Gives the memory back.
    void Clear();

private:
    std::vector<std::vector<uint8_t>> m_Chunks;
    // Where the last run's records end; the runs before it end where theirs do.
    size_t m_Used = 0;
};

} // namespace vq
