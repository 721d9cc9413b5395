#include "platform/sys/Heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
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
bool FindHeap(uintptr_t address, Heap& heap) {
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
}

// Whether the system charges every writable private page against its memory when it is made so
// ("2": no overcommit).
bool StrictMemoryAccounting() {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    return policy >> mode && mode == 2;
}

} // namespace

bool AdviseLargePagesForThreadHeap() {
    // A small block comes from the thread's own heap, never from a mapping of its own.
    const std::unique_ptr<void, decltype(&std::free)> probe(std::malloc(64), &std::free);
    Heap heap;
    if (!probe || !FindHeap(reinterpret_cast<uintptr_t>(probe.get()), heap)) return false;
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

bool CompactHeap() {
    if (const HeapCompactor& compactor = InstalledCompactor()) return compactor();
    return malloc_trim(0) == 1;
}

HeapCompactor SetHeapCompactor(HeapCompactor compactor) {
    return std::exchange(InstalledCompactor(), std::move(compactor));
}

} // namespace vq
