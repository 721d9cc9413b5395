#pragma once

#include "monitor/ActiveDataSet.h"
#include "monitor/CaptureAdapters.h"
#include "monitor/HistoryMap.h"
#include "monitor/HistoryService.h"
#include "monitor/MonitorStateMessage.h"
#include "runtime/TimeSpan.h"
#include "runtime/Timestamp.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/VQ_Thread.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq {

class Event;
class GeneralThreadMessage;
class HistoryCheckpointRequestMessage;
class HistoryDatabaseReplyMessage;
class MonitorAction;
class MonitorActionCancelMessage;
class MonitorActionPool;
class MonitorActionRequestMessage;
class MonitorControlLookupMessage;
class MonitorControlMessage;
class ReplayClock;
class ReplayClockSink;
class MonitorControlResetMessage;
class MonitorControlStartCaptureMessage;
class MonitorControlStartMessage;
class StartupSummary;

// The capture and analysis thread: one loop waits on its queue and on the receive slots of its
// adapters, counts every frame into the live data set, and on its tick brings the data set and
// everything that reads it up to date. It makes and stops the history thread.
class Monitor : public VQ_Thread {
public:
    static constexpr uint32_t kEventSlots = 48;
    // Posted to this thread by whoever ends the run, its thread id as wParam: counting stops at once
    // (what the adapters take from then on is not counted), what was counted goes to the history as
    // a last short interval, and that thread is posted kHistoryWritten once the history has handled
    // every checkpoint sent to it, in order. A run stopped twice is answered twice.
    static constexpr uint32_t kStopCounting = 0x0406;
    static constexpr uint32_t kHistoryWritten = 0x0402;
    // Posted once to the thread ReportReplayEnd names when every adapter replays a file and every
    // frame of the files has been counted.
    static constexpr uint32_t kReplayEnded = 0x0407;
    // Posted to this thread once the actions that must see a held replay from its first frame are
    // installed: the replay may run.
    static constexpr uint32_t kReplayGo = 0x0401;
    // Posted by a reply thread that has read the last update of an action whose next update waits
    // for that (MonitorAction::SetWaitsForUnreadUpdates).
    static constexpr uint32_t kUpdatesRead = 0x0408;
    // Posted to the thread ReportLostFrames names, on a tick, for each adapter whose lost frames in
    // the open interval changed: wParam the adapter's index, lParam the frames it lost in the open
    // interval so far (0 once a new interval starts after one that lost frames).
    static constexpr uint32_t kFramesLost = 0x0409;
    // Posted to the same thread once for each adapter that lost frames in an interval that just
    // ended: wParam the adapter's index, lParam the frames it lost in that interval.
    static constexpr uint32_t kIntervalFramesLost = 0x040A;

    // Results of GetMessageOrPacket.
    enum WaitCode : int {
        WAIT_FAILED = 0,
        WAIT_QUIT = 1,
        WAIT_REMOVE_FAILED = 2,
        WAIT_MESSAGE = 3,
        WAIT_EVENT = 4,
        WAIT_ABANDONED = 5,
        WAIT_TIMEOUT = 6,
    };

    Monitor(ThreadObject* mainThread, const TimeSpan& historySpan);
    ~Monitor() override;

    void SetHistoryDatabase(std::string path, int32_t flags);
    // Set before the thread starts.
    void ReportReplayEnd(ThreadId listener) { m_ReplayEndListener = listener; }
    // Set before the thread starts: the thread that hears of the adapters' lost frames.
    void ReportLostFrames(ThreadId listener) { m_LostFramesListener = listener; }
    // Set before the thread starts: the replay's buffers fill and wait, serviced only from
    // kReplayGo on, so that what is installed before then counts the file from its first frame.
    void HoldReplay() { m_ReplayHeld = true; }
    // Set before the thread starts: this thread runs on the replay's clock, which the file's frames
    // move, while the other threads keep theirs. Its timers, the intervals and the hosts' ages follow
    // the file; the end of the file closes the open interval, and the clock stands still from then
    // on. The caller keeps the clock alive while the thread runs.
    void RunOnReplayClock(ReplayClock* clock) { m_ReplayClock = clock; }
    // On this thread: the tick that closed the replay's last interval has run. The time stands at
    // the file's end from then on, so no interval passes and the current one stays empty.
    bool HasReplayEnded() const { return m_ReplayOver; }

    bool InitInstance() override;
    int ExitInstance() override;
    bool PumpMessage() override;
    void OnTick(const Timestamp& now) override;
    // Paused at the ceiling with the history written, stops learning new conversations and resumes;
    // learning them again once the guard finds memory below the critical level.
    void CheckMemory() override;
    void OnMemoryLevel() override;
    bool CompactHeap() override;
    bool ResetMemoryLevel() override;
    // The text of the notification and the system event once new conversations are refused.
    static constexpr const char* kNotTakingNewText =
        "memory limit reached: new conversations are not counted until memory is free";
    // What the history's copy of the open interval will take once it closes, and what the windows
    // will build for the tuples learned since they last read an update: the guard keeps that much
    // free, so that neither takes the process over its ceiling.
    std::uint64_t MemoryReserve() const override;
    // What the program's windows build for each tuple they are shown (rows, series, log entries);
    // 0, the default, for a program without windows.
    void SetShownTupleBytes(std::uint64_t bytes) { m_ShownTupleBytes = bytes; }
    // A name look-up answer for the live model's IP addresses.
    void OnNameReply(std::uintptr_t first, std::intptr_t second) override;

    // The next queued message before any receive slot, then the lowest signalled slot whose adapter
    // receives: one message or one slot per call.
    int GetMessageOrPacket(QueueEntry& message, int32_t& eventIndex, uint32_t timeoutMilliseconds);
    virtual void Update(const Timestamp& now);
    // Arms the tick on the first call only: first on the next update boundary at least half a step
    // away, then every update step.
    void StartTick();

    bool DeleteLeftoverService();
    bool RemoveDriverService();

    CaptureAdapters* GetAdapterSet() const { return m_AdapterSet.get(); }
    ActiveDataSet* GetDataSet() const { return m_DataSet.get(); }
    const TimeSpan& GetHistorySpan() const { return m_HistorySpan; }
    const std::string& GetDriverServiceName() const { return m_DriverServiceName; }
    std::uintptr_t GetCheckpointOwner() const { return m_CheckpointOwner; }
    const std::string& GetHistoryPath() const { return m_HistoryPath; }
    HistoryService* GetHistory() const { return m_History.get(); }
    HistoryMap& GetHistoryMap() { return m_HistoryMap; }
    // The summary booked at start-up while it waits for its history; null once it went.
    StartupSummary* GetStartupSummary() const { return m_StartupSummary; }
    // On a restart: every action waiting for history and every outstanding request are forgotten,
    // and the start-up summary goes.
    void ForgetHistoryRequests();

protected:
    // Set for a clock that may jump by years (a replay): an interval end moves the ring straight
    // to the interval of the tick's time instead of one interval per tick.
    bool m_JumpToNow = false;

    // The thread-message handlers. Each accepts its message, acts, completes it and deletes it when
    // told; out of memory goes to the exception handler and the message is still completed.
    void OnThreadMessage(const QueueEntry& entry) override;
    void OnGeneralDump(GeneralThreadMessage& message);
    void OnMonitorStart(MonitorControlStartMessage& message);
    void OnMonitorStop(MonitorControlMessage& message);
    void OnMonitorPause(MonitorControlMessage& message);
    void OnMonitorUnpause(MonitorControlMessage& message);
    void OnMonitorReset(MonitorControlResetMessage& message);
    void OnMonitorRestart(MonitorControlMessage& message);
    void OnMonitorLookup(MonitorControlLookupMessage& message);
    void OnMonitorCaptureOn(MonitorControlStartCaptureMessage& message);
    void OnMonitorCaptureOff(MonitorControlMessage& message);
    void OnStateAnnounce(MonitorStateAnnounceMessage& message);
    void OnStateIntegrityCheck(MonitorStateIntegrityCheckMessage& message);
    // Answers an action that is not installed afterwards, to be uninstalled once the message is
    // completed.
    MonitorAction* OnActionInstall(MonitorActionRequestMessage& message, MonitorActionPool& pool);
    void OnActionCancel(MonitorActionCancelMessage& message, MonitorActionPool& pool);
    void OnCheckpointInstall(HistoryCheckpointRequestMessage& message);
    // Passed on to the history thread unread.
    void OnDatabaseLog(ThreadMessage& message);
    void OnDatabaseReply(HistoryDatabaseReplyMessage& message);
    // Run as the thread ends, once its adapters and data set are gone and while the history thread
    // closes its databases: what ends with this thread can be freed here beside that.
    virtual void ReleaseWhileHistoryEnds() {}
    // Told once capture paused for want of memory, and once it resumed.
    virtual void OnPausedForMemory() {}
    virtual void OnResumedAfterMemory() {}
    // Capture paused by the memory guard, which alone may resume it.
    bool IsPausedForMemory() const { return m_PausedForMemory; }
    // At the ceiling, once the history has written what it was given and memory is still short:
    // what fills memory then is the live model itself, which nothing but a reset shrinks. Frames
    // that would add a host or a tuple to it are counted as lost frames of their adapter from now
    // on, frames of conversations it holds are counted as ever; one notification says so (and,
    // in the desktop program, one system event). The guard ends it once memory is free again.
    void StopTakingNew();
    bool IsTakingNew() const;
    // Whether the history has written every checkpoint it was given, so that waiting for it frees
    // nothing more.
    bool IsHistoryWritten() const;
    // For a run that ends before its interval does: no tick runs any more, a last one at `now`
    // merges the running step, and the interval so far goes to the history as a short one, ending
    // at `now`, the way an interval's end sends it. An interval that counted nothing is not sent.
    // Answers whether a checkpoint was sent.
    bool CloseIntervalEarly(const Timestamp& now);
    // What kStopCounting does; a run stopped already only hears again once the history is written.
    virtual void StopCounting(ThreadId requester);
    // Told once counting has stopped and the last interval is on its way to the history.
    virtual void OnCountingStopped() {}
    // Posts kHistoryWritten to the thread once the history has handled every checkpoint sent so far:
    // it handles its queue in order, so its answer to a message sent now says so. At once without a
    // history thread to ask.
    void AnswerOnceWritten(ThreadId requester);
    bool IsCountingStopped() const { return m_CountingStopped; }
    // Runs the timers due on this thread's clock; answers when the next one falls due.
    int64_t RunDueTimers();

    std::unique_ptr<CaptureAdapters> m_AdapterSet;
    std::unique_ptr<ActiveDataSet> m_DataSet;
    TimeSpan m_HistorySpan;
    std::string m_DriverServiceName;
    // The history thread object that asked for checkpoints; an address, so pointer-sized.
    std::uintptr_t m_CheckpointOwner = 0;
    HistoryMap m_HistoryMap;
    StartupSummary* m_StartupSummary = nullptr;
    std::string m_HistoryPath;
    int32_t m_HistoryFlags = 0;

private:
    bool IsNtFamily() const;
    void StartHistory();
    void BookStartupSummary();
    void DeleteStartupSummary();
    // Everything that happens, in order, once the current interval has closed.
    void EndInterval(const Timestamp& now);
    // Tells the listener of each adapter whose lost frames in the open interval changed; with
    // `intervalEnds`, also of each that lost frames in it, and starts the next interval's counts.
    void TellLostFrames(bool intervalEnds);

    void ResumeCounting(const CaptureAdapters::List& adapters);
    void CheckReplayEnd();
    // Once every frame of the file on the replay clock was counted: the clock moves to the end of
    // the open interval, or to the tick due after it, so that the last tick closes it.
    void CloseReplayedInterval();
    // Whether the entry is the history's answer that AnswerOnceWritten waits for; takes it when it is.
    bool TakeWrittenAnswer(const QueueEntry& entry);

    std::unique_ptr<HistoryService> m_History;
    bool m_CountingStopped = false;
    // Told of the end of a replay, then 0.
    ThreadId m_ReplayEndListener = 0;
    ThreadId m_LostFramesListener = 0;
    // Per adapter: its lost frames when the open interval began, and the frames of the interval the
    // listener last heard of.
    std::vector<uint64_t> m_LostAtIntervalStart;
    std::vector<uint64_t> m_LostTold;
    bool m_ReplayHeld = false;
    ReplayClock* m_ReplayClock = nullptr;
    // Between the adapters and the data set while this thread runs on the replay clock.
    std::unique_ptr<ReplayClockSink> m_ClockSink;
    bool m_ReplayClosed = false;
    bool m_ReplayOver = false;
    // The threads waiting for the history's answer, in the order they asked; the marker sent to the
    // history carries this member's address.
    std::vector<ThreadId> m_WrittenRequesters;
    bool m_PausedForMemory = false;
    // Whether the guard's last reading was at the critical level.
    bool m_CriticalAtLastCheck = false;
    // Looks at memory, while paused for it, that found it short with the history written.
    static constexpr int kShortLooksBeforeNotTakingNew = 4;
    int m_ShortLooksWritten = 0;
    // The adapters' lost frames when the memory guard paused capture.
    uint64_t m_LostBeforePause = 0;
    // The wait's events and the slots they stand for, kept so that a wait allocates nothing.
    std::vector<Event*> m_WaitEvents;
    std::vector<int32_t> m_WaitSlots;
    // What the adapters said of the lists above when they were made; 0: make them for every wait.
    uint64_t m_WaitSlotsVersion = 0;
    // Open on this thread while it works through buffers without sleeping. A reader woken within
    // a display frame's time sees nothing late, and a replay wakes it at most a hundred times a
    // second.
    static constexpr int64_t kWakeDelayNs = 10'000'000;
    std::optional<WakeBatch> m_Wakes;
    // A flood of new conversations grows the model faster than the tick looks at memory: the guard
    // also looks whenever the open interval has gained this many conversations.
    static constexpr uint64_t kConversationsPerMemoryCheck = 4096;
    uint64_t m_ConversationsAtMemoryCheck = 0;
    // The open interval's conversations, those of the running step included.
    uint64_t OpenConversations() const;
    // Tuples learned since the requester that is furthest behind read an update it shows.
    static uint64_t TuplesNotShown();
    uint64_t m_ShownTupleBytes = 0;
    void CheckMemoryOnGrowth();
};

// Starts the thread and registers it; a thread the registry refuses is stopped again.
bool StartWorkerThread(Monitor& monitor);
// Shuts the program's thread messages down, then stops the thread, unregisters and deletes it.
void StopWorkerThread(std::unique_ptr<Monitor>& monitor);

} // namespace vq
