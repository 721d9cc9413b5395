#pragma once

namespace vq {

// Starts loading the cache line that holds `place`, for a read a little later. The empty asm that
// takes the address makes the prefetch an effect of its own: GCC treats the bare builtin as one
// without effect and drops it, with the call around it, wherever it stands alone in a function that
// is not inlined. Nothing is read: `place` may point past what is still alive.
[[gnu::always_inline]] inline void PrefetchLine(const void* place) {
    __builtin_prefetch(place);
    asm volatile("" : : "r"(place));
}

// As PrefetchLine, for a line about to be written.
[[gnu::always_inline]] inline void PrefetchLineForWrite(const void* place) {
    __builtin_prefetch(place, 1);
    asm volatile("" : : "r"(place));
}

} // namespace vq
