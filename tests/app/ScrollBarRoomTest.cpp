// The lists of the main window at the program's default sizes, with rows enough to scroll: their
// columns end where the vertical scroll bar begins, so that the bar covers none of them.
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "events/LogView.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/View.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/OutputWindow.h"
#include "shell/ShellFunctions.h"
#include "tests/app/DesktopFixture.h"

namespace vq::test {
namespace {

// What of the list's client area the rows show beside its vertical scroll bar.
int ShownWidth(HWND list) {
    RECT client;
    GetClientRect(list, &client);
    return client.Width() - GetSystemMetrics(SM_CXVSCROLL);
}

class ScrollBarRoomTest : public DesktopAppTest {};

TEST_F(ScrollBarRoomTest, NoVerticalScrollBarCoversAColumnOfTheLogPaneTheSummaryOrAnEventList) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    // Rows enough that the log pane scrolls.
    for (int i = 0; i < 30; ++i)
        desktop->App().LogSystemEvent(492, "row " + std::to_string(i));
    desktop->Idle();
    LogView* log = frame.GetOutputWindow()->GetView(0);
    ASSERT_TRUE(log);
    CListCtrl& rows = log->GetListCtrl();
    ASSERT_GT(rows.GetItemCount(), 30);
    int logColumns = 0;
    for (int column = 0; column < 6; ++column)
        logColumns += rows.GetColumnWidth(column);
    EXPECT_TRUE(InProcessDesktop::Screenshot(log->m_hWnd, "scroll-room-log.png"));
    EXPECT_LE(logColumns, ShownWidth(log->m_hWnd)) << "the bar covers the log pane's Message column";

    // Every row of the summary shown: more than the tree holds.
    CMDIChildWnd* sheet = frame.MDIGetActive();
    CDocument* display = sheet ? sheet->GetActiveDocument() : nullptr;
    ASSERT_TRUE(display);
    CDisplaySummary* summary = nullptr;
    for (CView* view : display->GetViews())
        if (!summary) summary = dynamic_cast<CDisplaySummary*>(view);
    ASSERT_TRUE(summary && summary->GetTree());
    CSummaryTreeCtrl& tree = *summary->GetTree();
    tree.ExpandAllRows();
    desktop->Idle();
    // The tree's scroll bar is a control of its own at its right edge.
    HWND bar = 0;
    for (HWND child = GetWindow(tree.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(child, name, sizeof name);
        if (std::string(name) == "ScrollBar" && IsWindowVisible(child) && (GetWindowLongPtr(child, GWL_STYLE) & SBS_VERT))
            bar = child;
    }
    ASSERT_TRUE(bar) << "the summary does not scroll";
    RECT barRect;
    GetWindowRect(bar, &barRect);
    POINT barLeft{barRect.left, barRect.top};
    ScreenToClient(tree.m_hWnd, &barLeft);
    int treeColumns = 0;
    for (int column = 0; column < tree.GetColumnCount(); ++column)
        treeColumns += tree.GetColumnWidth(column);
    EXPECT_TRUE(InProcessDesktop::Screenshot(tree.m_hWnd, "scroll-room-summary.png"));
    EXPECT_LE(treeColumns, barLeft.x) << "the bar covers the summary's last column";

    // An editor's event list, in its bordered control.
    CListCtrl events;
    ASSERT_TRUE(events.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, RECT{0, 0, 400, 120}, &frame, 4001));
    InitEventListColumns(events);
    int eventColumns = 0;
    for (int column = 0; column < 4; ++column)
        eventColumns += events.GetColumnWidth(column);
    EXPECT_LE(eventColumns, ShownWidth(events.m_hWnd));
    EXPECT_GE(eventColumns, ShownWidth(events.m_hWnd) - 4) << "the columns leave more than the bar's room";
    events.DestroyWindow();
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
