/*
 * Decides which clock answers for the calling thread, and implements the system and manual clocks.
 * A thread's own clock comes before the process-wide one, which starts as the system clock.
 * InstallClock swaps the process-wide pointer and then stores the matching counter period, so that
 * InstalledCounterPeriod needs no virtual call.
 */
#include "platform/time/Clock.h"

#include "platform/time/FileTime.h"

#include <ctime>

namespace vq {

namespace {

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

thread_local Clock* threadClock = nullptr;

std::atomic<Clock*>& Installed() {
    // Built on first use, so it is ready even for a caller that runs during another file's static
    // initialisation.
    static std::atomic<Clock*> installed{&TheSystemClock()};
    return installed;
}

constexpr int64_t CounterPeriod(int64_t frequency) {
    // 1,000 counts a second give 10,000 ticks a count; a nanosecond counter gives 10,000,000 /
    // 1,000,000,000, which is 0.
    return frequency > 0 ? int64_t(TicksPerSecond) / frequency : 10'000;
}

} // namespace

namespace clock_detail {
constinit std::atomic<int64_t> installedCounterPeriod{CounterPeriod(1'000'000'000)};
} // namespace clock_detail

uint64_t SystemClock::FileTimeNow() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return UnixEpochTicks + uint64_t(now.tv_sec) * TicksPerSecond + uint64_t(now.tv_nsec) / 100;
}

int64_t SystemClock::CounterNow() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Ticks times frequency overflows 64 bits within days of the epoch.
__extension__ typedef __int128 WideCount;

int64_t ManualClock::CounterNow() const {
    // Multiplying before dividing keeps the precision: at 1,000,000,000 counts a second, 5 ticks
    // give 500 counts.
    const WideCount counts = WideCount(m_Now.load()) * m_Frequency.load() / WideCount(TicksPerSecond);
    return int64_t(counts);
}

void ManualClock::SetCounterFrequency(int64_t frequency) {
    m_Frequency.store(frequency);
    if (&CurrentClock() == this) clock_detail::installedCounterPeriod.store(CounterPeriod(frequency));
}

Clock& CurrentClock() noexcept {
    if (threadClock) return *threadClock;
    return *Installed().load(std::memory_order_acquire);
}

void InstallThreadClock(Clock* clock) noexcept {
    threadClock = clock;
}

Clock* InstallClock(Clock* clock) noexcept {
    Clock& installing = clock != nullptr ? *clock : TheSystemClock();
    Clock* previous = Installed().exchange(&installing, std::memory_order_acq_rel);
    clock_detail::installedCounterPeriod.store(CounterPeriod(installing.CounterFrequency()));
    return previous;
}

} // namespace vq
