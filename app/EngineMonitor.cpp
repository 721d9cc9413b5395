#include "app/EngineMonitor.h"

#include "app/EngineAdapters.h"
#include "app/IpConversations.h"
#include "app/RealTimeNudge.h"
#include "monitor/LiveTraffic.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/ReplayClock.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/Traffic.h"
#include "platform/sys/Heap.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vq {

namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;
// How often a paused replay looks at memory again, in real time.
constexpr std::chrono::milliseconds kPausedCheckPeriod{100};

// Adds a container's conversations into the totals and, when they are listed, the IP conversations.
void AddTraffic(const DataRoot& root, EngineFigures& figures, IpConversations* pairs) {
    const Traffic* traffic = root.GetTraffic() ? root.GetTraffic()->GetConversations() : nullptr;
    if (!traffic) return;
    for (const TAO* tao : traffic->GetList()) {
        const TrafficCounters& counts = static_cast<const Conversation*>(tao)->GetTraffic();
        figures.frames += uint64_t(counts.Get(TrafficData::Packets));
        figures.octets += uint64_t(counts.Get(TrafficData::Octets));
    }
    if (pairs) pairs->Add(*traffic);
}

// Keeps a model, reachable and never freed, until the process ends.
void LeaveToProcessEnd(std::unique_ptr<Environment> model) {
    static std::mutex lock;
    static auto* const kept = new std::vector<std::unique_ptr<Environment>>();
    const std::lock_guard guard(lock);
    kept->push_back(std::move(model));
}

} // namespace

EngineMonitor::EngineMonitor(ThreadObject* mainThread, ReplayClock* clock, int64_t intervalMs,
                             EngineFigures& figures, bool listConversations)
    : Monitor(mainThread, TimeSpan(8, Unit::Hours)), m_Clock(clock),
      m_IntervalTicks(intervalMs * kTicksPerMillisecond), m_Figures(figures),
      m_ListConversations(listConversations) {
    m_JumpToNow = clock != nullptr;
}

EngineMonitor::~EngineMonitor() = default;

bool EngineMonitor::InitInstance() {
    if (!Monitor::InitInstance()) return false;
    if (m_Clock) m_MemoryNudge = std::make_unique<RealTimeNudge>(GetThreadId(), kMemoryCheck, kPausedCheckPeriod);
    if (auto* adapters = dynamic_cast<EngineAdapters*>(GetAdapterSet()))
        adapters->SetReplayCalls([this] { return RunDueTimers(); }, [this] { EndReplay(); });
    return true;
}

void EngineMonitor::OnThreadMessage(const QueueEntry& entry) {
    if (entry.message == kReplayGo) {
        // A run stopped before its replay was let go counts nothing.
        if (m_EndTicks != 0) return;
        if (auto* adapters = dynamic_cast<EngineAdapters*>(GetAdapterSet())) adapters->ReleaseReplay();
        return;
    }
    if (entry.message == kMemoryCheck) {
        CheckMemoryWhilePaused();
        return;
    }
    Monitor::OnThreadMessage(entry);
}

void EngineMonitor::EndReplay() {
    if (!m_Clock || m_EndTicks != 0) return;
    // Every frame of the file is counted. What remains (the last tick, the last interval frozen
    // beside the whole model and written) is where a replay's memory peaks, and no frame will read
    // the streams again.
    if (Environment* model = TheMonitorGlobals().m_Environment.get()) model->ReleaseStreams();
    const uint64_t now = m_Clock->FileTimeNow();
    m_EndTicks = (now / uint64_t(m_IntervalTicks) + 1) * uint64_t(m_IntervalTicks);
    // The tick keeps the grid of the update step only until a gap between frames passes it by:
    // from there it keeps the phase of the frame that woke it, so the tick after the interval's end
    // may fall up to a step later. Nothing moves the clock once the frames are done, so it is moved
    // to that tick, or the run would wait for it for ever.
    uint64_t last = m_EndTicks;
    if (m_TickTimer && m_TickTimer->IsRunning()) last = std::max(last, m_TickTimer->GetDueTime().GetTicks());
    m_Clock->AdvanceTo(last);
}

void EngineMonitor::StopCounting(ThreadId requester) {
    if (m_EndTicks != 0 && !IsCountingStopped()) return;
    m_EndTicks = UINT64_MAX;
    Monitor::StopCounting(requester);
}

void EngineMonitor::OnCountingStopped() {
    TakeFigures();
}

void EngineMonitor::OnTick(const Timestamp& now) {
    Monitor::OnTick(now);
    if (m_EndTicks != 0 && now.GetTicks() >= m_EndTicks) {
        m_EndTicks = UINT64_MAX;
        // Once the program shuts down the history thread drops what is still queued, the last
        // checkpoint with it: the run ends only once the history has written it.
        AnswerOnceWritten(Engine().m_ThreadPool.GetMainThread()->GetThreadId());
        // Nothing counts after the last tick: the figures are taken while the history thread
        // writes the last checkpoint rather than after it.
        TakeFigures();
    }
}

void EngineMonitor::OnPausedForMemory() {
    if (m_MemoryNudge) m_MemoryNudge->SetActive(true);
}

void EngineMonitor::OnResumedAfterMemory() {
    if (m_MemoryNudge) m_MemoryNudge->SetActive(false);
}

void EngineMonitor::CheckMemoryWhilePaused() {
    if (!IsPausedForMemory()) return;
    // What the history freed since the last look is given back before memory is measured.
    vq::CompactHeap();
    CheckMemory();
}

int EngineMonitor::ExitInstance() {
    m_MemoryNudge.reset();
    TakeFigures();
    return Monitor::ExitInstance();
}

// The harness runs one monitor, and its live model ends with it: freed here, it goes while the
// history thread closes its databases instead of after. The actions go first, as the model's owner
// would delete them, since their selectors may share its hosts.
void EngineMonitor::ReleaseWhileHistoryEnds() {
    MonitorGlobals& globals = TheMonitorGlobals();
    globals.m_Pools.DeleteAll();
    globals.m_Pools.SetEnvironment(nullptr);
    if (m_LeaveModel)
        LeaveToProcessEnd(std::move(globals.m_Environment));
    else
        globals.m_Environment.reset();
}

void EngineMonitor::TakeFigures() {
    if (m_FiguresTaken) return;
    m_FiguresTaken = true;
    IpConversations pairs;
    // Naming every address of every conversation is most of the work at the end of a run, and the
    // main thread waits for it: it is done only for a list that gets printed.
    IpConversations* listed = m_ListConversations ? &pairs : nullptr;
    // The totals hold every tick so far; the frames since the last tick are in the running step.
    if (ActiveDataSet* data = GetDataSet()) {
        AddTraffic(data->GetTotal(), m_Figures, listed);
        AddTraffic(data->GetLatest(), m_Figures, listed);
    }
    m_Figures.conversations = pairs.Take();
    if (auto* adapters = dynamic_cast<EngineAdapters*>(GetAdapterSet()))
        m_Figures.lost = adapters->GetLostTotal();
    if (Environment* model = TheMonitorGlobals().m_Environment.get()) {
        m_Figures.hosts = uint64_t(model->GetHostTable().GetCount());
        m_Figures.tuples = uint64_t(model->GetTuplePool().GetCount());
    }
}

} // namespace vq
