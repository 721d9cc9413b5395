#pragma once

#include "platform/thread/MonotonicClock.h"
#include "platform/time/Clock.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vq {

// The time of a replay: it stands still until a replayed frame moves it forward to the frame's own
// time stamp, so that ticks, intervals and checkpoints fall by capture time at any replay speed.
// It is both the clock behind the current time and the one timers run on; it never goes back.
class ReplayClock final : public Clock, public MonotonicClock {
public:
    explicit ReplayClock(uint64_t fileTime) : m_FileTime(fileTime), m_StepEnd(StepEnd(fileTime)) {}
    // The time stamp of the first frame of the capture file; `otherwise` for a file that cannot be
    // read or holds no frame.
    static uint64_t FirstFrameTime(const std::string& path, uint64_t otherwise);

    uint64_t FileTimeNow() const override { return m_FileTime.load(); }
    int64_t CounterNow() const override { return NowNanoseconds(); }
    int64_t CounterFrequency() const override { return 1'000'000'000; }
    int64_t NowNanoseconds() const override { return m_Elapsed.load(); }
    bool IsManual() const override { return true; }

    // Moves the time to `fileTime` when that is later; wakes the timers that fell due. Answers the
    // time after the move, which a frame stamped earlier counts at. Called by one thread only, the
    // one that plays the replay. Inline: every replayed frame moves the clock, and only a move into
    // a new wake step does more than two stores.
    uint64_t AdvanceTo(uint64_t fileTime) {
        // Only the playing thread moves the clock, so reading the time and storing the later one
        // need no read-modify-write. Within a step release suffices: no queue is woken for that
        // move, and a reader only needs the time to be whole.
        const uint64_t now = m_FileTime.load(std::memory_order_relaxed);
        if (fileTime <= now) return now;
        const int64_t elapsed = m_Elapsed.load(std::memory_order_relaxed) + ElapsedFor(fileTime - now);
        if (fileTime >= m_StepEnd) [[unlikely]] {
            EnterStep(fileTime, elapsed);
            return fileTime;
        }
        m_FileTime.store(fileTime, std::memory_order_release);
        m_Elapsed.store(elapsed, std::memory_order_release);
        return fileTime;
    }

    // How far a jump of the file's time moves the timers' clock, in nanoseconds. Every timer runs at
    // most hours apart, so a jump longer than a day fires each of them as the whole jump would; held
    // to a day, jumps of centuries never take the count past its range.
    static int64_t ElapsedFor(uint64_t ticks) {
        constexpr uint64_t kDayTicks = 864'000'000'000;
        return static_cast<int64_t>(ticks < kDayTicks ? ticks : kDayTicks) * 100;
    }

private:
    void EnterStep(uint64_t fileTime, int64_t elapsed);
    // The first file time of the wake step after the one that holds `fileTime`.
    static uint64_t StepEnd(uint64_t fileTime);

    std::atomic<uint64_t> m_FileTime;
    // The playing thread's own: a move to this time or later wakes the queues.
    uint64_t m_StepEnd;
    // Nanoseconds since the clock was made, for the timers.
    std::atomic<int64_t> m_Elapsed{0};
};

} // namespace vq
