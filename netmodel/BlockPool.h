#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

// AddressSanitizer checks each object's bounds and lifetime through the allocator's own blocks.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_BLOCK_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_BLOCK_POOL_BYPASS 1
#endif
#endif
#ifndef VQ_BLOCK_POOL_BYPASS
#define VQ_BLOCK_POOL_BYPASS 0
#endif

namespace vq {

// Blocks of one size for the model's most numerous objects. A model of a million tuples holds
// millions of tuples and conversations, and the C library's allocator adds a header to each and
// rounds it up to 16 bytes: a sixth of a plain tuple. Here blocks lie edge to edge in slabs taken
// from that allocator (small enough to come from the calling thread's own heap) and are never
// given back to it.
//
// A freed block waits in the freeing thread's own list for that thread's next allocation, so the
// usual path takes no lock. A thread that frees more than it allocates (one that disposes of what
// others made) hands its surplus over in batches to a shared list, where a thread whose own list
// has run dry takes a batch before it carves anything new; a thread that ends hands over all it
// holds. Under AddressSanitizer every block is the allocator's own, so that its checks still see
// each object's bounds and lifetime.
class BlockPool {
public:
    struct Block {
        Block* next;
    };
    // The first block of a run in the shared list also holds the run after it and its own length,
    // so that handing a run over allocates nothing.
    struct SharedRun {
        Block* next;
        SharedRun* nextRun;
        size_t count;
    };
    // A run of free blocks linked through their first word.
    struct Chain {
        Block* head = nullptr;
        size_t count = 0;
    };
    // What one thread holds of a pool. Trivially destructible, so that it can be read and written
    // at any point of the thread's life, its end included; zero is a thread that holds nothing.
    struct ThreadBlocks {
        Chain free;
        std::byte* carve = nullptr; // the unused rest of the thread's latest slab
        std::byte* carveEnd = nullptr;
        bool watched = false; // the pool hands the blocks back when the thread ends
        // The thread keeps no list: it is ending, or asks for fresh blocks. Its frees go to the
        // shared list one by one.
        bool sharedOnly = false;
    };

    // `blockSize`: a multiple of 8, room for a SharedRun at least.
    explicit BlockPool(size_t blockSize);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block when the thread's list is empty: a batch from the shared list, else the slab's rest,
    // else a new slab. Throws std::bad_alloc.
    void* Refill(ThreadBlocks& local);
    // Keeps a batch of the thread's list, the latest freed, and hands the rest to the shared list.
    void Overflow(ThreadBlocks& local) noexcept;
    // Everything the thread holds goes to the shared list, and its frees after it.
    void HandBack(ThreadBlocks& local) noexcept;
    void FreeShared(void* block) noexcept;
    // While set on a thread, every block it allocates from any pool is a fresh one from the global
    // `operator new`, and every block it frees goes to the shared list: for tests that make that
    // allocator fail one allocation after another.
    static void SetFreshBlocks(bool fresh);
    // Blocks handed over in one go; a thread's list holds at most twice as many.
    static constexpr size_t kBatch = 128;

private:
    void Give(Chain chain) noexcept;
    // A batch from the shared list, or none.
    Chain Take() noexcept;
    // A new slab for the thread to carve from.
    void NewSlab(ThreadBlocks& local);
    // Cuts the blocks between `from` and `to` into a chain; both are block boundaries.
    Chain Cut(std::byte* from, std::byte* to) const;

    const size_t m_BlockSize;
    std::mutex m_Mutex;
    // Changed only under the mutex. Read without it too, as a hint: while a model grows, its
    // thread's own list is empty at nearly every allocation, and so is the shared list.
    std::atomic<SharedRun*> m_Shared{nullptr};
    // The latest slab; each starts with the one before, so that a leak checker sees the pool's
    // memory as held.
    void* m_Slabs = nullptr;
};

// The pool of blocks of `Size` bytes, shared by every thread, and the calling thread's own part of
// it. Both live as long as the process: a thread that outlives main still frees into them.
template <size_t Size> class PooledBlocks {
    static_assert(Size % alignof(BlockPool::SharedRun) == 0 && Size >= sizeof(BlockPool::SharedRun),
                  "a free block holds the links of its run");

public:
    static void* Allocate() {
#if VQ_BLOCK_POOL_BYPASS
        return ::operator new(Size);
#else
        BlockPool::ThreadBlocks& local = t_Blocks;
        if (BlockPool::Block* block = local.free.head) {
            local.free.head = block->next;
            --local.free.count;
            return block;
        }
        return Pool().Refill(local);
#endif
    }
    static void Free(void* block) noexcept {
#if VQ_BLOCK_POOL_BYPASS
        ::operator delete(block);
#else
        BlockPool::ThreadBlocks& local = t_Blocks;
        if (local.sharedOnly) return Pool().FreeShared(block);
        auto* freed = static_cast<BlockPool::Block*>(block);
        freed->next = local.free.head;
        local.free.head = freed;
        if (++local.free.count > 2 * BlockPool::kBatch) Pool().Overflow(local);
#endif
    }

private:
    static BlockPool& Pool() {
        static BlockPool& pool = *new BlockPool(Size);
        return pool;
    }
    static inline thread_local constinit BlockPool::ThreadBlocks t_Blocks{};
};

// Class-specific allocation for a class whose objects come from the pool of its own size, one
// that the model holds by the million: the C library's allocator would add a header to each and
// round it up to 16 bytes. A derived class of another size gets the global operator new's blocks.
template <typename T> struct PooledBySize {
    static void* Allocate(size_t size) {
        return size == sizeof(T) ? PooledBlocks<sizeof(T)>::Allocate() : ::operator new(size);
    }
    static void Free(void* block, size_t size) noexcept {
        if (size == sizeof(T))
            PooledBlocks<sizeof(T)>::Free(block);
        else
            ::operator delete(block);
    }
};

} // namespace vq
