#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vq {

// Room in `items` for `count` elements at least. A vector's own reserve takes exactly what it is
// asked for, so a container that is asked again and again for a few more than it holds (a model
// that takes in one checkpoint after another, a host tied to one more equal) would move everything
// it holds every time: the room doubles instead, as pushing would make it.
template <typename T, typename Allocator> void ReserveGrowing(std::vector<T, Allocator>& items, size_t count) {
    if (count > items.capacity()) items.reserve(std::max(count, 2 * items.capacity()));
}

} // namespace vq
