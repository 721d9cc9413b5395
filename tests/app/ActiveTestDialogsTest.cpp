// The Active Test window and the Active Test Monitor in the running program: pings on request
// that never hold up the main thread, and the list of scheduled tests the manager keeps current.
#include "config/CCfgDevice.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "platform/gui/MemorySpoolerPort.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/OwningPost.h"
#include "platform/gui/WindowRecord.h"
#include "platform/thread/QueueRegistry.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/events/TraceNetwork.h"
#include "tests/shell/ScriptedEchoes.h"
#include "tests/support/ScriptedPrinterDialog.h"

#include <QImage>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// Whether the saved window shows the colour near its caption's left end, where its icon is.
bool IconShown(const std::string& png, QRgb colour) {
    const QImage shot(QString::fromStdString(TestOutputFile(png)));
    // Only the top left 30 by 30 pixels are searched, or fewer in a smaller picture. A file that
    // does not load gives an image of height zero, so the answer is false. The mask drops the
    // alpha byte, so colours are passed as plain RGB.
    for (int y = 0; y < std::min(shot.height(), 30); ++y)
        for (int x = 0; x < std::min(shot.width(), 30); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == colour) return true;
    return false;
}

// Shared base of the window's and the monitor's tests. TearDown runs in a fixed order: close the
// program, wait for the pings, take down the desktop, put the loader back.
class ActiveTestDialogsTest : public DesktopAppTest {
protected:
    void TearDown() override {
        // The desktop may be missing here, because gtest calls TearDown even when SetUp skipped or
        // failed.
        if (desktop && desktop->IsRunning()) {
            EXPECT_EQ(desktop->Close(), 0);
        }
        // A ping can outlast the window that asked for it, so the wait comes before the loader it
        // may still use is replaced.
        CDlg_ActiveTest::WaitForPings();
        DesktopAppTest::TearDown();
        // Filled only by ScriptEchoes, so the tests on the network leave the loader alone.
        if (m_PreviousLoader) SetIcmpLoader(*m_PreviousLoader);
    }

    // Call it once in a test and before the first ping. A second call would store the scripted
    // loader as the previous one, and TearDown would then put that back.
    void ScriptEchoes() {
        ScriptedEchoes::Reset();
        m_PreviousLoader = SetIcmpLoader(&ScriptedEchoes::Load);
    }
    // A device pinged every `minutes` minutes.
    void AddTestedDevice(const std::string& name, const std::string& address, int minutes = 1) {
        CCfgDevice device;
        device.SetDefaults();
        device.SetName(name);
        device.SetAddress(address);
        device.SetAddressType(2);
        device.SetPerformTest(true);
        // The interval is stored as a time of day on OLE's day zero, split into hours and minutes:
        // 90 gives 1:30:00 and the default 1 gives 0:01:00. It has to stay below 1440, as the hour
        // must not pass 23.
        device.SetTestTime(OleDateTime(1899, 12, 30, minutes / 60, minutes % 60, 0));
        // A failed assertion returns from this helper only, and the calling test goes on. Both
        // fixtures save their devices before StartReplaying.
        ASSERT_TRUE(database->Store().SaveDevice(device));
    }
    // Looks in the running program's document, so the desktop must have been started.
    ExplorerInfo* Device(const std::string& name) { return desktop->App().GetSystemDoc().FindDevice(name); }
    // Pumps, with a little real time for the other threads, until `done` holds; bounded.
    template <typename Done> bool Until(Done done, std::chrono::milliseconds limit = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is checked before the deadline, so one that already holds succeeds at
        // once. It is called once a round, which lets a caller count the rounds inside it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
            desktop->PumpInput();
        }
        desktop->Idle();
        return true;
    }
    static CDlg_ActiveTest* ActiveTestDialog() {
        // Gives null when no such window is open. With two Active Test windows open the title does
        // not tell them apart, so a test that opens a second one has to search by pointer.
        return dynamic_cast<CDlg_ActiveTest*>(CWnd::FromHandlePermanent(InProcessDesktop::FindWindowByTitle("Active Test")));
    }
    static std::vector<std::string> Lines(CDlg_ActiveTest& dialog) {
        std::vector<std::string> lines;
        for (int line = 0; line < dialog.GetList().GetCount(); ++line)
            lines.push_back(dialog.GetList().GetText(line));
        return lines;
    }
    void ClickControl(HWND dialog, UINT id) {
        // The point is the middle of the control in its own client coordinates: a button of 75 by
        // 23 is clicked at 37, 11.
        const HWND control = GetDlgItem(dialog, int(id));
        RECT area{};
        GetClientRect(control, &area);
        InProcessDesktop::Click(control, {area.right / 2, area.bottom / 2});
        desktop->Idle();
    }

    // Empty means that the loader was not swapped, which differs from a swap whose previous value
    // was itself empty.
    std::optional<IcmpLoader> m_PreviousLoader;
};

// --- The Active Test window ---

class ActiveTestOverNetwork : public ActiveTestDialogsTest {
protected:
    void SetUp() override {
        const std::string reason = network.Build();
        // The skip returns from SetUp before the desktop is made, so the tests pass over a machine
        // where the network cannot be built.
        if (!reason.empty()) GTEST_SKIP() << reason;
        ActiveTestDialogsTest::SetUp();
        // Entered before the program starts: on Linux a new thread takes the network namespace of
        // the thread that creates it, so the program's threads see the test's network.
        inside = std::make_unique<InNetworkNamespace>(network.end);
        ASSERT_TRUE(inside->Entered());
        AddTestedDevice("router", "198.51.100.2");
        ASSERT_TRUE(StartReplaying());
    }
    void TearDown() override {
        // The program closes and its pings end while the namespace is still entered; only then is
        // it left.
        ActiveTestDialogsTest::TearDown();
        inside.reset();
    }

    // Declared before the namespace guard, which is made from its end and so must be destroyed
    // first.
    TraceNetwork network;
    std::unique_ptr<InNetworkNamespace> inside;
};

TEST_F(ActiveTestOverNetwork, TheRoutersAnswerAndTheSilentHostsTimeOutArriveWhileTheMainThreadRuns) {
    // Opening the window sends the first ping by itself; the test waits for a line without
    // pressing anything.
    desktop->App().GetViewAdmin().OpenDeviceActiveTestDialog(Device("router"));
    CDlg_ActiveTest* dialog = ActiveTestDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlg_ActiveTest::kNameId), "router");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlg_ActiveTest::kAddressId), "198.51.100.2");
    ASSERT_TRUE(Until([&] { return dialog->GetList().GetCount() == 1; }));
    const std::string line = dialog->GetList().GetText(0);
    // The round trip is a real measurement and varies, so only the text before it and the text
    // after it are compared.
    EXPECT_EQ(line.rfind("Ping: 198.51.100.2 Round Trip ", 0), 0u) << line;
    // The expected ending is exactly ten characters long. A line shorter than that would make
    // substr throw.
    EXPECT_EQ(line.substr(line.size() - 10), "ms TTL: 64") << line;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog->m_hWnd, int(CDlg_ActiveTest::kRepeatId))));
    // Lets the list paint before its pixels are counted.
    OffscreenHarness::RunUntilIdle();
    RECT first{};
    dialog->GetList().GetItemRect(0, &first);
    EXPECT_GT(InProcessDesktop::DarkPixels(dialog->GetList().m_hWnd, first), 20) << "the line is drawn";
    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog->m_hWnd, "active-test.png"));
    EXPECT_TRUE(IconShown("active-test.png", 0x00C000)) << "the window's icon in its caption";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "active-test-main.png"));

    // The far host ignores echoes: its line comes after the time-out, the main thread running
    // all the while.
    ASSERT_TRUE(network.SetFarSilent(true));
    desktop->App().GetViewAdmin().OpenActiveTestDialog("203.0.113.2", "far", "far host");
    CDlg_ActiveTest* silent = nullptr;
    // Both windows have the same title, so the new one is found as the Active Test window that is
    // not the first.
    for (HWND window : TopLevelWindows())
        if (auto* found = dynamic_cast<CDlg_ActiveTest*>(CWnd::FromHandlePermanent(window)); found && found != dialog)
            silent = found;
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(silent->IsPinging());
    int pumped = 0;
    // The incremented counter is never zero here, so it only counts the rounds and the list alone
    // decides. Each round sleeps at least 2 ms, so more than 100 of them means over 200 ms of
    // pumping; a main thread blocked by the ping would get through only a few.
    ASSERT_TRUE(Until([&] { return ++pumped && silent->GetList().GetCount() == 1; }));
    EXPECT_GT(pumped, 100) << "the main thread went on while the ping waited";
    EXPECT_EQ(silent->GetList().GetText(0), "Ping Error: IP_REQ_TIMED_OUT: Request timed out");
    ClickControl(silent->m_hWnd, IDOK);
    ClickControl(dialog->m_hWnd, IDOK);
    EXPECT_EQ(ActiveTestDialog(), nullptr);
}

TEST_F(ActiveTestDialogsTest, RepeatAddsLinesNewestFirstAndWaitsForEachAnswer) {
    ScriptEchoes();
    // The scripted answer carries a round trip of 2, which has to appear unchanged in the line.
    ScriptedEchoes::Answer("10.9.9.9", 2);
    ASSERT_TRUE(StartReplaying());
    desktop->App().GetViewAdmin().OpenActiveTestDialog("10.9.9.9", "lab", "bench");
    CDlg_ActiveTest* dialog = ActiveTestDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Until([&] { return dialog->GetList().GetCount() == 1; }));
    EXPECT_EQ(dialog->GetList().GetText(0), "Ping: 10.9.9.9 Round Trip 2ms TTL: 64") << "no lower limit";

    // Each press waits for its answer: "Repeat" is disabled and the cursor waits meanwhile.
    const HWND repeat = GetDlgItem(dialog->m_hWnd, int(CDlg_ActiveTest::kRepeatId));
    for (int roundTrip : {3, 4, 5}) {
        ScriptedEchoes::Answer("10.9.9.9", uint32_t(roundTrip));
        // Held before the click, so that the answer cannot arrive before the disabled button and
        // the wait cursor have been looked at.
        ScriptedEchoes::Hold(true);
        ClickControl(dialog->m_hWnd, CDlg_ActiveTest::kRepeatId);
        // The ping has to reach the scripted echo first; until then there is nothing to release.
        ASSERT_TRUE(Eventually([] { return ScriptedEchoes::Waiting() == 1; }));
        EXPECT_FALSE(IsWindowEnabled(repeat));
        EXPECT_EQ(GetCursor(), LoadCursor(IDC_WAIT));
        ScriptedEchoes::Hold(false);
        // Needs the pumping wait, since the main thread must handle the answer before the button
        // is enabled again.
        ASSERT_TRUE(Until([&] { return IsWindowEnabled(repeat); }));
    }
    // Four lines: the one from opening the window is last, and the three repeats stand above it,
    // the latest on top.
    EXPECT_EQ(Lines(*dialog), (std::vector<std::string>{"Ping: 10.9.9.9 Round Trip 5ms TTL: 64",
                                                         "Ping: 10.9.9.9 Round Trip 4ms TTL: 64",
                                                         "Ping: 10.9.9.9 Round Trip 3ms TTL: 64",
                                                         "Ping: 10.9.9.9 Round Trip 2ms TTL: 64"}));
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));

    // Closed while its ping is out: the window goes at once, the late line is freed.
    ScriptedEchoes::Hold(true);
    ClickControl(dialog->m_hWnd, CDlg_ActiveTest::kRepeatId);
    ASSERT_TRUE(Eventually([] { return ScriptedEchoes::Waiting() == 1; }));
    // SendMessage returns only after the close has been handled, so the next check sees the window
    // gone while the echo is still held.
    SendMessage(dialog->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(ActiveTestDialog(), nullptr);
    // Released before the wait below, which could not end while the echo is held.
    ScriptedEchoes::Hold(false);
    CDlg_ActiveTest::WaitForPings();
    // Handles whatever the finished ping still posted to the main thread.
    desktop->Idle();
    EXPECT_EQ(CDlg_ActiveTest::PingsRunning(), 0);
}

// --- The Active Test Monitor ---

class ActiveTestMonitorTest : public ActiveTestDialogsTest {
protected:
    void SetUp() override {
        ActiveTestDialogsTest::SetUp();
        // The echoes are scripted before the program starts, so no scheduled test can reach a real
        // network.
        ScriptEchoes();
        for (const char* name : {"answered", "quick", "failed", "never", "unseen"})
            AddTestedDevice(name, std::string("10.7.0.") + std::to_string(++m_Host));
        ASSERT_TRUE(StartReplaying());
        // What earlier tests left with each device.
        Tested("answered", ActiveTestResult::kAnswered, 12, OleDateTime(2026, 3, 4, 10, 20, 0));
        // Round trips and times rank the devices differently: 12 at 10:20, 5 at 10:30 and no
        // answer at 10:40. Sorting by result therefore cannot pass for sorting by time. The
        // devices never and unseen get no outcome and show blank cells.
        Tested("quick", ActiveTestResult::kAnswered, 5, OleDateTime(2026, 3, 4, 10, 30, 0));
        Tested("failed", ActiveTestResult::kNoAnswer, 0, OleDateTime(2026, 3, 4, 10, 40, 0));
    }
    // Writes straight into the running program's device, so it comes after StartReplaying and
    // before the monitor is opened and shows the values.
    void Tested(const std::string& name, int status, std::uint32_t roundTrip, const OleDateTime& when) {
        ExplorerInfo* device = Device(name);
        ASSERT_NE(device, nullptr);
        device->m_LastTestStatus = status;
        device->m_LastTestRoundTrip = roundTrip;
        device->m_LastTestTime = when;
    }
    // The rows come from the manager's thread after the window is up, so the count is waited for.
    // Null stands for a missing menu command, a missing window or a count that was not reached in
    // time.
    CDlg_ActiveTestMonitor* OpenMonitor(int rows) {
        if (!desktop->ChooseMenu("&Tool", ID_TOOL_ACTIVE_TEST_STATUS, false)) return nullptr;
        CDlg_ActiveTestMonitor* monitor = desktop->App().GetViewAdmin().GetActiveTestMonitor();
        if (!monitor || !Until([&] { return monitor->GetRowCount() == rows; })) return nullptr;
        return monitor;
    }
    // Reads the cells from top to bottom as displayed, which is how the tests see the sort order.
    static std::vector<std::string> Column(CDlg_ActiveTestMonitor& monitor, int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < monitor.GetList().GetItemCount(); ++row)
            cells.push_back(monitor.GetList().GetItemText(row, column));
        return cells;
    }
    void ClickHeading(CDlg_ActiveTestMonitor& monitor, int column) {
        CListCtrl& list = monitor.GetList();
        int left = 0;
        // The widths of the columns before it add up to the heading's left edge: with widths of
        // 100 and 60 the third heading is pressed at x 170. This holds only while the list is not
        // scrolled sideways.
        for (int before = 0; before < column; ++before)
            left += list.GetColumnWidth(before);
        POINT at{left + 10, 6};
        ClientToScreen(list.m_hWnd, &at);
        OffscreenHarness::MousePress(at);
        OffscreenHarness::MouseRelease(at);
        desktop->Idle();
    }
    void PostToMonitor(UINT message, std::unique_ptr<ActiveTestResult> result) {
        // The message takes over the result. The monitor must be open, as its pointer is used
        // unchecked.
        PostOwningMessage(desktop->App().GetViewAdmin().GetActiveTestMonitor()->m_hWnd, message, std::move(result), 0);
    }

    // Last octet given out so far; it is raised before use, so the first device gets 1.
    int m_Host = 0;
};

TEST_F(ActiveTestMonitorTest, RowsShowEachTestsLastOutcomeAndFollowTheManager) {
    CDlg_ActiveTestMonitor* monitor = OpenMonitor(5);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(InProcessDesktop::ControlText(monitor->m_hWnd, CDlg_ActiveTestMonitor::kCountId), "5");
    using C = CDlg_ActiveTestMonitor;
    // The manager holds the tests in the order the configuration gives them: by name.
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"answered", "failed", "never", "quick", "unseen"}));
    EXPECT_EQ(Column(*monitor, C::kFrequency), std::vector<std::string>(5, " 00:01"));
    EXPECT_EQ(Column(*monitor, C::kLastTest),
              (std::vector<std::string>{"04-Mar - 10:20", "04-Mar - 10:40", "", "04-Mar - 10:30", ""}));
    EXPECT_EQ(Column(*monitor, C::kLastResult),
              (std::vector<std::string>{" 12 msec ", "No Response", "", " 5 msec ", ""}));
    const std::string next = (OleDateTime::GetCurrentTime() + OleDateTimeSpan(0, 0, 1, 0)).Format("%d-%b - %H:%M");
    EXPECT_EQ(monitor->GetList().GetItemText(0, C::kNextTest), next);

    OffscreenHarness::RunUntilIdle();
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(InProcessDesktop::DarkPixelsOfRow(monitor->GetList(), row), 20) << row;
    EXPECT_TRUE(InProcessDesktop::Screenshot(monitor->m_hWnd, "active-test-monitor.png"));
    EXPECT_TRUE(IconShown("active-test-monitor.png", 0x008000)) << "the window's icon in its caption";

    // An update of the manager's shows the bare round trip.
    auto result = std::make_unique<ActiveTestResult>();
    // The device pointer tells the monitor which row the result belongs to.
    result->m_Device = Device("answered");
    result->m_Status = ActiveTestResult::kAnswered;
    result->m_RoundTrip = 12;
    result->m_TestTime = OleDateTime(2026, 3, 4, 11, 0, 0);
    result->m_NextTest = OleDateTime(2026, 3, 4, 11, 1, 0);
    PostToMonitor(WM_ACTIVETEST_UPDATED, std::move(result));
    desktop->Idle();
    EXPECT_EQ(monitor->GetList().GetItemText(0, C::kLastResult), "12");
    EXPECT_EQ(monitor->GetList().GetItemText(0, C::kLastTest), "04-Mar - 11:00");
    EXPECT_EQ(monitor->GetList().GetItemText(0, C::kNextTest), "04-Mar - 11:01");

    // A test removed through the manager loses its row.
    auto removal = ActiveTestInfo::Naming(*Device("quick"));
    // A thread message carries only a raw pointer, so ownership is released to the manager's
    // thread.
    ASSERT_TRUE(PostThreadMessage(desktop->App().GetActiveTestManager()->GetThreadId(), WM_ACTIVETEST_REMOVE,
                                  WPARAM(removal.release()), 0));
    // The removal passes through the manager's thread and back to the window, so the row goes only
    // after some pumping.
    ASSERT_TRUE(Until([&] { return monitor->GetRowCount() == 4; }));
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"answered", "failed", "never", "unseen"}));
    EXPECT_EQ(InProcessDesktop::ControlText(monitor->m_hWnd, CDlg_ActiveTestMonitor::kCountId), "4");

    // Messages still queued when the window closes, and those posted after, free their objects.
    for (int copy = 0; copy < 3; ++copy) {
        // Nothing is pumped between these posts and the close, so all three results are still
        // queued when the window goes.
        auto late = std::make_unique<ActiveTestResult>();
        late->m_Device = Device("failed");
        PostToMonitor(WM_ACTIVETEST_UPDATED, std::move(late));
    }
    // The handle is copied first, because the monitor object must not be used once the window has
    // closed.
    const HWND closed = monitor->m_hWnd;
    SendMessage(closed, WM_CLOSE, 0, 0);
    EXPECT_EQ(desktop->App().GetViewAdmin().GetActiveTestMonitor(), nullptr);
    // A count of zero shows that the object is gone too, not just the view admin's pointer to it.
    EXPECT_EQ(CDlg_ActiveTestMonitor::Count(), 0);
    EXPECT_FALSE(PostOwningMessage(closed, WM_ACTIVETEST_ADDED, std::make_unique<ActiveTestInfo>(), 0));
    desktop->Idle();
    // Detached: the manager no longer posts to it, and the command opens a new one.
    monitor = OpenMonitor(4);
    // Four rows, not five: the removal took effect in the manager and not only in the closed
    // window.
    ASSERT_NE(monitor, nullptr);
    // Enter ends it as the close box does.
    SetFocus(GetDlgItem(monitor->m_hWnd, int(CDlg_ActiveTestMonitor::kCountId)));
    // The keys go to the control with the focus, which is why the focus was first set inside the
    // monitor.
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "", false);
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_EQ(desktop->App().GetViewAdmin().GetActiveTestMonitor(), nullptr);
    EXPECT_EQ(CDlg_ActiveTestMonitor::Count(), 0);
}

TEST_F(ActiveTestMonitorTest, ColumnClicksSortWithTheSharedDirection) {
    // The direction is shared between windows and would otherwise carry over from an earlier test,
    // turning all the expected orders round.
    CDlg_ActiveTestMonitor::ResetSortDirection();
    CDlg_ActiveTestMonitor* monitor = OpenMonitor(5);
    ASSERT_NE(monitor, nullptr);
    using C = CDlg_ActiveTestMonitor;
    // The first click sorts descending: the rows without an answer (in their order), then the
    // answered ones by falling round trip.
    ClickHeading(*monitor, C::kLastResult);
    // A row without an answer ranks above any round trip here, so the order is the three
    // unanswered, then 12, then 5.
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"failed", "never", "unseen", "answered", "quick"}));
    ClickHeading(*monitor, C::kLastResult);
    // Ascending now: 5, 12, then the unanswered rows, which keep their order among themselves.
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"quick", "answered", "failed", "never", "unseen"}));
    // Another column keeps the direction: the untested rows, equal to each other, come first.
    ClickHeading(*monitor, C::kLastTest);
    // Still ascending from the click before: the two without a time, then 10:20, 10:30 and 10:40.
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"never", "unseen", "answered", "quick", "failed"}));
    ClickHeading(*monitor, C::kLastTest);
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"failed", "quick", "answered", "never", "unseen"}));
    ClickHeading(*monitor, C::kDevice);
    // Descending, as the last click on the other column left it, so the names run backwards.
    EXPECT_EQ(Column(*monitor, C::kDevice), (std::vector<std::string>{"unseen", "quick", "never", "failed", "answered"}));

    // Print: the five headings, a blank line, then the rows, on the printer the user picks.
    MemorySpoolerPort spooler;
    spooler.AddPrinter("Office");
    // The port points to a local object, so the previous one is put back before any assertion that
    // could leave the test early.
    SpoolerPort* previous = SetSpoolerPort(&spooler);
    {
        // The scripted picker has to exist during the click, as it answers the printer dialog that
        // Print opens.
        ScriptedPrinterDialog picker;
        picker.answer = PrinterChoice{"Office", {}};
        ClickControl(monitor->m_hWnd, CDlg_ActiveTestMonitor::kPrintId);
    }
    SetSpoolerPort(previous);
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    const std::string& printed = spooler.Jobs()[0].bytes;
    std::size_t at = printed.find("Device");
    ASSERT_NE(at, std::string::npos) << printed;
    // Each search starts where the last heading was found, so the headings must be present in this
    // order.
    for (const char* heading : {" Freq.", "Next Test", "Last Test", "Last Result"}) {
        at = printed.find(heading, at);
        ASSERT_NE(at, std::string::npos) << heading << "\n" << printed;
    }
    // The end of the heading line; the names are looked for only after it, in the order of the
    // last sort.
    const std::size_t blank = printed.find_first_of("\r\n", at);
    ASSERT_NE(blank, std::string::npos);
    std::size_t row = blank;
    for (const char* name : {"unseen", "quick", "never", "failed", "answered"}) {
        row = printed.find(name, row);
        ASSERT_NE(row, std::string::npos) << name << "\n" << printed;
    }
    EXPECT_NE(printed.find("12 msec", blank), std::string::npos);
}

} // namespace
} // namespace vq::test
