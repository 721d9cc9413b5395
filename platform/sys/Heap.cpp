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

// The mapping that holds `address`, with the reserved room right after it up to kLargestHeap from the
// mapping's start.
bool FindHeapMapping(uintptr_t address, Mapping& heap) {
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
            heap = mapping;
            found = true;
        }
    }
    return found;
}

} // namespace

bool AdviseLargePagesForThreadHeap() {
    // A small block comes from the thread's own heap, never from a mapping of its own.
    const std::unique_ptr<void, decltype(&std::free)> probe(std::malloc(64), &std::free);
    Mapping heap;
    if (!probe || !FindHeapMapping(reinterpret_cast<uintptr_t>(probe.get()), heap)) return false;
    return madvise(reinterpret_cast<void*>(heap.start), heap.end - heap.start, MADV_HUGEPAGE) == 0;
}

bool CompactHeap() {
    if (const HeapCompactor& compactor = InstalledCompactor()) return compactor();
    return malloc_trim(0) == 1;
}

HeapCompactor SetHeapCompactor(HeapCompactor compactor) {
    return std::exchange(InstalledCompactor(), std::move(compactor));
}

} // namespace vq
