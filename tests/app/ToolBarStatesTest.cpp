// The main window's tool bars as a user meets them: each button enabled exactly as its command,
// also while a modal dialog runs; its tip and its prompt on the status line under the pointer.
#include "platform/gui/OffscreenHarness.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ShownTips.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkStdBtn.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <algorithm>
#include <sstream>

namespace vq::test {
namespace {

// The main window's tool bars, the menu bar left out.
std::vector<TkCustomToolBar*> ToolBars(CMainFrame& frame) {
    std::vector<TkCustomToolBar*> bars;
    for (CControlBar* bar : frame.m_listControlBars)
        if (auto* tools = dynamic_cast<TkCustomToolBar*>(bar); tools && !dynamic_cast<TkMenuBar*>(bar))
            bars.push_back(tools);
    return bars;
}

// The main menu's popup that holds the command, as its text; empty when none does.
std::string PopupOf(UINT id) {
    std::string found;
    const HMENU menu = LoadMenu(128);
    for (int popup = 0; menu && popup < GetMenuItemCount(menu); ++popup) {
        const HMENU items = GetSubMenu(menu, popup);
        for (int item = 0; items && item < GetMenuItemCount(items); ++item)
            if (GetMenuItemID(items, item) == id) {
                char text[64] = {};
                MENUITEMINFO info;
                info.fMask = MIIM_TYPE;
                info.dwTypeData = text;
                info.cch = sizeof text;
                GetMenuItemInfo(menu, UINT(popup), TRUE, &info);
                found = text;
            }
    }
    if (menu) DestroyMenu(menu);
    return found;
}

// Whether a menu would show the command enabled: what it is asked as a menu asks as it opens.
bool CommandEnabled(CMainFrame& frame, UINT id) {
    struct Answer : CCmdUI {
        bool enabled = true;
        void Enable(BOOL on) override { enabled = on != FALSE; }
    } answer;
    answer.m_nID = id;
    answer.DoUpdate(&frame, TRUE);
    return answer.enabled;
}

// The buttons whose enabled state differs from their command's, as "id (shown, command)": the
// main menu's item where the menu has the command, else what the menu would show.
std::string Mismatches(InProcessDesktop& desktop) {
    CMainFrame& frame = desktop.Frame();
    std::ostringstream out;
    for (TkCustomToolBar* bar : ToolBars(frame))
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const TkStdBtn* button = bar->GetButtonAt(i);
            if (!button || button->IsSeparator()) continue;
            const bool shown = !(button->GetStyleWord() & TKBS_DISABLED);
            const std::string popup = PopupOf(button->m_nID);
            const bool command = popup.empty() ? CommandEnabled(frame, button->m_nID)
                                               : !(desktop.MenuItemState(popup, button->m_nID) & MF_GRAYED);
            if (shown != command) out << button->m_nID << " (" << shown << ", " << command << ") ";
        }
    return out.str();
}

class ToolBarStatesTest : public DesktopAppTest {};

TEST_F(ToolBarStatesTest, EveryButtonIsEnabledAsItsCommandInUseAndWhileAModalDialogRuns) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-states.png"));
    EXPECT_EQ(Mismatches(*desktop), "");
    EXPECT_FALSE(frame.GetToolBarManager()->GetCustomizeMode());

    // The network selection, a modal dialog the frame keeps, disables the main window while it runs.
    std::string duringDialog;
    bool frameEnabled = true;
    const InProcessDesktop::Step look = InProcessDesktop::Bounded([&] {
        const HWND dialog = GetActiveWindow();
        if (!dialog || dialog == frame.m_hWnd) return false;
        OffscreenHarness::RunUntilIdle();
        frameEnabled = IsWindowEnabled(frame.m_hWnd) != FALSE;
        duringDialog = Mismatches(*desktop);
        EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-states-modal.png"));
        OffscreenHarness::Key(Qt::Key_Escape, Qt::NoModifier, "\x1b", true);
        OffscreenHarness::Key(Qt::Key_Escape, Qt::NoModifier, "", false);
        return true;
    }, 200);
    ASSERT_TRUE(desktop->ChooseMenu("&View", ID_VIEW_NETWORK, false, {look}));
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(frameEnabled) << "the main window took input while the dialog ran";
    EXPECT_EQ(duringDialog, "");
    desktop->Idle();
    EXPECT_EQ(Mismatches(*desktop), "");
    EXPECT_EQ(desktop->Close(), 0);
}

// Each button under the pointer: its tip and, on the status line, its prompt, both from its
// command's string; the idle prompt again once the pointer has left the bars.
TEST_F(ToolBarStatesTest, HoveringEachButtonShowsItsTipAndItsPrompt) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    ASSERT_TRUE(frame.GetToolBarManager()->GetToolTips());
    const HWND status = GetDlgItem(frame.m_hWnd, int(AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(status);
    const auto statusText = [&] {
        char text[256] = {};
        GetWindowText(status, text, sizeof text);
        return std::string(text);
    };
    int hovered = 0;
    for (TkCustomToolBar* bar : ToolBars(frame)) {
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const TkStdBtn* button = bar->GetButtonAt(i);
            if (button->IsSeparator() || (button->GetStyleWord() & TKBS_HIDDEN)) continue;
            const std::string full = ResourceString(button->m_nID);
            const std::size_t lineBreak = full.find('\n');
            SCOPED_TRACE(::testing::Message() << bar->GetWindowText() << " " << button->m_nID << " " << full);
            ASSERT_NE(lineBreak, std::string::npos) << "the command has no tip";
            const RECT r = bar->GetButtonRect(i);
            POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(bar->m_hWnd, &centre);
            OffscreenHarness::MouseMove(centre);
            desktop->PumpInput();
            EXPECT_EQ(statusText(), full.substr(0, lineBreak));
            desktop->TimerClock().AdvanceMilliseconds(600);
            desktop->Idle();
            EXPECT_EQ(ShownTips(), std::vector<std::string>{full.substr(lineBreak + 1)});
            if (hovered++ == 3) {
                EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-prompt.png"));
            }
        }
    }
    EXPECT_GT(hovered, 40);
    RECT client;
    GetClientRect(frame.m_hWnd, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(frame.m_hWnd, &middle);
    OffscreenHarness::MouseMove(middle);
    desktop->PumpInput();
    desktop->TimerClock().AdvanceMilliseconds(600);
    desktop->Idle();
    EXPECT_EQ(statusText(), ResourceString(AFX_IDS_IDLEMESSAGE));
    EXPECT_TRUE(ShownTips().empty());
    EXPECT_EQ(desktop->Close(), 0);
}

// Large Buttons as the Toolbars dialog sets it: every button grows to the large images, and the
// bars, which no longer fit in one row, stay inside the main window.
TEST_F(ToolBarStatesTest, LargeButtonsEnlargeTheImagesAndKeepEveryBarInsideTheWindow) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    const auto widest = [&] {
        int width = 0;
        for (TkCustomToolBar* bar : ToolBars(frame))
            for (int i = 0; i < bar->GetButtonCount(); ++i)
                if (!bar->GetButtonAt(i)->IsSeparator()) width = std::max<int>(width, bar->GetButtonRect(i).Width());
        return width;
    };
    const int small = widest();
    frame.GetToolBarManager()->SetLargeButtons(TRUE);
    desktop->Idle();
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-large-buttons.png"));
    EXPECT_GT(widest(), small + 4) << "the buttons did not grow";
    RECT client;
    GetClientRect(frame.m_hWnd, &client);
    for (TkCustomToolBar* bar : ToolBars(frame)) {
        RECT r;
        GetWindowRect(bar->m_hWnd, &r);
        POINT corner{r.right, r.bottom};
        ScreenToClient(frame.m_hWnd, &corner);
        EXPECT_LE(corner.x, client.right) << bar->GetWindowText() << " runs past the window's edge";
    }
    frame.GetToolBarManager()->SetLargeButtons(FALSE);
    desktop->Idle();
    EXPECT_EQ(widest(), small);
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
