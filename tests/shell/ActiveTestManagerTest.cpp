/*
 * Drives an ActiveTestManager thread with posted messages and checks which pings, events, results
 * and window notices come back. Requests travel as heap objects in wParam, and results return the
 * same way to the test's own queue or to a probe window, so whoever takes a message also frees its
 * object. The clock is simulated: a posted tick stands for one second, and the test goes on once
 * the manager has counted it and the expected number of workers is left. Scripted echoes can be
 * held to keep workers busy. The last two tests call the evaluation and the ping directly.
 */
#include "config/CCfgDevice.h"
#include "config/CCfgEvent.h"
#include "events/ActiveTestExec.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/ActiveTestResult.h"
#include "platform/gui/OwningPost.h"
#include "platform/gui/WindowSystem.h"
#include "platform/net/FakeResolver.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/ThreadLastError.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "tests/shell/ScriptedEchoes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace vq {
namespace {

using namespace vq::net;
using test::Eventually;
using test::ScriptedEchoes;

// What the Active Test Monitor window was told, one line per message.
struct MonitorProbe {
    static inline std::vector<std::string> notices;

    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_ACTIVETEST_CLEAR:
            notices.push_back("clear");
            return 0;
        case WM_ACTIVETEST_ADDED:
        case WM_ACTIVETEST_REMOVED: {
            auto test = TakePostedObject<ActiveTestInfo>(window, message, wParam);
            notices.push_back(std::string(message == WM_ACTIVETEST_ADDED ? "added " : "removed ") +
                              test->m_DeviceName + " slot " + std::to_string(test->m_Slot));
            return 0;
        }
        case WM_ACTIVETEST_UPDATED: {
            auto result = TakePostedObject<ActiveTestResult>(window, message, wParam);
            // No space is added here: an answer's text begins with one of its own and an error's
            // does not, hence notices such as "updatedPing Error: ...".
            notices.push_back("updated" + result->m_Text);
            return 0;
        }
        default:
            return DefWindowProc(window, message, wParam, lParam);
        }
    }
    static HWND Create() {
        // The static initializer registers the class once per process, because registering the
        // same name again would fail.
        static const bool registered = [] {
            WNDCLASS wc;
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = "ActiveTestMonitorProbe";
            return RegisterClass(wc) != 0;
        }();
        notices.clear();
        return registered ? CreateWindowEx(0, "ActiveTestMonitorProbe", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0,
                                           nullptr)
                          : 0;
    }
};

// A manager started as the application starts it, on a scripted echo library, with this thread
// as the application thread.
class ActiveTestManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ScriptedEchoes::Reset();
        // The loader is replaced before the manager's thread exists, so that thread cannot ping
        // through the previous one. INIT then names this thread as the receiver of results and
        // events.
        m_PreviousLoader = SetIcmpLoader(&ScriptedEchoes::Load);
        ASSERT_TRUE(m_Manager->CreateThread());
        Post(WM_ACTIVETEST_INIT, WPARAM(CurrentThreadId()));
    }
    void TearDown() override {
        // Held echoes are let go first, or workers could still be waiting in a ping while the
        // manager is destroyed. The queue is drained after that to free leftover results; this
        // reads each result's device, so the devices must still be alive.
        ScriptedEchoes::Hold(false);
        m_Manager.reset();
        TakeApplicationMessages();
        SetIcmpLoader(m_PreviousLoader);
        if (m_Window) DestroyWindow(m_Window);
    }

    void Post(UINT message, WPARAM wParam = 0) {
        ASSERT_TRUE(PostThreadMessage(m_Manager->GetThreadId(), message, wParam, 0));
    }
    // A device at 10.0.0.<n> with the test time hh:mm, optionally with response events.
    ExplorerInfo& Device(const std::string& name, int n, int hours, int minutes) {
        // The device holds a plain pointer to its record. Each record has its own unique_ptr in
        // m_Records, so its address stays good when the vector grows.
        auto& record = m_Records.emplace_back(std::make_unique<CCfgDevice>());
        record->SetName(name);
        record->SetAddress("10.0.0." + std::to_string(n));
        // 30 December 1899 is day zero of OLE dates, so this value is a time of day without a date
        // part.
        record->SetTestTime(OleDateTime(1899, 12, 30, hours, minutes, 0));
        record->SetPerformTest(true);
        ExplorerInfo* device = m_Devices.Create();
        device->m_Name = name;
        device->SetRecord(record.get());
        return *device;
    }
    EventInfo& AddEvent(ExplorerInfo& device, int type, int threshold, int limit) {
        auto& record = m_Events.emplace_back(std::make_unique<CCfgEvent>());
        record->SetType(type);
        record->SetThreshold(threshold);
        record->SetLimit(limit);
        auto* event = new EventInfo;
        event->m_Type = type;
        event->m_CfgEvent = record.get();
        device.AddEvent(event);
        return *event;
    }
    void Add(ExplorerInfo& device) { Post(WM_ACTIVETEST_ADD, WPARAM(ActiveTestInfo::ForDevice(device).release())); }
    // Only the name is filled in; the slot stays 0, as the notice for "nosuch" shows.
    void Remove(const std::string& name) {
        auto request = std::make_unique<ActiveTestInfo>();
        request->m_DeviceName = name;
        Post(WM_ACTIVETEST_REMOVE, WPARAM(request.release()));
    }
    // One second of the clock, handled once `running` workers are left.
    void Tick(std::size_t running = 0) {
        // m_Ticks is the total posted so far, so a tick posted anywhere else would make the
        // equality below fail for good. The worker count is awaited as well, since a worker can
        // outlive the tick that started it.
        Post(WM_ACTIVETEST_TICK);
        ++m_Ticks;
        ASSERT_TRUE(Eventually([&] {
            return m_Manager->GetTicksHandled() == m_Ticks && m_Manager->GetWorkersRunning() == running;
        })) << "tick " << m_Ticks;
    }
    // Runs `count` ticks and answers, per address pinged, the ticks (counted from 1 in this run)
    // at which it was pinged.
    std::map<std::string, std::vector<int>> RunTicks(int count) {
        std::map<std::string, std::vector<int>> pings;
        for (int i = 1; i <= count; ++i) {
            // Each tick waits until no worker is left, so a ping is credited to the tick that
            // started it. Pings from before the run that were not yet taken count as tick 1.
            Tick();
            for (const std::string& address : ScriptedEchoes::TakePinged())
                pings[address].push_back(i);
        }
        return pings;
    }
    // The messages the manager posted to the application thread, in order, taken and freed.
    std::vector<std::string> TakeApplicationMessages() {
        std::vector<std::string> taken;
        QueueEntry entry;
        // The range has to contain RESULT and EVENT for the branches below to see them. Open
        // requests are freed but not listed; an event carries plain numbers, with nothing to free.
        while (MessageQueue::Current().Peek(entry, TargetFilter::ThreadOnly(),
                                            {WM_ACTIVETEST_OPEN, WM_ACTIVETEST_OPEN_SHORTCUT})) {
            if (entry.message == WM_ACTIVETEST_RESULT) {
                std::unique_ptr<ActiveTestResult> result(reinterpret_cast<ActiveTestResult*>(entry.wParam));
                taken.push_back("result " + result->m_Device->m_Name + ":" + result->m_Text);
            } else if (entry.message == WM_ACTIVETEST_EVENT) {
                taken.push_back("event " + std::to_string(entry.wParam) + " " + std::to_string(entry.lParam));
            } else if (entry.message == WM_ACTIVETEST_OPEN || entry.message == WM_ACTIVETEST_OPEN_SHORTCUT) {
                delete reinterpret_cast<ActiveTestInfo*>(entry.wParam);
            }
        }
        return taken;
    }
    void AttachWindow() {
        m_Window = MonitorProbe::Create();
        ASSERT_NE(m_Window, HWND(0));
        Post(WM_ACTIVETEST_ATTACH, WPARAM(m_Window));
    }
    // Dispatches the window's notices until there are `count`.
    static bool WaitForNotices(std::size_t count) {
        // The probe hears of messages only when this thread dispatches them, so each try pumps the
        // queue. Peeking without a window also removes thread messages, as in Win32, so a test
        // that needs the application messages must take them first.
        return Eventually([&] {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            return MonitorProbe::notices.size() >= count;
        });
    }

    IcmpLoader m_PreviousLoader = nullptr;
    std::shared_ptr<FakeResolver> m_Resolver = std::make_shared<FakeResolver>();
    // Members are destroyed in reverse order: the manager goes before the resolver it may use, and
    // the devices go before the records they point to.
    ScopedResolver m_ResolverScope{m_Resolver};
    std::vector<std::unique_ptr<CCfgDevice>> m_Records;
    std::vector<std::unique_ptr<CCfgEvent>> m_Events;
    ExplorerObjectList m_Devices;
    std::unique_ptr<ActiveTestManager> m_Manager = std::make_unique<ActiveTestManager>();
    std::uint64_t m_Ticks = 0;
    HWND m_Window = 0;
};

TEST_F(ActiveTestManagerTest, TheMonitorWindowHearsOfEveryTestAndRemoval) {
    for (int i = 1; i <= 3; ++i)
        Add(Device("d" + std::to_string(i), i, 0, 0));
    // The three tests were added before the window was attached, so attaching has to replay them
    // after a "clear".
    AttachWindow();
    Remove("nosuch");
    ASSERT_TRUE(WaitForNotices(5));
    EXPECT_EQ(MonitorProbe::notices, (std::vector<std::string>{"clear", "added d1 slot 1", "added d2 slot 2",
                                                               "added d3 slot 3", "removed nosuch slot 0"}));
    // Slots run 1 to 59 and start again at 1, never 0.
    for (int i = 4; i <= 60; ++i)
        Add(Device("d" + std::to_string(i), i, 0, 0));
    // The 5 notices so far and 57 more for d4 to d60 make 62; from d4 on, d<i> is at index i + 1.
    ASSERT_TRUE(WaitForNotices(62));
    EXPECT_EQ(MonitorProbe::notices[5], "added d4 slot 4");
    EXPECT_EQ(MonitorProbe::notices[60], "added d59 slot 59");
    EXPECT_EQ(MonitorProbe::notices[61], "added d60 slot 1");
}

TEST_F(ActiveTestManagerTest, OnlyTheHourAndMinuteOfTheTestTimeCountInWholeMinuteBoundaries) {
    // Added right after the start, every test gets slot 1, which comes round at tick 60, 120, ...;
    // the n-th minute boundary is tick 60n - 1.
    const struct {
        const char* name;
        int hours, minutes;
        int ticks;
        // Boundaries fall at ticks 59, 119, 179, 239 and 299, so 00:05 has its five by tick 299
        // and is pinged at slot 1's next turn, tick 300. 02:30 is 150 minutes, hence tick 9000.
        std::vector<int> pinged;
    } cases[] = {
        {"00:00 every minute", 0, 0, 180, {60, 120, 180}},
        {"00:05 after five boundaries", 0, 5, 600, {300, 600}},
        {"02:30 with a date part", 2, 30, 18'000, {9'000, 18'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEchoes::Answer("10.0.0.1", 1);
        ExplorerInfo& device = Device("d", 1, c.hours, c.minutes);
        // Gives the time a real date, which must not change when the test is due. It has to be set
        // before Add builds the request.
        device.GetDevice()->SetTestTime(OleDateTime(2026, 12, 8, c.hours, c.minutes, 0));
        // A second INIT starts the manager over. The previous case's test pings the same address
        // and would add pings of its own, and the new test must get slot 1 again.
        Post(WM_ACTIVETEST_INIT, WPARAM(CurrentThreadId()));
        Add(device);
        EXPECT_EQ(RunTicks(c.ticks)["10.0.0.1"], c.pinged);
        TakeApplicationMessages();
    }
}

TEST_F(ActiveTestManagerTest, ADueTestFindingFiveWorkersBusyIsRetriedOneMinuteLaterAtItsSlot) {
    for (int i = 1; i <= 6; ++i)
        Add(Device("d" + std::to_string(i), i, 0, 0));
    ScriptedEchoes::Hold(true);
    // Slots 2 to 6 come first and hold all five workers; slot 1 comes at tick 60.
    for (std::size_t running = 1; running <= 5; ++running)
        Tick(running);
    // At tick 60 d1 finds no free worker, so the count stays at 5. A ping made then would show up
    // as tick 1 of the later run.
    for (int i = 6; i <= 61; ++i)
        Tick(5);
    ScriptedEchoes::Hold(false);
    ASSERT_TRUE(Eventually([&] { return m_Manager->GetWorkersRunning() == 0; }));
    // 61 ticks have passed, so tick i of this run is tick 61 + i overall: 59 is 120 and 119 is
    // 180.
    auto pings = RunTicks(120);
    // Turned away at tick 60, so not tried before tick 120, which is tick 59 of this run.
    EXPECT_EQ(pings["10.0.0.1"], (std::vector<int>{59, 119}));
}

TEST_F(ActiveTestManagerTest, SeventeenTestsSharingASlotEachRunWithinFourMinutes) {
    // Filler tests added and removed again move the slot counter round, so 17 tests share slot 1.
    for (int i = 1; i <= 17; ++i) {
        ScriptedEchoes::Answer("10.0.0." + std::to_string(i), 1);
        Add(Device("d" + std::to_string(i), i, 0, 1));
        // One test and 58 fillers use up the 59 slots, so the next test gets slot 1 again. No tick
        // runs meanwhile, so the fillers are gone before they could be pinged.
        for (int filler = 0; filler < 58; ++filler)
            Add(Device("filler", 200, 23, 59));
        for (int filler = 0; filler < 58; ++filler)
            Remove("filler");
    }
    // With at most five workers, slot 1 gets through five tests a minute, so 17 tests need four
    // minutes: 5, 5, 5 and 2.
    auto pings = RunTicks(12 * 60);
    ASSERT_EQ(pings.size(), 17u);
    for (const auto& [address, ticks] : pings) {
        SCOPED_TRACE(address);
        int previous = 0;
        for (int tick : ticks) {
            EXPECT_LE(tick - previous, 4 * 60);
            previous = tick;
        }
        // The gaps alone would miss a test that stopped being run, so its last ping must also fall
        // at tick 480 or later.
        EXPECT_GE(previous, 12 * 60 - 4 * 60);
    }
}

TEST_F(ActiveTestManagerTest, LateResultsOfRemovedOrDeletedDevicesAreDropped) {
    ExplorerInfo& removed = Device("removed", 1, 0, 0);
    ExplorerInfo& deleted = Device("deleted", 2, 0, 0);
    ExplorerInfo& gone = Device("gone", 3, 0, 0);
    // At a threshold of 1 a single unanswered ping would fire these events, so the empty list at
    // the end covers events as well as results.
    AddEvent(removed, ActiveTestEvent::kNoResponse, 1, 0);
    AddEvent(deleted, ActiveTestEvent::kNoResponse, 1, 0);
    for (ExplorerInfo* device : {&removed, &deleted, &gone})
        Add(*device);
    gone.SetValid(false);
    ScriptedEchoes::Hold(true);
    // Slot 2 (deleted) starts at tick 1, slot 3 (gone, whose worker skips it) at tick 2, slot 1
    // (removed) at tick 60.
    for (int tick = 1; tick <= 59; ++tick)
        Tick(1);
    Tick(2);
    // A worker may be counted as running before it has reached its ping, so wait until both echoes
    // are held before reading what was pinged.
    ASSERT_TRUE(Eventually([] { return ScriptedEchoes::Waiting() == 2; }));
    std::vector<std::string> pinged = ScriptedEchoes::TakePinged();
    std::sort(pinged.begin(), pinged.end());
    EXPECT_EQ(pinged, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    Remove("removed");
    deleted.SetValid(false);
    ScriptedEchoes::Hold(false);
    ASSERT_TRUE(Eventually([&] { return m_Manager->GetWorkersRunning() == 0; }));
    // Results may still be queued at the manager when the last worker ends; one more handled tick
    // lets it get past them before the check.
    Tick();
    EXPECT_EQ(TakeApplicationMessages(), std::vector<std::string>{});
}

TEST_F(ActiveTestManagerTest, FiredEventsArePostedBeforeTheResultAndTheWindowGetsACopy) {
    ExplorerInfo& device = Device("router", 1, 0, 0);
    // No answer is scripted for this address, so its one ping, at tick 60, fails. That counts as
    // slow and as no response but not as responding, so two of the three events fire, in the order
    // they were added.
    EventInfo& slow = AddEvent(device, ActiveTestEvent::kSlowResponse, 100, 0);
    EventInfo& down = AddEvent(device, ActiveTestEvent::kNoResponse, 1, 0);
    AddEvent(device, ActiveTestEvent::kResponds, 1, 0);
    Add(device);
    AttachWindow();
    RunTicks(60);
    const std::string slowEvent = "event " + std::to_string(slow.GetSerial()) + " 256";
    const std::string downEvent = "event " + std::to_string(down.GetSerial()) + " 256";
    // This has to come before WaitForNotices, whose pump would remove these messages from the
    // queue.
    EXPECT_EQ(TakeApplicationMessages(),
              (std::vector<std::string>{slowEvent, downEvent, "result router:Ping Error: IP_REQ_TIMED_OUT: Request timed out"}));
    ASSERT_TRUE(WaitForNotices(3));
    // Notices 0 and 1 are "clear" and the added test. The application's result has been freed by
    // now, so the window needs an object of its own.
    EXPECT_EQ(MonitorProbe::notices[2], "updatedPing Error: IP_REQ_TIMED_OUT: Request timed out");
}

TEST_F(ActiveTestManagerTest, StopEndsTheManagerWhileAWorkerWaitsAndFreesWhatIsLeft) {
    // d0 only takes up slot 1, so that d1 gets slot 2 and starts at tick 1 instead of tick 60.
    Add(Device("d0", 1, 23, 0));
    Add(Device("d1", 1, 0, 0));
    ScriptedEchoes::Hold(true);
    Tick(1);
    Post(WM_ACTIVETEST_STOP);
    // Freed by the ending manager, or here when its queue has closed already.
    auto late = ActiveTestInfo::ForDevice(Device("late", 2, 0, 0));
    if (PostThreadMessage(m_Manager->GetThreadId(), WM_ACTIVETEST_ADD, WPARAM(late.get()), 0)) late.release();
    // The echo is let go only after STOP was posted, so this ping ends too late for its result to
    // reach the application.
    ScriptedEchoes::Hold(false);
    m_Manager->WaitUntilEnded();
    EXPECT_EQ(TakeApplicationMessages(), std::vector<std::string>{});
}

TEST(ActiveTestEvaluation, ResponseEventsFireOnTheirRunsOfHits) {
    struct Case {
        const char* name;
        int type, threshold, limit;
        std::vector<int> roundTrips; // -1: no answer, -2: the system refused the ping
        std::string fired;           // one letter per result: f fired, . not
    };
    // In "13 with limit 3" the 50 breaks a run of two hits; the next three 200s complete a run of
    // three at the sixth result, which fires, and so does the seventh. Type 15 fires only when its
    // run reaches the threshold, then stays quiet until a failure starts a new run.
    const Case cases[] = {
        {"13 at the threshold is no hit", 13, 100, 0, {100, 101, 100}, ".f."},
        {"13 with limit 3", 13, 100, 3, {200, 200, 50, 200, 200, 200, 200}, ".....ff"},
        {"13 counts a failure", 13, 100, 0, {-1}, "f"},
        {"14 fires at every failure, an answer resets", 14, 0, 0, {-1, -1, 5, -1}, "ff.f"},
        {"14 needs its threshold of failures", 14, 2, 0, {-1, 5, -1, -1, -1}, "...ff"},
        {"15 fires once per run of answers", 15, 3, 0, {5, 5, 5, 5, 5, -1, 5, 5, 5}, "..f.....f"},
        {"15 with a count of 0", 15, 0, 0, {5, 5, -1, 5}, "f..f"},
        {"other types never", 12, 0, 0, {-1, 5}, ".."},
        {"a refused ping is no failure", 14, 0, 0, {-2, -2}, ".."},
        {"a refused ping neither counts nor breaks a run", 14, 2, 0, {-1, -2, -1}, "..f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One event serves the whole case, because the run of hits has to carry over from one
        // Evaluate call to the next.
        ActiveTestEvent event;
        event.m_Type = c.type;
        event.m_Threshold = c.threshold;
        event.m_Limit = c.limit;
        std::string fired;
        for (int roundTrip : c.roundTrips) {
            ActiveTestResult result;
            // The status decides, not the number: a failure's -1 is below the threshold of 100,
            // yet type 13 counts it as a hit.
            result.m_Status = roundTrip == -2 ? ActiveTestResult::kRefused
                              : roundTrip < 0 ? ActiveTestResult::kNoAnswer
                                              : ActiveTestResult::kAnswered;
            result.m_RoundTrip = roundTrip;
            fired += ActiveTestManager::Evaluate(event, result) ? 'f' : '.';
        }
        EXPECT_EQ(fired, c.fired);
    }
}

TEST(ActiveTestExec, ResultLinesOfAnswersAndFailures) {
    // There is no fixture here, so the echoes, loader and resolver are set up by hand. The checks
    // in the loop are EXPECTs, so a failing one still lets the test reach the line that puts the
    // loader back.
    ScriptedEchoes::Reset();
    IcmpLoader previous = SetIcmpLoader(&ScriptedEchoes::Load);
    ScopedResolver scope(std::make_shared<FakeResolver>());
    // A scripted 2 ms is reported as 5 ms, in the number and in the text, while 250 ms comes
    // through unchanged.
    ScriptedEchoes::Answer("10.0.0.1", 2);
    ScriptedEchoes::Answer("10.0.0.2", 250);
    const struct {
        const char* address;
        // nosuch.example has no entry in the new resolver; it is reported like a ping without an
        // answer, with round trip -1, but under another error text.
        std::int32_t status, roundTrip;
        const char* text;
    } cases[] = {
        {"10.0.0.1", ActiveTestResult::kAnswered, 5, " 10.0.0.1 Round Trip 5ms TTL: 64"},
        {"10.0.0.2", ActiveTestResult::kAnswered, 250, " 10.0.0.2 Round Trip 250ms TTL: 64"},
        {"10.0.0.3", ActiveTestResult::kNoAnswer, -1, "Ping Error: IP_REQ_TIMED_OUT: Request timed out"},
        {"nosuch.example", ActiveTestResult::kNoAnswer, -1, "Ping Error: IP_BUFF_TOO_SMALL: Buffer too small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto result = ActiveTestExec::Run({1, 7, nullptr, c.address, 0});
        EXPECT_EQ(result->m_Status, c.status);
        EXPECT_EQ(result->m_RoundTrip, c.roundTrip);
        EXPECT_EQ(result->m_Text, c.text);
        EXPECT_EQ(result->m_TestSerial, 7u);
        EXPECT_EQ(result->m_TestTime.GetStatus(), OleDateTime::valid);
    }
    SetIcmpLoader(previous);
}

} // namespace
} // namespace vq
