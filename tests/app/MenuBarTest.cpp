// The main window's menu bar as a user works it: keys, the mouse, a maximised display.
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkToolBarManager.h"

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

// A pixel of the screen as the main window shows it, at a screen point.
COLORREF ScreenPixel(HWND window, POINT screen) {
    RECT w;
    GetWindowRect(window, &w);
    return OffscreenHarness::Pixel(window, screen.x - w.left, screen.y - w.top);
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
    desktop->WhileIdle({
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(GetSubMenu(menu, 0)) < 0) return false;
            fileSelected = SelectedItem(GetSubMenu(menu, 0));
            RECT onBar, item;
            desktop->MenuButtonRect(0, &onBar);
            GetMenuItemRect(frame.m_hWnd, GetSubMenu(menu, 0), 0, &item);
            OffscreenHarness::RunUntilIdle();
            buttonEdge = ScreenPixel(frame.m_hWnd, POINT{onBar.left, onBar.top});
            itemColour = ScreenPixel(WindowFromPoint(POINT{item.left + 4, item.top + 4}), POINT{item.left + 4, item.top + 4});
            EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "desktop-menu-bar-file-popup.png"));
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
    // The pressed button shows its sunken edge, the selected item the highlight.
    EXPECT_NE(buttonEdge, tkSysMetrics.m_crButtonFace);
    EXPECT_EQ(itemColour, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
