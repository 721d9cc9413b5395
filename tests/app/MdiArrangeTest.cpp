// The main window's document windows as a user arranges them: three displays cascaded from the
// Window menu and tiled from the menu and the tool bar, one then dragged by its caption; and a
// maximised display that the workspace brings back maximised; new windows open whole inside the
// client, and a maximised display stays maximised through an editor opened over it.
#include "model/COstrelixSystemDoc.h"
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "editors/ConfigDeviceView.h"
#include "platform/classlib/Document.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MdiClient.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ViewAdmin.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkStdBtn.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <algorithm>
#include <sstream>

namespace vq::test {
namespace {

class MdiArrangeTest : public DesktopAppTest {
protected:
    HWND Client() { return desktop->Frame().m_hWndMDIClient; }
    // The shown document windows' rectangles in the client, in one order whatever their stacking.
    std::vector<RECT> Places() {
        std::vector<RECT> places;
        for (HWND child = GetWindow(Client(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) continue;
            RECT r;
            GetWindowRect(child, &r);
            POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
            ScreenToClient(Client(), &corners[0]);
            ScreenToClient(Client(), &corners[1]);
            places.push_back({corners[0].x, corners[0].y, corners[1].x, corners[1].y});
        }
        std::sort(places.begin(), places.end(),
                  [](const RECT& a, const RECT& b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
        return places;
    }
    static std::string Text(const std::vector<RECT>& places) {
        std::ostringstream out;
        for (const RECT& r : places)
            out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") ";
        return out.str();
    }
    // A click on the tool bar button of that command.
    bool ClickButton(UINT command) {
        for (CControlBar* bar : desktop->Frame().m_listControlBars) {
            auto* tools = dynamic_cast<TkCustomToolBar*>(bar);
            if (!tools || dynamic_cast<TkMenuBar*>(bar)) continue;
            for (int i = 0; i < tools->GetButtonCount(); ++i)
                if (tools->GetButtonAt(i)->m_nID == command) {
                    const RECT r = tools->GetButtonRect(i);
                    InProcessDesktop::Click(tools->m_hWnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                    desktop->Idle();
                    return true;
                }
        }
        return false;
    }
};

TEST_F(MdiArrangeTest, ThreeDisplaysAreCascadedAndTiledAndTheirCaptionsDragThem) {
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* replay = desktop->App().GetSystemDoc().FindNetwork("Replay");
    ASSERT_TRUE(replay);
    desktop->App().GetViewAdmin().OpenNetworkView(replay);
    desktop->App().GetViewAdmin().OpenNetworkView(replay);
    desktop->Idle();
    ASSERT_EQ(Places().size(), 3u);
    RECT client;
    GetClientRect(Client(), &client);
    const int w = client.right, h = client.bottom;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);

    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_CASCADE, false));
    const std::vector<RECT> cascaded{{0, 0, w * 3 / 4, h * 3 / 4},
                                     {step, step, step + w * 3 / 4, step + h * 3 / 4},
                                     {2 * step, 2 * step, 2 * step + w * 3 / 4, 2 * step + h * 3 / 4}};
    EXPECT_EQ(Text(Places()), Text(cascaded));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-cascaded.png"));

    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_TILE_HORZ, true));
    const std::vector<RECT> rows{{0, 0, w, h / 3}, {0, h / 3, w, h * 2 / 3}, {0, h * 2 / 3, w, h}};
    EXPECT_EQ(Text(Places()), Text(rows));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-tiled-horizontally.png"));

    ASSERT_TRUE(ClickButton(ID_WINDOW_TILE_VERT));
    const std::vector<RECT> columns{{0, 0, w / 3, h}, {w / 3, 0, w * 2 / 3, h}, {w * 2 / 3, 0, w, h}};
    EXPECT_EQ(Text(Places()), Text(columns));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-tiled-vertically.png"));

    // The middle display's caption, grabbed between its icon and its buttons, takes it along.
    RECT middle = columns[1];
    POINT grab{(middle.left + middle.right) / 2,
               middle.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    ClientToScreen(Client(), &grab);
    const POINT to{grab.x + 25, grab.y + 15};
    OffscreenHarness::MousePress(grab);
    OffscreenHarness::MouseMove(to, Qt::LeftButton);
    OffscreenHarness::MouseRelease(to);
    desktop->Idle();
    const std::vector<RECT> moved{columns[0], columns[2], OffsetRectBy(middle, 25, 15)};
    std::vector<RECT> expected = moved;
    std::sort(expected.begin(), expected.end(),
              [](const RECT& a, const RECT& b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
    EXPECT_EQ(Text(Places()), Text(expected));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(MdiArrangeTest, AMaximisedDisplayComesBackMaximisedFromTheWorkspace) {
    ASSERT_TRUE(StartReplaying());
    CMDIChildWnd* display = desktop->Frame().MDIGetActive();
    ASSERT_TRUE(display);
    ASSERT_TRUE(IsZoomed(display->m_hWnd)) << "the one interface's display opens maximised";
    ASSERT_TRUE(desktop->Frame().GetWorkspaceManager()->SaveWorkspace("Desk"));
    desktop->App().m_UseWorkspace = true;
    desktop->App().m_WorkspaceName = "Desk";
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    CMDIChildWnd* again = desktop->Frame().MDIGetActive();
    ASSERT_TRUE(again);
    EXPECT_TRUE(IsZoomed(again->m_hWnd)) << "the display came back at the maximised size but not maximised";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-workspace-maximised.png"));
    desktop->App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

// However many windows were cascaded before, each new one lies whole inside the client: the
// displays, the log's window and a device's display opened from its host's row alike.
TEST_F(MdiArrangeTest, NewWindowsOpenWholeInsideTheClient) {
    AddHostConfiguration();
    ASSERT_TRUE(StartReplaying());
    CMDIChildWnd* first = desktop->Frame().MDIGetActive();
    ASSERT_TRUE(first);
    first->MDIRestore();
    ExplorerInfo* replay = desktop->App().GetSystemDoc().FindNetwork("Lan");
    ExplorerInfo* server = desktop->App().GetSystemDoc().FindDevice("Server");
    ASSERT_TRUE(replay && server);
    RECT client;
    GetClientRect(Client(), &client);
    const auto inside = [&](const RECT& r) {
        return r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom;
    };
    for (int opened = 0; opened < 6; ++opened)
        desktop->App().GetViewAdmin().OpenNetworkView(replay);
    desktop->App().GetViewAdmin().OpenLogView({});
    desktop->App().GetViewAdmin().OpenDeviceView(server);
    desktop->Idle();
    const std::vector<RECT> places = Places();
    ASSERT_EQ(places.size(), 9u);
    for (const RECT& place : places)
        EXPECT_TRUE(inside(place)) << Text({place}) << "in a client of " << client.right << "x" << client.bottom;
    // Each keeps the size it was given: the client is larger than any of them.
    for (const RECT& place : places)
        EXPECT_EQ(place.right - place.left, client.right * 3 / 4);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-opened-whole.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

// A display opened over a maximised one opens maximised; an editor, which keeps a size of its own,
// opens in front of the maximised display. When either closes, the display is the active window and
// maximised, as it was.
TEST_F(MdiArrangeTest, AMaximisedDisplayStaysMaximisedThroughAWindowOpenedOverIt) {
    AddHostConfiguration();
    ASSERT_TRUE(StartReplaying());
    CMDIChildWnd* display = desktop->Frame().MDIGetActive();
    ASSERT_TRUE(display && IsZoomed(display->m_hWnd));
    ExplorerInfo* replay = desktop->App().GetSystemDoc().FindNetwork("Lan");
    ExplorerInfo* server = desktop->App().GetSystemDoc().FindDevice("Server");
    ASSERT_TRUE(replay && server);

    desktop->App().GetViewAdmin().OpenNetworkView(replay);
    desktop->Idle();
    CMDIChildWnd* second = desktop->Frame().MDIGetActive();
    ASSERT_TRUE(second && second != display);
    EXPECT_TRUE(IsZoomed(second->m_hWnd));
    SendMessage(second->m_hWnd, WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_EQ(desktop->Frame().MDIGetActive(), display);
    EXPECT_TRUE(IsZoomed(display->m_hWnd)) << "after a display";

    desktop->App().GetViewAdmin().OpenDeviceConfig(server);
    desktop->Idle();
    auto* editor = desktop->ActiveView<ConfigDeviceView>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(IsZoomed(editor->GetParentFrame()->m_hWnd)) << "the editor keeps its size";
    EXPECT_TRUE(IsZoomed(display->m_hWnd)) << "behind the editor";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "mdi-editor-over-maximised.png"));
    SendMessage(editor->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_EQ(desktop->Frame().MDIGetActive(), display);
    EXPECT_TRUE(IsZoomed(display->m_hWnd)) << "after the editor";
    EXPECT_EQ(desktop->Close(), 0);
}

// Two displays tiled either way in the main window of its first size: their Summary bands draw
// every text at a readable size, leaving out the periods' rows for which a chart has no room; each
// row drawn lies inside its chart and clear of the others.
TEST_F(MdiArrangeTest, TiledDisplaysKeepTheirSummaryTextReadable) {
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* replay = desktop->App().GetSystemDoc().FindNetwork("Replay");
    ASSERT_TRUE(replay);
    desktop->App().GetViewAdmin().OpenNetworkView(replay);
    desktop->Idle();
    HDC screen = GetDC(0);
    const int readable = CDisplaySummary::ReadableLine(screen);
    ReleaseDC(0, screen);
    ASSERT_GE(readable, 8);
    for (const UINT tile : {UINT(ID_WINDOW_TILE_HORZ), UINT(ID_WINDOW_TILE_VERT)}) {
        SCOPED_TRACE(tile);
        ASSERT_TRUE(desktop->ChooseMenu("&Window", tile, false));
        desktop->RunSeconds(2);
        int summaries = 0;
        for (HWND child = GetWindow(Client(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(child));
            CDocument* document = frame ? frame->GetActiveDocument() : nullptr;
            auto* summary = document && !document->GetViews().empty()
                                ? dynamic_cast<CDisplaySummary*>(document->GetViews().front())
                                : nullptr;
            if (!summary) continue;
            ++summaries;
            const CDisplaySummary::Band& band = summary->GetBand();
            EXPECT_GE(band.line, readable);
            for (int measure = 0; measure < CDisplaySummary::kMeasures; ++measure) {
                const RECT& chart = band.charts[std::size_t(measure)];
                int below = chart.bottom;
                for (int bar = 0; bar < CDisplaySummary::kBars; ++bar) {
                    if (!band.shown[std::size_t(measure)][std::size_t(bar)]) continue;
                    const RECT& label = band.labels[std::size_t(measure)][std::size_t(bar)];
                    EXPECT_LE(label.bottom, below) << "measure " << measure << " bar " << bar;
                    EXPECT_GE(label.top, chart.top) << "measure " << measure << " bar " << bar;
                    below = label.top;
                }
                EXPECT_TRUE(band.shown[std::size_t(measure)][0]) << "the current rate is left out";
            }
            // The tree's figures fit their columns whole; the names give way.
            CSummaryTreeCtrl& tree = *summary->GetTree();
            HDC dc = GetDC(tree.m_hWnd);
            const HGDIOBJ old = SelectObject(dc, tree.GetItemFont());
            for (const SummaryRow* row : tree.GetRowsInOrder())
                for (int column = 1; column < 4; ++column) {
                    const std::string& text = row->m_Cells[std::size_t(column)].Get();
                    SIZE size{};
                    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
                    EXPECT_LT(size.cx, tree.GetColumnWidth(column)) << text;
                }
            SelectObject(dc, old);
            ReleaseDC(tree.m_hWnd, dc);
        }
        EXPECT_EQ(summaries, 2);
        EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd,
                                                 tile == ID_WINDOW_TILE_HORZ ? "mdi-tiled-summaries-rows.png"
                                                                             : "mdi-tiled-summaries-columns.png"));
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
