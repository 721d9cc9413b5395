/*
 * Runs monitors on worker threads and checks how they start, hand over and end: which history
 * becomes checkpoint owner, which driver service calls are made, and that the thread pool shrinks
 * back to one thread. Overridden hooks pass what a worker sees to the test, either in a posted
 * message or through a struct guarded by a mutex. The factories and the driver service are swapped
 * through globals, so they have to be in place before StartWorkerThread. The last test starts no
 * monitor: it checks which adapter slots a monitor would be given to wait on, and when that list
 * counts as changed.
 */
#include "FakeHistory.h"
#include "MonitorTestSupport.h"
#include "capture/Adapter.h"
#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryMessages.h"
#include "monitor/MonitorAdapters.h"
#include "platform/registry/Registry.h"
#include "platform/sys/DriverService.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/MessageIds.h"
#include "runtime/TimeUnits.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vq {
namespace {

// Posted by the worker to the main thread; wParam carries the owner's address and lParam the
// adapter count.
constexpr std::uint32_t kOwnerTaken = 0x0405;

// Tells the main thread which checkpoint owner it took and how many adapters it opened.
class SignallingMonitor : public Monitor {
public:
    explicit SignallingMonitor(ThreadObject* main) : Monitor(main, TimeSpan(8, Unit::Hours)) {}

protected:
    // The base class handles the message first, so the owner read afterwards is the one the
    // install left in place. Posting the values hands them across threads and gives the test
    // something to wait for.
    void OnThreadMessage(const QueueEntry& entry) override {
        Monitor::OnThreadMessage(entry);
        if (entry.message == WM_Checkpoint_Install)
            PostThreadMessage(Engine().m_ThreadPool.GetMainThread()->GetThreadId(), kOwnerTaken,
                              GetCheckpointOwner(), GetAdapterSet()->GetAdapterCount());
    }
};

// Takes the driver service's place: each call succeeds and leaves one line in calls, in the order
// made.
class RecordingDriverService : public DriverService {
public:
    bool OpenServiceManager() override { return Record("open manager", ""); }
    bool OpenDriverService(const std::string& name) override { return Record("open", name); }
    bool StopDriverService(const std::string& name) override { return Record("stop", name); }
    bool DeleteDriverService(const std::string& name) override { return Record("delete", name); }

    std::vector<std::string> calls;

private:
    // Joins call and name with a space, so stopping X is noted as "stop X"; an empty name leaves a
    // trailing space.
    bool Record(const char* call, const std::string& name) {
        calls.push_back(std::string(call) + " " + name);
        return true;
    }
};

// What a monitor and its history thread each saw of the other as both ended.
struct EndingOrder {
    // Guards the flags while both threads run; changed is signalled once monitorReleased is set.
    std::mutex mutex;
    std::condition_variable changed;
    bool monitorReleased = false;
    bool monitorStateGone = false;
    bool historyEndedAfterRelease = false;
};

// A history thread that ends only once the monitor has freed what ends with it, or after ten
// seconds: a monitor that waits for it before freeing anything makes it give up.
class EndGatedHistory : public FakeHistory {
public:
    EndGatedHistory(EndingOrder& order, std::string path, int32_t flags)
        : FakeHistory(std::move(path), flags), m_Order(order) {}

    int ExitInstance() override {
        {
            std::unique_lock lock(m_Order.mutex);
            // The predicate form returns the flag's value when the wait ends, so a timeout stores
            // false. It also returns at once if the monitor released first and its notification
            // has already gone by.
            m_Order.historyEndedAfterRelease = m_Order.changed.wait_for(
                lock, std::chrono::seconds(10), [this] { return m_Order.monitorReleased; });
        }
        // The inner scope has dropped the lock by now, so the base class ends the thread without
        // holding the mutex.
        return FakeHistory::ExitInstance();
    }

private:
    EndingOrder& m_Order;
};

class ReleasingMonitor : public Monitor {
public:
    ReleasingMonitor(ThreadObject* main, EndingOrder& order)
        : Monitor(main, TimeSpan(8, Unit::Hours)), m_Order(order) {}

protected:
    // Notes whether both sets are already gone at this point, then opens the gate the history
    // thread waits at. Both flags change under one lock, so the history thread can't see the
    // release without the finding that goes with it.
    void ReleaseWhileHistoryEnds() override {
        {
            std::lock_guard lock(m_Order.mutex);
            m_Order.monitorStateGone = GetDataSet() == nullptr && GetAdapterSet() == nullptr;
            m_Order.monitorReleased = true;
        }
        m_Order.changed.notify_all();
    }

private:
    EndingOrder& m_Order;
};

// Puts the recording service in place for the length of one test. As a member it exists before the
// constructor body registers its address and is still alive when the destructor takes that address
// back.
class MonitorLifecycleTest : public ::testing::Test {
protected:
    MonitorLifecycleTest() { SetDriverService(&service); }
    ~MonitorLifecycleTest() override { SetDriverService(nullptr); }

    RecordingDriverService service;
};

TEST_F(MonitorLifecycleTest, StartStopCyclesTakeTheHistoryAsCheckpointOwnerAndLeaveNoThread) {
    const std::string file = vq::test::TestPath("VQ_CAPTURES_DIR") + "/tcpdump-tests/3560_CDP.pcap";
    // Two replay adapters read the same capture at different speeds, which gives the adapter count
    // of 2 expected below. The list outlasts the cycles, so it is taken back after the loop.
    SetMachineAdapterList(std::vector<std::string>{"\\Device\\replay:" + file + "?speed=100000000",
                                                   "\\Device\\replay:" + file + "?speed=1000000000"});
    // Repeating the cycle in one process brings out a thread, a global pointer or a message left
    // over from the cycle before.
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        ScopedEngineGlobals engine;
        HeadlessApp app;
        MonitorGlobals& globals = TheMonitorGlobals();
        HistoryService* made = nullptr;
        globals.m_HistoryFactory = [&](const std::string& path, int32_t flags) {
            auto history = std::make_unique<FakeHistory>(path, flags);
            // The raw pointer is kept to compare addresses; ownership goes to whoever called the
            // factory.
            made = history.get();
            return std::unique_ptr<HistoryService>(std::move(history));
        };
        service.calls.clear();

        std::unique_ptr<Monitor> monitor = std::make_unique<SignallingMonitor>(&app);
        monitor->SetHistoryDatabase("history.vqh", 25);
        ASSERT_TRUE(StartWorkerThread(*monitor));
        QueueEntry taken;
        // The filter's two equal bounds admit just this message, so anything else the worker
        // posted stays queued.
        ASSERT_TRUE(MessageQueue::Current().Get(taken, TargetFilter::Any(), {kOwnerTaken, kOwnerTaken}));
        EXPECT_EQ(taken.wParam, reinterpret_cast<std::uintptr_t>(made));
        EXPECT_EQ(taken.lParam, 2);
        EXPECT_EQ(globals.GetHistoryDatabasePath(), "history.vqh");

        StopWorkerThread(monitor);
        // The one thread left is the main thread, so the monitor's and the history's have both
        // gone.
        EXPECT_EQ(engine.Get().m_ThreadPool.GetSize(), 1u);
        EXPECT_EQ(globals.m_Monitor.load(), nullptr);
        EXPECT_EQ(globals.m_History.load(), nullptr);
        // The whole list is compared, so order and repeats count: two deletes, then a stop and a
        // third delete, with no open among them.
        EXPECT_EQ(service.calls, (std::vector<std::string>{"delete REVEZUD5", "delete REVEZUD5",
                                                           "stop REVEZUD5", "delete REVEZUD5"}));
        DrainQueue();
    }
    SetMachineAdapterList(std::nullopt);
}

TEST_F(MonitorLifecycleTest, TheHistoryThreadEndsWhileTheEndingMonitorFreesItsOwnState) {
    ScopedEngineGlobals engine;
    HeadlessApp app;
    EndingOrder order;
    MonitorGlobals& globals = TheMonitorGlobals();
    globals.m_AdaptersFactory = [](uint32_t slots) { return std::make_unique<FakeAdapters>(slots); };
    globals.m_HistoryFactory = [&](const std::string& path, int32_t flags) {
        return std::unique_ptr<HistoryService>(std::make_unique<EndGatedHistory>(order, path, flags));
    };
    std::unique_ptr<Monitor> monitor = std::make_unique<ReleasingMonitor>(&app, order);
    monitor->SetHistoryDatabase("history.vqh", 25);
    ASSERT_TRUE(StartWorkerThread(*monitor));
    // If the monitor waited for the history before releasing, the gate would time out and
    // historyEndedAfterRelease would stay false: a wrong order fails the test instead of hanging
    // it.
    StopWorkerThread(monitor);
    EXPECT_TRUE(order.monitorStateGone);
    EXPECT_TRUE(order.historyEndedAfterRelease);
    EXPECT_EQ(globals.m_History.load(), nullptr);
    EXPECT_EQ(engine.Get().m_ThreadPool.GetSize(), 1u);
    DrainQueue();
}

// SetHistoryDatabase is not called here, so the factory must stay unused; made counts its calls.
TEST_F(MonitorLifecycleTest, WithoutAHistoryPathNoHistoryThreadStarts) {
    ScopedEngineGlobals engine;
    HeadlessApp app;
    int made = 0;
    TheMonitorGlobals().m_AdaptersFactory = [](uint32_t slots) {
        return std::make_unique<FakeAdapters>(slots);
    };
    TheMonitorGlobals().m_HistoryFactory = [&](const std::string& path, int32_t flags) {
        ++made;
        return std::unique_ptr<HistoryService>(std::make_unique<FakeHistory>(path, flags));
    };
    std::unique_ptr<Monitor> monitor = std::make_unique<Monitor>(&app, TimeSpan(8, Unit::Hours));
    ASSERT_TRUE(StartWorkerThread(*monitor));
    StopWorkerThread(monitor);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(engine.Get().m_ThreadPool.GetSize(), 1u);
    DrainQueue();
}

} // namespace
} // namespace vq

namespace vq {
namespace {

TEST(MonitorAdaptersTest, TheWaitSlotsAreThoseOfReceivingAdaptersInSlotOrder) {
    ScopedEngineGlobals engine;
    const std::string file = vq::test::TestPath("VQ_CAPTURES_DIR") + "/tcpdump-tests/3560_CDP.pcap";
    SetMachineAdapterList(std::vector<std::string>{"\\Device\\replay:" + file + "?speed=10000000",
                                                   "\\Device\\replay:" + file + "?speed=100000000"});
    {
        // The inner scope destroys both adapter sets while the list they were opened from is still
        // in force.
        MonitorAdapters adapters(Monitor::kEventSlots, nullptr);
        ASSERT_EQ(adapters.GetAdapterCount(), 2);
        EXPECT_EQ(adapters.GetLinkSpeed(1), 100'000'000u);
        std::vector<Event*> events;
        std::vector<int32_t> slots;
        adapters.CollectWaitSlots(events, slots);
        // Both adapters are open but neither has started, so there is nothing to wait on yet.
        EXPECT_TRUE(slots.empty());
        // The monitor keeps its list while the version stays: every change of the slots must move it.
        const uint64_t opened = adapters.GetWaitSlotsVersion();
        EXPECT_NE(opened, 0u);

        // Starting just the second adapter shows that its slots are picked by ownership, not by
        // counting from slot 0.
        ASSERT_TRUE(adapters.GetSet().Start({1}));
        const uint64_t started = adapters.GetWaitSlotsVersion();
        EXPECT_NE(started, opened);
        adapters.CollectWaitSlots(events, slots);
        const Adapter& second = *adapters.GetSet().GetAdapter(1);
        ASSERT_EQ(slots.size(), std::size_t(second.GetSlotCount()));
        // events and slots run in parallel: entry i pairs the adapter's slot number first + i with
        // that slot's event.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i], second.GetFirstSlot() + int32_t(i));
            EXPECT_EQ(events[i], adapters.GetSet().GetEvents()[std::size_t(slots[i])]);
        }
        adapters.GetSet().Stop({});
        // Stopping must not bring back the version from before the start, although the list of
        // slots is empty again as it was then.
        EXPECT_NE(adapters.GetWaitSlotsVersion(), started);
        EXPECT_NE(adapters.GetWaitSlotsVersion(), opened);

        // A set made later never repeats a version an earlier one had.
        MonitorAdapters later(Monitor::kEventSlots, nullptr);
        EXPECT_GT(later.GetWaitSlotsVersion(), adapters.GetWaitSlotsVersion());
    }
    SetMachineAdapterList(std::nullopt);
}

} // namespace
} // namespace vq
