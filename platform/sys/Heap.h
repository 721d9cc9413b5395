#pragma once

#include <cstddef>
#include <functional>

namespace vq {

// Gives free heap memory back to the system; true when some was released. A call within a few
// seconds of the last trim, from any thread, trims nothing.
bool CompactHeap();

// Asks the system to back the heap the calling thread allocates from with large pages, the part in
// use and the room it grows into, and makes that room usable at once so that it faults in a large
// page at a time: for a thread that reads a great many small objects at random, so that each read
// costs fewer address translations and the heap fewer page faults as it grows. Each further heap
// the thread is given as it grows is advised in the same way when its first block is made. True
// when the advice was taken; false (nothing changed) where the system has no large pages or the
// heap cannot be found.
// Apart from it, every block of several large pages, whichever thread makes it, is advised so.
bool AdviseLargePagesForThreadHeap();

// A block from the C library's heap, advised as said above; what the program's `operator new`
// (HeapNew.cpp) answers. Throws std::bad_alloc once the new-handler, if any, gives up.
void* AllocateAdvised(std::size_t size, std::size_t alignment);

using HeapCompactor = std::function<bool()>;
// Installs what CompactHeap does (an empty one restores the real trim) and answers the one it
// replaces, so tests can count the trims.
HeapCompactor SetHeapCompactor(HeapCompactor compactor);

} // namespace vq
