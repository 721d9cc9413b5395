/*
 * Gives each engine thread a message pump and a guard over the process's memory. The pump takes
 * entries from the thread's queue and hands them to the thread handler or the hidden window, and
 * whatever a handler throws ends in ExceptionHandler. Memory checks start from the two timers:
 * CheckMemory turns a fresh reading into a level, and OnMemoryLevel compacts the heap or arms the
 * memory timer to try again. All threads share the engine's shutdown flag, capture flag and report
 * fields. The two functions at the end tie a thread's life to the registry.
 */
#include "runtime/VQ_Thread.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/sys/Heap.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "platform/thread/ThreadName.h"
#include "runtime/EngineGlobals.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <algorithm>
#include <new>

namespace vq {
namespace {

// The longest period the platform arms a timer with: doubling the memory period beyond it would
// change nothing but could overflow.
const TimeSpan kLongestPeriod(MessageQueue::kMaximumTimerMilliseconds, Unit::Milliseconds);

// Rethrows the stored exception so that the catch clauses can sort it by type. The first clause
// that fits wins, so a type derived from a listed one must stand above it. The pointer must not be
// empty, as rethrowing an empty one is undefined.
int ClassifyException(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return REPORT_MEMORY;
    } catch (const FileException&) {
        return REPORT_FILE;
    } catch (const ArchiveException&) {
        return REPORT_ARCHIVE;
    } catch (const ResourceException&) {
        return REPORT_RESOURCE;
    } catch (const UserException&) {
        return REPORT_USER;
    } catch (const NotSupportedException&) {
        return REPORT_NOT_SUPPORTED;
    } catch (...) {
        return REPORT_UNKNOWN;
    }
}

// Clears the flag on every way out of the scope, an exception included. It does not set the flag:
// the caller must have won test_and_set first, or the guard would release a claim held by another
// thread.
class BusyFlagGuard {
public:
    explicit BusyFlagGuard(std::atomic_flag& flag) : m_Flag(flag) {}
    ~BusyFlagGuard() { m_Flag.clear(); }

private:
    std::atomic_flag& m_Flag;
};

} // namespace

VQ_Thread::VQ_Thread(std::string name)
    : m_BasePeriod(1, Unit::Seconds), m_MemoryPeriod(m_BasePeriod), m_Name(std::move(name)) {}

VQ_Thread::~VQ_Thread() = default;

bool VQ_Thread::CreateThread() {
    if (!m_Thread.Start([this] { ThreadMain(); })) return false;
    // ThreadMain stores the same id. Storing it here as well lets the caller use GetThreadId as
    // soon as this returns, even if the new thread has not run yet.
    SetThreadId(m_Thread.GetId());
    return true;
}

void VQ_Thread::Join() {
    m_Thread.Join();
}

const void* VQ_Thread::GetThreadHandle() const {
    return m_Thread.Handle();
}

void VQ_Thread::ThreadMain() {
    SetThreadId(CurrentThreadId());
    // So that the thread's own figures can be read by its name, as the benchmarks read them.
    NameCurrentThread(m_Name);
    // Run calls ExitInstance itself when the pump ends. After a failed InitInstance it is called
    // here, so that a window or timers already made are still released on this thread.
    if (InitInstance())
        Run();
    else
        ExitInstance();
}

bool VQ_Thread::InitInstance() {
    m_Running.store(true);
    return true;
}

int VQ_Thread::Run() {
    MessageQueue& queue = MessageQueue::Current();
    QueueEntry entry;
    long idleCount = 0;
    bool idle = true;
    for (;;) {
        // PeekKeep leaves the entry in the queue, so this only asks whether one is waiting. Idle
        // calls go on until OnIdle answers false or an entry arrives; with the base OnIdle that is
        // one call, with count 0, before the thread waits in PumpMessage.
        while (idle && !queue.Peek(entry, TargetFilter::Any(), {}, PeekKeep))
            if (!OnIdle(idleCount++)) idle = false;
        do {
            if (!PumpMessage()) return ExitInstance();
            idle = true;
            idleCount = 0;
        } while (queue.Peek(entry, TargetFilter::Any(), {}, PeekKeep));
    }
}

bool VQ_Thread::PumpMessage() {
    QueueEntry entry;
    if (!MessageQueue::Current().Get(entry)) return false;
    // Once the program shuts down nothing is handled any more, not even deleted: the message pool
    // frees whatever is still registered.
    if (Engine().m_State.m_ShuttingDown) return true;
    // Taking the message is all it is for: back in Run the idle count starts at 0 again and OnIdle
    // gets another turn.
    if (entry.message == WM_KICKIDLE) return true;
    try {
        Dispatch(entry);
    } catch (...) {
        ExceptionHandler(std::current_exception());
    }
    return true;
}

bool VQ_Thread::OnIdle(long) {
    return false;
}

int VQ_Thread::ExitInstance() {
    // The timers hold a pointer to the window, so they go first. The running flag is cleared last,
    // so IsRunning stays true until all three are gone.
    m_TickTimer.reset();
    m_MemoryTimer.reset();
    m_Window.reset();
    m_Running.store(false);
    return 0;
}

// Target 0 marks an entry for the thread itself. An entry for some other window, or one that
// arrives when there is no window, is dropped.
void VQ_Thread::Dispatch(const QueueEntry& entry) {
    if (entry.target == 0)
        OnThreadMessage(entry);
    else if (m_Window && entry.target == m_Window->GetHandle())
        m_Window->WindowProc(entry);
}

void VQ_Thread::OnThreadMessage(const QueueEntry&) {}

void VQ_Thread::BindToCurrentThread() {
    SetThreadId(CurrentThreadId());
}

void VQ_Thread::CreateWindowAndTimers() {
    m_Window = std::make_unique<ThreadWindow>(*this);
    m_TickTimer = std::make_unique<Timer>(m_Window.get(), &VQ_Thread::OnTick);
    m_MemoryTimer = std::make_unique<Timer>(m_Window.get(), &VQ_Thread::OnMemoryTimer);
}

void VQ_Thread::OnTimer(std::uint32_t eventId) {
    if (m_TickTimer && eventId == m_TickTimer->GetId()) {
        if (m_TickTimer->IsStarted()) {
            m_TickTimer->Call(*this, Timestamp::Now());
            // Armed again only after the call has returned, so the period does not run during the
            // work, and a default period changed by the call is the one used.
            m_TickTimer->Start(m_TickTimer->GetDefaultPeriod());
        }
        return;
    }
    if (m_MemoryTimer && eventId == m_MemoryTimer->GetId()) {
        if (m_MemoryTimer->IsStarted()) m_MemoryTimer->Call(*this, Timestamp::Now());
        // While capture is off the guard backs off: from a base of 1 second the restarts come
        // after 2, 4, 8 seconds and so on. Once capture is active the polling stops and the next
        // round begins from the base period.
        if (!Engine().m_State.m_CaptureActive) {
            // Tested before doubling, so the period may end above the longest one, but always
            // below twice its length.
            if (m_MemoryPeriod.GetTicks() < kLongestPeriod.GetTicks())
                m_MemoryPeriod = TimeSpan(m_MemoryPeriod.GetTicks() * 2);
            m_MemoryTimer->Restart(m_MemoryPeriod);
        } else {
            m_MemoryPeriod = m_BasePeriod;
            m_MemoryTimer->Stop();
        }
        return;
    }
    // With no memory left to build the text the notice is dropped. Let out to the pump, the
    // bad_alloc would be reported as a memory failure and raise the level to critical.
    try {
        PostNotification(
            3, 0, Format("unexpected timer event nIDEvent == %d [%s]", int(eventId), m_Name.c_str()).c_str(),
            "VQ_Thread", "OnTimer", nullptr, nullptr, -1);
    } catch (const std::bad_alloc&) {
    }
}

void VQ_Thread::OnCompacting(std::uint32_t ratio) {
    m_MemoryLevel = ratio;
    OnMemoryLevel();
}

void VQ_Thread::OnNameReply(std::uintptr_t, std::intptr_t) {}

void VQ_Thread::ExceptionHandler(std::exception_ptr exception) {
    EngineGlobals& engine = Engine();
    // The flag is the engine's, not the thread's. While one thread reports, an exception from
    // another thread, or a second one reaching this handler from within, is dropped, so the report
    // fields have one writer at a time here.
    if (engine.m_ExceptionHandlerBusy.test_and_set()) return;
    BusyFlagGuard guard(engine.m_ExceptionHandlerBusy);

    const int kind = ClassifyException(exception);
    engine.m_CurrentReportKind = kind;
    engine.m_CurrentReport = &GetFixedReport(kind);
    // Running out of memory counts as the critical level at once, without waiting for a reading.
    // The base compaction then sets the level back to 0, and m_PreviousLevel keeps the critical
    // value.
    if (kind == REPORT_MEMORY) {
        m_MemoryLevel = m_LevelCritical;
        OnMemoryLevel();
    }
    if (kind != REPORT_UNKNOWN) SendNotification(engine.m_CurrentReport);
}

void VQ_Thread::ReportUnexpectedException() {
    PostNotification(4, 0, "unexpected exception", "VQ_Thread::ExceptionHandler", nullptr, nullptr, nullptr,
                     -1);
}

void VQ_Thread::OnTick(const Timestamp&) {
    CheckMemory();
}

void VQ_Thread::OnMemoryTimer(const Timestamp&) {
    CheckMemory();
}

std::uint64_t VQ_Thread::MemoryCeiling(const MemoryStatus& status) {
    const std::uint64_t limit = Engine().m_State.m_MemoryLimit.load();
    return limit != 0 ? limit : status.physicalBytes / 2;
}

std::uint64_t VQ_Thread::AvailableMemory(const MemoryStatus& status) {
    const std::uint64_t ceiling = MemoryCeiling(status);
    // Without a reading of the process's own memory only the system's counts.
    if (ceiling == 0 || status.residentBytes == 0) return status.availablePageFile;
    // Compared first because the subtraction is unsigned. A ceiling of 4000 with 3000 resident
    // leaves 1000, and a free page file of 600 lowers the result to 600; with 5000 resident the
    // room is 0.
    const std::uint64_t room = ceiling > status.residentBytes ? ceiling - status.residentBytes : 0;
    return std::min(status.availablePageFile, room);
}

void VQ_Thread::CheckMemory() {
    m_MemoryStatus = QueryMemoryStatus();
    const std::uint64_t room = AvailableMemory(m_MemoryStatus);
    const std::uint64_t reserve = MemoryReserve();
    const std::uint64_t available = room > reserve ? room - reserve : 0;
    if (Engine().m_State.m_CaptureActive) {
        // With the default thresholds, a room of 900,000 and a reserve of 100,000 leave 800,000,
        // which lies between the middle and high marks and gives the compact level. The
        // comparisons are strict: exactly 1,048,576 is already the compact level.
        if (available > m_ThresholdHigh)
            m_MemoryLevel = 0;
        else if (available > m_ThresholdMid)
            m_MemoryLevel = m_LevelCompact;
        else if (available > m_ThresholdLow)
            m_MemoryLevel = m_LevelLow;
        else
            m_MemoryLevel = m_LevelCritical;
        if (m_MemoryLevel != 0) OnMemoryLevel();
    } else if (available > m_ThresholdLow) {
        OnMemoryRecovered();
    }
}

void VQ_Thread::OnMemoryLevel() {
    // Kept before anything else, since a successful compaction resets m_MemoryLevel to 0 further
    // down.
    m_PreviousLevel = m_MemoryLevel;
    if (m_MemoryLevel < m_LevelCompact) return;
    if (CompactHeap()) {
        OnMemoryRecovered();
    } else if (m_MemoryTimer) {
        // Reached when an override of CompactHeap answers false, as the base always succeeds. The
        // timer then leads back to CheckMemory, and OnTimer spaces the later tries.
        m_MemoryTimer->SetDefaultPeriod(m_MemoryPeriod);
        m_MemoryTimer->Start(TimeSpan());
    }
}

void VQ_Thread::OnMemoryRecovered() {
    ResetMemoryLevel();
}

bool VQ_Thread::CompactHeap() {
    // The qualified name picks the free function; without it the method would call itself
    // endlessly.
    vq::CompactHeap();
    return true;
}

bool VQ_Thread::ResetMemoryLevel() {
    m_MemoryLevel = 0;
    return true;
}

bool StartRegisteredThread(VQ_Thread& thread) {
    if (!thread.CreateThread()) return false;
    if (Engine().m_ThreadPool.Add(&thread)) return true;
    // The refused thread is already running on the caller's object, so it must have ended before
    // the caller is told of the failure and may destroy that object.
    PostThreadMessage(thread.GetThreadId(), WM_QUIT, 0, 0);
    thread.Join();
    return false;
}

void StopRegisteredThread(std::unique_ptr<VQ_Thread>& thread) {
    if (!thread) return;
    PostThreadMessage(thread->GetThreadId(), WM_QUIT, 0, 0);
    // The thread uses the object until it ends, so joining comes before the removal and the
    // deletion. The pointer is null afterwards, which makes a second call do nothing.
    thread->Join();
    Engine().m_ThreadPool.Remove(thread.get());
    thread.reset();
}

} // namespace vq
