#pragma once

#include <cstdint>

namespace vq {

// A capture's stamp (seconds and nanoseconds since 1970, as the capture gives them) in the
// frames' own unit, 100-ns ticks since 1601. Both halves are taken as they come and wrap as
// unsigned, so a stamp before 1970 or a fraction out of range gives the same ticks on every road.
inline uint64_t FrameTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
    return (uint64_t(seconds) + kSecondsFrom1601To1970) * 10000000ULL + uint64_t(nanoseconds) / 100;
}

} // namespace vq
