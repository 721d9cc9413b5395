// Tool > Modify Toolbar: the Toolbars dialog, the New Toolbar dialog and the customisation sheet,
// driven by keys and mouse in the running program.
#include "platform/classlib/CheckListBox.h"
#include "platform/classlib/ControlBar.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/TestPaths.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkToolBarCmdPage.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarSheet.h"
#include "toolkit/frames/TkToolBarsBase.h"
#include "toolkit/frames/TkToolBarsPage.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <QImage>
#include <algorithm>
#include <filesystem>

namespace vq::test {
namespace {

using Step = InProcessDesktop::Step;

// The result is in screen coordinates, so rectangles of different windows can be compared and used
// as mouse positions. The window must exist, because r has no value of its own before
// GetWindowRect fills it.
RECT ScreenRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

// The point is in the same coordinates as the rectangle: a client rectangle gives a client point.
// Halves are cut by integer division, so left 10 and right 25 give x = 17.
POINT Middle(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A step that acts once the program has handled all input given so far and no drag runs.
Step Then(std::function<void()> act) {
    // The step owns its action, since it runs long after Then has returned. A failed ASSERT inside
    // the action ends just that action: the step still returns true and the steps after it go on.
    return [act = std::move(act)] {
        MSG pending;
        // A held capture means a drag is still running. PM_NOREMOVE leaves the message in the
        // queue for the program's own loop. Returning false leaves the action undone, so the step
        // has to be asked again.
        if (GetCapture() || PeekMessage(&pending, 0, 0, 0, PM_NOREMOVE)) return false;
        act();
        return true;
    };
}

// A step that waits for a top-level window of that title.
Step WaitFor(const std::string& title) {
    // The title is captured by copy, because the string given to WaitFor may be a temporary that
    // is gone when the step runs.
    return [title] { return InProcessDesktop::FindWindowByTitle(title) != 0; };
}

// The dialog is looked up anew on each call, as it exists only while the steps run. GetDlgItem
// searches direct children, so this reaches the sheet's own OK button but not the controls on its
// pages; PageControl does that.
HWND Control(const std::string& dialog, UINT id) {
    return GetDlgItem(InProcessDesktop::FindWindowByTitle(dialog), int(id));
}

// Click takes a point relative to the control, hence the client rectangle and not ScreenRect.
void ClickControl(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    InProcessDesktop::Click(control, Middle(r));
}

// A click on a list's item: on its check box, or on its text.
void ClickItem(HWND list, int index, bool box) {
    // The item's rectangle is in the list's client coordinates and index counts from 0. For an
    // item at left 0, top 32, bottom 48 the click goes to (6, 40) for the box and (40, 40) for the
    // text.
    RECT r;
    SendMessage(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    InProcessDesktop::Click(list, POINT{box ? r.left + 6 : r.left + 40, (r.top + r.bottom) / 2});
}

// The modifiers are just the state sent along with this key. The press and release of Ctrl or
// Shift itself are the caller's job, as CtrlTab and Type show.
void Stroke(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    OffscreenHarness::Key(key, modifiers, text, true);
    OffscreenHarness::Key(key, modifiers, text, false);
}

// To the next page of a property sheet.
void CtrlTab() {
    // Ctrl goes down before Tab and comes up after it, as on a real keyboard. Each event carries
    // the state that holds after it, so the press has ControlModifier and the release has none.
    OffscreenHarness::Key(Qt::Key_Control, Qt::ControlModifier, {}, true);
    Stroke(Qt::Key_Tab, Qt::ControlModifier);
    OffscreenHarness::Key(Qt::Key_Control, Qt::NoModifier, {}, false);
}

// The keys go to the window that has the focus, so callers set it first.
void Type(const std::string& text) {
    for (char c : text) {
        // Only the letters A to Z and a to z may be typed: the key code is the distance from 'A'
        // or 'a' added to Key_A. 'M' becomes Key_A + 12 with Shift held around it, 'i' becomes
        // Key_A + 8 without. A digit or a space would give a wrong key code.
        const bool upper = c >= 'A' && c <= 'Z';
        const int key = upper ? Qt::Key_A + (c - 'A') : Qt::Key_A + (c - 'a');
        if (upper) OffscreenHarness::Key(Qt::Key_Shift, Qt::ShiftModifier, {}, true);
        Stroke(key, upper ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
        if (upper) OffscreenHarness::Key(Qt::Key_Shift, Qt::NoModifier, {}, false);
    }
}

// LB_GETTEXT is given no buffer size, so an item's text must stay below 512 characters. The
// longest name these tests make has 128.
std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

// Returns -1 when the window has no check list object attached, which differs from the 0 and 1 the
// tests expect. FromHandlePermanent finds just the object that already belongs to the window and
// makes no temporary one.
int Checked(HWND list, int index) {
    auto* checks = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list));
    return checks ? checks->GetCheck(index) : -1;
}

// Text beyond 511 characters is cut off, as the last place in the buffer is for the terminator.
std::string Text(HWND window) {
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// The main window as the user sees it, with the dialogs over it.
bool SaveFrameWithDialogs(HWND frame, const std::string& name) {
    // Outstanding painting has to finish first, or the picture could show a state the user would
    // not see. Cutting the frame's rectangle out of the whole screen, instead of drawing the frame
    // alone, is what brings the dialogs into it.
    OffscreenHarness::RunUntilIdle();
    const RECT r = ScreenRect(frame);
    const QImage shot = ScreenComposite().copy(r.left, r.top, r.Width(), r.Height());
    const std::string path = TestOutputFile(name);
    // The picture is written under a second name and then renamed, so the final name does not show
    // up with a half-written image. The partial name ends in .png as well, because QImage picks
    // the format from the ending.
    const std::string partial = path + ".partial.png";
    if (!shot.save(QString::fromStdString(partial))) return false;
    std::filesystem::rename(partial, path);
    return true;
}

// The groups lie one level below the sheet, on its pages, so every child of the sheet is asked for
// the id. Visibility plays no part, which lets a test find a group that is hidden now. The result
// is nullptr too if the control found is not a TkCustomToolBar, such as a menu group's list.
TkCustomToolBar* GroupBar(HWND sheet, UINT id) {
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND group = GetDlgItem(child, int(id)))
            return dynamic_cast<TkCustomToolBar*>(CWnd::FromHandlePermanent(group));
    return nullptr;
}
// Both pages use some of the same ids: IDC_TK_BAR_LIST is the list of bars on one and the list of
// categories on the other. Taking the control from the visible page tells them apart, so call this
// in a step after the one that changes the page.
HWND PageControl(HWND sheet, UINT id) {
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND control = GetDlgItem(child, int(id)); control && IsWindowVisible(child)) return control;
    return 0;
}
// The button's rectangle is relative to the bar, while the mouse functions take screen points,
// hence the conversion. The index must be that of an existing button.
POINT ButtonCentre(TkCustomToolBar* bar, int index) {
    POINT p = Middle(bar->GetButtonRect(index));
    ClientToScreen(bar->m_hWnd, &p);
    return p;
}
// Both points are screen points. The stop half way gives the program a move with the button held
// before the move to the target. Ctrl stays down until after the release, so the drop still finds
// it pressed. Check the outcome in a later step, which waits for the drag to end.
void DragFromTo(POINT from, POINT to, bool ctrl = false) {
    if (ctrl) OffscreenHarness::Key(Qt::Key_Control, Qt::ControlModifier, {}, true);
    OffscreenHarness::MousePress(from);
    OffscreenHarness::MouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::LeftButton);
    OffscreenHarness::MouseMove(to, Qt::LeftButton);
    OffscreenHarness::MouseRelease(to);
    if (ctrl) OffscreenHarness::Key(Qt::Key_Control, Qt::NoModifier, {}, false);
}

// Starts the program for each test and closes it afterwards. A test hands its steps to the desktop
// before it opens a modal dialog; the steps then work the dialog and must also close it, since
// control comes back to the test body only after that.
class ToolBarDialogsTest : public DesktopAppTest {
protected:
    // Belongs to the frame of the running program. After a restart it must be fetched again from
    // the new frame.
    TkToolBarManager* manager = nullptr;

    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(StartReplaying());
        manager = desktop->Frame().GetToolBarManager();
    }
    void TearDown() override {
        // The program is closed before the base fixture cleans up, and an exit code other than 0
        // fails the test. In a test that restarts, this closes the second run.
        EXPECT_EQ(desktop->Close(), 0);
        DesktopAppTest::TearDown();
    }

    // Modify Toolbar as a tool bar button or an accelerator would ask for it, with the steps
    // running while its dialogs are up.
    void ModifyToolbar(std::vector<Step> steps) {
        // The steps go in first, because Idle handles the posted command and the modal dialogs run
        // inside it. PostMessage returns at once; a sent command would block here. The last check
        // catches a step that never became ready, such as a wait for a window that did not open.
        desktop->WhileIdle(std::move(steps));
        PostMessage(desktop->Frame().m_hWnd, WM_COMMAND, ID_TOOL_MODIFY_TOOLBAR, 0);
        desktop->Idle();
        EXPECT_TRUE(desktop->StepsDone());
    }
    // Gives nullptr for an id that has no bar, which is how the tests see that a bar was deleted.
    // The bar is looked up on each call, so a bar made or removed meanwhile is taken into account.
    TkCustomToolBar* Bar(UINT id) const { return manager->BarFromId(id); }
    // A drag a while after the last press, which it would otherwise double-click.
    void DragButton(POINT from, POINT to, bool ctrl = false) {
        // It is the desktop's own clock that moves on by a second, so the test does not really
        // wait.
        desktop->TimerClock().AdvanceMilliseconds(1'000);
        DragFromTo(from, to, ctrl);
    }
    // The direct children of the frame in sibling order. Comparing two such lists therefore checks
    // the order of the windows as well as their state.
    std::vector<HWND> EnabledChildren() const {
        std::vector<HWND> enabled;
        for (HWND child = GetWindow(desktop->Frame().m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowEnabled(child)) enabled.push_back(child);
        return enabled;
    }
    // A window without an attached control bar object counts as no dock bar, as the cast of a null
    // pointer gives null.
    static bool IsDockBar(HWND window) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(window));
        return bar && bar->IsDockBar();
    }
};

// Opens the dialog twice: the first run works on the standard bars and makes a new one, the second
// renames and deletes that one. The variables captured by reference outlive both runs, but list is
// set again in the second, where the dialog is a new window.
TEST_F(ToolBarDialogsTest, TheToolbarsDialogShowsHidesRenamesMakesResetsAndDeletesBars) {
    const std::vector<HWND> enabledBefore = EnabledChildren();
    TkCustomToolBar* userInterface = Bar(ID_BAR_USER_INTERFACE);
    // The counts are taken before anything is changed, so they are what Reset has to bring back.
    const int defaultButtons = userInterface->GetButtonCount();
    const int menuButtons = Bar(kMenuBarId)->GetButtonCount();
    // Longer than the 128 characters both name fields accept, to show that they cut the text.
    const std::string tooLong(200, 'x');
    HWND list = 0;
    ModifyToolbar({
        WaitFor("Toolbars"),
        Then([&] {
            list = Control("Toolbars", IDC_TK_BAR_LIST);
            EXPECT_EQ(Items(list), (std::vector<std::string>{"Menu bar", "User Interface", "Print", "Active Views",
                                                             "Summary Views", "Configure", "Device Functions",
                                                             "Protocol Levels"}));
            // An item's data is the id of its bar. Items 1 to 7 have consecutive ids starting at
            // ID_BAR_USER_INTERFACE, so item 3 must hold that id plus 2.
            EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), LPARAM(kMenuBarId));
            for (int i = 1; i < 8; ++i) {
                EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0), LPARAM(ID_BAR_USER_INTERFACE + UINT(i - 1)));
                EXPECT_EQ(Checked(list, i), 1);
            }
            // The frame takes drags; everything in it but its dock bars waits.
            EXPECT_TRUE(IsWindowEnabled(desktop->Frame().m_hWnd));
            for (HWND child : enabledBefore)
                EXPECT_EQ(IsWindowEnabled(child) != 0, IsDockBar(child)) << child;
            EXPECT_TRUE(manager->GetCustomizeMode());
            // The menu bar's item checks itself again.
            ClickItem(list, 0, true);
        }),
        Then([&] {
            // A click is merely queued as input while its step runs. That is why each effect is
            // checked at the start of the next step, which waits until the input has been handled.
            EXPECT_EQ(Checked(list, 0), 1);
            EXPECT_TRUE(IsWindowVisible(Bar(kMenuBarId)->m_hWnd));
            EXPECT_EQ(Text(Control("Toolbars", IDC_TK_RESET_BAR)), "&Reset");
            EXPECT_FALSE(IsWindowEnabled(Control("Toolbars", IDC_TK_BAR_NAME)));
            // Reset gives the menu bar its menus back: its second menu is taken away first.
            TkCustomToolBar* menuBar = Bar(kMenuBarId);
            // Command 1 is expected on one button alone; the count checked after the loop shows
            // that exactly one went.
            for (int i = 0; i < menuBar->GetButtonCount(); ++i)
                if (menuBar->GetButtonCommand(i) == 1) menuBar->RemoveButton(i, FALSE);
            EXPECT_EQ(menuBar->GetButtonCount(), menuButtons - 1);
            ClickControl(Control("Toolbars", IDC_TK_RESET_BAR));
        }),
        Then([&] {
            EXPECT_EQ(Bar(kMenuBarId)->GetButtonCount(), menuButtons);
            // Item 2 is Print. Its box was checked, so this click unchecks it and hides the bar
            // while the others stay.
            ClickItem(list, 2, true);
        }),
        Then([&] {
            EXPECT_FALSE(IsWindowVisible(Bar(ID_BAR_PRINT)->m_hWnd));
            EXPECT_EQ(Checked(list, 2), 0);
            EXPECT_TRUE(IsWindowVisible(Bar(ID_BAR_USER_INTERFACE)->m_hWnd));
            ClickItem(list, 1, false);
        }),
        Then([&] {
            // A standard bar can be reset but not renamed. For a bar the user made, the same
            // button reads Delete and the name field is enabled, as the second run shows.
            EXPECT_EQ(Text(Control("Toolbars", IDC_TK_RESET_BAR)), "&Reset");
            EXPECT_FALSE(IsWindowEnabled(Control("Toolbars", IDC_TK_BAR_NAME)));
            userInterface->RemoveButton(0, FALSE);
            ClickControl(Control("Toolbars", IDC_TK_RESET_BAR));
        }),
        Then([&] {
            EXPECT_EQ(userInterface->GetButtonCount(), defaultButtons);
            // Cool look off, kept as the dialog closes for the new bar.
            ClickControl(Control("Toolbars", IDC_TK_COOL_LOOK));
        }),
        Then([&] {
            // The box takes effect on the click itself, while the dialog is still open.
            EXPECT_FALSE(manager->GetCoolLook());
            ClickControl(Control("Toolbars", IDC_TK_NEW_BAR));
        }),
        WaitFor("New Toolbar"),
        Then([&] {
            const HWND name = Control("New Toolbar", IDC_TK_NEW_NAME);
            EXPECT_FALSE(IsWindowEnabled(Control("New Toolbar", IDOK)));
            // EM_REPLACESEL puts the text in as an edit, so the field's limit applies and 200
            // characters become 128. OK follows the content: disabled while the name is empty,
            // enabled once it has text.
            SendMessage(name, EM_REPLACESEL, TRUE, LPARAM(tooLong.c_str()));
            EXPECT_EQ(Text(name).size(), 128u);
            EXPECT_TRUE(IsWindowEnabled(Control("New Toolbar", IDOK)));
            SetWindowText(name, "");
            SendMessage(name, EM_REPLACESEL, TRUE, LPARAM(""));
            // Type sends its keys to the focus window, so the emptied field must have the focus
            // before the typing starts.
            SetFocus(name);
            Type("Mine");
        }),
        Then([&] {
            EXPECT_EQ(Text(Control("New Toolbar", IDC_TK_NEW_NAME)), "Mine");
            EXPECT_TRUE(IsWindowEnabled(Control("New Toolbar", IDOK)));
            Stroke(Qt::Key_Return);
        }),
        // A new bar ends the dialog with Customize: the sheet follows.
        WaitFor("Customize"),
        Then([&] { Stroke(Qt::Key_Escape); }),
    });
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle("Customize"));
    EXPECT_FALSE(manager->GetCoolLook());
    // The first bar a user makes gets this id. The ASSERT comes before the pointer is used.
    TkCustomToolBar* mine = Bar(kFirstUserBarId);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetWindowText(), "Mine");
    ASSERT_TRUE(mine->IsFloating());
    // The new bar floats 5 pixels in from the left edge of the top dock bar and 5 below its
    // bottom. With that dock bar at left 100 and bottom 160, the floating frame starts at (105,
    // 165).
    const RECT top = ScreenRect(desktop->Frame().GetControlBar(AFX_IDW_DOCKBAR_TOP)->m_hWnd);
    const RECT floating = ScreenRect(mine->GetParentFrame()->m_hWnd);
    EXPECT_EQ(floating.left, top.left + 5);
    EXPECT_EQ(floating.top, top.bottom + 5);
    // Afterwards exactly the children enabled before are.
    EXPECT_EQ(EnabledChildren(), enabledBefore);
    EXPECT_FALSE(manager->GetCustomizeMode());

    ModifyToolbar({
        WaitFor("Toolbars"),
        Then([&] {
            list = Control("Toolbars", IDC_TK_BAR_LIST);
            EXPECT_EQ(Items(list).back(), "Mine");
            // The eight standard bars take items 0 to 7, so the new bar is item 8.
            ClickItem(list, 8, false);
        }),
        Then([&] {
            const HWND name = Control("Toolbars", IDC_TK_BAR_NAME);
            EXPECT_EQ(Text(Control("Toolbars", IDC_TK_RESET_BAR)), "&Delete");
            EXPECT_TRUE(IsWindowEnabled(name));
            EXPECT_EQ(Text(name), "Mine");
            SetFocus(name);
            // Selecting everything first makes the long text replace "Mine" instead of being
            // inserted into it.
            SendMessage(name, EM_SETSEL, 0, -1);
            SendMessage(name, EM_REPLACESEL, TRUE, LPARAM(tooLong.c_str()));
            // Leaving the field renames the bar.
            SetFocus(list);
        }),
        Then([&] {
            // The cut name must arrive in four places: the field, the bar, the caption of its
            // floating frame and the list item.
            const std::string cut(128, 'x');
            EXPECT_EQ(Text(Control("Toolbars", IDC_TK_BAR_NAME)), cut);
            EXPECT_EQ(mine->GetWindowText(), cut);
            EXPECT_EQ(mine->GetParentFrame()->GetWindowText(), cut);
            EXPECT_EQ(Items(list).back(), cut);
            EXPECT_TRUE(SaveFrameWithDialogs(desktop->Frame().m_hWnd, "toolbars-dialog.png"));
            // For this bar the button deletes, so mine must not be used after this step.
            ClickControl(Control("Toolbars", IDC_TK_RESET_BAR));
        }),
        Then([&] {
            EXPECT_EQ(Bar(kFirstUserBarId), nullptr);
            EXPECT_EQ(Items(list).size(), 8u);
            ClickControl(Control("Toolbars", IDC_TK_COOL_LOOK));
        }),
        // Esc keeps what the check boxes did.
        Then([&] { Stroke(Qt::Key_Escape); }),
    });
    EXPECT_TRUE(manager->GetCoolLook());
    EXPECT_EQ(EnabledChildren(), enabledBefore);
}

// Pages that tell what the manager was like when the sheet came to them.
class SpyToolBarsPage : public TkToolBarsPage {
public:
    // The log belongs to the test and is kept by reference, so it has to be declared before the
    // page and outlive it.
    explicit SpyToolBarsPage(std::vector<std::string>& log) : m_log(log) {}
    BOOL OnKillActive() override {
        // The base class runs first, so the entry shows the manager as it is after the page has
        // been left: already out of customise mode and with the frame unlocked.
        const BOOL result = TkToolBarsPage::OnKillActive();
        m_log.push_back(State("bars kill"));
        return result;
    }
    void OnReset() override {
        m_log.push_back("bars reset");
        TkToolBarsPage::OnReset();
    }
    void OnCancel() override {
        m_log.push_back("bars cancel");
        TkToolBarsPage::OnCancel();
    }
    // Reads the manager attached to the page, so AttachManager must have been called before. A
    // typical result is "bars kill plain unlocked".
    std::string State(const char* what) const {
        return std::string(what) + (m_pManager->GetCustomizeMode() ? " customising" : " plain") +
               (m_pManager->IsFrameLocked() ? " locked" : " unlocked");
    }

private:
    std::vector<std::string>& m_log;
};

class SpyCmdPage : public TkToolBarCmdPage {
public:
    SpyCmdPage(std::vector<std::string>& log, TkToolBarManager* manager) : m_log(log), m_manager(manager) {}
    BOOL OnSetActive() override {
        // Logged after the base class has made the page active, so the entry shows the mode and
        // the lock that this switches on, together with the group chosen at the start.
        const BOOL result = TkToolBarCmdPage::OnSetActive();
        m_log.push_back(std::string("commands set") + (m_manager->GetCustomizeMode() ? " customising" : " plain") +
                        (m_manager->IsFrameLocked() ? " locked" : " unlocked") + " group " +
                        std::to_string(GetActiveGroup()));
        return result;
    }
    void OnReset() override {
        m_log.push_back("commands reset");
        TkToolBarCmdPage::OnReset();
    }
    void OnCancel() override {
        m_log.push_back("commands cancel");
        TkToolBarCmdPage::OnCancel();
    }

private:
    std::vector<std::string>& m_log;
    // Not owned; it must stay valid as long as the sheet runs.
    TkToolBarManager* m_manager;
};


// A menu group lists the commands the button map shows as menu buttons.
class ToolBarSheetTest : public ToolBarDialogsTest {
protected:
    // The lengths of these arrays are repeated as plain numbers in RunSheet, so a command added
    // here needs its count changed there too.
    static constexpr UINT kFirstGroup[] = {ID_WINDOW_EXPLORER, ID_TOOL_MODIFY_TOOLBAR};
    static constexpr UINT kSecondGroup[] = {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
    // ID_FILE_PRINT has no entry in the map below, so of these three commands just two appear in
    // the list.
    static constexpr UINT kMenuCommands[] = {ID_VIEW_DEVICE, ID_VIEW_CLASS, ID_FILE_PRINT};
    // The manager is handed a pointer into this vector. It must not grow or be replaced while the
    // manager uses it, as that could move the entries.
    std::vector<TkBtnMapEntry> map;

    void SetUp() override {
        ToolBarDialogsTest::SetUp();
        // The caption travels as a pointer turned into an integer. A string literal lasts for the
        // whole program, so the pointer stays valid.
        TkBtnMapEntry device{&TkTBMenuBtn::kClass, ID_VIEW_DEVICE, 0, {0, 0, std::uintptr_t("&Device..."), 0}};
        TkBtnMapEntry cls{&TkTBMenuBtn::kClass, ID_VIEW_CLASS, 0, {0, 0, std::uintptr_t("C&lass..."), 0}};
        // The empty entry marks the end of the table, since SetButtonMap is given no length.
        map = {device, cls, TkBtnMapEntry{}};
        manager->SetButtonMap(map.data());
    }
    void TearDown() override {
        // Has to come before the base TearDown, which closes the program the manager belongs to.
        // It also takes the pointer away before the map is destroyed with the fixture.
        manager->SetButtonMap(nullptr);
        ToolBarDialogsTest::TearDown();
    }
    // The sheet run modally over the frame with the steps.
    int RunSheet(TkToolBarsPage& bars, TkToolBarCmdPage& commands, std::vector<Step> steps,
                 bool menuBarGroup = false) {
        // The caller makes the pages, so a test can pass its spies. Groups get ids counting down
        // from kFirstGroupId in the order they are added: First has that id, Second one less,
        // Menus two less and the menu bar's group three less.
        TkToolBarSheet sheet("Customize", &desktop->Frame());
        commands.AddButtonGroup("First", 2, kFirstGroup);
        commands.AddButtonGroup("Second", 2, kSecondGroup);
        commands.AddMenuGroup("Menus", 3, kMenuCommands);
        sheet.AddPage(&bars);
        sheet.AddPage(&commands);
        bars.AttachManager(manager);
        commands.AttachManager(manager);
        if (menuBarGroup) commands.AddMenuBarGroup("Menu bar");
        // The steps must be handed over before DoModal, which returns only when they have closed
        // the sheet.
        desktop->WhileIdle(std::move(steps));
        const int result = int(sheet.DoModal());
        EXPECT_TRUE(desktop->StepsDone());
        return result;
    }
};

TEST_F(ToolBarSheetTest, PagesChangeByKeysInOrderAndEscResetsEachMadePageThenCancels) {
    std::vector<std::string> log;
    SpyToolBarsPage bars(log);
    SpyCmdPage commands(log, manager);
    const std::vector<HWND> enabledBefore = EnabledChildren();
    const int result = RunSheet(bars, commands,
                                {WaitFor("Customize"), Then([&] { CtrlTab(); }),
                                 Then([&] { Stroke(Qt::Key_Escape); })});
    EXPECT_EQ(result, IDCANCEL);
    // The order is the point here. Leaving the first page ends its mode before the second one
    // switches customising on. Esc then gives each page its reset followed by its cancel, one page
    // after the other.
    EXPECT_EQ(log, (std::vector<std::string>{"bars kill plain unlocked", "commands set customising locked group 0",
                                             "bars reset", "bars cancel", "commands reset", "commands cancel"}));
    for (TkCustomToolBar* bar : manager->GetCustomBars())
        EXPECT_FALSE(bar->m_bCustomize) << bar->GetDlgCtrlID();
    EXPECT_EQ(EnabledChildren(), enabledBefore);
}

// Works through one long session on the sheet that ends with Cancel, then a short one that ends
// with OK, to compare what each keeps. The handles and bar pointers are filled by early steps and
// used by later ones.
TEST_F(ToolBarSheetTest, TheCommandsPageOffersGroupsAndMenuCommandsToDragToAndFromTheBars) {
    TkToolBarsPage bars;
    TkToolBarCmdPage commands;
    TkCustomToolBar* target = Bar(ID_BAR_USER_INTERFACE);
    const int count = target->GetButtonCount();
    const BOOL coolBefore = manager->GetCoolLook();
    HWND sheet = 0;
    HWND categories = 0;
    TkCustomToolBar* first = nullptr;
    TkCustomToolBar* second = nullptr;
    HWND menus = 0;
    const int result = RunSheet(
        bars, commands,
        {WaitFor("Customize"),
         Then([&] {
             sheet = InProcessDesktop::FindWindowByTitle("Customize");
             // Out of the way of the tool bars, as a user would move it.
             const RECT frame = ScreenRect(desktop->Frame().m_hWnd);
             // 330 pixels below the frame's top the sheet leaves the tool bars uncovered, so that
             // the drags can land on them. The zero size is ignored because of SWP_NOSIZE.
             SetWindowPos(sheet, 0, frame.left + 40, frame.top + 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             CtrlTab();
         }),
         Then([&] {
             categories = PageControl(sheet, IDC_TK_BAR_LIST);
             EXPECT_EQ(Items(categories), (std::vector<std::string>{"First", "Second", "Menus", "Menu bar"}));
             first = GroupBar(sheet, TkToolBarCmdPage::kFirstGroupId);
             second = GroupBar(sheet, TkToolBarCmdPage::kFirstGroupId - 1);
             // A menu group is a list, not a tool bar, so GroupBar would return nullptr for it. It
             // is found through the page, which is the parent of the first group.
             menus = GetDlgItem(GetParent(first->m_hWnd), int(TkToolBarCmdPage::kFirstGroupId - 2));
             ASSERT_TRUE(first && second && menus);
             EXPECT_TRUE(IsWindowVisible(first->m_hWnd));
             EXPECT_FALSE(IsWindowVisible(second->m_hWnd));
             // The group lies inside its group box.
             const RECT box = ScreenRect(PageControl(sheet, IDC_TK_BUTTON_GROUPS));
             const RECT area = ScreenRect(first->m_hWnd);
             EXPECT_GT(area.left, box.left);
             EXPECT_GT(area.top, box.top);
             EXPECT_LT(area.right, box.right);
             EXPECT_LT(area.bottom, box.bottom);
             ClickItem(categories, 1, false);
         }),
         Then([&] {
             EXPECT_FALSE(IsWindowVisible(first->m_hWnd));
             EXPECT_TRUE(IsWindowVisible(second->m_hWnd));
             EXPECT_FALSE(IsWindowVisible(menus));
             // A press and release at one point is a click, not a drag: it should show the
             // command's description and leave the bars as they are.
             const POINT print = ButtonCentre(second, 0);
             OffscreenHarness::MousePress(print);
             OffscreenHarness::MouseRelease(print);
         }),
         Then([&] {
             EXPECT_EQ(Text(PageControl(sheet, IDC_TK_DESCRIPTION)), "Prints the active window");
             EXPECT_TRUE(SaveFrameWithDialogs(desktop->Frame().m_hWnd, "customize-commands-page.png"));
             // The text is seen, not hidden by the description's group box.
             const RECT description = ScreenRect(PageControl(sheet, IDC_TK_DESCRIPTION));
             const QImage screen = ScreenComposite();
             // Counts the pixels that differ from the dialog's face colour. An area with no text
             // drawn would give next to none, so more than 20 means the description is visible.
             int ink = 0;
             for (int x = description.left; x < description.right; ++x)
                 for (int y = description.top; y < description.bottom; ++y)
                     ink += screen.pixel(x, y) != qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)),
                                                        GetGValue(GetSysColor(COLOR_BTNFACE)),
                                                        GetBValue(GetSysColor(COLOR_BTNFACE)))
                                ? 1
                                : 0;
             EXPECT_GT(ink, 20);
             // Dropping on the last button puts the new one after it. If the bar has 5 buttons,
             // the target is button 4 and the new button must turn up at index 5.
             DragButton(ButtonCentre(second, 0), ButtonCentre(target, count - 1));
         }),
         Then([&] {
             ASSERT_EQ(target->GetButtonCount(), count + 1);
             EXPECT_EQ(target->GetButtonCommand(count), UINT(ID_FILE_PRINT));
             // The group is a source to copy from: it still has its two buttons after the drag,
             // and it does not grow when a button is dropped on it later.
             EXPECT_EQ(second->GetButtonCount(), 2);
             // A bar's button onto a group: Ctrl keeps it, a plain drag takes it away.
             DragButton(ButtonCentre(target, count), ButtonCentre(second, 1), true);
         }),
         Then([&] {
             EXPECT_EQ(target->GetButtonCount(), count + 1);
             DragButton(ButtonCentre(target, count), ButtonCentre(second, 1));
         }),
         Then([&] {
             EXPECT_EQ(target->GetButtonCount(), count);
             EXPECT_EQ(second->GetButtonCount(), 2);
             ClickItem(categories, 2, false);
         }),
         Then([&] {
             EXPECT_TRUE(IsWindowVisible(menus));
             // Only commands with a menu button are listed, without the mnemonic mark.
             EXPECT_EQ(Items(menus), (std::vector<std::string>{"Device...", "Class..."}));
             // Item 1 is "Class...". Its rectangle is relative to the list, so the middle is
             // turned into a screen point for the drag.
             RECT item;
             SendMessage(menus, LB_GETITEMRECT, 1, LPARAM(&item));
             POINT from = Middle(item);
             ClientToScreen(menus, &from);
             DragButton(from, ButtonCentre(target, count - 1));
         }),
         Then([&] {
             EXPECT_EQ(Text(PageControl(sheet, IDC_TK_DESCRIPTION)), "Opens the display of a device class");
             ASSERT_EQ(target->GetButtonCount(), count + 1);
             EXPECT_EQ(target->GetButtonCommand(count), UINT(ID_VIEW_CLASS));
             // The menu bar's group: the menus the bar shows now.
             ClickItem(categories, 3, false);
         }),
         Then([&] {
             const HWND menuBar = GetDlgItem(GetParent(first->m_hWnd), int(TkToolBarCmdPage::kFirstGroupId - 3));
             EXPECT_TRUE(IsWindowVisible(menuBar));
             EXPECT_EQ(Items(menuBar), (std::vector<std::string>{"File", "View", "Device", "Configure", "Tool",
                                                                 "Window", "Help"}));
             CtrlTab();
         }),
         // Back on the Toolbars page: cool look off re-lays the groups with raised buttons.
         Then([&] { ClickControl(PageControl(sheet, IDC_TK_COOL_LOOK)); }),
         Then([&] {
             EXPECT_EQ(manager->GetCoolLook(), !coolBefore);
             // The groups on the sheet follow the manager's switch: their extended style gains or
             // loses the cool look bits along with it.
             EXPECT_EQ((second->m_dwExStyle & kCoolLookBits) != 0, !coolBefore);
             ClickControl(PageControl(sheet, IDC_TK_NEW_BAR));
         }),
         WaitFor("New Toolbar"),
         Then([&] {
             SetFocus(Control("New Toolbar", IDC_TK_NEW_NAME));
             Type("Mine");
         }),
         Then([&] { Stroke(Qt::Key_Return); }),
         Then([&] {
             // The sheet stays; the new bar's item comes in before the first item of a larger id.
             EXPECT_TRUE(InProcessDesktop::FindWindowByTitle("Customize"));
             const HWND list = PageControl(sheet, IDC_TK_BAR_LIST);
             const std::vector<std::string> items = Items(list);
             const auto mine = std::find(items.begin(), items.end(), "Mine");
             ASSERT_NE(mine, items.end());
             // The list is ordered by bar id, so the neighbours prove the place: the item after
             // must have a larger id and the one before a smaller id. The two conditions leave out
             // a neighbour that does not exist when the new bar is first or last.
             const int at = int(mine - items.begin());
             EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, WPARAM(at), 0), LPARAM(kFirstUserBarId));
             EXPECT_EQ(Checked(list, at), 1);
             if (at + 1 < int(items.size())) {
                 EXPECT_GT(SendMessage(list, LB_GETITEMDATA, WPARAM(at + 1), 0), LPARAM(kFirstUserBarId));
             }
             if (at > 0) {
                 EXPECT_LT(SendMessage(list, LB_GETITEMDATA, WPARAM(at - 1), 0), LPARAM(kFirstUserBarId));
             }
             EXPECT_TRUE(SaveFrameWithDialogs(desktop->Frame().m_hWnd, "customize-toolbars-page.png"));
             ClickControl(GetDlgItem(sheet, IDCANCEL));
         })},
        true);
    EXPECT_EQ(result, IDCANCEL);
    // Cancel puts back the switches the sheet started with; the new bar stays.
    EXPECT_EQ(manager->GetCoolLook(), coolBefore);
    EXPECT_NE(Bar(kFirstUserBarId), nullptr);

    // The second sheet gets pages of its own. Cancel has put the cool look back, so a single click
    // followed by OK must leave it the opposite of coolBefore.
    TkToolBarsPage okBars;
    TkToolBarCmdPage okCommands;
    EXPECT_EQ(RunSheet(okBars, okCommands,
                       {WaitFor("Customize"),
                        Then([&] {
                            ClickControl(PageControl(InProcessDesktop::FindWindowByTitle("Customize"), IDC_TK_COOL_LOOK));
                        }),
                        Then([&] { ClickControl(Control("Customize", IDOK)); })}),
              IDOK);
    EXPECT_EQ(manager->GetCoolLook(), !coolBefore);
}

// Runs the whole path through the program's own menu and its own command groups, without RunSheet,
// and then checks after a restart that the changes were kept.
TEST_F(ToolBarDialogsTest, ModifyToolbarFromTheMenuCustomisesTheBarsAndOkKeepsTheNewButton) {
    // The workspace is saved under its name first, so that it exists when the settings below name
    // it for the close and the next start.
    ASSERT_TRUE(desktop->Frame().GetWorkspaceManager()->SaveWorkspace("Desk"));
    desktop->App().m_UseWorkspace = true;
    desktop->App().m_WorkspaceName = "Desk";
    TkCustomToolBar* userInterface = Bar(ID_BAR_USER_INTERFACE);
    const int buttons = userInterface->GetButtonCount();
    HWND sheet = 0;
    ASSERT_TRUE(desktop->ChooseMenu(
        "&Tool", ID_TOOL_MODIFY_TOOLBAR, false,
        {WaitFor("Toolbars"),
         Then([&] {
             const HWND list = Control("Toolbars", IDC_TK_BAR_LIST);
             EXPECT_EQ(Items(list).size(), 8u);
             // Hides the Print bar, which the end of the test expects to find still hidden after
             // the restart.
             ClickItem(list, 2, true);
         }),
         Then([&] {
             EXPECT_FALSE(IsWindowVisible(Bar(ID_BAR_PRINT)->m_hWnd));
             ClickControl(Control("Toolbars", IDC_TK_CUSTOMIZE));
         }),
         WaitFor("Customize"),
         Then([&] {
             sheet = InProcessDesktop::FindWindowByTitle("Customize");
             CtrlTab();
         }),
         Then([&] {
             const HWND categories = PageControl(sheet, IDC_TK_BAR_LIST);
             EXPECT_EQ(Items(categories),
                       (std::vector<std::string>{"User Interface", "Print", "Configure", "Log", "Device Functions",
                                                 "Protocol Levels", "Active Views", "Summary Views"}));
             // Item 3 is "Log". As the ids count down from the first group, its bar has the id
             // kFirstGroupId - 3 in the next step.
             ClickItem(categories, 3, false);
         }),
         Then([&] {
             TkCustomToolBar* log = GroupBar(sheet, TkToolBarCmdPage::kFirstGroupId - 3);
             ASSERT_NE(log, nullptr);
             ASSERT_TRUE(IsWindowVisible(log->m_hWnd));
             EXPECT_EQ(log->GetButtonCommand(0), 174u);
             DragButton(ButtonCentre(log, 0),
                                    ButtonCentre(userInterface, buttons - 1));
         }),
         Then([&] {
             ASSERT_EQ(userInterface->GetButtonCount(), buttons + 1);
             EXPECT_EQ(userInterface->GetButtonCommand(buttons), 174u);
             EXPECT_TRUE(SaveFrameWithDialogs(desktop->Frame().m_hWnd, "desktop-customize-sheet.png"));
             ClickControl(GetDlgItem(sheet, IDOK));
         })}));
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle("Customize"));
    ASSERT_EQ(userInterface->GetButtonCount(), buttons + 1);
    EXPECT_EQ(userInterface->GetButtonCommand(buttons), 174u);
    // The new button is drawn at its place: not the bar's face.
    const RECT added = userInterface->GetButtonRect(buttons);
    const HWND frame = desktop->Frame().m_hWnd;
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame, "desktop-customized-bar.png"));
    // Looks along one row through the middle of the button. Leaving out 4 pixels at each side
    // keeps the button's edges from counting, so what differs from the face colour must come from
    // the picture on it.
    int drawn = 0;
    for (int x = added.left + 4; x < added.right - 4; ++x)
        drawn += OffscreenHarness::Pixel(userInterface->m_hWnd, x, (added.top + added.bottom) / 2) !=
                         GetSysColor(COLOR_BTNFACE)
                     ? 1
                     : 0;
    EXPECT_GT(drawn, 3);

    // With "Use Workspace" on, the close keeps the bars in the workspace and the next run finds
    // them as they were left.
    EXPECT_EQ(desktop->Close(), 0);
    // The restart brings up a new frame with new bars. The manager is fetched again and the bar is
    // looked up as restored; userInterface belongs to the first run and must not be used from here
    // on.
    Restart();
    ASSERT_TRUE(StartReplaying());
    manager = desktop->Frame().GetToolBarManager();
    TkCustomToolBar* restored = Bar(ID_BAR_USER_INTERFACE);
    ASSERT_EQ(restored->GetButtonCount(), buttons + 1);
    EXPECT_EQ(restored->GetButtonCommand(buttons), 174u);
    EXPECT_FALSE(IsWindowVisible(Bar(ID_BAR_PRINT)->m_hWnd));
}

} // namespace
} // namespace vq::test
