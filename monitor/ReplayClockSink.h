#pragma once

#include "capture/Packet.h"

#include <cstdint>
#include <functional>

namespace vq {

class ReplayClock;

// Between a replay's adapters and the monitor's sink: every frame first moves the replay clock to
// its own time stamp and runs the timers that fall due by then, so that ticks fall between the
// same frames at any replay speed.
class ReplayClockSink : public PacketSink {
public:
    explicit ReplayClockSink(ReplayClock& clock) : m_Clock(clock) {}

    void SetTarget(PacketSink* target) { m_Target = target; }
    // `run` runs the timers due on the replay clock and answers when the next one falls due
    // (nanoseconds on that clock).
    void SetRunDueTimers(std::function<int64_t()> run) { m_RunDueTimers = std::move(run); }
    // Asks the queue again when the next timer falls due: the monitor may have set one.
    void RefreshDue();
    bool AddPacket(Packet& packet) override;
    void Prefetch(const Packet& packet) override {
        if (m_Target) m_Target->Prefetch(packet);
    }

private:
    ReplayClock& m_Clock;
    PacketSink* m_Target = nullptr;
    std::function<int64_t()> m_RunDueTimers;
    int64_t m_NextDueNs = INT64_MAX;
};

} // namespace vq
