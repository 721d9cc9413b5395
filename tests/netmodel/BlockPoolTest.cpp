#include "netmodel/BlockPool.h"

#include "netmodel/Conversation.h"
#include "netmodel/Tuple.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vq {
namespace {

// Each test uses block sizes no other pool of the program has, so that it sees only its own blocks.
using Small = PooledBlocks<40>;
using Large = PooledBlocks<200>;
using Passed = PooledBlocks<48>;

#define SKIP_WHEN_BYPASSED()                                                                                 \
    if (VQ_BLOCK_POOL_BYPASS) GTEST_SKIP() << "blocks are the allocator's own under AddressSanitizer"

TEST(BlockPoolTest, BlocksNeverOverlapAndAFreedOneIsTheThreadsNextAllocation) {
    std::vector<uintptr_t> blocks;
    for (int i = 0; i < 3000; ++i) // several slabs
        blocks.push_back(reinterpret_cast<uintptr_t>(Small::Allocate()));
    std::vector<uintptr_t> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(sorted[i] - sorted[i - 1], 40u);

    for (uintptr_t block : blocks)
        Small::Free(reinterpret_cast<void*>(block));
    SKIP_WHEN_BYPASSED();
    // The thread keeps the latest it freed, most recent first.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Small::Allocate()), blocks.back());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Small::Allocate()), blocks[blocks.size() - 2]);
}

TEST(BlockPoolTest, WhatOneThreadFreesServesTheOthersOnceItEnds) {
    SKIP_WHEN_BYPASSED();
    constexpr size_t kCount = 5000;
    std::vector<void*> made(kCount);
    std::thread([&] {
        for (void*& block : made)
            block = Large::Allocate();
    }).join();
    // A thread that only frees: its surplus goes on in batches, the rest when it ends.
    std::thread([&] {
        for (void* block : made)
            Large::Free(block);
    }).join();
    const std::set<void*> freed(made.begin(), made.end());
    std::vector<void*> again(kCount);
    std::thread([&] {
        for (void*& block : again)
            block = Large::Allocate();
    }).join();
    // Nothing new was carved: the first thread's slab rest and the freed blocks were enough.
    size_t reused = 0;
    for (void* block : again)
        reused += freed.count(block);
    EXPECT_GE(reused, kCount - 64 * 1024 / 200);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), kCount);
    for (void* block : again)
        Large::Free(block);
}

TEST(BlockPoolTest, ThreadsPassingBlocksAroundNeverHoldOneTwice) {
    // Each thread fills its blocks with its mark, passes every other one to the next thread and
    // frees the rest; a block handed out twice would show another thread's mark.
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::mutex mutex;
    std::deque<std::pair<uint64_t*, uint64_t>> inboxes[kThreads];
    std::vector<std::thread> threads;
    std::atomic<int> faults{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::pair<uint64_t*, uint64_t>> held;
            for (int round = 0; round < kRounds; ++round) {
                auto* block = static_cast<uint64_t*>(Passed::Allocate());
                const uint64_t mark = uint64_t(t) << 32 | uint64_t(round);
                std::fill(block, block + 6, mark);
                held.emplace_back(block, mark);
                if (round % 64 != 63) continue;
                std::vector<std::pair<uint64_t*, uint64_t>> received;
                {
                    const std::lock_guard lock(mutex);
                    for (size_t i = 0; i < held.size(); i += 2)
                        inboxes[(t + 1) % kThreads].push_back(held[i]);
                    received.assign(inboxes[t].begin(), inboxes[t].end());
                    inboxes[t].clear();
                }
                for (size_t i = 1; i < held.size(); i += 2)
                    received.push_back(held[i]);
                held.clear();
                for (const auto& [got, expected] : received) {
                    if (std::count(got, got + 6, expected) != 6) ++faults;
                    Passed::Free(got);
                }
            }
            for (const auto& kept : held)
                Passed::Free(kept.first);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (auto& inbox : inboxes)
        for (const auto& left : inbox)
            Passed::Free(left.first);
    EXPECT_EQ(faults.load(), 0);
}

TEST(BlockPoolTest, AnObjectGoesBackToThePoolOfItsOwnType) {
    SKIP_WHEN_BYPASSED();
    // Deleted through its base, a live tuple's block still goes back to the live tuples' pool.
    auto* live = new LiveTuple(nullptr, nullptr, Tuple::Fields{});
    const void* at = live;
    std::unique_ptr<TAO>(live).reset();
    auto plain = std::make_unique<Tuple>(uint8_t(0));
    auto conversation = std::make_unique<Conversation>();
    EXPECT_NE(static_cast<const void*>(plain.get()), at);
    EXPECT_NE(static_cast<const void*>(conversation.get()), at);
    const std::unique_ptr<Tuple> again(new LiveTuple(nullptr, nullptr, Tuple::Fields{}));
    EXPECT_EQ(static_cast<const void*>(again.get()), at);
}

} // namespace
} // namespace vq
