/*
 * Opens a tree node's popup with a real right click, then works it from a step queued beforehand,
 * since something must be waiting to answer the menu while it is up. That step records the entry
 * states, then clicks the wanted entry or sends Escape. The caller's steps follow it in order, and
 * a step left undone fails the test.
 */
#include "tests/app/ExplorerDesktopTest.h"

#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"

#include <QtCore/Qt>

namespace vq::test {

std::vector<UINT> ExplorerDesktopTest::Popup(HTREEITEM item, int position, UINT command,
                                            std::vector<InProcessDesktop::Step> after) {
    const HMENU popup = GetSubMenu(App().GetContextMenu(), position);
    const HWND owner = Explorer().m_hWnd;
    std::vector<UINT> states;
    std::vector<InProcessDesktop::Step> steps{[&] {
        RECT first;
        // Without a rectangle the popup is not up yet; returning false leaves the step waiting,
        // with no states recorded.
        if (!GetMenuItemRect(owner, popup, 0, &first)) return false;
        int chosen = -1;
        for (int index = 0; index < GetMenuItemCount(popup); ++index) {
            states.push_back(GetMenuState(popup, UINT(index), MF_BYPOSITION));
            if (command && GetMenuItemID(popup, index) == command) chosen = index;
        }
        // The first row stands in when nothing is chosen, only to find the popup's window for
        // Escape.
        RECT target = first;
        if (chosen >= 0) GetMenuItemRect(owner, popup, UINT(chosen), &target);
        POINT at{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
        const HWND shown = WindowFromPoint(at);
        ScreenToClient(shown, &at);
        if (chosen >= 0) {
            PostMessage(shown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            PostMessage(shown, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        } else {
            PostMessage(shown, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return true;
    }};
    steps.insert(steps.end(), after.begin(), after.end());
    desktop->WhileIdle(steps);
    POINT screen = RowPoint(item);
    ClientToScreen(Tree().m_hWnd, &screen);
    OffscreenHarness::MousePress(screen, Qt::RightButton);
    OffscreenHarness::MouseRelease(screen, Qt::RightButton);
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    return states;
}

} // namespace vq::test
