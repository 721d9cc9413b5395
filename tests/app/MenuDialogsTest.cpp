// Every window the main menu opens, as a user meets it: centred over the main window, the keyboard
// in its first control or on its default button, Escape (or Enter) answering it, and the main
// window active again once it is gone.
#include "platform/classlib/PropertySheet.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/WindowRecord.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QPainter>
#include <algorithm>
#include <set>
#include <sstream>

namespace vq::test {
namespace {

enum class Answer { Escape, Enter };

// How the window runs beside the main window: a modal dialog disables it; the tool bars' dialog
// enables it again, so that buttons can be dragged from the bars; a modeless window leaves it be.
enum class Kind { Modal, Customizing, Modeless };

// A command of the main menu, how its window runs and how it is answered.
struct MenuWindow {
    const char* popup;
    UINT command;
    Kind kind;
    Answer answer;
};

// The menu's commands that open a window of their own, the common Print and Print Setup dialogs
// among them.
const MenuWindow kMenuWindows[] = {
    {"&File", ID_FILE_NEW_DATABASE, Kind::Modal, Answer::Escape},
    // Enter in the path field presses OK: the database is found, and the question that follows is
    // answered No.
    {"&File", ID_FILE_OPEN_DATABASE, Kind::Modal, Answer::Enter},
    {"&File", ID_FILE_PRINT, Kind::Modal, Answer::Escape},
    {"&File", ID_FILE_PRINT_PREVIEW, Kind::Modeless, Answer::Escape},
    {"&File", ID_FILE_PRINT_SETUP, Kind::Modal, Answer::Escape},
    {"&View", ID_VIEW_NETWORK, Kind::Modal, Answer::Escape},
    {"&View", ID_VIEW_DEVICE, Kind::Modal, Answer::Escape},
    {"&View", ID_VIEW_CLASS, Kind::Modal, Answer::Escape},
    {"&View", ID_VIEW_LOG, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_ENABLE, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_NETWORK, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_CLASS, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_DEVICE, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_LOG_GROUP, Kind::Modal, Answer::Escape},
    {"&Configure", ID_CONFIGURE_REPORT, Kind::Modal, Answer::Escape},
    {"&Tool", ID_TOOL_MODIFY_TOOLBAR, Kind::Customizing, Answer::Escape},
    {"&Tool", ID_TOOL_AUTO_DISCOVERY, Kind::Modeless, Answer::Escape},
    {"&Tool", ID_TOOL_LOG_ACTIVITY, Kind::Modeless, Answer::Escape},
    {"&Help", ID_APP_ABOUT, Kind::Modal, Answer::Enter},
};

// The menu's commands that open no window of the program's: the help pages, a document or window
// of the main frame, or a change in place.
const UINT kOtherCommands[] = {
    ID_APP_EXIT, ID_DEVICE_PROTOCOLS, ID_CONFIGURE_SYSTEM,
    ID_TOOL_ACTIVE_TEST_STATUS, ID_TOOL_RESET_MONITOR, ID_TOOL_PACKET_CAPTURE, ID_WINDOW_EXPLORER,
    ID_WINDOW_SHORTCUT, ID_TOGGLE_LOG, 57649, 57650, 57651, 57652, ID_HELP_FINDER,
};

// The visible top-level windows that take input: no menu popup, tip or other tool window.
std::set<HWND> ShownWindows() {
    std::set<HWND> shown;
    for (HWND window : TopLevelWindows())
        if (IsWindowVisible(window) && !(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            shown.insert(window);
    return shown;
}

// The screen as the user sees it: every shown top-level window at its place, the topmost last.
QImage ScreenPicture() {
    QImage screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), QImage::Format_RGB32);
    screen.fill(QColor(0, 128, 128));
    QPainter painter(&screen);
    std::vector<HWND> windows = TopLevelWindows();
    std::reverse(windows.begin(), windows.end());
    for (HWND window : windows) {
        if (!IsWindowVisible(window)) continue;
        RECT r;
        GetWindowRect(window, &r);
        painter.drawImage(QPoint(r.left, r.top), OffscreenHarness::Composite(window));
    }
    return screen;
}

// A control as "class id 'text'", for the failure messages.
std::string DescribeControl(HWND control) {
    if (!control) return "none";
    char name[64] = {}, text[64] = {};
    GetClassName(control, name, sizeof name);
    GetWindowText(control, text, sizeof text);
    return std::string(name) + " " + std::to_string(GetDlgCtrlID(control)) + " '" + text + "'";
}

std::string Describe(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return text.str();
}

// Where a window of that size centred over `owner` stands, kept on the screen.
POINT CentredOver(const RECT& owner, const RECT& window) {
    const int x = std::clamp<int>((owner.left + owner.right - window.Width()) / 2, 0,
                                  std::max(0, GetSystemMetrics(SM_CXSCREEN) - int(window.Width())));
    const int y = std::clamp<int>((owner.top + owner.bottom - window.Height()) / 2, 0,
                                  std::max(0, GetSystemMetrics(SM_CYSCREEN) - int(window.Height())));
    return POINT{x, y};
}

// The control a dialog's Enter presses: its default button.
HWND DefaultButton(HWND dialog) {
    const LRESULT id = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID ? GetDlgItem(dialog, int(LOWORD(id))) : HWND(0);
}

// Whether the keyboard is in the dialog's first control (an edit inside a combo box counts as the
// box) or on its default button.
bool OnFirstOrDefault(HWND dialog, HWND focus) {
    const HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    return focus == first || (first && IsChild(first, focus)) || focus == DefaultButton(dialog);
}

void Stroke(Answer answer) {
    const int key = answer == Answer::Escape ? Qt::Key_Escape : Qt::Key_Return;
    const QString text = answer == Answer::Escape ? "\x1b" : "\r";
    OffscreenHarness::Key(key, Qt::NoModifier, text, true);
    OffscreenHarness::Key(key, Qt::NoModifier, "", false);
}

// What the step saw of the window the command opened.
struct Seen {
    HWND window = 0;
    std::string title;
    RECT rect{};
    HWND owner = 0;
    HWND focus = 0;
    bool focusInside = false;
    bool focusOnFirstOrDefault = false;
    bool ownerEnabled = true;
    std::string where;
};

class MenuDialogsTest : public DesktopAppTest {};

TEST_F(MenuDialogsTest, EveryWindowOfTheMenuOpensCentredWithTheKeyboardAndAnswersItsKeys) {
    // The report and the groups the Configure dialogs list; the log view a selection opens.
    ASSERT_TRUE(StartReplaying());
    const HWND frame = desktop->Frame().m_hWnd;
    desktop->App().SetHelpOpener([](const std::string&) {});

    // Every item of the menu resource is in one table or the other.
    const HMENU menu = LoadMenu(128);
    ASSERT_TRUE(menu);
    std::set<UINT> classified;
    for (const MenuWindow& row : kMenuWindows)
        classified.insert(row.command);
    classified.insert(std::begin(kOtherCommands), std::end(kOtherCommands));
    for (int popup = 0; popup < GetMenuItemCount(menu); ++popup) {
        const HMENU items = GetSubMenu(menu, popup);
        for (int item = 0; items && item < GetMenuItemCount(items); ++item) {
            const UINT id = GetMenuItemID(items, item);
            if (id != 0 && id != UINT(-1)) {
                EXPECT_TRUE(classified.count(id)) << "menu command " << id << " is in no table";
            }
        }
    }
    DestroyMenu(menu);

    for (const MenuWindow& row : kMenuWindows) {
        SCOPED_TRACE(::testing::Message() << row.popup << " " << row.command);
        const std::set<HWND> before = ShownWindows();
        Seen seen;
        const auto look = [&] {
            for (HWND window : ShownWindows())
                if (!before.count(window)) seen.window = window;
            if (!seen.window) return false;
            OffscreenHarness::RunUntilIdle();
            char title[128] = {};
            GetWindowText(seen.window, title, sizeof title);
            seen.title = title;
            GetWindowRect(seen.window, &seen.rect);
            seen.owner = GetParent(seen.window);
            seen.focus = GetFocus();
            seen.focusInside = seen.focus && IsChild(seen.window, seen.focus);
            seen.focusOnFirstOrDefault = seen.focusInside && OnFirstOrDefault(seen.window, seen.focus);
            seen.ownerEnabled = IsWindowEnabled(frame) != FALSE;
            seen.where = "focus " + DescribeControl(seen.focus) + ", first " +
                         DescribeControl(GetNextDlgTabItem(seen.window, 0, FALSE)) + ", default " +
                         DescribeControl(DefaultButton(seen.window));
            const std::string name = "menu-window-" + std::to_string(row.command);
            EXPECT_TRUE(OffscreenHarness::SaveScreenshot(seen.window, TestOutputFile(name + ".png")));
            ScreenPicture().save(QString::fromStdString(TestOutputFile(name + "-screen.png")));
            // A modal window's own loop takes the key; a modeless one's comes through the program's.
            if (row.kind != Kind::Modeless) Stroke(row.answer);
            return true;
        };
        ASSERT_TRUE(desktop->ChooseMenu(row.popup, row.command, false, {InProcessDesktop::Bounded(look, 200)}));
        desktop->Idle();
        if (row.kind == Kind::Modeless && IsWindow(seen.window)) {
            Stroke(row.answer);
            desktop->PumpInput();
            desktop->Idle();
        }
        ASSERT_TRUE(seen.window) << "no window opened";
        SCOPED_TRACE(seen.title);
        RECT over;
        GetWindowRect(frame, &over);
        const POINT centred = CentredOver(over, seen.rect);
        EXPECT_NEAR(seen.rect.left, centred.x, 1) << Describe(seen.rect) << " over " << Describe(over);
        EXPECT_NEAR(seen.rect.top, centred.y, 1) << Describe(seen.rect) << " over " << Describe(over);
        // A tool window of its own has no owner; it is centred over the main window all the same.
        EXPECT_TRUE(seen.owner == frame || !seen.owner);
        EXPECT_EQ(seen.ownerEnabled, row.kind != Kind::Modal) << "the main window's input while it runs";
        EXPECT_TRUE(seen.focusInside) << "the keyboard is not in it";
        EXPECT_TRUE(seen.focusOnFirstOrDefault)
            << "the keyboard is not in its first control or on its default button: " << seen.where;
        EXPECT_FALSE(IsWindow(seen.window) && IsWindowVisible(seen.window)) << "the key did not answer it";
        EXPECT_EQ(GetActiveWindow(), frame) << "the main window is not active again";
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// Device > Protocols has nothing of its own to show: it says where a device's protocols are.
TEST_F(MenuDialogsTest, DeviceProtocolsSaysWhereTheProtocolsAreShown) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->ChooseMenu("&Device", ID_DEVICE_PROTOCOLS, true));
    desktop->Idle();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Protocols tab"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(desktop->Close(), 0);
}

// The tool bars' customisation sheet, which the Toolbars dialog's Customize button opens in its
// place: centred over the main window, the keyboard in it, Escape answering it.
TEST_F(MenuDialogsTest, CustomizeFromTheToolbarsDialogOpensWithTheKeyboard) {
    ASSERT_TRUE(StartReplaying());
    const HWND frame = desktop->Frame().m_hWnd;
    Seen seen;
    const auto look = [&] {
        seen.window = InProcessDesktop::FindWindowByTitle("Customize");
        if (!seen.window) return false;
        OffscreenHarness::RunUntilIdle();
        GetWindowRect(seen.window, &seen.rect);
        seen.focus = GetFocus();
        seen.focusInside = seen.focus && IsChild(seen.window, seen.focus);
        // A sheet starts on its tabs, the first of its controls in its own order.
        seen.focusOnFirstOrDefault = seen.focus == GetDlgItem(seen.window, int(AFX_IDC_TAB_CONTROL));
        seen.where = "focus " + DescribeControl(seen.focus);
        EXPECT_TRUE(OffscreenHarness::SaveScreenshot(seen.window, TestOutputFile("menu-window-customize.png")));
        Stroke(Answer::Escape);
        return true;
    };
    // Customize chosen by its mnemonic, as the keys reach the dialog.
    const auto altU = [] {
        if (!InProcessDesktop::FindWindowByTitle("Toolbars")) return false;
        OffscreenHarness::Key(Qt::Key_Alt, Qt::AltModifier, "", true);
        OffscreenHarness::Key(Qt::Key_U, Qt::AltModifier, "u", true);
        OffscreenHarness::Key(Qt::Key_U, Qt::AltModifier, "", false);
        OffscreenHarness::Key(Qt::Key_Alt, Qt::NoModifier, "", false);
        return true;
    };
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_MODIFY_TOOLBAR, false,
                                    {InProcessDesktop::Bounded(altU, 200),
                                     InProcessDesktop::Bounded(look, 200)}));
    desktop->Idle();
    ASSERT_TRUE(seen.window) << "the customisation sheet did not open";
    RECT over;
    GetWindowRect(frame, &over);
    const POINT centred = CentredOver(over, seen.rect);
    EXPECT_NEAR(seen.rect.left, centred.x, 1) << Describe(seen.rect);
    EXPECT_NEAR(seen.rect.top, centred.y, 1) << Describe(seen.rect);
    EXPECT_TRUE(seen.focusInside) << "the keyboard is not in it";
    EXPECT_TRUE(seen.focusOnFirstOrDefault) << seen.where;
    EXPECT_FALSE(IsWindow(seen.window) && IsWindowVisible(seen.window)) << "Escape did not answer it";
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(desktop->Close(), 0);
}

// A modal dialog whose OK opens a window (the log's window, an editor) before it ends hands the
// activation back to the main window: it is the active window and its caption is drawn active.
TEST_F(MenuDialogsTest, TheMainWindowIsActiveAfterADialogThatOpenedAWindow) {
    ASSERT_NO_FATAL_FAILURE(AddRouterConfiguration());
    ASSERT_TRUE(StartReplaying());
    const HWND frame = desktop->Frame().m_hWnd;
    RECT window;
    GetWindowRect(frame, &window);
    struct Row {
        const char* popup;
        UINT command;
        const char* title;
    };
    for (const Row& row : {Row{"&View", ID_VIEW_LOG, "Select Log View"},
                           Row{"&Configure", ID_CONFIGURE_DEVICE, "Configure Device"},
                           Row{"&Configure", ID_CONFIGURE_LOG_GROUP, "Configure Log Group"}}) {
        SCOPED_TRACE(row.title);
        const CMDIChildWnd* before = desktop->Frame().MDIGetActive();
        ASSERT_TRUE(desktop->ChooseMenu(row.popup, row.command, false,
                                        {InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, row.title))}));
        desktop->Idle();
        EXPECT_NE(desktop->Frame().MDIGetActive(), before) << "OK opened no window";
        EXPECT_EQ(GetActiveWindow(), frame);
        EXPECT_EQ(OffscreenHarness::Pixel(frame, (window.right - window.left) / 2, 10), GetSysColor(COLOR_ACTIVECAPTION))
            << "the caption is drawn inactive";
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
