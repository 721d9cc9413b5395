#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vq {

// A sequence numbered as a vector is, held in blocks of 2^BlockBits elements that never move:
// growing copies nothing, so a large sequence neither holds its old copy beside the new one while
// it grows nor keeps room for as many again. The first block grows as a vector does, so that a
// short sequence takes no more than it holds.
template <typename T, int BlockBits> class BlockVector {
public:
    static constexpr size_t kBlock = size_t(1) << BlockBits;

    T& operator[](size_t at) { return m_Blocks[at >> BlockBits][at & (kBlock - 1)]; }
    const T& operator[](size_t at) const { return m_Blocks[at >> BlockBits][at & (kBlock - 1)]; }
    size_t size() const { return m_Blocks.empty() ? 0 : (m_Blocks.size() - 1) * kBlock + m_Blocks.back().size(); }

    // Throws std::bad_alloc with the sequence as it was.
    T& emplace_back() {
        if (m_Blocks.empty() || m_Blocks.back().size() == kBlock) AddBlock();
        return m_Blocks.back().emplace_back();
    }
    // Room for `count` elements in all, so that adding up to them allocates nothing.
    void reserve(size_t count) {
        if (count == 0) return;
        if (m_Blocks.empty()) m_Blocks.emplace_back();
        const size_t blocks = (count + kBlock - 1) / kBlock;
        // The first block's room stays a power of two, so that it is never more than a block.
        if (m_Blocks.size() == 1 && m_Blocks.front().capacity() < std::min(count, kBlock))
            m_Blocks.front().reserve(std::bit_ceil(std::min(count, kBlock)));
        if (m_Blocks.capacity() < blocks) m_Blocks.reserve(blocks);
        if (m_Blocks.size() + m_Spare.size() < blocks) m_Spare.reserve(blocks - m_Blocks.size());
        while (m_Blocks.size() + m_Spare.size() < blocks) {
            std::vector<T> block;
            block.reserve(kBlock);
            m_Spare.push_back(std::move(block));
        }
    }
    // Keeps the first block's room.
    void clear() {
        if (!m_Blocks.empty()) {
            m_Blocks.resize(1);
            m_Blocks.front().clear();
        }
        m_Spare.clear();
    }
    // What clear does, and the room goes too.
    void release() {
        std::vector<std::vector<T>>().swap(m_Blocks);
        std::vector<std::vector<T>>().swap(m_Spare);
    }

private:
    void AddBlock() {
        if (m_Blocks.size() == m_Blocks.capacity()) m_Blocks.reserve(m_Blocks.empty() ? 1 : 2 * m_Blocks.size());
        if (!m_Spare.empty()) {
            m_Blocks.push_back(std::move(m_Spare.back()));
            m_Spare.pop_back();
            return;
        }
        std::vector<T> block;
        // A later block is whole from the start; the first one grows.
        if (!m_Blocks.empty()) block.reserve(kBlock);
        m_Blocks.push_back(std::move(block));
    }

    std::vector<std::vector<T>> m_Blocks;
    // Blocks reserved ahead, each with room for a whole block.
    std::vector<std::vector<T>> m_Spare;
};

} // namespace vq
