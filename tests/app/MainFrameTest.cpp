// The main frame as the program makes it: its bars, panes, default layout and timers.
#include "config/CCfgOstrelix.h"
#include "events/ActiveTestManager.h"
#include "events/LogDoc.h"
#include "platform/gui/MdiClient.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "platform/registry/Registry.h"
#include "platform/time/OleDateTime.h"
#include "platform/classlib/DocTemplate.h"
#include "shell/CDisplayDoc.h"
#include "shell/ExplorerWindow.h"
#include "shell/OutputWindow.h"
#include "shell/ReportDoc.h"
#include "shell/ShortcutWindow.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/LocalTicks.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <chrono>
#include <thread>

namespace vq::test {
namespace {

constexpr COLORREF kGreen = 0x00FF00;

RECT WindowRect(const CWnd& window) {
    RECT r;
    GetWindowRect(window.m_hWnd, &r);
    return r;
}

// The colour at the middle of a pane's picture, as the user sees it.
COLORREF PaneColour(CMainFrame& frame, UINT paneId) {
    TkCustomStatusBar& bar = frame.GetStatusBar();
    RECT pane;
    bar.GetPaneRect(bar.FindPaneById(paneId), pane);
    return OffscreenHarness::Pixel(bar.m_hWnd, pane.left + 8, pane.top + 5);
}

// The top-left corner inside a pane, where its picture starts.
COLORREF PaneCorner(CMainFrame& frame, UINT paneId) {
    TkCustomStatusBar& bar = frame.GetStatusBar();
    RECT pane;
    bar.GetPaneRect(bar.FindPaneById(paneId), pane);
    return OffscreenHarness::Pixel(bar.m_hWnd, pane.left + 1, pane.top + 1);
}

HBITMAP PaneBitmap(CMainFrame& frame, UINT paneId) {
    TkStatusPaneInfo info;
    info.index = frame.GetStatusBar().FindPaneById(paneId);
    info.mask = TkStatusPaneInfo::maskBitmap;
    frame.GetStatusBar().GetPaneInfoEx(info);
    return info.bitmap;
}

// A close that reaches the main window while a dialog runs its loop ends the dialog first; the
// program ends after the dialog's caller has returned, with every window still standing until then.
TEST_F(DesktopAppTest, ACloseWhileADialogRunsEndsTheDialogFirst) {
    ASSERT_TRUE(StartReplaying());
    const HWND main = desktop->Frame().m_hWnd;
    bool shown = false;
    desktop->WhileIdle({InProcessDesktop::Bounded([&] {
        if (ModalLoopCount() == 0) return false;
        shown = true;
        PostMessage(main, WM_CLOSE, 0, 0);
        return true;
    })});
    SendMessage(main, WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IsWindow(main)) << "not closed under the dialog";
    EXPECT_EQ(ModalLoopCount(), 0);
    EXPECT_FALSE(AreModalLoopsEnding());
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(DesktopAppTest, TheMonitorPaneTurnsAtTheFirstTimerMessageAfterTheStartReply) {
    database->Close();
    // No second passes before the monitor runs, so no timer message comes between its reply and
    // the first tick.
    HBITMAP beforeTick = nullptr;
    HBITMAP afterTick = nullptr;
    desktop->WhileIdle({InProcessDesktop::UntilMonitorRuns(*desktop),
                        [&] {
                            beforeTick = PaneBitmap(desktop->Frame(), ID_PANE_MONITOR);
                            return true;
                        },
                        UntilTick(1),
                        [&] {
                            afterTick = PaneBitmap(desktop->Frame(), ID_PANE_MONITOR);
                            return true;
                        },
                        UntilTick(10)});
    ASSERT_TRUE(desktop->Start(Replay()));
    EXPECT_NE(beforeTick, nullptr);
    EXPECT_NE(afterTick, beforeTick);
    // Shown, the pane has the running picture's colour.
    EXPECT_EQ(PaneColour(desktop->Frame(), ID_PANE_MONITOR), kGreen);
    EXPECT_EQ(desktop->Close(), 0);
}

// A running replay's monitor pane says so beside its running picture, and once the file has been
// counted whole it says that the file has ended. A replay paced to a crawl is still running.
TEST_F(DesktopAppTest, TheMonitorPaneSaysThatAFileIsReplayedAndWhenItHasEnded) {
    const auto paneText = [&] {
        TkStatusPaneInfo info;
        info.index = desktop->Frame().GetStatusBar().FindPaneById(ID_PANE_MONITOR);
        desktop->Frame().GetStatusBar().GetPaneInfoEx(info);
        return info.text;
    };
    const auto textPixels = [&] {
        TkCustomStatusBar& bar = desktop->Frame().GetStatusBar();
        RECT pane;
        bar.GetPaneRect(bar.FindPaneById(ID_PANE_MONITOR), pane);
        pane.left += 16 + TkCustomStatusBar::kBitmapTextGap;
        return InProcessDesktop::DarkPixels(bar.m_hWnd, pane);
    };
    DesktopOptions crawling = Replay();
    crawling.pace = 1e-9;
    database->Close();
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    ASSERT_TRUE(desktop->Start(crawling));
    desktop->AdvanceSeconds(5);
    EXPECT_FALSE(desktop->App().HasReplayEnded());
    EXPECT_EQ(paneText(), "Replaying namespace.pcap");
    EXPECT_EQ(PaneColour(desktop->Frame(), ID_PANE_MONITOR), kGreen);
    const int replayingPixels = textPixels();
    EXPECT_GT(replayingPixels, 0);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().GetStatusBar().m_hWnd,
                                             "desktop-status-bar-replaying.png"));
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    // The monitor looks for the end on its tick, one a second.
    for (int second = 0; second < 30 && !desktop->App().HasReplayEnded(); ++second)
        desktop->AdvanceSeconds(1);
    ASSERT_TRUE(desktop->App().HasReplayEnded());
    EXPECT_EQ(paneText(), "Replay of namespace.pcap ended");
    EXPECT_EQ(PaneColour(desktop->Frame(), ID_PANE_MONITOR), kGreen);
    EXPECT_GT(textPixels(), replayingPixels);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-replay-ended.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, TheMainFrameShowsItsBarsPanesAndTheOneBoundInterfaceMaximised) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    const RECT client = [&] {
        RECT r;
        GetWindowRect(frame.m_hWnd, &r);
        return r;
    }();

    // Left, in one column: the shortcut bar, then below it the explorer with its three roots.
    const RECT shortcuts = WindowRect(*frame.GetShortcutWindow());
    const RECT explorer = WindowRect(*frame.GetExplorerWindow());
    EXPECT_TRUE(IsWindowVisible(frame.GetShortcutWindow()->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(frame.GetExplorerWindow()->m_hWnd));
    EXPECT_EQ(shortcuts.left, explorer.left);
    EXPECT_LE(shortcuts.bottom, explorer.top + 1);
    EXPECT_LT(explorer.right, (client.left + client.right) / 2);
    TkTreeCtrl& tree = frame.GetExplorerWindow()->GetTree();
    std::vector<std::string> roots;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        roots.push_back(tree.GetItemText(item));
    EXPECT_EQ(roots, (std::vector<std::string>{"Network", "Device", "Log"}));

    // Bottom: the log output with "All".
    const RECT output = WindowRect(*frame.GetOutputWindow());
    EXPECT_GT(output.top, explorer.top);
    EXPECT_GE(output.bottom, explorer.bottom);
    ASSERT_GE(frame.GetOutputWindow()->GetTabs().GetTabCount(), 1);
    const char* label = nullptr;
    BOOL selected = FALSE;
    CWnd* view = nullptr;
    void* extra = nullptr;
    frame.GetOutputWindow()->GetTabs().GetTabInfo(0, label, selected, view, extra);
    EXPECT_STREQ(label, "All");

    // Top: the seven tool bars in their order, each after the one before.
    std::vector<RECT> bars;
    for (UINT id = ID_BAR_USER_INTERFACE; id <= ID_BAR_PROTOCOL_LEVELS; ++id) {
        TkCustomToolBar* bar = frame.GetToolBarManager()->BarFromId(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_TRUE(IsWindowVisible(bar->m_hWnd)) << id;
        bars.push_back(WindowRect(*bar));
    }
    for (std::size_t i = 1; i < bars.size(); ++i) {
        EXPECT_LT(bars[i].top, shortcuts.top) << i;
        EXPECT_TRUE(bars[i].top > bars[i - 1].top || (bars[i].top == bars[i - 1].top && bars[i].left > bars[i - 1].left))
            << i;
    }

    // The one interface bound to an adapter shows its display maximised.
    CMDIChildWnd* active = frame.MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(IsZoomed(active->m_hWnd));
    const auto& displays = desktop->App().GetNetworkTemplate()->GetDocuments();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(dynamic_cast<CDisplayDoc*>(displays.front())->GetExplorerInfo()->m_Name, "Replay");

    // The caption starts with the program's icon, which drops the system menu, not an empty square.
    const RECT window = WindowRect(frame);
    const int border = GetSystemMetrics(SM_CXFRAME), icon = GetSystemMetrics(SM_CXSMICON);
    EXPECT_EQ(SendMessage(frame.m_hWnd, WM_NCHITTEST, 0,
                          MAKELPARAM(window.left + border + 1 + icon / 2, window.top + border + icon / 2)),
              HTSYSMENU);
    int drawn = 0;
    for (int y = border; y < border + icon; ++y)
        for (int x = border + 1; x < border + 1 + icon; ++x)
            drawn += OffscreenHarness::Pixel(frame.m_hWnd, x, y) != GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_GT(drawn, icon * icon / 4);

    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "desktop-main-frame.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, TheCaptureAndActiveTestPanesKeepTheirGreyWhenTheFaceChanges) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    const int index = COLOR_BTNFACE;
    const COLORREF face = GetSysColor(index);
    const COLORREF changed = 0x00E0D8F0;
    SetSysColors(1, &index, &changed);
    frame.GetStatusBar().Invalidate(TRUE);
    desktop->Idle();
    // A text pane shows the new face; the capture and active-test panes keep their grey.
    EXPECT_EQ(PaneCorner(frame, ID_PANE_HISTORY_DATABASE), changed);
    EXPECT_EQ(PaneCorner(frame, ID_PANE_CAPTURE), COLORREF(0xC0C0C0));
    EXPECT_EQ(PaneCorner(frame, ID_PANE_ACTIVE_TESTS), COLORREF(0xC0C0C0));
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.GetStatusBar().m_hWnd, "desktop-status-bar-changed-face.png"));
    SetSysColors(1, &index, &face);
    EXPECT_EQ(desktop->Close(), 0);
}

// The wall-clock minutes since `start` of each "Monitor reset" the log recorded.
std::vector<int> ResetMinutes(COstrelixApp& app, const OleDateTime& start) {
    std::vector<int> minutes;
    for (const LogTransaction& record : app.GetLogDoc()->GetTransactions())
        if (record.m_Code == 515)
            minutes.insert(minutes.begin(), int((record.m_Time - start).GetTotalSeconds() / 60.0 + 0.5));
    return minutes;
}

TEST_F(DesktopAppTest, AnEveryThirtyMinutesScheduleRestartsAtTheThirtiethAndSixtiethMinuteTicks) {
    database->EditRoot([](CCfgOstrelix& root) { root.SetMonitorResetTime(OleDateTime(1899, 12, 30, 0, 30, 0)); });
    const OleDateTime start = OleDateTime::GetCurrentTime();
    ASSERT_TRUE(StartReplaying());
    // Ten seconds went in the start-up dialog; the minutes count from the frame's creation.
    desktop->AdvanceSeconds(60 * 60 - 10 + 59);
    EXPECT_EQ(ResetMinutes(desktop->App(), start), (std::vector<int>{30, 60}));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, ADailyScheduleRestartsWithinItsMinuteOnceTheProgramRanTwoMinutes) {
    struct Case {
        const char* name;
        int startHour, startMinute;
        std::vector<int> resetMinutes;
    };
    // From the start: the first minute tick comes one minute after it.
    const Case cases[] = {
        {"running for a while restarts at 03:00, not at 03:01", 2, 55, {5}},
        {"started at 02:59 restarts at 03:01, its second minute", 2, 59, {2}},
    };
    database->EditRoot([](CCfgOstrelix& root) { root.SetMonitorResetTime(OleDateTime(1900, 1, 1, 3, 0, 0)); });
    database->Close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        desktop->WallClock().Set(LocalTicks(2026, 3, 2, c.startHour, c.startMinute, 0));
        const OleDateTime start = OleDateTime::GetCurrentTime();
        ASSERT_TRUE(StartReplaying());
        desktop->AdvanceSeconds(7 * 60 - 10 + 30);
        EXPECT_EQ(ResetMinutes(desktop->App(), start), c.resetMinutes);
        EXPECT_EQ(desktop->Close(), 0);
    }
}

TEST_F(DesktopAppTest, TheEventLogGetsItsMinuteEveryThirdReportTick) {
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    constexpr int kCode = 492;
    app.LogSystemEvent(kCode, "");
    const auto minutesLeft = [&] {
        for (const auto& entry : app.GetLogDoc()->GetEntries())
            if (entry->GetSystemInfo() && entry->GetSystemInfo()->m_Code == kCode) return entry->m_Minutes;
        return -1;
    };
    const int before = minutesLeft();
    ASSERT_GT(before, 1);
    // The report timer ticks 20, 40 and 60 seconds after the frame was made, ten of which passed.
    struct Step {
        int seconds;
        int reportChecks;
        int minutes;
    };
    const Step steps[] = {{9, 0, before}, {1, 1, before}, {20, 2, before}, {20, 3, before - 1}};
    for (const Step& step : steps) {
        desktop->AdvanceSeconds(step.seconds);
        ASSERT_NE(app.GetReportDoc(), nullptr);
        EXPECT_EQ(app.GetReportDoc()->GetScheduleTicks(), step.reportChecks);
        EXPECT_EQ(minutesLeft(), step.minutes);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, TheActiveTestsHearATickEachSecondWhileTheyRun) {
    ASSERT_TRUE(StartReplaying());
    ActiveTestManager* manager = desktop->App().GetActiveTestManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(desktop->App().AreActiveTestsRunning());
    const std::uint64_t before = manager->GetTicksHandled();
    desktop->AdvanceSeconds(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (manager->GetTicksHandled() < before + 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(manager->GetTicksHandled(), before + 5);
    desktop->App().StopActiveTests();
    EXPECT_FALSE(desktop->App().AreActiveTestsRunning());
    desktop->AdvanceSeconds(3);
    EXPECT_EQ(manager->GetTicksHandled(), before + 5);
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
