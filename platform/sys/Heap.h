#pragma once

#include <functional>

namespace vq {

// Gives free heap memory back to the system; true when some was released.
bool CompactHeap();

// Asks for huge pages over the heap grown since the last call; the first call only marks where
// the heap stands. A monitor's model is tens of megabytes of small objects reached at random, one
// or two per frame: on small pages nearly every such reach also misses the address translation,
// which costs about as much as the reach itself. Cheap when the heap has not grown.
void AdviseHugeHeapPages();

using HeapCompactor = std::function<bool()>;
// Installs what CompactHeap does (an empty one restores the real trim) and answers the one it
// replaces, so tests can count the trims.
HeapCompactor SetHeapCompactor(HeapCompactor compactor);

} // namespace vq
