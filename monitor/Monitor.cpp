#include "monitor/Monitor.h"

#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryMessages.h"
#include "monitor/LiveTraffic.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorAdapters.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorSummary.h"
#include "monitor/ReplayClock.h"
#include "monitor/ReplayClockSink.h"
#include "monitor/TrafficStore.h"
#include "netmodel/Environment.h"
#include "netmodel/Traffic.h"
#include "platform/core/Format.h"
#include "platform/sys/DriverService.h"
#include "platform/sys/Heap.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "platform/time/Clock.h"
#include "runtime/EngineGlobals.h"
#include "runtime/GeneralThreadMessage.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/OsClass.h"
#include "runtime/SystemText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

namespace vq {
namespace {

const char* ServiceNameFor(int osClass) {
    switch (osClass) {
    case 4:
        return "REVEZUD4";
    case 5:
        return "REVEZUD5";
    default:
        return "REVEZUD3";
    }
}

void ReportWait(int severity, const char* call) {
    PostNotification(severity, 0, FormatSystemError(0, call, {}, true, false).c_str(), "Monitor",
                     "GetMessageOrPacket", nullptr, nullptr, -1);
}

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// "512 MB in use of a 512 MB limit", or what the system has left when no limit is known.
std::string MemoryText(const MemoryStatus& status) {
    const std::uint64_t ceiling = VQ_Thread::MemoryCeiling(status);
    if (ceiling == 0 || status.residentBytes == 0)
        return Format("%llu KB of memory left to take", static_cast<unsigned long long>(status.availablePageFile / 1024));
    return Format("%llu MB in use of a %llu MB limit", static_cast<unsigned long long>(status.residentBytes / kMegabyte),
                  static_cast<unsigned long long>(ceiling / kMegabyte));
}

} // namespace

Monitor::Monitor(ThreadObject* mainThread, const TimeSpan& historySpan)
    : VQ_Thread("Monitor"), m_HistorySpan(historySpan) {
    EngineGlobals& engine = Engine();
    if (!engine.m_FirstMonitorMade.exchange(true)) {
        const int osClass = GetOsClass();
        engine.m_State.m_OsClass = osClass;
        m_DriverServiceName = ServiceNameFor(osClass);
        if (mainThread) {
            engine.m_ThreadPool.SetMainThread(mainThread);
            engine.m_ThreadPool.Add(mainThread);
        }
    }
    TheMonitorGlobals().m_Monitor = this;
}

Monitor::~Monitor() {
    DeleteStartupSummary();
    m_AdapterSet.reset();
    m_DataSet.reset();
    Monitor* self = this;
    TheMonitorGlobals().m_Monitor.compare_exchange_strong(self, nullptr);
}

void Monitor::SetHistoryDatabase(std::string path, int32_t flags) {
    m_HistoryPath = std::move(path);
    m_HistoryFlags = flags;
}

bool Monitor::IsNtFamily() const {
    return Engine().m_State.m_OsClass >= 4;
}

bool Monitor::InitInstance() {
    // Every frame reads its stream's slot, its tuple and its conversation, each somewhere in a model
    // of tens of thousands of small objects: on large pages those reads miss the address cache far
    // less, and the model's growth faults far fewer pages in.
    AdviseLargePagesForThreadHeap();
    if (m_ReplayClock) {
        // Before any timer is set: every one of this thread runs on the file's time.
        InstallThreadClock(m_ReplayClock);
        MessageQueue::Current().SetTimerClock(m_ReplayClock);
        m_JumpToNow = true;
    }
    try {
        CreateWindowAndTimers();
        m_MemoryTimer->Enable();
        if (IsNtFamily()) DeleteLeftoverService();
        MonitorGlobals& globals = TheMonitorGlobals();
        m_AdapterSet = globals.m_AdaptersFactory ? globals.m_AdaptersFactory(kEventSlots)
                                                 : std::make_unique<MonitorAdapters>(kEventSlots, nullptr);
        // Opening the adapters may have installed the service again.
        if (IsNtFamily()) DeleteLeftoverService();
        if (const AdapterList* adapters = m_AdapterSet->GetAdapterList())
            globals.m_Environment->SetAdapters(*adapters);
        const TrafficStoreFactory counters =
            globals.m_TrafficFactory ? globals.m_TrafficFactory : LiveTrafficFactory(*globals.m_Environment);
        m_DataSet = std::make_unique<ActiveDataSet>(m_HistorySpan, TimeSpan(), TimeSpan(), counters);
        m_DataSet->SetAdapters(*m_AdapterSet);
        m_HistorySpan = m_DataSet->GetRing()->GetSpan();
        // Reads are posted only once capture starts, well after this.
        if (m_ReplayClock) {
            m_ClockSink = std::make_unique<ReplayClockSink>(*m_ReplayClock);
            m_ClockSink->SetTarget(m_DataSet.get());
            m_ClockSink->SetRunDueTimers([this] { return RunDueTimers(); });
            m_AdapterSet->SetPacketSink(m_ClockSink.get());
        } else {
            m_AdapterSet->SetPacketSink(m_DataSet.get());
        }
        if (!m_HistoryPath.empty()) StartHistory();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return VQ_Thread::InitInstance();
}

void Monitor::StartHistory() {
    // The recorder lives above the engine, so the program hands over how to make it.
    const HistoryFactory& factory = TheMonitorGlobals().m_HistoryFactory;
    if (!factory) return;
    m_History = factory(m_HistoryPath, m_HistoryFlags);
    if (!StartHistoryThread(m_History)) {
        m_History.reset();
        return;
    }
    BookStartupSummary();
}

int Monitor::ExitInstance() {
    m_Wakes.reset();
    DeleteStartupSummary();
    // The history thread closes its databases and frees its model while this thread frees its own:
    // neither reads the other's (a checkpoint carries its own copy of what it writes).
    AskHistoryThreadToStop(m_History);
    m_AdapterSet.reset();
    RemoveDriverService();
    m_DataSet.reset();
    ReleaseWhileHistoryEnds();
    JoinHistoryThread(m_History);
    m_ClockSink.reset();
    if (m_ReplayClock) {
        MessageQueue::Current().SetTimerClock(nullptr);
        InstallThreadClock(nullptr);
    }
    return VQ_Thread::ExitInstance();
}

int Monitor::GetMessageOrPacket(QueueEntry& message, int32_t& eventIndex, uint32_t timeoutMilliseconds) {
    MessageQueue& queue = MessageQueue::Current();
    if (queue.Peek(message)) return message.message == WM_QUIT ? WAIT_QUIT : WAIT_MESSAGE;

    // Only registered slots of receiving adapters are waited on; their numbers stay, so the lowest
    // signalled slot still wins. A replay waits once per ring of buffers: the list is made again
    // only when the adapters say it may have changed.
    const bool receiving = !m_ReplayHeld && m_AdapterSet && m_AdapterSet->IsReceiving();
    const uint64_t version = receiving ? m_AdapterSet->GetWaitSlotsVersion() : 0;
    if (version == 0 || version != m_WaitSlotsVersion) {
        m_WaitEvents.clear();
        m_WaitSlots.clear();
        if (receiving) m_AdapterSet->CollectWaitSlots(m_WaitEvents, m_WaitSlots);
        m_WaitSlotsVersion = version;
    }

    const WaitResult result = queue.Wait(m_WaitEvents, timeoutMilliseconds);
    switch (result.kind) {
    case WaitResult::Kind::Event:
        eventIndex = m_WaitSlots[result.index];
        return WAIT_EVENT;
    case WaitResult::Kind::Input:
        if (!queue.Peek(message)) {
            ReportWait(3, "PeekMessage:");
            return WAIT_REMOVE_FAILED;
        }
        return message.message == WM_QUIT ? WAIT_QUIT : WAIT_MESSAGE;
    case WaitResult::Kind::Timeout:
        return WAIT_TIMEOUT;
    case WaitResult::Kind::Failed:
        break;
    }
    ReportWait(4, "MsgWaitForMultipleObjects:");
    return WAIT_FAILED;
}

bool Monitor::PumpMessage() {
    QueueEntry message;
    int32_t eventIndex = 0;
    try {
        switch (GetMessageOrPacket(message, eventIndex, MessageQueue::kInfinite)) {
        case WAIT_QUIT:
            m_Wakes.reset();
            return false;
        case WAIT_MESSAGE:
            // Once the program shuts down, messages are taken and dropped: the message pool frees
            // them at exit.
            if (!Engine().m_State.m_ShuttingDown && message.message != WM_KICKIDLE) Dispatch(message);
            break;
        case WAIT_EVENT:
            // What the rings of buffers announce or reply reaches the other threads with one wake
            // each per few milliseconds, and at once when this thread goes to sleep.
            if (!m_Wakes) m_Wakes.emplace();
            if (m_ClockSink) m_ClockSink->RefreshDue();
            m_AdapterSet->ServiceSlot(eventIndex);
            CloseReplayedInterval();
            m_Wakes->WakeHeldAfter(kWakeDelayNs);
            CheckMemoryOnGrowth();
            break;
        case WAIT_TIMEOUT:
            PostNotification(3, 0, "timeout expired", "Monitor", "PumpMessage", nullptr, nullptr, -1);
            break;
        default:
            break;
        }
    } catch (...) {
        ExceptionHandler(std::current_exception());
    }
    return true;
}

void Monitor::StartTick() {
    if (!m_TickTimer || !m_DataSet || m_TickTimer->IsEnabled()) return;
    m_TickTimer->Enable();
    m_TickTimer->SetDefaultPeriod(m_DataSet->GetUpdateStep());
    m_TickTimer->Start(m_DataSet->TimeToNextUpdate());
}

void Monitor::OnTick(const Timestamp& now) {
    CheckMemory();
    Update(now);
    CheckReplayEnd();
    // The tick that closed the replay's last interval was the file's last: from now on the thread's
    // time stands at the file's end, while its timers go on by the wall clock, so that requests made
    // after the end are answered as live ones are.
    if (m_ReplayClosed && !m_ReplayOver) {
        m_ReplayOver = true;
        MessageQueue::Current().SetTimerClock(nullptr);
    }
}

// On the tick, after the update: the last frames counted are in the figures the end shows.
void Monitor::CheckReplayEnd() {
    if (m_ReplayEndListener == 0 || !m_AdapterSet || !m_AdapterSet->HasCountedWholeReplay()) return;
    PostThreadMessage(std::exchange(m_ReplayEndListener, 0), kReplayEnded, 0, 0);
}

int64_t Monitor::RunDueTimers() {
    MessageQueue& queue = MessageQueue::Current();
    QueueEntry entry;
    while (queue.Peek(entry, TargetFilter::Any(), MessageRange{WM_TIMER, WM_TIMER}))
        Dispatch(entry);
    return queue.NextTimerDue().value_or(INT64_MAX);
}

// Nothing but a frame moves the replay clock: without this move the last interval would stay open,
// its tick never due.
void Monitor::CloseReplayedInterval() {
    if (!m_ClockSink || m_ReplayClosed || !m_DataSet || !m_AdapterSet->HasCountedWholeReplay()) return;
    m_ReplayClosed = true;
    uint64_t last = m_DataSet->GetRing()->GetEndTime().GetTicks();
    if (m_TickTimer && m_TickTimer->IsRunning()) last = std::max(last, m_TickTimer->GetDueTime().GetTicks());
    m_ReplayClock->AdvanceTo(last);
}

// The actions see the step just merged before the interval it belongs to closes.
void Monitor::Update(const Timestamp& now) {
    if (!m_DataSet) return;
    MonitorGlobals& globals = TheMonitorGlobals();
    m_DataSet->Tick(now);
    globals.m_Pools.UpdateAll(now);
    if (m_DataSet->GetRing()->IsIntervalOver(now))
        EndInterval(now);
    else
        TellLostFrames(false);
    globals.m_Environment->Tick(now);
}

void Monitor::TellLostFrames(bool intervalEnds) {
    if (m_LostFramesListener == 0 || !m_AdapterSet) return;
    const std::size_t count = std::size_t(std::max(m_AdapterSet->GetAdapterCount(), 0));
    m_LostAtIntervalStart.resize(count, 0);
    m_LostTold.resize(count, 0);
    const auto post = [&](uint32_t message, std::size_t index, uint64_t frames) {
        const auto value = std::intptr_t(std::min<uint64_t>(frames, uint64_t(INTPTR_MAX)));
        PostThreadMessage(m_LostFramesListener, message, index, value);
    };
    for (std::size_t index = 0; index < count; ++index) {
        const uint64_t total = m_AdapterSet->GetLost(int(index));
        uint64_t& start = m_LostAtIntervalStart[index];
        // An adapter opened anew counts from zero again.
        if (total < start) start = 0;
        const uint64_t lost = total - start;
        uint64_t& told = m_LostTold[index];
        if (intervalEnds) {
            if (lost > 0) post(kIntervalFramesLost, index, lost);
            start = total;
            if (std::exchange(told, 0) != 0) post(kFramesLost, index, 0);
        } else if (lost != told) {
            told = lost;
            post(kFramesLost, index, lost);
        }
    }
}

// Live, a stalled ring catches up one interval per tick. With `m_JumpToNow` a clock that jumped
// past the next interval closes the current one only; the ring moves on to the interval of `now`,
// and the summaries, which roll their windows one interval per update, take their windows afresh
// from the ring.
void Monitor::EndInterval(const Timestamp& now) {
    MonitorGlobals& globals = TheMonitorGlobals();
    TellLostFrames(true);
    SendCheckpoint(m_CheckpointOwner, *m_DataSet, *globals.m_Environment, globals.m_History.load(), *this);
    const HistoryBuffer& ring = *m_DataSet->GetRing();
    const bool jumped = m_JumpToNow && now.GetTicks() >= ring.GetEndTime().GetTicks() +
                                                             uint64_t(ring.GetInterval().GetTicks());
    try {
        if (jumped)
            m_DataSet->AdvanceInterval(now);
        else
            m_DataSet->AdvanceInterval();
    } catch (const std::bad_alloc&) {
        // The ring has moved on all the same.
        ExceptionHandler(std::current_exception());
    }
    if (jumped)
        globals.m_Pools.Summaries().ResetAll();
    else
        StartSummaryInterval(globals.m_Pools.Summaries(), *m_DataSet->GetCurrent());
}

bool Monitor::CloseIntervalEarly(const Timestamp& now) {
    if (!m_DataSet) return false;
    if (m_TickTimer) {
        m_TickTimer->Stop();
        m_TickTimer->Disable();
    }
    Update(now);
    const IntervalData* open = m_DataSet->GetCurrent();
    const TrafficStore* store = open ? open->GetTraffic() : nullptr;
    const Traffic* conversations = store ? store->GetConversations() : nullptr;
    if (!conversations || conversations->GetList().empty()) return false;
    const HistoryBuffer& ring = *m_DataSet->GetRing();
    const uint64_t start = ring.GetEndTime().GetTicks() - uint64_t(ring.GetInterval().GetTicks());
    const TimeSpan length(int64_t(now.GetTicks() > start ? now.GetTicks() - start : 0));
    return SendCheckpoint(m_CheckpointOwner, *m_DataSet, *TheMonitorGlobals().m_Environment,
                          TheMonitorGlobals().m_History.load(), *this, now, length);
}

void Monitor::StopCounting(ThreadId requester) {
    if (!m_CountingStopped) {
        m_CountingStopped = true;
        if (m_AdapterSet) {
            // What the drivers still hold came before the stop: it belongs to the last interval.
            m_AdapterSet->Drain();
            m_AdapterSet->Pause({});
        }
        // The interval the stop closes is written like any other, and what it lost is said like any
        // other's: before the answer below, so the program logs it before it closes.
        TellLostFrames(true);
        CloseIntervalEarly(Timestamp::Now());
        TheMonitorGlobals().m_HistoryBacklog.CountingStopped();
        OnCountingStopped();
    }
    AnswerOnceWritten(requester);
}

// The marker is one the history thread takes without doing anything (an unpause: nothing pauses
// it) with an answer wanted: a history request would make the thread build a copy of its whole
// model for an answer nobody reads, at the point where memory is highest.
void Monitor::AnswerOnceWritten(ThreadId requester) {
    HistoryService* history = TheMonitorGlobals().m_History.load();
    auto* marker = history ? new GeneralThreadMessage(WM_History_Unpause,
                                                      reinterpret_cast<std::uintptr_t>(&m_WrittenRequesters), true, true)
                           : nullptr;
    if (!marker || !marker->Send(history)) {
        delete marker;
        PostThreadMessage(requester, kHistoryWritten, 0, 0);
        return;
    }
    m_WrittenRequesters.push_back(requester);
}

bool Monitor::TakeWrittenAnswer(const QueueEntry& entry) {
    if (entry.message != WM_History_Unpause || m_WrittenRequesters.empty()) return false;
    auto* answer = dynamic_cast<GeneralThreadMessage*>(reinterpret_cast<ThreadMessage*>(entry.lParam));
    if (!answer || answer->GetPayload() != reinterpret_cast<std::uintptr_t>(&m_WrittenRequesters)) return false;
    if (answer->Receive() && answer->Complete()) delete answer;
    const ThreadId requester = m_WrittenRequesters.front();
    m_WrittenRequesters.erase(m_WrittenRequesters.begin());
    PostThreadMessage(requester, kHistoryWritten, 0, 0);
    return true;
}

void Monitor::OnNameReply(std::uintptr_t first, std::intptr_t second) {
    TheMonitorGlobals().m_Environment->OnNameReply(5, uint32_t(first), uint32_t(second));
}

void Monitor::CheckMemory() {
    const bool paused = m_PausedForMemory;
    m_CriticalAtLastCheck = false;
    VQ_Thread::CheckMemory();
    if (paused && m_PausedForMemory) {
        // Still short. Once the history has written all it was given, and what it freed has had a
        // few looks' time to come back, waiting gives nothing more: the model itself fills memory.
        m_ShortLooksWritten = IsHistoryWritten() ? m_ShortLooksWritten + 1 : 0;
        if (m_ShortLooksWritten < kShortLooksBeforeNotTakingNew) return;
        StopTakingNew();
        OnMemoryRecovered();
        return;
    }
    if (!m_CriticalAtLastCheck && Engine().m_State.m_CaptureActive && !IsTakingNew()) {
        TheMonitorGlobals().m_Environment->SetTakingNew(true);
        PostNotification(3, 0, "memory is free again: new conversations are counted", "Monitor", "CheckMemory",
                         nullptr, nullptr, -1);
    }
}

void Monitor::OnMemoryLevel() {
    if (m_MemoryLevel >= m_LevelCritical) m_CriticalAtLastCheck = true;
    VQ_Thread::OnMemoryLevel();
}

bool Monitor::IsHistoryWritten() const {
    return TheMonitorGlobals().m_HistoryBacklog.Read().intervals == 0;
}

bool Monitor::IsTakingNew() const {
    const Environment* model = TheMonitorGlobals().m_Environment.get();
    return model == nullptr || model->IsTakingNew();
}

void Monitor::StopTakingNew() {
    Environment* model = TheMonitorGlobals().m_Environment.get();
    if (model == nullptr || !model->IsTakingNew()) return;
    model->SetTakingNew(false);
    PostNotification(4, 0, kNotTakingNewText, "Monitor", "StopTakingNew", nullptr, nullptr, -1);
}

bool Monitor::CompactHeap() {
    VQ_Thread::CompactHeap();
    if (m_MemoryLevel < m_LevelLow) return true;
    Engine().m_State.m_TraceSuppressed = true;
    if (m_MemoryLevel < m_LevelCritical) return true;
    // Paused already (memory ran out while paused): the memory timer goes on checking.
    if (m_PausedForMemory) return false;
    // The model no longer grows: a pause would wait for memory that only a reset gives back.
    if (!IsTakingNew()) return true;
    m_ShortLooksWritten = 0;
    m_LostBeforePause = m_AdapterSet ? m_AdapterSet->GetLostTotal() : 0;
    if (m_AdapterSet) m_AdapterSet->PauseCountingLoss({});
    m_PausedForMemory = true;
    // Read afresh: the level may come from memory running out rather than from a reading.
    PostNotification(4, 0,
                     ("Capture paused for want of memory (" + MemoryText(QueryMemoryStatus()) +
                      "): frames arriving meanwhile are counted as lost, and a replay waits")
                         .c_str(),
                     "Monitor", "CompactHeap", nullptr, nullptr, -1);
    OnPausedForMemory();
    return false;
}

// Measured on a flood of new hosts: the frozen conversation with its tuple and its hosts' copies,
// and what the history thread builds from them to write the interval.
constexpr std::uint64_t kReserveBytesPerConversation = 1536;

std::uint64_t Monitor::MemoryReserve() const {
    const std::uint64_t windows = m_ShownTupleBytes != 0 ? TuplesNotShown() * m_ShownTupleBytes : 0;
    return OpenConversations() * kReserveBytesPerConversation + windows;
}

uint64_t Monitor::TuplesNotShown() {
    MonitorGlobals& globals = TheMonitorGlobals();
    if (!globals.m_Environment) return 0;
    const std::optional<uint64_t> oldest = globals.m_Pools.OldestTuplesShown();
    const uint64_t learned = uint64_t(globals.m_Environment->GetTuplePool().GetCount());
    return oldest && learned > *oldest ? learned - *oldest : 0;
}

uint64_t Monitor::OpenConversations() const {
    if (!m_DataSet) return 0;
    uint64_t count = 0;
    for (const IntervalData* data : {m_DataSet->GetCurrent(), &m_DataSet->GetLatest()}) {
        const TrafficStore* store = data ? data->GetTraffic() : nullptr;
        const Traffic* conversations = store ? store->GetConversations() : nullptr;
        if (conversations) count += uint64_t(conversations->GetCount());
    }
    return count;
}

void Monitor::CheckMemoryOnGrowth() {
    const uint64_t open = OpenConversations();
    if (open < m_ConversationsAtMemoryCheck) m_ConversationsAtMemoryCheck = open;
    if (open - m_ConversationsAtMemoryCheck < kConversationsPerMemoryCheck) return;
    m_ConversationsAtMemoryCheck = open;
    CheckMemory();
}

bool Monitor::ResetMemoryLevel() {
    GlobalState& state = Engine().m_State;
    state.m_TraceSuppressed = false;
    m_MemoryLevel = 0;
    // Capture paused for another reason (the user's pause, a run's stop) stays paused.
    if (!state.m_CaptureActive && m_PausedForMemory) {
        m_PausedForMemory = false;
        if (m_AdapterSet) ResumeCounting({});
        const std::uint64_t lost = m_AdapterSet ? m_AdapterSet->GetLostTotal() - m_LostBeforePause : 0;
        PostNotification(3, 0,
                         Format("Capture resumed (%s): %llu frames lost while paused",
                                MemoryText(QueryMemoryStatus()).c_str(), static_cast<unsigned long long>(lost))
                             .c_str(),
                         "Monitor", "ResetMemoryLevel", nullptr, nullptr, -1);
        OnResumedAfterMemory();
    }
    return true;
}

bool Monitor::DeleteLeftoverService() {
    return CurrentDriverService().DeleteDriverService(m_DriverServiceName);
}

bool Monitor::RemoveDriverService() {
    if (!IsNtFamily()) return false;
    DriverService& service = CurrentDriverService();
    const bool stopped = service.StopDriverService(m_DriverServiceName);
    return service.DeleteDriverService(m_DriverServiceName) && stopped;
}

bool StartWorkerThread(Monitor& monitor) {
    if (!monitor.CreateThread()) return false;
    if (Engine().m_ThreadPool.Add(&monitor)) return true;
    PostThreadMessage(monitor.GetThreadId(), WM_QUIT, 0, 0);
    monitor.Join();
    return false;
}

void StopWorkerThread(std::unique_ptr<Monitor>& monitor) {
    Engine().m_State.m_ShuttingDown = true;
    if (!monitor) return;
    PostThreadMessage(monitor->GetThreadId(), WM_QUIT, 0, 0);
    monitor->Join();
    Engine().m_ThreadPool.Remove(monitor.get());
    monitor.reset();
}

} // namespace vq
