#pragma once

#include "app/EngineFigures.h"
#include "monitor/Monitor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vq {

class RealTimeNudge;
class ReplayClock;

// The monitor as the engine harness runs it. A replay starts once the harness says its actions are
// installed; after the last frame of the files is counted the monitor moves the clock to the end of
// the current interval, so that one last tick closes it, and then tells the main thread. It takes
// the figures of the run after that last tick, or as it exits when no replay ended.
class EngineMonitor : public Monitor {
public:
    // Posted to the main thread once the last interval of a replay, or of a run stopped early
    // (kStopCounting), has closed and the history has written it.
    static constexpr uint32_t kReplayDone = kHistoryWritten;
    // Posted to this thread every tenth of a real second while a replay is paused for want of
    // memory: the replay clock stands still meanwhile, and with it every timer of the thread.
    static constexpr uint32_t kMemoryCheck = 0x0405;

    // The figures of the run go to `figures` before the thread ends; its IP conversations only when
    // `listConversations` asks for them.
    EngineMonitor(ThreadObject* mainThread, ReplayClock* clock, int64_t intervalMs, EngineFigures& figures,
                  bool listConversations);
    ~EngineMonitor() override;

    // Asked before the stop of a run ended by a signal: the live model is then not freed object by
    // object as the thread ends, which takes seconds for a large one, but left to the process's end.
    void LeaveModelToProcessEnd() { m_LeaveModel = true; }

    bool InitInstance() override;
    int ExitInstance() override;
    void OnTick(const Timestamp& now) override;

protected:
    void OnThreadMessage(const QueueEntry& entry) override;
    // A replay whose last interval is already closing ends as it would have; otherwise capture
    // stops at once, so that the interval written and the figures taken hold the same frames.
    void StopCounting(ThreadId requester) override;
    void OnCountingStopped() override;
    void ReleaseWhileHistoryEnds() override;
    // A paused replay's clock stands still, and with it the memory timer: the guard looks again on
    // real time instead.
    void OnPausedForMemory() override;
    void OnResumedAfterMemory() override;

private:
    void EndReplay();
    void TakeFigures();
    void CheckMemoryWhilePaused();

    ReplayClock* m_Clock;
    int64_t m_IntervalTicks;
    // The time the last tick must reach; 0 while the run goes on, UINT64_MAX once its last interval
    // has closed.
    uint64_t m_EndTicks = 0;
    EngineFigures& m_Figures;
    bool m_FiguresTaken = false;
    bool m_ListConversations;
    std::unique_ptr<RealTimeNudge> m_MemoryNudge;
    std::atomic<bool> m_LeaveModel{false};
};

} // namespace vq
