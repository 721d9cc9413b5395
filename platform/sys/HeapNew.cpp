// The program's own `operator new`, so that the blocks AdviseLargePagesForThreadHeap speaks of are
// advised as they are made. Weak, so that a program that replaces `operator new` itself (a test that
// makes allocations fail) keeps its own. The standard library's `operator new` takes its blocks from
// malloc as well, so its `operator delete` frees these, and its array forms and the forms that answer
// null call these.

#include "platform/sys/Heap.h"

#include <cstddef>
#include <new>

// A sanitizer's allocator keeps its own heaps and answers `operator new` itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VQ_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VQ_SANITIZER_HEAP 1
#endif
#endif

#ifndef VQ_SANITIZER_HEAP
[[gnu::weak]] void* operator new(std::size_t size) {
    return vq::AllocateAdvised(size, 0);
}

[[gnu::weak]] void* operator new(std::size_t size, std::align_val_t alignment) {
    return vq::AllocateAdvised(size, static_cast<std::size_t>(alignment));
}
#endif
