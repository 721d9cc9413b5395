/*
 * Exercises modal dialogs without a user: each test builds a dialog from an in-memory template and
 * lets its own message loop drive the scenario. When that loop goes idle, the owner window
 * receives WM_ENTERIDLE and runs the next step of a script, which types, presses keys or ends the
 * dialog. Steps mostly post input, so it is handled after the step returns and the loop resumes.
 * Message boxes are diverted to a recording provider, which the fixture installs before each test
 * and removes afterwards. Results are checked once DoModal has returned.
 */
#include "platform/classlib/Dialog.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/CaptionButtons.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/OffscreenHarness.h"
#include "tests/support/TestPaths.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vq {
namespace {

inline constexpr UINT WM_ENTERIDLE = 0x0121;

// An edit stand-in: typed characters append to its text; it remembers the last selection asked.
std::vector<std::pair<HWND, LPARAM>> selections;
// Appends by reading the whole text back and setting it again, so text that does not fit the
// 64-byte buffer would be cut at the next character. Control characters below the space, such as
// the 13 of Enter, add nothing and go to the default procedure.
LRESULT TestEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam >= ' ') {
        char text[64] = {};
        GetWindowText(window, text, int(sizeof text) - 1);
        std::string s = text;
        s += char(wParam);
        SetWindowText(window, s.c_str());
        return 0;
    }
    // Recorded in a global because a window procedure has no test object to reach; the message
    // still goes on to the default handling.
    if (message == EM_SETSEL) selections.emplace_back(window, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

class ScriptedMessageBox : public MessageBoxProvider {
public:
    struct Shown {
        std::string text;
        UINT type;
    };
    std::vector<Shown> shown;
    // Every box gets this same answer until a test changes it.
    int answer = IDNO;
    int Show(HWND, const std::string& text, const std::string&, UINT type) override {
        shown.push_back({text, type});
        return answer;
    }
};

// The owner answers for the user each time the dialog's loop goes idle.
class Owner : public CWnd {
    VQ_DECLARE_MESSAGE_MAP()
public:
    // Step i runs at idle number i, counted from zero; idles past the end of the script do
    // nothing, so the last step must leave something behind that ends the dialog.
    std::vector<std::function<void(HWND)>> script;
    int idles = 0;
    // Turns false at the first idle that finds the owner disabled and stays false from then on.
    bool enabledWhileIdle = true;
    LRESULT OnEnterIdle(WPARAM, LPARAM dialog) {
        enabledWhileIdle = enabledWhileIdle && IsWindowEnabled(m_hWnd);
        // The count goes up only after the step returns, so a step that itself let the loop go
        // idle again would be entered a second time.
        if (std::size_t(idles) < script.size()) script[std::size_t(idles)](HWND(dialog));
        ++idles;
        return 0;
    }
};
VQ_BEGIN_MESSAGE_MAP(Owner, CWnd)
VQ_ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
VQ_END_MESSAGE_MAP()

DialogTemplate Fields(int count) {
    DialogTemplate t;
    t.caption = "Fields";
    t.rect = {20, 20, 220, 160};
    // Fields sit 25 apart and are 20 high, with ids from 10 up. For i = 2 the id is 12 and the
    // rectangle {10, 60, 110, 80}.
    for (int i = 0; i < count; ++i)
        t.items.push_back(
            {"TestEdit", "", UINT(10 + i), WS_VISIBLE | WS_TABSTOP, {10, 10 + 25 * i, 110, 30 + 25 * i}});
    t.items.push_back(
        {"Button", "OK", UINT(IDOK), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {120, 10, 190, 34}});
    t.items.push_back({"Button", "Cancel", UINT(IDCANCEL), WS_VISIBLE | WS_TABSTOP, {120, 40, 190, 64}});
    return t;
}

class NameDialog : public CDialog {
public:
    using CDialog::CDialog;
    std::string name;
    // One routine serves both directions: the exchange object decides whether the name fills
    // control 10 or is read from it.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, name); }
};

class NumbersDialog : public CDialog {
public:
    using CDialog::CDialog;
    // Starts inside the permitted 1 to 10, and a member still at 3 afterwards shows that its field
    // was not stored.
    int values[3] = {3, 3, 3};
    void DoDataExchange(CDataExchange* dx) override {
        for (int i = 0; i < 3; ++i) {
            DDX_Text(dx, UINT(10 + i), values[i]);
            // The check must directly follow the transfer of the same field, since a failure is
            // reported against the control exchanged last.
            DDV_MinMaxInt(dx, values[i], 1, 10);
        }
    }
};

class DialogTest : public ::testing::Test {
protected:
    // The window class has to exist before any dialog creates its fields, and the selections are
    // global, so those of an earlier test must be dropped. The former provider is kept for
    // TearDown, because the replacement is a member and dies with the fixture.
    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = TestEditProc;
        wc.lpszClassName = "TestEdit";
        RegisterClass(wc);
        selections.clear();
        previous = SetMessageBoxProvider(&boxes);
        ASSERT_TRUE(
            owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    }
    void TearDown() override { SetMessageBoxProvider(previous); }

    // Going through unsigned char keeps a character above 127 from being sign-extended into a huge
    // WPARAM.
    static void Type(HWND control, const std::string& text) {
        for (const char c : text)
            PostMessage(control, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
    }
    // Posted rather than sent, so that the key passes through the dialog's loop, where Enter,
    // Escape and the like are handled.
    static void Key(HWND control, int key) { PostMessage(control, WM_KEYDOWN, WPARAM(key), 0); }

    ScriptedMessageBox boxes;
    MessageBoxProvider* previous = nullptr;
    Owner owner;
};

TEST_F(DialogTest, MessageBoxesGoThroughTheInstalledProvider) {
    EXPECT_EQ(MessageBox(owner.m_hWnd, "Delete it?", "Vorquel", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Delete it?");
    EXPECT_EQ(boxes.shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
}

TEST_F(DialogTest, AModalDialogRunsItsOwnLoopWithTheOwnerDisabled) {
    NameDialog dialog(Fields(1), &owner);
    owner.script = {[](HWND d) {
        // The first field has the focus without any help from the script, being the first tab stop
        // in the template.
        HWND edit = GetDlgItem(d, 10);
        EXPECT_EQ(GetFocus(), edit);
        Type(edit, "hi");
        Key(edit, VK_RETURN);
    }};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, "hi");
    EXPECT_GE(owner.idles, 1);
    EXPECT_FALSE(owner.enabledWhileIdle);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
    EXPECT_EQ(dialog.m_hWnd, HWND(0));

    // Any code given to EndDialog comes back from DoModal.
    NameDialog ended(Fields(1), &owner);
    // Without this reset the count left by the first dialog would skip the only step, and nothing
    // would end the second dialog.
    owner.idles = 0;
    owner.script = {[&](HWND) { ended.EndDialog(42); }};
    EXPECT_EQ(ended.DoModal(), 42);
}

// Notes the system commands its window is given.
class CommandedDialog : public NameDialog {
public:
    using NameDialog::NameDialog;
    std::vector<WPARAM> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The system keeps the low four bits of this parameter for itself, so they are masked off
        // before comparing. The command is noted before it is passed on, as handling it may close
        // the dialog.
        if (message == WM_SYSCOMMAND) commands.push_back(wParam & 0xFFF0);
        return NameDialog::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DialogTest, APressOnTheCaptionsCloseBoxCancelsTheDialog) {
    DialogTemplate t = Fields(1);
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    CommandedDialog dialog(t, &owner);
    owner.script = {[](HWND d) {
        const std::vector<CaptionButton> captionBoxes = GetCaptionButtons(d);
        ASSERT_EQ(captionBoxes.size(), 1u);
        EXPECT_EQ(captionBoxes[0].hit, HTCLOSE);
        EXPECT_TRUE(OffscreenHarness::SaveScreenshot(d, test::TestPath("VQ_TEST_OUTPUT_DIR") + "/caption-buttons-dialog.png"));
        RECT w;
        GetWindowRect(d, &w);
        // The button's rectangle is relative to the window's corner, while mouse input uses screen
        // coordinates. A box from 180 to 200 in a window at 20 is pressed at 20 + 190 = 210.
        const POINT at{w.left + (captionBoxes[0].rect.left + captionBoxes[0].rect.right) / 2,
                       w.top + (captionBoxes[0].rect.top + captionBoxes[0].rect.bottom) / 2};
        OffscreenHarness::MousePress(at);
        OffscreenHarness::MouseRelease(at);
    }};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.commands, std::vector<WPARAM>{SC_CLOSE});
}

TEST_F(DialogTest, AModalDialogGoesWithItsOwnerAndItsLoopEnds) {
    NameDialog dialog(Fields(1), &owner);
    HWND window = 0;
    // The second step is there to be missed: if the loop survived its owner and went idle again,
    // the dialog would end with IDOK instead of -1 and the idle count would be 2.
    owner.script = {[&](HWND d) {
                        window = d;
                        DestroyWindow(owner.m_hWnd);
                    },
                    [&](HWND) { dialog.EndDialog(IDOK); }};
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(owner.idles, 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.m_hWnd, HWND(0));
}

// A control that notes what passes its PreTranslateMessage.
class Watcher : public CWnd {
public:
    std::vector<UINT> pretranslated;
    BOOL PreTranslateMessage(MSG* msg) override {
        // Noted before the base class sees it, so a message is recorded whether or not it is then
        // consumed.
        pretranslated.push_back(msg->message);
        return CWnd::PreTranslateMessage(msg);
    }
};

TEST_F(DialogTest, TheDialogsWindowsPretranslateTheirMessagesUnderItsLoop) {
    NameDialog dialog(Fields(1), &owner);
    Watcher field;
    // The field is subclassed first, so both posted messages find the watcher in place. If Enter
    // failed to close the dialog, the second step would end it with IDCANCEL and the test would
    // fail rather than hang.
    owner.script = {[&](HWND d) {
                        field.SubclassWindow(GetDlgItem(d, 10));
                        PostMessage(field.m_hWnd, WM_USER + 5, 0, 0);
                        Key(field.m_hWnd, VK_RETURN);
                    },
                    [&](HWND) { dialog.EndDialog(IDCANCEL); }};
    // The dialog's own keyboard handling still comes after the field's.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(field.pretranslated, (std::vector<UINT>{WM_USER + 5, WM_KEYDOWN}));
}

TEST_F(DialogTest, TheFirstFieldThatFailsStopsTheExchangeAndKeepsTheDialogOpen) {
    NumbersDialog dialog(Fields(3), &owner);
    HWND failed = 0;
    // The fields start out showing 3 and typing appends, so without clearing them the first would
    // read 35. Enter then starts the exchange: 5 is stored, "x" is no integer, and the 7 is never
    // reached.
    owner.script = {[](HWND d) {
                        for (UINT id = 10; id <= 12; ++id)
                            SetWindowText(GetDlgItem(d, int(id)), "");
                        Type(GetDlgItem(d, 10), "5");
                        Type(GetDlgItem(d, 11), "x");
                        Type(GetDlgItem(d, 12), "7");
                        Key(GetDlgItem(d, 12), VK_RETURN);
                    },
                    [&](HWND d) {
                        failed = GetFocus();
                        EXPECT_EQ(failed, GetDlgItem(d, 11));
                        Key(failed, VK_ESCAPE);
                    }};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.values[0], 5);
    EXPECT_EQ(dialog.values[1], 3);
    EXPECT_EQ(dialog.values[2], 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter an integer.");
    // Only the failing field was asked to select, with an end of -1, which stands for the end of
    // the text.
    EXPECT_EQ(selections, (std::vector<std::pair<HWND, LPARAM>>{{failed, -1}}));
}

TEST_F(DialogTest, AValueOutOfRangeKeepsTheMembersEarlierValue) {
    NumbersDialog dialog(Fields(3), &owner);
    // Calls the exchange directly instead of pressing OK. 11 is one above the limit and brings up
    // the single box; 4 passes, as do the other two fields still holding 3.
    owner.script = {[&](HWND d) {
        SetWindowText(GetDlgItem(d, 10), "11");
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        SetWindowText(GetDlgItem(d, 10), "4");
        EXPECT_TRUE(dialog.UpdateData(TRUE));
        dialog.EndDialog(IDOK);
    }};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.values[0], 4);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter an integer between 1 and 10.");
}

} // namespace
} // namespace vq
