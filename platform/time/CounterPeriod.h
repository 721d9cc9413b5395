#pragma once

#include <atomic>
#include <cstdint>

namespace vq {

namespace clock_detail {
// Set whenever a clock is installed and whenever the installed manual clock's frequency is set.
extern constinit std::atomic<int64_t> installedCounterPeriod;
} // namespace clock_detail

// File-time ticks per count of the installed clock's counter (0 for a counter faster than the
// ticks), 10,000 without a counter. Time comparisons on every frame read it, so it is kept beside
// the installed clock rather than asked of it.
inline int64_t InstalledCounterPeriod() noexcept {
    return clock_detail::installedCounterPeriod.load(std::memory_order_relaxed);
}

} // namespace vq
