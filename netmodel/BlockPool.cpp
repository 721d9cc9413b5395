#include "netmodel/BlockPool.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace vq {
namespace {

// Below the C library's threshold for mapping a block on its own, so that a slab comes from the
// thread's heap, with whatever page size that heap was given.
constexpr size_t kSlabBytes = (64 << 10) - 64;
// Blocks start on a cache line: a block the size of two lines then takes exactly two.
constexpr uintptr_t kSlabAlignment = 64;

// Hands a thread's blocks back to every pool it took blocks from, when the thread ends.
class ThreadEnd {
public:
    template <typename Visit> void ForEach(Visit&& visit) {
        for (size_t i = 0; i < m_Count; ++i)
            visit(*m_Watched[i].first, *m_Watched[i].second);
    }
    // False when too many pools are watched already: that thread's blocks then stay where they are.
    bool Watch(BlockPool& pool, BlockPool::ThreadBlocks& local) noexcept {
        if (m_Count == m_Watched.size()) return false;
        m_Watched[m_Count++] = {&pool, &local};
        return true;
    }
    ~ThreadEnd() {
        ForEach([](BlockPool& pool, BlockPool::ThreadBlocks& local) { pool.HandBack(local); });
    }

private:
    std::array<std::pair<BlockPool*, BlockPool::ThreadBlocks*>, 8> m_Watched{};
    size_t m_Count = 0;
};

thread_local ThreadEnd t_End;
thread_local bool t_Fresh = false;

} // namespace

BlockPool::BlockPool(size_t blockSize) : m_BlockSize(blockSize) {}

void* BlockPool::Refill(ThreadBlocks& local) {
    if (!local.watched && !local.sharedOnly) local.watched = t_End.Watch(*this, local);
    if (t_Fresh) {
        local.sharedOnly = true;
        return ::operator new(m_BlockSize);
    }
    if (Chain chain = Take(); chain.head != nullptr) {
        Block* block = chain.head;
        Chain rest{block->next, chain.count - 1};
        if (local.sharedOnly)
            Give(rest);
        else
            local.free = rest;
        return block;
    }
    if (local.carve == nullptr || size_t(local.carveEnd - local.carve) < m_BlockSize) NewSlab(local);
    std::byte* block = local.carve;
    local.carve += m_BlockSize;
    return block;
}

void BlockPool::NewSlab(ThreadBlocks& local) {
    auto* slab = static_cast<std::byte*>(std::malloc(kSlabBytes));
    if (slab == nullptr) throw std::bad_alloc();
    {
        const std::lock_guard lock(m_Mutex);
        *reinterpret_cast<void**>(slab) = std::exchange(m_Slabs, slab);
    }
    const auto at = reinterpret_cast<uintptr_t>(slab);
    const uintptr_t start = (at + sizeof(void*) + kSlabAlignment - 1) & ~(kSlabAlignment - 1);
    local.carve = slab + (start - at);
    local.carveEnd = slab + kSlabBytes;
}

void BlockPool::Overflow(ThreadBlocks& local) noexcept {
    // The latest freed blocks, likely still in the cache, stay; the rest goes.
    Block* last = local.free.head;
    for (size_t kept = 1; kept < kBatch; ++kept)
        last = last->next;
    Give({last->next, local.free.count - kBatch});
    last->next = nullptr;
    local.free.count = kBatch;
}

void BlockPool::HandBack(ThreadBlocks& local) noexcept {
    Give(std::exchange(local.free, Chain{}));
    if (local.carve != nullptr) Give(Cut(local.carve, local.carveEnd));
    local.carve = local.carveEnd = nullptr;
    local.sharedOnly = true;
}

void BlockPool::SetFreshBlocks(bool fresh) {
    t_Fresh = fresh;
    t_End.ForEach([fresh](BlockPool& pool, ThreadBlocks& local) {
        if (fresh) pool.Give(std::exchange(local.free, Chain{}));
        local.sharedOnly = fresh;
    });
}

void BlockPool::FreeShared(void* block) noexcept {
    auto* freed = static_cast<Block*>(block);
    freed->next = nullptr;
    Give({freed, 1});
}

void BlockPool::Give(Chain chain) noexcept {
    if (chain.head == nullptr) return;
    auto* run = reinterpret_cast<SharedRun*>(chain.head);
    run->count = chain.count;
    const std::lock_guard lock(m_Mutex);
    run->nextRun = m_Shared.load(std::memory_order_relaxed);
    m_Shared.store(run, std::memory_order_relaxed);
}

BlockPool::Chain BlockPool::Take() noexcept {
    // A run handed over just after this look is taken by the next refill instead; until then the
    // thread carves, as it would have had the run come a moment later.
    if (m_Shared.load(std::memory_order_relaxed) == nullptr) return {};
    const std::lock_guard lock(m_Mutex);
    SharedRun* run = m_Shared.load(std::memory_order_relaxed);
    if (run == nullptr) return {};
    m_Shared.store(run->nextRun, std::memory_order_relaxed);
    return {reinterpret_cast<Block*>(run), run->count};
}

BlockPool::Chain BlockPool::Cut(std::byte* from, std::byte* to) const {
    Chain chain;
    for (std::byte* at = from; size_t(to - at) >= m_BlockSize; at += m_BlockSize) {
        auto* block = reinterpret_cast<Block*>(at);
        block->next = chain.head;
        chain.head = block;
        ++chain.count;
    }
    return chain;
}

} // namespace vq
