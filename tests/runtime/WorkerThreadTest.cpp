/*
 * Exercises the worker thread's message pump, its timers, its exception reports and its memory
 * guard. Some tests start a real thread and exchange messages with it; the others attach the
 * worker to the test thread and pump it step by step while a manual clock moves time. In that
 * second mode the worker and the collecting main-thread object share one message queue, so it
 * matters who pumps and when. Reports travel as posted messages and become visible once the
 * collector has pumped them. The fixture gives each test its own engine globals and afterwards
 * clears the memory probe and the queue.
 */
#include "EngineTestClock.h"
#include "platform/core/Exceptions.h"
#include "platform/sys/MemoryStatus.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/PlatformThread.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"
#include "runtime/HeadlessApp.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/ThreadMessage.h"
#include "runtime/TimeUnits.h"
#include "runtime/VQ_Thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vq {
namespace {

// These ids are handled before the worker treats lParam as a message pointer, and they are posted
// with lParam 0. A real message using one of these numbers would not be received or deleted.
constexpr std::uint32_t kThrowBadAlloc = 0x0401;
constexpr std::uint32_t kThrowRuntimeError = 0x0402;
constexpr std::uint32_t kReportDone = 0x0403;
constexpr std::uint32_t kPlain = 0x0404;

// Answers with a copy of itself, so a complete round trip destroys two objects: the request and
// its answer.
class RequestMessage : public ThreadMessage {
public:
    RequestMessage() : ThreadMessage(WM_Monitor_Start, true, true) {}
    RequestMessage(const RequestMessage& request) : ThreadMessage(request) {}
    ~RequestMessage() override { ++deleted; }
    // The copy keeps the request's serial and message id, by which the sender matches the answer.
    bool SendReply() override { return Reply(new RequestMessage(*this)); }
    // Requests die on the worker's thread and answers on the sender's, so the counter must be
    // atomic.
    static inline std::atomic<int> deleted{0};
};

// A worker that answers requests by the handler pattern and acts on a few plain test ids.
class TestWorker : public VQ_Thread {
public:
    TestWorker() : VQ_Thread("Test") {}

    // Runs the worker on the calling thread, so the test drives its pump step by step.
    void Attach() {
        // The worker is bound to the thread first, because its window and timers belong to the
        // thread that creates them. InitInstance then finds the window in place and does not
        // create a second one.
        BindToCurrentThread();
        CreateWindowAndTimers();
        InitInstance();
    }
    void Detach() { ExitInstance(); }
    void PumpAll() {
        QueueEntry e;
        // The peek leaves the entry queued for PumpMessage to take. Looking first ends the loop on
        // an empty queue, without asking the pump for a message that is not there.
        while (MessageQueue::Current().Peek(e, TargetFilter::Any(), {}, PeekKeep) && PumpMessage()) {
        }
    }

    bool InitInstance() override {
        // A worker started on its own thread does not go through Attach, so its window is created
        // here, on the thread that will pump it.
        if (!m_Window) CreateWindowAndTimers();
        return VQ_Thread::InitInstance();
    }
    void OnTick(const Timestamp& now) override {
        // Throws before recording, so a failed tick leaves no entry in ticks.
        if (throwInTick) throw NotSupportedException();
        events.push_back("tick");
        ticks.push_back(now);
    }
    void OnMemoryTimer(const Timestamp& now) override {
        memoryTicks.push_back(now);
        VQ_Thread::OnMemoryTimer(now);
    }
    bool CompactHeap() override {
        // The level is noted while compaction runs. After a successful check it is back at 0 and
        // could no longer be read.
        levelsSeen.push_back(m_MemoryLevel);
        if (pauseCaptureOnCompact) Engine().m_State.m_CaptureActive = false;
        // Returning false tells the caller that compaction did not solve the shortage. Together
        // with the cleared capture flag this plays a capture paused for lack of memory.
        return !pauseCaptureOnCompact;
    }
    std::uint64_t MemoryReserve() const override { return reserve; }
    // As the capturing thread does: recovering memory resumes capture.
    bool ResetMemoryLevel() override {
        if (pauseCaptureOnCompact) Engine().m_State.m_CaptureActive = true;
        return VQ_Thread::ResetMemoryLevel();
    }

    std::uint64_t reserve = 0;
    std::vector<std::string> events;
    std::vector<Timestamp> ticks;
    std::vector<Timestamp> memoryTicks;
    std::vector<std::uint32_t> levelsSeen;
    bool pauseCaptureOnCompact = false;
    bool throwInTick = false;

protected:
    void OnThreadMessage(const QueueEntry& entry) override {
        switch (entry.message) {
        case kThrowBadAlloc:
            throw std::bad_alloc();
        case kThrowRuntimeError:
            throw std::runtime_error("boom");
        case kReportDone:
            PostNotification(3, 0, "done", nullptr, nullptr, nullptr, nullptr, -1);
            return;
        case kPlain:
            events.push_back("message");
            return;
        default:
            break;
        }
        // The handler pattern: a message that refuses Receive is left alone, and one is deleted
        // here only if Complete says this side owns it. Deleting without that answer could free a
        // message another thread still uses.
        auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
        if (!message || !message->Receive()) return;
        if (message->Complete()) delete message;
    }
};

// Stands in for the main thread and keeps the text of the notifications that reach it.
class ReportCollector : public HeadlessApp {
public:
    std::vector<std::string> reports;

protected:
    void OnThreadMessage(std::uint32_t id, ThreadMessage* message) override {
        // The text is copied before the base handler takes over, since the message may not outlive
        // that call. Other message types fail the cast and pass through unrecorded.
        if (auto* report = dynamic_cast<NotificationThreadMessage*>(message))
            reports.push_back(report->GetText());
        HeadlessApp::OnThreadMessage(id, message);
    }
};

class WorkerThreadTest : public ::testing::Test {
protected:
    WorkerThreadTest() {
        // The counter is static and keeps its value from one test to the next, so it starts from 0
        // here.
        RequestMessage::deleted = 0;
        app.Register();
    }
    ~WorkerThreadTest() override {
        // Several probes capture local variables of the test by reference. Those are gone by now,
        // so the probe must not stay installed.
        SetMemoryProbe({});
        QueueEntry e;
        // The queue belongs to the thread and outlives the fixture. Entries left in it would turn
        // up in the next test.
        while (MessageQueue::Current().Peek(e)) {
        }
    }
    std::int64_t MsSinceStart(const Timestamp& t) {
        // A tick is 100 ns, so 10,000 of them make a millisecond.
        return std::int64_t(t.GetTicks() - EngineTestClock::kStart) / 10'000;
    }
    std::vector<std::int64_t> TickTimes(const std::vector<Timestamp>& ticks) {
        std::vector<std::int64_t> ms;
        for (const auto& t : ticks)
            ms.push_back(MsSinceStart(t));
        return ms;
    }
    // Time moves in one jump and the pump runs afterwards. A jump over several periods yields a
    // single tick, so tests that expect more ticks advance in smaller steps.
    void Advance(TestWorker& worker, std::int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        worker.PumpAll();
    }

    // Members are built in this order and destroyed in reverse, so the clock and the engine
    // globals exist for the whole life of the collector.
    EngineTestClock clock;
    ScopedEngineGlobals engine;
    ReportCollector app;
};

TEST_F(WorkerThreadTest, RoundTripsFromThreeThreadsAnswerExactlyOnceAndLeaveThePoolEmpty) {
    constexpr int kSenders = 3, kEach = 10'000;
    std::unique_ptr<VQ_Thread> worker = std::make_unique<TestWorker>();
    ASSERT_TRUE(StartRegisteredThread(*worker));
    const ThreadId workerId = worker->GetThreadId();

    // A bare thread object, so that a plain platform thread can be entered in the thread pool.
    // Bind has to run on that thread, as it takes the id of the caller.
    struct Sender : ThreadObject {
        void Bind() { SetThreadId(CurrentThreadId()); }
    };
    std::vector<std::unique_ptr<Sender>> senders;
    std::vector<std::unique_ptr<PlatformThread>> threads;
    std::atomic<int> answers{0};
    for (int s = 0; s < kSenders; ++s) {
        senders.push_back(std::make_unique<Sender>());
        threads.push_back(std::make_unique<PlatformThread>());
        // The raw pointer is captured by value. The vector may move its elements as it grows while
        // earlier threads are running, but the Sender objects themselves stay where they are.
        Sender* sender = senders.back().get();
        ASSERT_TRUE(threads.back()->Start([&, sender] {
            sender->Bind();
            Engine().m_ThreadPool.Add(sender);
            MessageQueue& queue = MessageQueue::Current();
            for (int i = 0; i < kEach; ++i) {
                auto* request = new RequestMessage;
                // Read before sending: from then on the request belongs to the worker, which may
                // already have deleted it.
                const std::uint32_t serial = request->GetSerialId();
                ASSERT_TRUE(request->SendToThread(workerId));
                QueueEntry e;
                ASSERT_TRUE(queue.Get(e));
                ASSERT_EQ(e.message, WM_Monitor_Start);
                auto* answer = reinterpret_cast<ThreadMessage*>(e.lParam);
                ASSERT_EQ(answer->GetSerialId(), serial);
                ASSERT_EQ(answer->GetMessageId(), WM_Monitor_Start);
                // The answer is owned by its receiver and wants no reply, or the two threads would
                // go on answering each other.
                ASSERT_TRUE(answer->GetReceiverDeletes());
                ASSERT_FALSE(answer->GetWantsReply());
                ASSERT_EQ(answer->GetDestination(), CurrentThreadId());
                ASSERT_EQ(answer->GetOriginator(), workerId);
                ASSERT_TRUE(answer->Receive());
                // With no reply to send, receiving moves the answer straight to its last state,
                // and Complete then leaves the deletion to this thread.
                ASSERT_EQ(answer->GetState(), ThreadMessage::STATE_DESTROYING);
                ASSERT_TRUE(answer->Complete());
                delete answer;
                ++answers;
            }
            QueueEntry extra;
            // The requests have been answered one by one, so another entry here would mean that
            // one was answered twice.
            EXPECT_FALSE(queue.Peek(extra));
            Engine().m_ThreadPool.Remove(sender);
        }));
    }
    // The senders must finish before the worker is stopped, because they block until their answers
    // arrive.
    for (auto& t : threads)
        t->Join();
    StopRegisteredThread(worker);
    EXPECT_EQ(answers.load(), kSenders * kEach);
    // 3 senders times 10,000 requests, each with an answer, make 60,000 destroyed messages. A
    // smaller number would be a leak, a larger one a double deletion.
    EXPECT_EQ(RequestMessage::deleted.load(), 2 * kSenders * kEach);
    EXPECT_EQ(engine.Get().m_MessagePool.GetSize(), 0u);
    EXPECT_EQ(engine.Get().m_ThreadPool.FindThread(workerId), nullptr);
}

TEST_F(WorkerThreadTest, MessagePostedViaAnotherThreadIsSentOnFromThere) {
    std::unique_ptr<VQ_Thread> worker = std::make_unique<TestWorker>();
    ASSERT_TRUE(StartRegisteredThread(*worker));
    auto* request = new RequestMessage;
    ASSERT_TRUE(request->PostVia(&app, worker.get()));
    // So far the request is merely queued at the via thread. It can still be examined here because
    // nothing has been pumped; after the next pump it belongs to the worker.
    EXPECT_EQ(request->GetState(), ThreadMessage::STATE_CREATED);
    // One message only: the answer may already follow it.
    ASSERT_TRUE(app.PumpMessage());
    // The worker answers the thread the request came from: the via thread.
    QueueEntry e;
    ASSERT_TRUE(MessageQueue::Current().Get(e));
    auto* answer = reinterpret_cast<ThreadMessage*>(e.lParam);
    // The request was the first message of this test's engine, and the answer carries the same
    // serial.
    EXPECT_EQ(answer->GetSerialId(), 1u);
    EXPECT_TRUE(answer->Receive());
    EXPECT_TRUE(answer->Complete());
    delete answer;
    StopRegisteredThread(worker);
    EXPECT_EQ(RequestMessage::deleted, 2);
    EXPECT_EQ(engine.Get().m_MessagePool.GetSize(), 0u);
}

TEST_F(WorkerThreadTest, TimerThatCannotBeArmedIsStillStartedAndTriesANewIdNextTime) {
    TestWorker owner;
    std::unique_ptr<ThreadWindow> foreign;
    PlatformThread other;
    // The window is created on another thread and so belongs to it, which is why a timer started
    // from the test thread cannot be armed on it.
    ASSERT_TRUE(other.Start([&] { foreign = std::make_unique<ThreadWindow>(owner); }));
    other.Join();
    Timer timer(foreign.get(), &VQ_Thread::OnTick);
    timer.Enable();
    EXPECT_FALSE(timer.Start(TimeSpan(1, Unit::Seconds)));
    // A failed start still counts as started, with id 0 showing that no timer is armed. Callers
    // must not take IsStarted as proof that ticks will come.
    EXPECT_TRUE(timer.IsStarted());
    EXPECT_EQ(timer.GetId(), 0u);
    EXPECT_FALSE(timer.Start(TimeSpan(1, Unit::Seconds)));
    // Timer ids begin at 2, and a failed attempt uses its id up: the two starts took 2 and 3.
    EXPECT_EQ(engine.Get().m_TimerIdCounter.load(), 3u);
    EXPECT_EQ(foreign->GetTitle(), "Test::ThreadWindow");
}

TEST_F(WorkerThreadTest, StoppedWorkerLeavesOnlyLiveThreadsInTheRegistry) {
    std::unique_ptr<VQ_Thread> first = std::make_unique<TestWorker>();
    std::unique_ptr<VQ_Thread> second = std::make_unique<TestWorker>();
    ASSERT_TRUE(StartRegisteredThread(*first));
    ASSERT_TRUE(StartRegisteredThread(*second));
    // The ids are read now because stopping a worker also clears its pointer.
    const ThreadId firstId = first->GetThreadId(), secondId = second->GetThreadId();
    StopRegisteredThread(first);
    EXPECT_EQ(engine.Get().m_ThreadPool.FindThread(firstId), nullptr);
    EXPECT_EQ(engine.Get().m_ThreadPool.FindThread(secondId), second.get());
    EXPECT_FALSE(PostThreadMessage(firstId, kPlain, 0, 0));
    const std::string dump = engine.Get().m_ThreadPool.Describe();
    // The two entries are the main-thread object and the second worker. Searching backwards from
    // position 0 makes this a test of how the text begins.
    EXPECT_EQ(dump.rfind("ThreadPool (size 2)\n\nCWinThread*\tthread id\tthread HANDLE\tmain window\n", 0),
              0u);
    StopRegisteredThread(second);
    EXPECT_FALSE(second);
}

TEST_F(WorkerThreadTest, ExceptionsAreReportedByClassAndThePumpGoesOn) {
    // The raw pointer gives access to the test's own fields, while the owning pointer has the base
    // type that start and stop expect.
    auto* worker = new TestWorker;
    std::unique_ptr<VQ_Thread> owned(worker);
    worker->pauseCaptureOnCompact = true;
    ASSERT_TRUE(StartRegisteredThread(*owned));
    const ThreadId id = owned->GetThreadId();
    ASSERT_TRUE(PostThreadMessage(id, kThrowBadAlloc, 0, 0));
    ASSERT_TRUE(PostThreadMessage(id, kThrowRuntimeError, 0, 0));
    ASSERT_TRUE(PostThreadMessage(id, kReportDone, 0, 0));
    // The runtime error produces no report, so two are expected from three posts. Waiting for
    // "done" also proves that the pump survived both exceptions.
    while (app.reports.size() < 2)
        ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(app.reports, (std::vector<std::string>{"CMemoryException", "done"}));
    // Running out of memory leads to one compaction at the critical level. The worker wrote this
    // list before posting "done", so it can be read here once that report has arrived.
    EXPECT_EQ(worker->levelsSeen, std::vector<std::uint32_t>{VQ_Thread::kLevelCritical});
    StopRegisteredThread(owned);
}

TEST_F(WorkerThreadTest, ExceptionHandlerPicksTheFixedReportOfEachKind) {
    struct Case {
        std::exception_ptr exception;
        const char* report;
    };
    // Known classes map to a fixed name. The plain base class, standard exceptions and thrown
    // values such as 42 have no entry and produce no report.
    const Case cases[] = {
        {std::make_exception_ptr(FileException(FileException::Cause::NotFound, "f", "m")), "CFileException"},
        {std::make_exception_ptr(ArchiveException(ArchiveException::Cause::BadFormat)), "CArchiveException"},
        {std::make_exception_ptr(ResourceException()), "CResourceException"},
        {std::make_exception_ptr(UserException()), "CUserException"},
        {std::make_exception_ptr(NotSupportedException()), "CNotSupportedException"},
        {std::make_exception_ptr(std::logic_error("x")), nullptr},
        {std::make_exception_ptr(Exception("x")), nullptr},
        {std::make_exception_ptr(42), nullptr},
    };
    TestWorker worker;
    worker.Attach();
    for (const auto& c : cases) {
        app.reports.clear();
        worker.ExceptionHandler(c.exception);
        app.PumpPending();
        if (c.report)
            EXPECT_EQ(app.reports, std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(app.reports.empty());
    }
    EXPECT_EQ(engine.Get().m_CurrentReportKind, REPORT_UNKNOWN);
    worker.Detach();
}

TEST_F(WorkerThreadTest, PumpDropsWhatItTakesAfterShutdownWithoutDeletingIt) {
    TestWorker worker;
    worker.Attach();
    engine.Get().m_ThreadPool.Add(&worker);
    ASSERT_TRUE(PostThreadMessage(worker.GetThreadId(), kPlain, 0, 0));
    auto* request = new RequestMessage;
    ASSERT_TRUE(request->Send(&worker));
    // Set after both entries are queued, so the pump meets them with shutdown already under way.
    engine.Get().m_State.m_ShuttingDown = true;
    worker.PumpAll();
    EXPECT_TRUE(worker.events.empty());
    EXPECT_EQ(RequestMessage::deleted, 0);
    // The request can still be read because the pump discarded just the queue entry. The sent
    // state shows that the message was not received.
    EXPECT_EQ(request->GetState(), ThreadMessage::STATE_SENT);
    engine.Get().m_ThreadPool.Remove(&worker);
    worker.Detach();
}

TEST_F(WorkerThreadTest, TickFiresAfterItsDelayThenEveryDefaultPeriod) {
    TestWorker worker;
    worker.Attach();
    Timer& tick = *worker.GetTickTimer();
    tick.Enable();
    tick.SetDefaultPeriod(TimeSpan(500, Unit::Milliseconds));
    EXPECT_TRUE(tick.Start(TimeSpan(300, Unit::Milliseconds)));
    EXPECT_EQ(tick.GetId(), 2u);
    Advance(worker, 200);
    EXPECT_EQ(tick.GetRemaining().GetTicks(), TimeSpan(100, Unit::Milliseconds).GetTicks());
    // Starting a running timer with an empty span changes nothing: the tick still comes at 300 ms,
    // not at 200 + 500.
    EXPECT_TRUE(tick.Start(TimeSpan()));
    Advance(worker, 99);
    EXPECT_TRUE(worker.ticks.empty());
    // The steps end at 300, 550, 800 and 1050 ms. The first tick follows the start delay and the
    // next one the default period, so 300 and 800 are recorded.
    for (int step = 0; step < 4; ++step)
        Advance(worker, step == 0 ? 1 : 250);
    EXPECT_EQ(TickTimes(worker.ticks), (std::vector<std::int64_t>{300, 800}));
    tick.Stop();
    Advance(worker, 10'000);
    EXPECT_EQ(worker.ticks.size(), 2u);
    EXPECT_FALSE(tick.IsStarted());
    worker.Detach();
}

TEST_F(WorkerThreadTest, TimerIdsStartAtTwoAndADisabledTimerNeverFires) {
    TestWorker worker;
    worker.Attach();
    Timer& memory = *worker.GetMemoryTimer();
    // A disabled timer refuses to start and uses up no id, which is why the tick timer still gets
    // 2 further down.
    EXPECT_FALSE(memory.Start(TimeSpan(10, Unit::Milliseconds)));
    EXPECT_FALSE(memory.IsStarted());
    Advance(worker, 1000);
    EXPECT_TRUE(worker.memoryTicks.empty());
    worker.GetTickTimer()->Enable();
    memory.Enable();
    worker.GetTickTimer()->Start(TimeSpan(1, Unit::Seconds));
    memory.Start(TimeSpan(1, Unit::Seconds));
    EXPECT_EQ(worker.GetTickTimer()->GetId(), 2u);
    EXPECT_EQ(memory.GetId(), 3u);
    worker.Detach();
}

TEST_F(WorkerThreadTest, ShortPeriodTicksEveryTenMilliseconds) {
    TestWorker worker;
    worker.Attach();
    Timer& tick = *worker.GetTickTimer();
    tick.Enable();
    // 5,000 ticks are half a millisecond. The queue's shortest period is 10 ms, so ticks come at
    // 10, 20 and 30.
    tick.SetDefaultPeriod(TimeSpan(5'000));
    tick.Start(TimeSpan());
    for (int i = 0; i < 30; ++i)
        Advance(worker, 1);
    EXPECT_EQ(TickTimes(worker.ticks), (std::vector<std::int64_t>{10, 20, 30}));
    worker.Detach();
}

// What a replay's end relies on: the due time is when the tick really fires, a period below the
// queue's minimum and one of a fraction of a millisecond included.
TEST_F(WorkerThreadTest, DueTimeIsWhenTheTimerFires) {
    TestWorker worker;
    worker.Attach();
    Timer& tick = *worker.GetTickTimer();
    tick.Enable();
    tick.SetDefaultPeriod(TimeSpan(500, Unit::Milliseconds));
    const struct {
        std::int64_t periodTicks;
        // A period below the minimum is raised to 10 ms, and a fraction of a millisecond is cut
        // off: 2,509,999 ticks are 250.9999 ms and fire at 250. The due time must show the same
        // adjustments.
        std::int64_t dueMs;
    } cases[] = {{3'000'000, 300}, {5'000, 10}, {2'509'999, 250}};
    std::int64_t start = 0;
    for (const auto& c : cases) {
        worker.ticks.clear();
        tick.Start(TimeSpan(c.periodTicks));
        EXPECT_EQ(MsSinceStart(tick.GetDueTime()), start + c.dueMs) << c.periodTicks;
        Advance(worker, c.dueMs - 1);
        EXPECT_TRUE(worker.ticks.empty()) << c.periodTicks;
        Advance(worker, 1);
        EXPECT_EQ(TickTimes(worker.ticks), (std::vector<std::int64_t>{start + c.dueMs})) << c.periodTicks;
        // The tick has just fired at this moment, so the next case counts its due time from here.
        start += c.dueMs;
    }
    worker.Detach();
}

TEST_F(WorkerThreadTest, PostedFloodIsServedBeforeADueTickAndASlowWorkerGetsOneTick) {
    TestWorker worker;
    worker.Attach();
    Timer& tick = *worker.GetTickTimer();
    tick.Enable();
    tick.SetDefaultPeriod(TimeSpan(500, Unit::Milliseconds));
    tick.Start(TimeSpan());
    // Ten periods pass without pumping. They collapse into a single tick, and the 200 posted
    // messages are served before it, giving 201 events with the tick last.
    clock.AdvanceMilliseconds(5'000);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(PostThreadMessage(worker.GetThreadId(), kPlain, 0, 0));
    worker.PumpAll();
    ASSERT_EQ(worker.events.size(), 201u);
    EXPECT_EQ(worker.events.back(), "tick");
    EXPECT_EQ(std::count(worker.events.begin(), worker.events.end(), "tick"), 1);
    // The next period counts from when the late tick was handled, so nothing fires at 499 ms and
    // the second tick comes at 500.
    Advance(worker, 499);
    EXPECT_EQ(worker.ticks.size(), 1u);
    Advance(worker, 1);
    EXPECT_EQ(worker.ticks.size(), 2u);
    worker.Detach();
}

TEST_F(WorkerThreadTest, ExceptionInATimerCallbackIsReportedAndTheTimerGoesOn) {
    TestWorker worker;
    worker.Attach();
    Timer& tick = *worker.GetTickTimer();
    tick.Enable();
    tick.SetDefaultPeriod(TimeSpan(100, Unit::Milliseconds));
    tick.Start(TimeSpan());
    worker.throwInTick = true;
    clock.AdvanceMilliseconds(100);
    // The worker shares the test thread's queue with the main thread object: take the tick only.
    ASSERT_TRUE(worker.PumpMessage());
    worker.throwInTick = false;
    app.PumpPending();
    EXPECT_EQ(app.reports, std::vector<std::string>{"CNotSupportedException"});
    // The timer was re-armed despite the exception. The count is 1 because the throwing tick
    // recorded nothing.
    Advance(worker, 100);
    EXPECT_EQ(worker.ticks.size(), 1u);
    worker.Detach();
}

TEST_F(WorkerThreadTest, UnexpectedTimerEventIsReported) {
    TestWorker worker;
    worker.Attach();
    // No timer of this worker has id 99. The call goes straight to the handler, as no armed timer
    // could produce such an event.
    worker.OnTimer(99);
    app.PumpPending();
    EXPECT_EQ(app.reports, std::vector<std::string>{"unexpected timer event nIDEvent == 99 [Test]"});
    worker.Detach();
}

TEST_F(WorkerThreadTest, MemoryLevelFollowsFreePageFileWithStrictThresholds) {
    struct Case {
        std::uint64_t available;
        std::vector<std::uint32_t> levels;
    };
    // A value equal to a threshold already belongs to the tighter level: 1,048,577 triggers
    // nothing, 1,048,576 gives 6144, 524,288 gives 8192 and 131,072 gives 12288.
    const Case cases[] = {
        {1'048'577, {}},   {1'048'576, {6144}}, {600 * 1024, {6144}}, {524'289, {6144}},
        {524'288, {8192}}, {131'073, {8192}},   {131'072, {12288}},   {0, {12288}},
    };
    TestWorker worker;
    worker.Attach();
    engine.Get().m_State.m_CaptureActive = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        // The resident size stays 0, which switches the process ceiling off, so the level depends
        // on this one number.
        SetMemoryProbe([&] { return MemoryStatus{c.available}; });
        worker.levelsSeen.clear();
        worker.CheckMemory();
        EXPECT_EQ(worker.levelsSeen, c.levels);
        // Compaction succeeded, so the level has been reset by the time the check returns.
        EXPECT_EQ(worker.GetMemoryLevel(), 0u);
    }
    worker.Detach();
}

// What the thread will need next is kept free: the levels follow the room left after the reserve,
// which may exceed the room, and capture resumes only once the reserve fits again.
TEST_F(WorkerThreadTest, MemoryLevelsLeaveTheThreadsReserveFree) {
    const struct {
        std::uint64_t available, reserve;
        std::vector<std::uint32_t> levels;
    } cases[] = {
        {2'000'000, 0, {}},
        {2'000'000, 951'423, {}},
        {2'000'000, 951'424, {6144}},
        {2'000'000, 1'868'928, {12288}},
        {2'000'000, 5'000'000, {12288}},
    };
    TestWorker worker;
    worker.Attach();
    engine.Get().m_State.m_CaptureActive = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reserve);
        SetMemoryProbe([&] { return MemoryStatus{c.available}; });
        worker.reserve = c.reserve;
        worker.levelsSeen.clear();
        worker.CheckMemory();
        EXPECT_EQ(worker.levelsSeen, c.levels);
    }

    worker.pauseCaptureOnCompact = true;
    // The reserve is still 5,000,000 from the last case, so this check finds the critical level
    // and pauses capture.
    worker.CheckMemory();
    ASSERT_FALSE(engine.Get().m_State.m_CaptureActive);
    worker.reserve = 1'868'928;
    worker.CheckMemory();
    EXPECT_FALSE(engine.Get().m_State.m_CaptureActive);
    // Leaves 131,073, one above the critical threshold, and capture resumes. With 131,072 left it
    // stayed paused.
    worker.reserve = 1'868'927;
    worker.CheckMemory();
    EXPECT_TRUE(engine.Get().m_State.m_CaptureActive);
    worker.Detach();
}

// The guard judges by the room left under the process's ceiling when that is the smaller: the limit
// set, else half of physical memory.
TEST_F(WorkerThreadTest, AvailableMemoryIsTheRoomLeftUnderTheCeiling) {
    constexpr std::uint64_t MB = 1024 * 1024;
    const struct {
        std::uint64_t limit;
        MemoryStatus status;
        std::uint64_t available;
    } cases[] = {
        {512 * MB, {4096 * MB, 500 * MB, 16384 * MB}, 12 * MB},
        {512 * MB, {4096 * MB, 600 * MB, 16384 * MB}, 0},
        {512 * MB, {10 * MB, 100 * MB, 16384 * MB}, 10 * MB},
        {0, {16384 * MB, 8000 * MB, 16384 * MB}, 192 * MB},
        {0, {4096 * MB, 100 * MB, 0}, 4096 * MB},
        {512 * MB, {4096 * MB, 0, 16384 * MB}, 4096 * MB},
    };
    for (const auto& c : cases) {
        engine.Get().m_State.m_MemoryLimit = c.limit;
        EXPECT_EQ(VQ_Thread::AvailableMemory(c.status), c.available)
            << c.limit << " " << c.status.availablePageFile << " " << c.status.residentBytes;
    }
}

TEST_F(WorkerThreadTest, PausedCaptureBacksOffTheMemoryTimerUntilCaptureRunsAgain) {
    TestWorker worker;
    worker.Attach();
    worker.pauseCaptureOnCompact = true;
    // The timer has to be enabled beforehand, since a disabled one would refuse the start that
    // CheckMemory makes when capture pauses.
    worker.GetMemoryTimer()->Enable();
    engine.Get().m_State.m_CaptureActive = true;
    std::uint64_t available = 100'000;
    SetMemoryProbe([&] { return MemoryStatus{available}; });
    worker.CheckMemory();
    EXPECT_FALSE(engine.Get().m_State.m_CaptureActive);
    EXPECT_TRUE(worker.GetMemoryTimer()->IsRunning());

    // The wait doubles after each check that finds memory still short: 1, 2, 4 and 8 seconds, so
    // the checks fall at 1, 3, 7 and 15 seconds and the next wait is 16.
    for (std::int64_t step : {1000, 2000, 4000, 8000}) {
        Advance(worker, step - 1);
        Advance(worker, 1);
    }
    EXPECT_EQ(TickTimes(worker.memoryTicks), (std::vector<std::int64_t>{1000, 3000, 7000, 15000}));
    EXPECT_EQ(worker.GetMemoryPeriod().GetTicks(), TimeSpan(16, Unit::Seconds).GetTicks());

    // One above the critical threshold is enough. The fifth check resumes capture, stops the timer
    // and sets the wait back to one second for the next shortage.
    available = 131'073;
    Advance(worker, 16'000);
    EXPECT_TRUE(engine.Get().m_State.m_CaptureActive);
    EXPECT_EQ(worker.memoryTicks.size(), 5u);
    EXPECT_FALSE(worker.GetMemoryTimer()->IsRunning());
    EXPECT_EQ(worker.GetMemoryPeriod().GetTicks(), TimeSpan(1, Unit::Seconds).GetTicks());
    Advance(worker, 100'000);
    EXPECT_EQ(worker.memoryTicks.size(), 5u);
    worker.Detach();
}

} // namespace
} // namespace vq
