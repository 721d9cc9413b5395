#include "app/ReplayClock.h"

namespace vq {

namespace {

// Waking every queue costs system calls; the replay's frames come microseconds apart, while timers
// run in steps of 10 ms and more. So the queues look again only when the time enters a new step.
constexpr uint64_t kWakeStepTicks = 100'000; // 10 ms

} // namespace

uint64_t ReplayClock::StepEnd(uint64_t fileTime) {
    const uint64_t start = fileTime - fileTime % kWakeStepTicks;
    return start > UINT64_MAX - kWakeStepTicks ? UINT64_MAX : start + kWakeStepTicks;
}

// Only the thread that plays the replay moves the clock, so reading the time and storing the later
// one need no read-modify-write: a frame costs two plain stores. Between steps release suffices,
// since no queue is woken for that move and a reader only needs the time to be whole. A move into a
// new step stores sequentially consistent, as the queues' wake requires: either a queue's owner
// sees the new time before it sleeps, or the wake that follows sees it asleep.
void ReplayClock::AdvanceTo(uint64_t fileTime) {
    const uint64_t now = m_FileTime.load(std::memory_order_relaxed);
    if (fileTime <= now) return;
    const int64_t elapsed = m_Elapsed.load(std::memory_order_relaxed) + static_cast<int64_t>(fileTime - now) * 100;
    if (fileTime < m_StepEnd) {
        m_FileTime.store(fileTime, std::memory_order_release);
        m_Elapsed.store(elapsed, std::memory_order_release);
        return;
    }
    m_StepEnd = StepEnd(fileTime);
    m_FileTime.store(fileTime);
    m_Elapsed.store(elapsed);
    MonotonicClockAdvanced();
}

} // namespace vq
