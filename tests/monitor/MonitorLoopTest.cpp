/*
 * Drives a monitor's message loop by hand on the test thread, with a clock that moves when told
 * to, fake adapters and scripted memory readings. Most cases post messages, signal slots or
 * advance the clock, pump, and then compare a log of what was handled and when. They cover the
 * order in which messages, ticks and slots are served, the grid the ticks fall on, the merging of
 * samples and closing of intervals, and the guard that pauses capture when memory runs short. The
 * adapters factory has to be set before a monitor is attached, and the probes and the queue are
 * cleared afterwards because they outlast a test.
 */
#include "../netmodel/ModelFixtures.h"
#include "MonitorTestSupport.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionPool.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/Traffic.h"
#include "platform/sys/Heap.h"
#include "platform/sys/MemoryStatus.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/TimeUnits.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// A message the monitor itself does not handle; its wParam is the number that appears in the log.
constexpr std::uint32_t kPlain = 0x0404;

// A monitor pumped on the test thread; handled messages, serviced slots and ticks go to one log.
class LoopMonitor : public Monitor {
public:
    explicit LoopMonitor(ThreadObject* main) : Monitor(main, TimeSpan(8, Unit::Hours)) {}

    // InitInstance makes the adapter set through the global factory, so that factory must already
    // hand out FakeAdapters: the cast in Adapters() is unchecked. The service hook is set last
    // because it needs the set to exist.
    void Attach() {
        BindToCurrentThread();
        InitInstance();
        Adapters().onService = [this](int32_t slot) { log.push_back("slot " + std::to_string(slot)); };
    }
    void Detach() { ExitInstance(); }
    FakeAdapters& Adapters() { return static_cast<FakeAdapters&>(*GetAdapterSet()); }

    // Logged before the base class runs, so "tick" stands ahead of anything the tick itself adds
    // to the log.
    void Update(const Timestamp& now) override {
        log.push_back("tick");
        ticks.push_back(now);
        Monitor::Update(now);
    }
    void OnMemoryTimer(const Timestamp& now) override {
        memoryTicks.push_back(now);
        Monitor::OnMemoryTimer(now);
    }

    std::vector<std::string> log;
    std::vector<Timestamp> ticks;
    std::vector<Timestamp> memoryTicks;

protected:
    // Plain messages end here as "m" and their number; the rest go on to the base class, which the
    // monitor needs for its own work.
    void OnThreadMessage(const QueueEntry& entry) override {
        if (entry.message == kPlain)
            log.push_back("m" + std::to_string(entry.wParam));
        else
            Monitor::OnThreadMessage(entry);
    }
};

class MonitorLoopTest : public ::testing::Test {
protected:
    // The factory goes in before Attach, which uses it at once.
    MonitorLoopTest() {
        TheMonitorGlobals().m_AdaptersFactory = [](uint32_t slots) {
            return std::make_unique<FakeAdapters>(slots);
        };
        monitor.Attach();
    }
    // The probe and the compactor are set through free functions and often capture a test's locals
    // by reference, so they are emptied before another test can call them. Draining keeps leftover
    // messages out of the next test, which shares this thread's queue.
    ~MonitorLoopTest() override {
        monitor.Detach();
        SetMemoryProbe({});
        SetHeapCompactor({});
        DrainQueue();
    }

    void PostPlain(std::uintptr_t n) { PostThreadMessage(CurrentThreadId(), kPlain, n, 0); }
    // Takes exactly this many turns of the loop, each of which serves one message, tick or slot.
    void Pump(int times) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(monitor.PumpMessage());
    }
    // Pumps what the queue holds now, timers included.
    void PumpReady() {
        QueueEntry e;
        // Peeking with PeekKeep leaves the entry for PumpMessage to take, so the loop stops when
        // the queue is empty instead of waiting. A signalled slot alone does not keep it going.
        while (MessageQueue::Current().Peek(e, TargetFilter::Any(), {}, PeekKeep))
            monitor.PumpMessage();
    }
    // Moves the clock in one jump and then pumps, so handlers see the time at the end of the jump
    // and not the times in between.
    void Advance(std::int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        PumpReady();
    }
    std::int64_t Ms(const Timestamp& t) const {
        // A tick is 100 ns, so 10,000 make a millisecond; results count from the test clock's
        // start.
        return std::int64_t(t.GetTicks() - EngineTestClock::kStart) / 10'000;
    }
    std::vector<std::int64_t> MsOf(const std::vector<Timestamp>& times) const {
        std::vector<std::int64_t> ms;
        for (const Timestamp& t : times)
            ms.push_back(Ms(t));
        return ms;
    }
    // Polls once and gives back just the kind of result; the message or slot found is dropped.
    int WaitOnce() {
        QueueEntry message;
        int32_t slot = -1;
        return monitor.GetMessageOrPacket(message, slot, 0);
    }

    // Declared in order of need: the clock is in place before anything reads the time, and the
    // monitor, which holds a pointer to app, is destroyed before it.
    EngineTestClock clock;
    ScopedEngineGlobals engine;
    ReportingApp app;
    LoopMonitor monitor{&app};
};

TEST_F(MonitorLoopTest, MessagesComeOneByOneBeforeTheLowestSignalledSlot) {
    FakeAdapters& adapters = monitor.Adapters();
    adapters.m_Receiving = true;
    adapters.m_AdapterReceiving = {true};
    adapters.Register(3, 0);
    adapters.Register(7, 0);
    // Signalled in the opposite order, so serving 3 first must come from the slot number and not
    // from which signal came first.
    adapters.Signal(7);
    adapters.Signal(3);
    // Replaces the hook set by Attach, so it has to log the slot itself. Message 4 is posted while
    // slot 3 is served and slot 7 is already signalled; it still comes ahead of slot 7, which
    // shows that the queue is looked at again before each slot.
    adapters.onService = [&](int32_t slot) {
        monitor.log.push_back("slot " + std::to_string(slot));
        if (slot == 3) PostPlain(4);
    };
    for (std::uintptr_t n : {1, 2, 3})
        PostPlain(n);
    Pump(6);
    EXPECT_EQ(monitor.log, (std::vector<std::string>{"m1", "m2", "m3", "slot 3", "m4", "slot 7"}));
}

TEST_F(MonitorLoopTest, ADueTickComesAfterQueuedMessagesAndBeforeSlots) {
    FakeAdapters& adapters = monitor.Adapters();
    adapters.m_Receiving = true;
    adapters.m_AdapterReceiving = {true};
    adapters.Register(0, 0);
    monitor.StartTick();
    // After 500 ms the tick is due, and a message and a signalled slot are ready as well, so the
    // log shows the order among the three.
    clock.AdvanceMilliseconds(500);
    adapters.Signal(0);
    PostPlain(1);
    Pump(3);
    EXPECT_EQ(monitor.log, (std::vector<std::string>{"m1", "tick", "slot 0"}));
}

TEST_F(MonitorLoopTest, TheWaitCoversOnlyRegisteredSlotsOfReceivingAdapters) {
    struct Case {
        const char* name;
        bool setReceiving;
        std::vector<bool> adapterReceiving;
        int32_t signalled;
        int expected;
    };
    // In the first case the set as a whole is not receiving, which outweighs both adapters' own
    // flags. In the second the set receives, but slot 20 belongs to adapter 1, which does not. In
    // the third slot 5 belongs to adapter 0, which does.
    const Case cases[] = {
        {"before any adapter starts", false, {true, true}, 5, Monitor::WAIT_TIMEOUT},
        {"adapter not receiving", true, {true, false}, 20, Monitor::WAIT_TIMEOUT},
        {"receiving adapter", true, {true, false}, 5, Monitor::WAIT_EVENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrainQueue();
        FakeAdapters& adapters = static_cast<FakeAdapters&>(*monitor.GetAdapterSet());
        adapters.m_Receiving = c.setReceiving;
        adapters.m_AdapterReceiving = c.adapterReceiving;
        // Slots 5 and 6 belong to adapter 0, 20 and 21 to adapter 1; every other slot is unregistered.
        for (int32_t slot : {5, 6})
            adapters.Register(slot, 0);
        for (int32_t slot : {20, 21})
            adapters.Register(slot, 1);
        adapters.Signal(c.signalled);
        QueueEntry message;
        int32_t slot = -1;
        EXPECT_EQ(monitor.GetMessageOrPacket(message, slot, 0), c.expected);
        if (c.expected == Monitor::WAIT_EVENT) {
            EXPECT_EQ(slot, c.signalled);
        }
    }
    // Reports reach app through its queue, so they are pumped before the list is checked; an empty
    // list means the waits gave rise to none.
    app.PumpPending();
    EXPECT_TRUE(app.reports.empty());
}

TEST_F(MonitorLoopTest, TheWaitTakesUpTheSlotsAgainWhenTheAdaptersSayTheyChanged) {
    FakeAdapters& adapters = static_cast<FakeAdapters&>(*monitor.GetAdapterSet());
    adapters.m_Receiving = true;
    adapters.m_AdapterReceiving = {true, false};
    adapters.Register(5, 0);
    adapters.Register(20, 1);
    // With version 7 the wait takes up slot 5 alone, since adapter 1 is not receiving, so the
    // signal on slot 20 goes unnoticed and the poll times out.
    adapters.m_WaitSlotsVersion = 7;
    QueueEntry message;
    int32_t slot = -1;
    adapters.Signal(20);
    EXPECT_EQ(monitor.GetMessageOrPacket(message, slot, 0), Monitor::WAIT_TIMEOUT);

    // Adapter 1 starts: the next wait must cover its slot, and the lowest signalled slot still wins.
    adapters.m_AdapterReceiving = {true, true};
    // The new version is what tells the monitor to collect the slots again. Slot 20 is still
    // signalled from before, so two polls find 5 and then 20; the second would find 5 again if the
    // first had not used up its signal.
    adapters.m_WaitSlotsVersion = 8;
    adapters.Signal(5);
    EXPECT_EQ(monitor.GetMessageOrPacket(message, slot, 0), Monitor::WAIT_EVENT);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(monitor.GetMessageOrPacket(message, slot, 0), Monitor::WAIT_EVENT);
    EXPECT_EQ(slot, 20);

    // Stopped: nothing is waited on, whatever the version says.
    adapters.m_Receiving = false;
    adapters.Signal(5);
    EXPECT_EQ(monitor.GetMessageOrPacket(message, slot, 0), Monitor::WAIT_TIMEOUT);
    app.PumpPending();
    EXPECT_TRUE(app.reports.empty());
}

TEST_F(MonitorLoopTest, WhileShuttingDownMessagesAreTakenUnhandledAndQuitEndsTheLoop) {
    PostPlain(1);
    // Set between the two posts: message 1 was queued before the shutdown and message 2 after it,
    // and both are taken without being handled.
    engine.Get().m_State.m_ShuttingDown = true;
    PostPlain(2);
    Pump(2);
    EXPECT_TRUE(monitor.log.empty());
    // The timeout shows that the two pumps really emptied the queue rather than leaving the
    // messages there.
    EXPECT_EQ(WaitOnce(), Monitor::WAIT_TIMEOUT);
    PostThreadMessage(CurrentThreadId(), WM_QUIT, 0, 0);
    EXPECT_FALSE(monitor.PumpMessage());
}

// The grid has a line every 500 ms. Armed at 300, the line at 500 is only 200 away, less than half
// a step, so the first tick falls at 1000. Armed at 100, the same line is 400 away and is used.
TEST_F(MonitorLoopTest, TheTickFallsOnTheUpdateGridAtLeastHalfAStepAway) {
    struct Case {
        std::int64_t armedAt;
        std::int64_t firstTick;
    };
    // The clock starts on a whole second, so these stand for 10:00:00.300 and 10:00:00.100.
    for (const Case& c : {Case{300, 1000}, Case{100, 500}}) {
        SCOPED_TRACE(c.armedAt);
        ScopedEngineGlobals fresh;
        EngineTestClock local;
        // The nested globals need their own factory, set before this monitor attaches.
        TheMonitorGlobals().m_AdaptersFactory = [](uint32_t slots) {
            return std::make_unique<FakeAdapters>(slots);
        };
        LoopMonitor m(&app);
        m.Attach();
        const std::int64_t start = Ms(Timestamp::Now());
        local.AdvanceMilliseconds(c.armedAt);
        m.StartTick();
        // Steps of 50 ms, a tenth of the update step, let each tick be caught at its own grid
        // time.
        for (int i = 0; i < 30; ++i) {
            local.AdvanceMilliseconds(50);
            QueueEntry e;
            while (MessageQueue::Current().Peek(e, TargetFilter::Any(), {}, PeekKeep))
                m.PumpMessage();
            // A second StartTick must leave the running timer alone. Armed at 300 the clock now
            // stands at 850, and starting afresh would skip the line at 1000, only 150 away, and
            // move the tick to 1500.
            if (i == 10) m.StartTick();
        }
        std::vector<std::int64_t> expected;
        // Armed at 300 this gives 1000 and 1500; armed at 100 it gives 500, 1000 and 1500.
        for (std::int64_t t = c.firstTick; t <= c.armedAt + 1500; t += 500)
            expected.push_back(start + t);
        EXPECT_EQ(MsOf(m.ticks), expected);
        m.Detach();
        DrainQueue();
    }
}

TEST_F(MonitorLoopTest, TheDataSetGetsTheAdapterSetAtStartAndTheLastSampleOnEachTick) {
    ScopedEngineGlobals fresh;
    TheMonitorGlobals().m_AdaptersFactory = [](uint32_t slots) {
        return std::make_unique<FakeAdapters>(slots);
    };
    TheMonitorGlobals().m_TrafficFactory = CountingFactory();
    LoopMonitor m(&app);
    m.Attach();
    const ActiveDataSet& data = *m.GetDataSet();
    // The total and the current interval must both know the adapter set before the first tick.
    EXPECT_EQ(StoreOf(data.GetTotal()).bound, m.GetAdapterSet());
    EXPECT_EQ(StoreOf(*data.GetCurrent()).bound, m.GetAdapterSet());
    m.StartTick();
    for (int i = 0; i < 4; ++i) {
        clock.AdvanceMilliseconds(500);
        QueueEntry e;
        while (MessageQueue::Current().Peek(e, TargetFilter::Any(), {}, PeekKeep))
            m.PumpMessage();
    }
    // The running step's store moves over to the last sample on each tick, so the two take turns.
    EXPECT_EQ(StoreOf(data.GetLastSample()).updated.size() + StoreOf(m.GetDataSet()->GetLatest()).updated.size(),
              m.ticks.size());
    // Keeps the comparison above from passing as 0 equals 0 when no tick came.
    EXPECT_FALSE(m.ticks.empty());
    m.Detach();
    DrainQueue();
}

TEST_F(MonitorLoopTest, AfterAStallTheRingCatchesUpOneIntervalPerTick) {
    monitor.StartTick();
    HistoryBuffer& ring = *monitor.GetDataSet()->GetRing();
    const std::int64_t firstEnd = Ms(ring.GetEndTime());
    // The clock is still at its start, so this jump ends 500 ms before the first interval does.
    Advance(firstEnd - 500);
    ASSERT_EQ(ring.GetCurrent(), 1);
    // Seven minutes on, the time is 419,500 ms past the first end. Intervals last 300,000 ms, so
    // two ends have gone by and the third, at 600,000, has not: the current slot goes from 1 to 2
    // and then 3, one step per tick, and stays there.
    clock.AdvanceMilliseconds(7 * 60'000);
    std::vector<int32_t> currents;
    for (int i = 0; i < 4; ++i) {
        PumpReady();
        currents.push_back(ring.GetCurrent());
        clock.AdvanceMilliseconds(500);
    }
    EXPECT_EQ(currents, (std::vector<int32_t>{2, 3, 3, 3}));
    EXPECT_EQ(Ms(ring.GetEndTime()), firstEnd + 2 * 300'000);
}

// Notes, when its pool ticks it, its name, the frames the current interval holds and the slot.
class TickProbe : public MonitorAction {
public:
    TickProbe(const void* id, std::string name, const ActiveDataSet& data, std::vector<std::string>& log)
        : MonitorAction(id, SOURCE_LIVE, SCOPE_DATA_SET, TARGET_CURRENT, DATA_PERIODIC, TimeSpan(), 0),
          m_Name(std::move(name)), m_Data(data), m_Log(log) {}

    // Reads the data set at the moment of the call, so the count shows whether the step was merged
    // already and the slot shows whether the interval has closed.
    bool OnTick(const Timestamp&) override {
        const Traffic& current = *m_Data.GetCurrent()->GetTraffic()->GetConversations();
        m_Log.push_back(m_Name + " " + std::to_string(current.GetCount()) + " in slot " +
                        std::to_string(m_Data.GetRing()->GetCurrent()));
        return true;
    }
    bool SendUpdate() override { return true; }
    bool SendInitialize() override { return true; }
    std::unique_ptr<MonitorAction> Clone(std::size_t) const override { return nullptr; }
    std::unique_ptr<MonitorActionElement> CreateElement(const MonitorActionElement&) const override {
        return nullptr;
    }

private:
    std::string m_Name;
    const ActiveDataSet& m_Data;
    std::vector<std::string>& m_Log;
};

TEST_F(MonitorLoopTest, EachTickMergesTheStepThenRunsThePoolsInOrderBeforeTheIntervalCloses) {
    MonitorActionPools& pools = TheMonitorGlobals().m_Pools;
    const ActiveDataSet& data = *monitor.GetDataSet();
    std::vector<std::string> seen;
    // Summaries are left out: the interval's end hands the summary pool's actions their new cache.
    const char* names[] = {"alarm", "trend", "conversation"};
    int ids[3] = {};
    // Added from the last pool to the first, so the order seen later must come from the pools and
    // not from the order of adding. Each probe gets the address of its own array element as its
    // id.
    for (int pool = TupleOfferSink::Conversation; pool >= 0; --pool)
        pools.Get(TupleOfferSink::Pool(pool))
            .Add(std::make_unique<TickProbe>(&ids[pool], names[pool], data, seen));
    monitor.StartTick();
    const std::int64_t end = Ms(data.GetRing()->GetEndTime());
    // Stops 1000 ms before the interval ends, which leaves room for two ticks; what the probes
    // noted on the way is cleared.
    Advance(end - 1000 - Ms(Timestamp::Now()));
    seen.clear();

    // The two packets differ in source IP address, so each adds a conversation. The first tick
    // shows 1, and the second, which falls right on the interval's end, shows 2.
    monitor.GetDataSet()->AddPacket(
        test::IpFrame("00:00:00:00:00:01", "10.0.0.7", "00:00:00:00:00:02", "10.0.0.1"));
    Advance(500);
    monitor.GetDataSet()->AddPacket(
        test::IpFrame("00:00:00:00:00:01", "10.0.0.8", "00:00:00:00:00:02", "10.0.0.1"));
    Advance(500);
    EXPECT_EQ(seen, (std::vector<std::string>{"alarm 1 in slot 1", "trend 1 in slot 1",
                                              "conversation 1 in slot 1", "alarm 2 in slot 1",
                                              "trend 2 in slot 1", "conversation 2 in slot 1"}));
    // The probes still saw slot 1 on that last tick, so the ring moved on after the pools had run.
    EXPECT_EQ(data.GetRing()->GetCurrent(), 2);
}

// The two lower limits belong to their levels: 524,288 bytes is already low and 131,072 already
// critical, while 614,400 only calls for compacting. The level reached is visible while the heap
// is compacted; afterwards it falls back to 0 unless it was critical.
TEST_F(MonitorLoopTest, MemoryLevelsCompactOnceAndOnlyTheCriticalOnePausesCapture) {
    struct Case {
        std::uint64_t available;
        std::uint32_t levelWhileTrimming;
        bool paused;
    };
    const Case cases[] = {
        {600 * 1024, Monitor::kLevelCompact, false},
        {524'288, Monitor::kLevelLow, false},
        {131'072, Monitor::kLevelCritical, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        ScopedEngineGlobals fresh;
        TheMonitorGlobals().m_AdaptersFactory = [](uint32_t slots) {
            return std::make_unique<FakeAdapters>(slots);
        };
        LoopMonitor m(&app);
        m.Attach();
        std::vector<std::uint32_t> trims;
        // Notes the level at the time of the call, so the list shows both how often the heap was
        // compacted and at which level.
        SetHeapCompactor([&] {
            trims.push_back(m.GetMemoryLevel());
            return true;
        });
        // The reading stays the same after compacting, so the outcome shows what the monitor does
        // when compacting brings nothing.
        SetMemoryProbe([&] { return MemoryStatus{c.available}; });
        fresh.Get().m_State.m_CaptureActive = true;
        m.CheckMemory();
        EXPECT_EQ(trims, std::vector<std::uint32_t>{c.levelWhileTrimming});
        EXPECT_EQ(m.Adapters().pauses, c.paused ? 1 : 0);
        EXPECT_EQ(fresh.Get().m_State.m_CaptureActive.load(), !c.paused);
        EXPECT_EQ(fresh.Get().m_State.m_TraceSuppressed.load(), c.paused);
        EXPECT_EQ(m.GetMemoryLevel(), c.paused ? Monitor::kLevelCritical : 0u);
        EXPECT_EQ(m.GetMemoryTimer()->IsRunning(), c.paused);
        m.Detach();
        // The compactor captures m and trims by reference, so it is removed before they go out of
        // scope.
        SetHeapCompactor({});
        DrainQueue();
    }
}

TEST_F(MonitorLoopTest, CapturePausedForMemoryResumesWhenMemoryIsBack) {
    SetHeapCompactor([] { return true; });
    // Below 131,072, so the first check pauses capture and starts the memory timer.
    std::uint64_t available = 100'000;
    SetMemoryProbe([&] { return MemoryStatus{available}; });
    engine.Get().m_State.m_CaptureActive = true;
    const std::int64_t start = Ms(Timestamp::Now());
    monitor.CheckMemory();
    ASSERT_FALSE(engine.Get().m_State.m_CaptureActive);
    // The wait doubles each time: 1000, 2000 and 4000 ms put the looks at 1000, 3000 and 7000.
    // Stopping one millisecond short first would expose a timer that fires early, as its time
    // would be noted one lower.
    for (std::int64_t step : {1000, 2000, 4000}) {
        Advance(step - 1);
        Advance(1);
    }
    EXPECT_EQ(MsOf(monitor.memoryTicks),
              (std::vector<std::int64_t>{start + 1000, start + 3000, start + 7000}));
    EXPECT_EQ(monitor.Adapters().resumes, 0);

    // One byte above the critical limit is enough to resume, at the next look, which by the same
    // doubling is due 8000 ms later.
    available = 131'073;
    Advance(8000);
    EXPECT_EQ(monitor.Adapters().resumes, 1);
    EXPECT_TRUE(engine.Get().m_State.m_CaptureActive);
    EXPECT_FALSE(engine.Get().m_State.m_TraceSuppressed);
    EXPECT_EQ(monitor.GetMemoryLevel(), 0u);
    EXPECT_FALSE(monitor.GetMemoryTimer()->IsRunning());
}

// Near its ceiling the process pauses capture as the critical level says: once per pause, with one
// note when it pauses and one, with the frames lost meanwhile, when it resumes.
TEST_F(MonitorLoopTest, TheCeilingPausesCaptureOnceAndTheResumeCountsTheFramesLost) {
    SetHeapCompactor([] { return true; });
    constexpr std::uint64_t kLimit = 512u << 20;
    engine.Get().m_State.m_MemoryLimit = kLimit;
    std::uint64_t resident = kLimit - 2 * 1024 * 1024;
    // The machine has 64 GB available throughout, so a pause here can only come from the process
    // nearing its own limit.
    SetMemoryProbe([&] { return MemoryStatus{std::uint64_t(64) << 30, resident, std::uint64_t(16) << 30}; });
    engine.Get().m_State.m_CaptureActive = true;
    FakeAdapters& adapters = monitor.Adapters();
    // Frames lost before any pause: the resume note must give the growth during the pause and not
    // this running total.
    adapters.lost = 7;
    // Takes the reports out as it reads them, so each call returns those that came since the call
    // before.
    const auto notes = [&] {
        app.PumpPending();
        return std::exchange(app.reports, {});
    };

    // With 2 MB of room left there is no pause yet.
    monitor.CheckMemory();
    EXPECT_EQ(adapters.pauses, 0);
    for (int pause = 1; pause <= 2; ++pause) {
        SCOPED_TRACE(pause);
        // Only 100 KB of room is left. The second check finds capture already paused and must
        // neither pause again nor add a note. The figure in the note is rounded down, hence 511
        // MB.
        resident = kLimit - 100 * 1024;
        monitor.CheckMemory();
        monitor.CheckMemory();
        EXPECT_EQ(adapters.calls.back(), "pause counting loss");
        EXPECT_EQ(adapters.pauses, pause);
        EXPECT_EQ(notes(), (std::vector<std::string>{
                               "Capture paused for want of memory (511 MB in use of a 512 MB limit): frames "
                               "arriving meanwhile are counted as lost, and a replay waits"}));
        // Adds 42 in the first round and 84 in the second, so the note of the second pause must
        // start counting afresh.
        adapters.lost += 42 * std::uint64_t(pause);
        // What the memory timer does on each expiry: recovery is more than 128 KB of room.
        resident = kLimit - 128 * 1024;
        monitor.CheckMemory();
        EXPECT_EQ(adapters.resumes, pause - 1);
        EXPECT_TRUE(notes().empty());
        resident = kLimit - 1024 * 1024;
        monitor.CheckMemory();
        EXPECT_EQ(adapters.resumes, pause);
        EXPECT_TRUE(engine.Get().m_State.m_CaptureActive);
        EXPECT_EQ(notes(), (std::vector<std::string>{"Capture resumed (511 MB in use of a 512 MB limit): " +
                                                     std::to_string(42 * pause) + " frames lost while paused"}));
    }
}

// Paused at the ceiling with the history written (here there is none), a few looks that find memory
// still short end the pause: capture goes on, and the model takes no new host or tuple. Frames of
// known conversations are counted, new ones are refused (their adapter counts them as lost), and no
// further pause begins; one note says so. Once memory is free, new conversations count again.
TEST_F(MonitorLoopTest, AtTheCeilingNewConversationsAreRefusedUntilMemoryIsFree) {
    SetHeapCompactor([] { return true; });
    constexpr std::uint64_t kLimit = 512u << 20;
    engine.Get().m_State.m_MemoryLimit = kLimit;
    std::uint64_t resident = kLimit - (8u << 20);
    SetMemoryProbe([&] { return MemoryStatus{std::uint64_t(64) << 30, resident, std::uint64_t(16) << 30}; });
    engine.Get().m_State.m_CaptureActive = true;
    FakeAdapters& adapters = monitor.Adapters();
    ActiveDataSet& data = *monitor.GetDataSet();
    const auto notes = [&] {
        app.PumpPending();
        return std::exchange(app.reports, {});
    };
    const auto known = test::MacFrame("02:00:00:00:00:01", "02:00:00:00:00:02");
    int fresh = 0;
    // Makes a frame from an address not used before, by counting up its last byte, so accepting it
    // would mean learning a new host and conversation.
    const auto newFrame = [&] {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02x", ++fresh);
        return test::MacFrame(mac, "02:00:00:00:00:02");
    };
    // Learned while there is room, so this conversation is already known when the ceiling is
    // reached.
    ASSERT_TRUE(data.AddPacket(known));
    const auto tuples = [] { return TheMonitorGlobals().m_Environment->GetTuplePool().GetCount(); };

    resident = kLimit - 100 * 1024;
    monitor.CheckMemory();
    ASSERT_EQ(adapters.pauses, 1);
    EXPECT_EQ(notes().size(), 1u);
    // The check above made the pause. Three more looks leave it standing and the fourth ends it,
    // though the reading has not changed.
    for (int look = 1; look <= 4; ++look) {
        SCOPED_TRACE(look);
        EXPECT_EQ(adapters.resumes, 0);
        monitor.CheckMemory();
    }
    EXPECT_EQ(adapters.resumes, 1);
    EXPECT_TRUE(engine.Get().m_State.m_CaptureActive);
    const std::vector<std::string> told = notes();
    ASSERT_EQ(told.size(), 2u);
    // The note about new conversations comes before the one about resuming.
    EXPECT_EQ(told[0], "memory limit reached: new conversations are not counted until memory is free");
    EXPECT_EQ(told[1].rfind("Capture resumed (", 0), 0u) << told[1];

    // Taken after the resume, as the number of tuples that must not grow while new ones are
    // refused.
    const int held = tuples();
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(data.AddPacket(newFrame()));
        EXPECT_TRUE(data.AddPacket(known));
        monitor.CheckMemory();
    }
    EXPECT_EQ(tuples(), held);
    EXPECT_EQ(adapters.pauses, 1) << "no pause while nothing new is learned";
    EXPECT_TRUE(notes().empty());
    const Traffic& counted = *data.GetLatest().GetTraffic()->GetConversations();
    ASSERT_EQ(counted.GetCount(), 1);
    // One packet from before the pause and one from each of the three rounds make 4. The clock
    // does not move in this test, so they are all still in the latest sample.
    EXPECT_EQ(static_cast<const Conversation*>(counted.GetList()[0])->GetTraffic().Get(TrafficData::Packets), 4);

    // 2 MB of room lifts the refusal, and the next new address adds one tuple.
    resident = kLimit - (2u << 20);
    monitor.CheckMemory();
    EXPECT_EQ(notes(), (std::vector<std::string>{"memory is free again: new conversations are counted"}));
    EXPECT_TRUE(data.AddPacket(newFrame()));
    EXPECT_EQ(tuples(), held + 1);
}

// A flood of new conversations outruns the tick: the guard looks again once the open interval has
// gained 4096 of them, and keeps free what the history's copy of that interval will take.
TEST_F(MonitorLoopTest, AFloodOfNewConversationsPausesCaptureBeforeTheTickWithRoomForTheInterval) {
    SetHeapCompactor([] { return true; });
    constexpr std::uint64_t kLimit = 512u << 20;
    engine.Get().m_State.m_MemoryLimit = kLimit;
    // Counts the looks at memory, which tells a check that found enough room from no check at all.
    int readings = 0;
    SetMemoryProbe([&] {
        ++readings;
        // Leaves 6 MB of room, far more than the 128 KB at which the guard otherwise pauses, so
        // the pause here must come from the space kept for the interval's copy.
        return MemoryStatus{std::uint64_t(64) << 30, kLimit - (6u << 20), std::uint64_t(16) << 30};
    });
    engine.Get().m_State.m_CaptureActive = true;
    FakeAdapters& adapters = monitor.Adapters();
    adapters.m_Receiving = true;
    adapters.m_AdapterReceiving = {true};
    adapters.Register(0, 0);
    int next = 0;
    adapters.onService = [&](int32_t) {
        // Each service brings 1000 new conversations; next runs on across services and fills the
        // last three bytes of the address, so none repeats.
        for (int i = 0; i < 1000; ++i, ++next) {
            char mac[18];
            std::snprintf(mac, sizeof mac, "02:00:00:%02x:%02x:%02x", next >> 16 & 0xff, next >> 8 & 0xff,
                          next & 0xff);
            monitor.GetDataSet()->AddPacket(test::MacFrame("00:00:00:00:00:01", mac));
        }
    };
    // The argument is the total number of services so far, not how many to add. No tick is
    // started, so a check can only come from the loop's work on the slots.
    const auto serviceUntil = [&](size_t services) {
        while (adapters.serviced.size() < services) {
            adapters.Signal(0);
            Pump(1);
        }
    };
    // Four services make 4000 conversations, short of 4096, so memory has not been read. The fifth
    // makes 5000, passes the mark and leads to a reading and the pause.
    serviceUntil(4);
    EXPECT_EQ(readings, 0);
    EXPECT_EQ(adapters.pauses, 0);
    serviceUntil(5);
    EXPECT_GT(readings, 0);
    EXPECT_EQ(adapters.pauses, 1);
}

// Capture is inactive here before the guard has paused anything. Plenty of memory must not make
// the guard start it: it resumes only a pause of its own.
TEST_F(MonitorLoopTest, CapturePausedForAnotherReasonStaysPausedWhenMemoryIsFine) {
    SetMemoryProbe([] { return MemoryStatus{64 * 1024 * 1024}; });
    engine.Get().m_State.m_CaptureActive = false;
    monitor.CheckMemory();
    monitor.CheckMemory();
    EXPECT_EQ(monitor.Adapters().resumes, 0);
    EXPECT_FALSE(engine.Get().m_State.m_CaptureActive);
}

} // namespace
} // namespace vq
