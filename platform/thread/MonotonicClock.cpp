#include "platform/thread/MonotonicClock.h"

#include "platform/thread/QueueRegistry.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace vq {
namespace {

class RealMonotonicClock final : public MonotonicClock {
public:
    std::int64_t NowNanoseconds() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    bool IsManual() const override { return false; }
};

RealMonotonicClock realClock;
std::atomic<MonotonicClock*> installed{&realClock};

// No earlier than the earliest timer or wait time-out of any queue still ahead of the manual
// clock; only ever lowered, except by the look at all queues that recomputes it. A replay moves
// the clock thousands of times between two timers: most moves then cost a look at this alone.
constexpr std::int64_t kNothingDue = INT64_MAX;
std::atomic<std::int64_t> earliestDue{INT64_MIN};

} // namespace

// Every store of a due time by a queue comes before its call here, and every call lowers the
// number, so either the look that recomputes it (which first raises it, then reads the queues)
// reads the queue's new time, or the lowering comes after that raise and stays. All sequentially
// consistent.
void NoteClockDue(std::int64_t dueNs) {
    std::int64_t current = earliestDue.load();
    while (dueNs < current && !earliestDue.compare_exchange_weak(current, dueNs)) {
    }
}

MonotonicClock& CurrentMonotonicClock() {
    return *installed.load(std::memory_order_acquire);
}

void SetMonotonicClock(MonotonicClock* clock) {
    installed.store(clock ? clock : &realClock, std::memory_order_release);
    // Due times of the old clock say nothing about the new one: the first move looks at all queues.
    earliestDue.store(INT64_MIN);
    QueueRegistry::Instance().ForEach([](MessageQueue& queue) { queue.OnClockChanged(); });
}

// The clock's store of its new time comes before the load of the earliest due time here. A queue
// that notes a time this load misses does so after it, and its owner's look at the time before a
// sleep comes later still: it sees the new time, so nothing due by it is left asleep.
void MonotonicClockAdvanced() {
    // Read once for all queues: read after the clock's own store of the new time, it is that time
    // or a later one.
    const std::int64_t now = MonotonicNow();
    if (now < earliestDue.load()) return;
    earliestDue.store(kNothingDue);
    std::int64_t next = kNothingDue;
    QueueRegistry::Instance().ForEachEverMade(
        [now, &next](MessageQueue& queue) { next = std::min(next, queue.OnClockAdvanced(now)); });
    NoteClockDue(next);
}

void ManualMonotonicClock::Advance(std::int64_t nanoseconds) {
    now_.fetch_add(nanoseconds);
    if (&CurrentMonotonicClock() == this) MonotonicClockAdvanced();
}

} // namespace vq
