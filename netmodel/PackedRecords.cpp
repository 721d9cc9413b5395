#include "netmodel/PackedRecords.h"

#include <algorithm>
#include <utility>

namespace vq {
namespace {

// Small beside an interval's records and large beside the longest record, so that neither the
// runs nor the room a run leaves unused at its end add much.
constexpr size_t kChunkBytes = 32 << 10;

} // namespace

void PackedRecords::Cursor::Enter(const std::vector<uint8_t>& chunk) {
    m_At = chunk.data();
    // The last run may be filling still.
    m_End = m_At + (&chunk == &m_Records.m_Chunks.back() ? m_Records.m_Used : chunk.size());
}

PackedRecords& PackedRecords::operator=(PackedRecords&& other) noexcept {
    if (this == &other) return *this;
    m_Chunks = std::move(other.m_Chunks);
    m_Used = other.m_Used;
    other.Clear();
    return *this;
}

uint8_t* PackedRecords::Room(size_t most) {
    if (m_Chunks.empty() || m_Chunks.back().size() - m_Used < most) {
        m_Chunks.emplace_back(std::max(kChunkBytes, most));
        if (m_Chunks.size() > 1) m_Chunks[m_Chunks.size() - 2].resize(m_Used);
        m_Used = 0;
    }
    return m_Chunks.back().data() + m_Used;
}

void PackedRecords::Trim() {
    if (m_Chunks.empty()) return;
    m_Chunks.back().resize(m_Used);
    m_Chunks.back().shrink_to_fit();
}

size_t PackedRecords::GetByteCount() const {
    size_t bytes = 0;
    for (const std::vector<uint8_t>& chunk : m_Chunks)
        bytes += chunk.size();
    return bytes;
}

void PackedRecords::Clear() {
    std::vector<std::vector<uint8_t>>().swap(m_Chunks);
    m_Used = 0;
}

} // namespace vq
