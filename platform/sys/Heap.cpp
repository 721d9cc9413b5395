#include "platform/sys/Heap.h"

#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace vq {
namespace {

HeapCompactor& InstalledCompactor() {
    static HeapCompactor compactor;
    return compactor;
}

// The heap from where it stood at the first call to its top at the last.
struct AdvisedHeap {
    std::mutex mutex;
    uintptr_t start = 0;
    uintptr_t end = 0;
};

AdvisedHeap& TheAdvisedHeap() {
    static AdvisedHeap heap;
    return heap;
}

} // namespace

void AdviseHugeHeapPages() {
    const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    AdvisedHeap& heap = TheAdvisedHeap();
    std::lock_guard lock(heap.mutex);
    if (heap.start == 0) {
        const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
        heap.start = heap.end = top & ~(page - 1);
        return;
    }
    // A heap that shrank gives its top back: grown again, that part is advised anew.
    // Advice only: a system without huge pages refuses it, and the heap works as before.
    if (top > heap.end) madvise(reinterpret_cast<void*>(heap.start), top - heap.start, MADV_HUGEPAGE);
    heap.end = top;
}

bool CompactHeap() {
    if (const HeapCompactor& compactor = InstalledCompactor()) return compactor();
    return malloc_trim(0) == 1;
}

HeapCompactor SetHeapCompactor(HeapCompactor compactor) {
    return std::exchange(InstalledCompactor(), std::move(compactor));
}

} // namespace vq
