// The main window's menu bar as a user works it: keys, the mouse, a maximised display.
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkPTNStrategy.h"
#include "toolkit/frames/TkPersistentTreeNode.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <QPainter>
#include <algorithm>

namespace vq::test {
namespace {

int SelectedItem(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_HILITE) return i;
    return -1;
}

void Key(int qtKey, Qt::KeyboardModifiers held, const QString& text, bool press) {
    OffscreenHarness::Key(qtKey, held, text, press);
}

// The main window as the user sees it, with its children and an open popup, which is a window of
// its own, drawn where it stands.
QImage WindowWithPopup(HWND window, HWND popup) {
    QImage picture = OffscreenHarness::Composite(window);
    RECT w, p;
    GetWindowRect(window, &w);
    GetWindowRect(popup, &p);
    QPainter painter(&picture);
    painter.drawImage(QPoint(p.left - w.left, p.top - w.top), OffscreenHarness::Composite(popup));
    return picture;
}

// The colour of a picture of the window at a screen point.
COLORREF PixelAt(const QImage& picture, HWND window, POINT screen) {
    RECT w;
    GetWindowRect(window, &w);
    const QRgb pixel = picture.pixel(screen.x - w.left, screen.y - w.top);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

TEST_F(DesktopAppTest, TheMenuBarStandsFirstAtTheTopAndTheKeysWorkItLikeAMenu) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    TkMDIMenuBar& bar = frame.GetMenuBarWindow();
    EXPECT_EQ(GetMenu(frame.m_hWnd), nullptr);
    ASSERT_TRUE(bar.m_hWnd);
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kMenuBarId));
    EXPECT_EQ(bar.GetWindowText(), "Menu bar");
    // Docked first: above or before every tool bar.
    RECT menuRect;
    GetWindowRect(bar.m_hWnd, &menuRect);
    for (UINT id = ID_BAR_USER_INTERFACE; id <= ID_BAR_PROTOCOL_LEVELS; ++id) {
        RECT r;
        GetWindowRect(frame.GetToolBarManager()->BarFromId(id)->m_hWnd, &r);
        EXPECT_TRUE(menuRect.top < r.top || (menuRect.top == r.top && menuRect.left < r.left)) << id;
    }
    // The maximised display puts its icon in front and its caption buttons at the end.
    ASSERT_TRUE(IsZoomed(frame.MDIGetActive()->m_hWnd));
    EXPECT_EQ(bar.IndexOfButton(bar.GetSystemMenuButton()), 0);
    EXPECT_FALSE(bar.GetSystemMenuButton()->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_FALSE(bar.GetCaptionButtons()->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_EQ(bar.IndexOfButton(bar.GetCaptionButtons()), bar.GetButtonCount() - 1);

    const HMENU menu = frame.GetCurrentMenu();
    ASSERT_TRUE(menu);
    int fileSelected = -2, nextSelected = -2;
    COLORREF buttonEdge = 0, itemColour = 0;
    std::vector<COLORREF> gripperRow;
    desktop->WhileIdle({
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(GetSubMenu(menu, 0)) < 0) return false;
            fileSelected = SelectedItem(GetSubMenu(menu, 0));
            RECT onBar, item;
            desktop->MenuButtonRect(0, &onBar);
            GetMenuItemRect(frame.m_hWnd, GetSubMenu(menu, 0), 0, &item);
            OffscreenHarness::RunUntilIdle();
            const POINT inItem{item.left + 4, item.top + 4};
            const QImage shot = WindowWithPopup(frame.m_hWnd, WindowFromPoint(inItem));
            EXPECT_TRUE(shot.save(QString::fromStdString(TestOutputFile("desktop-menu-bar-file-popup.png"))));
            buttonEdge = PixelAt(shot, frame.m_hWnd, POINT{onBar.left, onBar.top});
            itemColour = PixelAt(shot, frame.m_hWnd, inItem);
            RECT barRect;
            GetWindowRect(bar.m_hWnd, &barRect);
            for (int x = barRect.left; x < barRect.left + 20; ++x)
                if (const COLORREF c =
                        PixelAt(shot, frame.m_hWnd, POINT{x, (barRect.top + barRect.bottom) / 2});
                    gripperRow.empty() || gripperRow.back() != c)
                    gripperRow.push_back(c);
            PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
            return true;
        },
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(GetSubMenu(menu, 1)) < 0) return false;
            nextSelected = SelectedItem(GetSubMenu(menu, 1));
            PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    Key(Qt::Key_F, Qt::AltModifier, "f", true);
    Key(Qt::Key_F, Qt::AltModifier, "", false);
    Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_EQ(fileSelected, 0);
    EXPECT_EQ(nextSelected, 0);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    // In the picture, the pressed button shows its sunken edge, the selected item the highlight and
    // the bar's gripper at its left end two raised lines, each lit at the left and shaded at the right.
    const COLORREF lit = tkSysMetrics.m_crButtonHighlight, face = tkSysMetrics.m_crButtonFace,
                   shade = tkSysMetrics.m_crButtonShadow;
    EXPECT_EQ(buttonEdge, shade);
    EXPECT_EQ(itemColour, GetSysColor(COLOR_HIGHLIGHT));
    const std::vector<COLORREF> gripper{lit, face, shade, face, lit, face, shade};
    EXPECT_NE(std::search(gripperRow.begin(), gripperRow.end(), gripper.begin(), gripper.end()),
              gripperRow.end());
    EXPECT_EQ(desktop->Close(), 0);
}

// A user with "Use Workspace" on drags the menu bar by its gripper to the bottom of the main window;
// closed and started again, the program puts it back there from the workspace, which keeps it as a
// menu bar, with the display's icon and caption buttons at its ends.
TEST_F(DesktopAppTest, WithUseWorkspaceTheMenuBarComesBackWhereTheUserDraggedIt) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->Frame().GetWorkspaceManager()->SaveWorkspace("Desk"));
    desktop->App().m_UseWorkspace = true;
    desktop->App().m_WorkspaceName = "Desk";
    CMainFrame& frame = desktop->Frame();
    TkMDIMenuBar& bar = frame.GetMenuBarWindow();
    RECT barRect, bottomDock;
    GetWindowRect(bar.m_hWnd, &barRect);
    GetWindowRect(frame.GetControlBar(AFX_IDW_DOCKBAR_BOTTOM)->m_hWnd, &bottomDock);
    const POINT gripper{barRect.left + 4, (barRect.top + barRect.bottom) / 2};
    const POINT drop{gripper.x + 40, bottomDock.top - 4};
    // Long after any earlier click, so the press is no double click.
    desktop->TimerClock().AdvanceMilliseconds(1000);
    OffscreenHarness::MousePress(gripper);
    OffscreenHarness::MouseMove(POINT{drop.x, gripper.y + 100}, Qt::LeftButton);
    OffscreenHarness::MouseMove(drop, Qt::LeftButton);
    OffscreenHarness::MouseRelease(drop);
    desktop->Idle();
    ASSERT_NE(bar.m_pDockBar, nullptr);
    ASSERT_EQ(bar.m_pDockBar->GetDlgCtrlID(), int(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "desktop-menu-bar-dragged.png"));
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    TkMDIMenuBar& again = desktop->Frame().GetMenuBarWindow();
    ASSERT_NE(again.m_pDockBar, nullptr);
    EXPECT_EQ(again.m_pDockBar->GetDlgCtrlID(), int(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(again.IndexOfButton(again.GetSystemMenuButton()), 0);
    EXPECT_EQ(again.IndexOfButton(again.GetCaptionButtons()), again.GetButtonCount() - 1);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-menu-bar-restored.png"));

    TkPersistentTreeNode root;
    ASSERT_EQ(root.Create(kWorkspaceRootName, nullptr), 0);
    const std::unique_ptr<TkPTNStrategy> strategy =
        desktop->Frame().GetWorkspaceManager()->CreateStrategy("Desk");
    ASSERT_EQ(root.Load(strategy.get()), 1);
    const TkPersistentTreeNode* dockState = root.FindChild("DockState");
    ASSERT_NE(dockState, nullptr);
    std::vector<std::string> menuBarTypes;
    for (const std::string& name : dockState->GetChildNames()) {
        TkPersistentTreeNode* record = dockState->FindChild(name);
        std::string id, type;
        record->GetValue("BarID", id, "");
        record->GetValue("TypeID", type, "");
        if (id == std::to_string(kMenuBarId)) menuBarTypes.push_back(type);
    }
    EXPECT_EQ(menuBarTypes, std::vector<std::string>{"14947"});
    desktop->App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
