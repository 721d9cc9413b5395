#include "platform/thread/MonotonicClock.h"

#include "platform/thread/QueueRegistry.h"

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

} // namespace

MonotonicClock& CurrentMonotonicClock() {
    return *installed.load(std::memory_order_acquire);
}

void SetMonotonicClock(MonotonicClock* clock) {
    installed.store(clock ? clock : &realClock, std::memory_order_release);
    QueueRegistry::Instance().ForEach([](MessageQueue& queue) { queue.OnClockChanged(); });
}

void MonotonicClockAdvanced() {
    // Read once for all queues: read after the clock's own store of the new time, it is that time
    // or a later one.
    const std::int64_t now = MonotonicNow();
    QueueRegistry::Instance().ForEachEverMade([now](MessageQueue& queue) { queue.OnClockAdvanced(now); });
}

void ManualMonotonicClock::Advance(std::int64_t nanoseconds) {
    now_.fetch_add(nanoseconds);
    if (&CurrentMonotonicClock() == this) MonotonicClockAdvanced();
}

} // namespace vq
