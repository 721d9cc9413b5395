#include "platform/sys/Heap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <utility>

namespace vq {
namespace {

HeapCompactor& InstalledCompactor() {
    static HeapCompactor compactor;
    return compactor;
}

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool reserved = false; // neither readable, writable nor executable, and no file: room kept
};

// One line of the process's map: "start-end perms offset device inode [path]".
bool ParseMapping(const std::string& line, Mapping& mapping) {
    char perms[5] = {};
    unsigned long long inode = 0;
    int pathAt = 0;
    uintmax_t start = 0, end = 0;
    const int fields =
        std::sscanf(line.c_str(), "%jx-%jx %4s %*x %*x:%*x %llu %n", &start, &end, perms, &inode, &pathAt);
    if (fields < 4 || start >= end) return false;
    mapping.start = uintptr_t(start);
    mapping.end = uintptr_t(end);
    mapping.reserved = std::string(perms, 3) == "---" && inode == 0 && line.size() <= size_t(pathAt);
    return true;
}

// The C library reserves a thread's heap in one piece of this size at most, and makes its first part
// usable as the heap grows. Reserved room beyond it is not the heap's: a sanitizer's allocator, for
// one, keeps terabytes reserved beside its blocks.
constexpr uintptr_t kLargestHeap = uintptr_t(64) << 20;

// A thread's heap: the mapping in use and the reserved room right after it, up to kLargestHeap from
// the mapping's start.
struct Heap {
    uintptr_t start = 0;
    uintptr_t usedEnd = 0;
    uintptr_t end = 0;
};

// The heap whose mapping holds `address`.
bool FindHeap(uintptr_t address, Heap& heap) try {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool found = false;
    while (std::getline(maps, line)) {
        Mapping mapping;
        if (!ParseMapping(line, mapping)) continue;
        if (found) {
            if (mapping.start == heap.end && mapping.reserved)
                heap.end = std::max(heap.end, std::min(mapping.end, heap.start + kLargestHeap));
            break;
        }
        if (address >= mapping.start && address < mapping.end) {
            heap = {mapping.start, mapping.end, mapping.end};
            found = true;
        }
    }
    return found;
} catch (const std::exception&) {
    // The advice only spares page faults: a map that cannot be read leaves the heap as it is.
    return false;
}

// Whether the system charges every writable private page against its memory when it is made so
// ("2": no overcommit).
bool StrictMemoryAccounting() {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    return policy >> mode && mode == 2;
}

// Large pages for the heap and its room; see AdviseLargePagesForThreadHeap.
bool AdviseHeap(const Heap& heap) {
    if (madvise(reinterpret_cast<void*>(heap.start), heap.end - heap.start, MADV_HUGEPAGE) != 0) return false;
    // The C library makes the room usable a few pages at a time as the heap's top moves into it, and
    // the system gives a large page only to a fault whose whole aligned range is usable already: the
    // top's range, touched first, stays on small pages for good. Usable from the start, each range
    // faults in once, as one large page; the library's own later calls find the room usable and
    // change nothing. Pages never touched still cost nothing, but under strict accounting usable
    // room is charged in full, so there the room is left to grow as before (as it is when the call
    // fails).
    if (heap.usedEnd < heap.end && !StrictMemoryAccounting())
        mprotect(reinterpret_cast<void*>(heap.usedEnd), heap.end - heap.usedEnd, PROT_READ | PROT_WRITE);
    return true;
}

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// Blocks this small always come from the thread's heap, never from a mapping of their own.
constexpr size_t kHeapBlock = 64 << 10;

// The heaps of a thread that asked for large pages. Its heap holds 64 MB at most: a model that grows
// past that is given one heap after another, each reserved at a multiple of that size, and each
// would fault in by small pages (a model of a million tuples takes tens of them) unless advised as
// the first one was. Constant-initialised, so that `operator new` may read it at any point of the
// thread's life.
struct FollowedHeaps {
    bool following = false;
    // Reading the map allocates, and those blocks are not followed.
    bool examining = false;
    // The heaps' starts, each in the slot of its number.
    std::array<uintptr_t, 64> examined{};
};
thread_local FollowedHeaps t_Heaps;

bool Examined(uintptr_t start) {
    uintptr_t& slot = t_Heaps.examined[(start / kLargestHeap) % t_Heaps.examined.size()];
    return std::exchange(slot, start) == start;
}

void FollowHeap(uintptr_t block) {
    const uintptr_t start = block & ~(kLargestHeap - 1);
    if (t_Heaps.examining || Examined(start)) return;
    t_Heaps.examining = true;
    Heap heap;
    // Only a mapping that begins at the multiple is a heap the library reserved; the main heap, which
    // a thread may be given when the library has made as many heaps as it will, is left as it is.
    if (FindHeap(block, heap) && heap.start == start) AdviseHeap(heap);
    t_Heaps.examining = false;
}

// A block of several large pages (a model's table, a checkpoint's list) is touched whole as soon as
// it is made, and freed whole when it grows or its interval is written: its aligned interior faults
// in a large page at a time, whichever thread makes it and wherever it lies.
void AdviseBlock(void* block, size_t size) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (at + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (at + size) & ~(kLargePage - 1);
    if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace

void* AllocateAdvised(size_t size, size_t alignment) {
    size = std::max<size_t>(size, 1);
    for (;;) {
        void* block = nullptr;
        if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            block = std::malloc(size);
        else if (posix_memalign(&block, alignment, size) != 0)
            block = nullptr;
        if (block != nullptr) {
            if (size >= 2 * kLargePage)
                AdviseBlock(block, size);
            else if (t_Heaps.following && size < kHeapBlock)
                FollowHeap(reinterpret_cast<uintptr_t>(block));
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

bool AdviseLargePagesForThreadHeap() {
    // A small block comes from the thread's own heap, never from a mapping of its own.
    const std::unique_ptr<void, decltype(&std::free)> probe(std::malloc(64), &std::free);
    Heap heap;
    if (!probe || !FindHeap(reinterpret_cast<uintptr_t>(probe.get()), heap) || !AdviseHeap(heap))
        return false;
    Examined(heap.start & ~(kLargestHeap - 1));
    t_Heaps.following = true;
    return true;
}

namespace {

// A trim walks every arena of the heap and gives its free pages back with a flush of the address
// translations on every processor: a good part of a second on a heap of gigabytes. While memory
// stays short, every memory check of every thread asks for one and each gives back next to nothing,
// which kept a flooded monitor busy trimming; one in a few seconds gives back as much.
constexpr std::chrono::nanoseconds kTrimSpacing = std::chrono::seconds(5);

bool TrimDue() {
    static std::atomic<std::int64_t> lastTrim{0}; // 0: none yet
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = lastTrim.load();
    while (last == 0 || now - last >= kTrimSpacing.count())
        if (lastTrim.compare_exchange_weak(last, now)) return true;
    return false;
}

} // namespace

bool CompactHeap() {
    if (const HeapCompactor& compactor = InstalledCompactor()) return compactor();
    return TrimDue() && malloc_trim(0) == 1;
}

HeapCompactor SetHeapCompactor(HeapCompactor compactor) {
    return std::exchange(InstalledCompactor(), std::move(compactor));
}

} // namespace vq
