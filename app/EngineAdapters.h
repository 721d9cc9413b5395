#pragma once

#include "capture/Packet.h"
#include "monitor/MonitorAdapters.h"
#include "monitor/ReplayClockSink.h"

#include <cstdint>
#include <functional>

namespace vq {

class ReplayClock;

// The monitor's adapter set as the engine harness opens it. In a replay every frame first moves
// the replay clock to its own time stamp and runs the timers that fall due by then, so that ticks
// fall between the same frames at any replay speed; the buffers are serviced only once the
// harness has installed its actions, and the end of the files is noticed in the buffer that
// completes them.
class EngineAdapters : public MonitorAdapters {
public:
    // `clock` is null for live adapters.
    EngineAdapters(uint32_t slotCount, ReplayClock* clock);

    void SetPacketSink(PacketSink* sink) override;
    bool IsReceiving() const override;
    bool ServiceSlot(int32_t slot) override;

    // `runDueTimers` runs the monitor's timers that are due on the replay clock and answers when
    // the next one falls due (monotonic nanoseconds); `atEnd` is called once, after the last
    // frame of the files was counted.
    void SetReplayCalls(std::function<int64_t()> runDueTimers, std::function<void()> atEnd);
    // Lets the monitor service the replay's buffers; before, they fill and wait.
    void ReleaseReplay();

    // Whether every adapter replays a file and has delivered all of it.
    bool IsReplayFinished() const;
    // The adapters' lost frames, and a record each for the files that end inside one.
    uint64_t GetLostTotal() const override;

private:
    void EndIfComplete();
    // Says, once per file, where a file that ends inside a record was cut.
    void ReportCuts();

    ReplayClock* m_Clock;
    // Between the adapters and the monitor's sink in a replay; null for live adapters.
    std::unique_ptr<ReplayClockSink> m_ClockSink;
    std::function<void()> m_AtEnd;
    bool m_Released = false;
    bool m_Ended = false;
    // Records cut short at the end of their files: read in part, never counted.
    uint64_t m_CutRecords = 0;
};

} // namespace vq
