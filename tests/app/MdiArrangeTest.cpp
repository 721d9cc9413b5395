// The main window's document windows as a user arranges them: three displays cascaded from the
// Window menu and tiled from the menu and the tool bar, one then dragged by its caption; and a
// maximised display that the workspace brings back maximised.
#include "model/COstrelixSystemDoc.h"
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

} // namespace
} // namespace vq::test
