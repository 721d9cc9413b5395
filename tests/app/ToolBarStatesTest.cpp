// The main window's tool bars as a user meets them: each button enabled exactly as its command,
// also while a modal dialog runs; its tip and its prompt on the status line under the pointer.
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ShownTips.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkStdBtn.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarsBase.h"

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

// Pixels of the bars' greyed buttons in a colour other than the three a greyed image is drawn in:
// a greyed button drawn as live shows its image's own colours.
int LitPixelsOfGreyedButtons(CMainFrame& frame) {
    const COLORREF greyInk[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT),
                                GetSysColor(COLOR_BTNSHADOW)};
    int lit = 0;
    for (TkCustomToolBar* bar : ToolBars(frame)) {
        if (!IsWindowVisible(bar->m_hWnd)) continue;
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const TkStdBtn* button = bar->GetButtonAt(i);
            if (!button || button->IsSeparator() || !(button->GetStyleWord() & TKBS_DISABLED)) continue;
            const RECT r = bar->GetButtonRect(i);
            for (int y = r.top + 3; y < r.bottom - 3; ++y)
                for (int x = r.left + 3; x < r.right - 3; ++x)
                    if (std::ranges::find(greyInk, OffscreenHarness::Pixel(bar->m_hWnd, x, y)) == std::end(greyInk))
                        ++lit;
        }
    }
    return lit;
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

// Tool > Modify Toolbar and its Customize sheet change the bars, not what their commands may do:
// each button keeps its command's state and a greyed one stays drawn greyed; the status bar's own
// button works, checked while the bar shows.
TEST_F(ToolBarStatesTest, ButtonsKeepTheirCommandsStatesWhileTheBarsAreCustomised) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    ASSERT_EQ(Mismatches(*desktop), "");
    ASSERT_EQ(LitPixelsOfGreyedButtons(frame), 0);
    struct Seen {
        std::string mismatches = "unseen";
        int lit = -1;
    } toolbars, customize;
    const auto look = [&](const char* title, Seen& seen) {
        return InProcessDesktop::Bounded([&, title] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle(title);
            if (!dialog) return false;
            desktop->Idle();
            seen.mismatches = Mismatches(*desktop);
            seen.lit = LitPixelsOfGreyedButtons(frame);
            return true;
        });
    };
    ASSERT_TRUE(desktop->ChooseMenu(
        "&Tool", ID_TOOL_MODIFY_TOOLBAR, false,
        {look("Toolbars", toolbars), InProcessDesktop::Press(IDC_TK_CUSTOMIZE, "Toolbars"),
         look("Customize", customize), [&] {
             EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-states-customize.png"));
             return InProcessDesktop::Press(IDCANCEL, "Customize")();
         }}));
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(toolbars.mismatches, "");
    EXPECT_EQ(toolbars.lit, 0);
    EXPECT_EQ(customize.mismatches, "");
    EXPECT_EQ(customize.lit, 0);

    const HWND status = GetDlgItem(frame.m_hWnd, int(AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(status);
    EXPECT_TRUE(CommandEnabled(frame, ID_VIEW_STATUS_BAR));
    for (const bool shown : {false, true}) {
        SendMessage(frame.m_hWnd, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
        desktop->Idle();
        EXPECT_EQ(IsWindowVisible(status) != 0, shown);
        EXPECT_EQ(Mismatches(*desktop), "");
    }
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

// A prompt shown for a button gives way to the idle text once a menu has closed over it or a modal
// dialog stands over it, though the pointer never left the button.
TEST_F(ToolBarStatesTest, TheIdleTextComesBackAfterAMenuOrUnderADialog) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    const HWND status = GetDlgItem(frame.m_hWnd, int(AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(status);
    const auto statusText = [&] {
        char text[256] = {};
        GetWindowText(status, text, sizeof text);
        return std::string(text);
    };
    const std::string idle = ResourceString(AFX_IDS_IDLEMESSAGE);
    const std::string prompt = "Shows or hides the status bar";
    const auto hoverStatusBarButton = [&] {
        for (TkCustomToolBar* bar : ToolBars(frame))
            for (int i = 0; i < bar->GetButtonCount(); ++i)
                if (bar->GetButtonAt(i)->m_nID == ID_VIEW_STATUS_BAR) {
                    const RECT r = bar->GetButtonRect(i);
                    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                    ClientToScreen(bar->m_hWnd, &centre);
                    OffscreenHarness::MouseMove(centre);
                    desktop->PumpInput();
                    return;
                }
        ADD_FAILURE() << "no Status Bar button";
    };

    hoverStatusBarButton();
    ASSERT_EQ(statusText(), prompt);
    std::string underDialog;
    // The command as a key of the program's would give it: the pointer stays on the button.
    desktop->WhileIdle({InProcessDesktop::Bounded([&] {
        const HWND dialog = GetActiveWindow();
        if (!dialog || dialog == frame.m_hWnd) return false;
        underDialog = statusText();
        OffscreenHarness::Key(Qt::Key_Escape, Qt::NoModifier, "\x1b", true);
        OffscreenHarness::Key(Qt::Key_Escape, Qt::NoModifier, "", false);
        return true;
    })});
    PostMessage(frame.m_hWnd, WM_COMMAND, ID_VIEW_NETWORK, 0);
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(underDialog, idle);

    SCOPED_TRACE("a menu opened and closed by keys");
    // Off the bars and back, as a user comes back to a button after a dialog.
    RECT client;
    GetClientRect(frame.m_hWnd, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(frame.m_hWnd, &middle);
    OffscreenHarness::MouseMove(middle);
    desktop->PumpInput();
    desktop->TimerClock().AdvanceMilliseconds(600);
    desktop->Idle();
    hoverStatusBarButton();
    desktop->Idle();
    ASSERT_EQ(statusText(), prompt);
    bool opened = false;
    desktop->WhileIdle({[&] {
        if (!TkMenuBarMessages::IsPopupOpen()) return false;
        opened = true;
        PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    }});
    OffscreenHarness::Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    OffscreenHarness::Key(Qt::Key_F, Qt::AltModifier, "f", true);
    OffscreenHarness::Key(Qt::Key_F, Qt::AltModifier, "", false);
    OffscreenHarness::Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    EXPECT_EQ(statusText(), idle);
    EXPECT_EQ(desktop->Close(), 0);
}

// Large Buttons as the Toolbars dialog sets it: every button grows to the large images, and the
// bars, which no longer fit in one row, stay inside the main window. Switched off again, the bars
// lie where they lay before, side by side with no gaps between them.
TEST_F(ToolBarStatesTest, LargeButtonsEnlargeTheImagesAndKeepEveryBarInsideTheWindow) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    const auto places = [&] {
        std::ostringstream out;
        for (TkCustomToolBar* bar : ToolBars(frame)) {
            RECT r;
            GetWindowRect(bar->m_hWnd, &r);
            out << bar->GetWindowText() << " (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") ";
        }
        return out.str();
    };
    const std::string before = places();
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
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "toolbar-small-buttons-again.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
