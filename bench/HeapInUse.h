#pragma once

#include <cstddef>
#include <malloc.h>

namespace vq {

// The bytes the C library's heap hands out now. The allocator maps a block of more than its
// threshold on its own, outside the heap's arena, and raises that threshold to the size of every
// such block freed: a table that doubles is then mapped each time, and the arena's count alone
// would leave out the largest tables.
inline size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace vq
