/*
 * Drives Button and Static controls with simulated mouse and keyboard input and with direct
 * messages, then checks their clicks, states, drawing and fonts. The fixture puts a push button
 * and a plain sibling into a popup, and the button's notifications are found among the messages
 * recorded in seen. Simulated input takes effect once RunUntilIdle has worked through the queue,
 * whereas SendMessage acts at once. Tests about looks read pixels from the windows' images.
 */
#include "WindowFixture.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/StandardControls.h"

#include <cstring>

namespace vq::test {
namespace {

// The popup sits at the screen's origin, so positions within it are also screen positions. The
// button covers x 10 to 70 and y 10 to 34: {20, 20} hits it, while {120, 20} lies outside it and
// on the sibling.
class ButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
        button = Make("Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 10, 70, 34}, top, 0, 5);
        other = Make("Spy", WS_CHILD | WS_VISIBLE, {100, 10, 150, 60}, top, 0, 2);
        OffscreenHarness::RunUntilIdle();
        // Forgets the messages of creation and first paint, so each test starts with an empty
        // record.
        seen.clear();
    }

    // Counts since seen was last cleared. A click is a WM_COMMAND to the parent with the control's
    // id 5 in the low word, BN_CLICKED in the high word and the button's handle in lParam.
    int Clicks() const {
        int clicks = 0;
        for (const auto& s : seen)
            if (s.window == top && s.message == WM_COMMAND && s.wParam == WPARAM(MAKELPARAM(5, BN_CLICKED)) &&
                HWND(s.lParam) == button)
                ++clicks;
        return clicks;
    }

    // Masked because the state also carries the check and focus bits.
    bool Pushed() const { return (SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

    HWND top = 0;
    HWND button = 0;
    HWND other = 0;
};

TEST_F(ButtonTest, AClickCountsOnlyWhenReleasedInsideWithTheCaptureHeld) {
    // Press, leave (drawn released), come back, release: one click.
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(Pushed());
    EXPECT_EQ(GetCapture(), button);
    EXPECT_EQ(GetFocus(), button);
    // The pointer is now over the sibling, but the capture still sends the move to the button,
    // which is how it learns to draw itself released.
    OffscreenHarness::MouseMove({120, 20}, Qt::LeftButton);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(Pushed());
    OffscreenHarness::MouseMove({30, 20}, Qt::LeftButton);
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(Pushed());
    OffscreenHarness::MouseRelease({30, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(Clicks(), 1);

    // Released outside: none.
    seen.clear();
    OffscreenHarness::MousePress({20, 20});
    // Queued right behind the press, so both are handled in one run with no idle time between
    // them.
    OffscreenHarness::MouseRelease({120, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(GetCapture(), HWND(0));

    // Another window took the capture meanwhile: none, and the button is released.
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::RunUntilIdle();
    SetCapture(other);
    // Checked without running the queue: losing the capture releases the button at once.
    EXPECT_FALSE(Pushed());
    // The release is over the button, but the sibling holds the capture, so no click may follow.
    OffscreenHarness::MouseRelease({20, 20});
    OffscreenHarness::RunUntilIdle();
    ReleaseCapture();
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonTest, TheSpaceBarClicksOnKeyUp) {
    SetFocus(button);
    OffscreenHarness::Key(Qt::Key_Space, Qt::NoModifier, " ", true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(Pushed());
    // Pressing the key only pushes the button in; the notification waits for the key to come up.
    EXPECT_EQ(Clicks(), 0);
    OffscreenHarness::Key(Qt::Key_Space, Qt::NoModifier, " ", false);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheirParentToDrawEachStateAndFocusChange) {
    std::vector<std::pair<UINT, UINT>> draws;
    // Answers only WM_DRAWITEM sent to the popup; returning false leaves other messages to their
    // usual handling. The item rectangle is in the button's own coordinates, so it starts at 0, 0
    // and measures 70 - 10 = 60 by 34 - 10 = 24.
    hook = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (h != top || m != WM_DRAWITEM) return false;
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(item->CtlType, ODT_BUTTON);
        EXPECT_EQ(item->hwndItem, button);
        EXPECT_EQ(item->rcItem, (RECT{0, 0, 60, 24}));
        draws.emplace_back(item->itemAction, item->itemState);
        r = TRUE;
        return true;
    };
    SendMessage(button, BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    // The queue is run after each change so that its drawing is done before the next one;
    // otherwise several changes could merge into one paint.
    OffscreenHarness::RunUntilIdle();
    SetFocus(button);
    OffscreenHarness::RunUntilIdle();
    SendMessage(button, BM_SETSTATE, TRUE, 0);
    OffscreenHarness::RunUntilIdle();
    SetFocus(other);
    OffscreenHarness::RunUntilIdle();
    EnableWindow(button, FALSE);
    OffscreenHarness::RunUntilIdle();
    // The pairs are in the order drawn. A pure focus change asks for ODA_FOCUS, other changes for
    // the whole button. The pushed state set by BM_SETSTATE outlasts both the loss of focus and
    // the disabling, so ODS_SELECTED stays to the end.
    const std::vector<std::pair<UINT, UINT>> expected{
        {ODA_DRAWENTIRE, 0},
        {ODA_FOCUS, ODS_FOCUS},
        {ODA_DRAWENTIRE, ODS_FOCUS | ODS_SELECTED},
        {ODA_FOCUS, ODS_SELECTED},
        {ODA_DRAWENTIRE, ODS_SELECTED},
        {ODA_DRAWENTIRE, ODS_SELECTED | ODS_DISABLED},
    };
    EXPECT_EQ(draws, expected);
}

TEST_F(ButtonTest, DialogCodesAndChecks) {
    // The dialog code tells a dialog what kind of button it has, and it must follow the current
    // style, since one window is switched through all the types. Check boxes and owner-drawn
    // buttons report no more than DLGC_BUTTON.
    const struct {
        DWORD type;
        LRESULT code;
    } cases[] = {{BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
                 {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
                 {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
                 {BS_AUTOCHECKBOX, DLGC_BUTTON},
                 {BS_OWNERDRAW, DLGC_BUTTON}};
    for (const auto& c : cases) {
        SendMessage(button, BM_SETSTYLE, c.type, FALSE);
        EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), c.code) << c.type;
    }
    SendMessage(button, BM_SETSTYLE, BS_AUTOCHECKBOX, FALSE);
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    // BM_CLICK notifies the parent just as a user's click does, once for checking and once for
    // unchecking.
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(ButtonTest, AnAutoRadioButtonTakesTheCheckFromTheRestOfItsGroupOnly) {
    // Two groups of radio buttons, each starting at a WS_GROUP button; a check box in the first.
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    // Groups follow the order of the siblings, not their positions: a, box and b form the first, c
    // and d the second.
    const HWND a = Make("Button", radio | WS_GROUP, {10, 40, 60, 55}, top, 0, 11);
    const HWND box = Make("Button", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, {10, 55, 60, 70}, top, 0, 12);
    const HWND b = Make("Button", radio, {10, 70, 60, 85}, top, 0, 13);
    const HWND c = Make("Button", radio | WS_GROUP, {70, 40, 120, 55}, top, 0, 14);
    const HWND d = Make("Button", radio, {70, 55, 120, 70}, top, 0, 15);
    // BM_SETCHECK changes only the window it is sent to, so both groups start with a checked
    // button and any later loss comes from a click.
    for (HWND w : {a, box, c})
        SendMessage(w, BM_SETCHECK, BST_CHECKED, 0);
    const auto checked = [](HWND w) { return SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED; };

    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_TRUE(checked(b));
    EXPECT_FALSE(checked(a)) << "same group";
    EXPECT_TRUE(checked(box)) << "a check box is no radio button";
    EXPECT_TRUE(checked(c)) << "the next group starts at its WS_GROUP button";

    // The last group runs to the last sibling; the user's click takes the same way.
    RECT r;
    // Mouse positions are given on the screen, so the window's rectangle is read in screen
    // coordinates and the click lands 5 pixels inside its corner.
    GetWindowRect(d, &r);
    OffscreenHarness::MousePress({r.left + 5, r.top + 5});
    OffscreenHarness::MouseRelease({r.left + 5, r.top + 5});
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(checked(d));
    EXPECT_FALSE(checked(c));
    // The click in the second group must not disturb the first.
    EXPECT_TRUE(checked(b));
}

// Rows of the window's image, inside its edges, where text-coloured pixels are.
int TextRows(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    int rows = 0;
    // Leaves out 3 pixels on each side so that the border does not count as text. In a window 55
    // high, rows 3 to 51 are looked at.
    for (int y = 3; y < r.Height() - 3; ++y) {
        bool text = false;
        for (int x = 3; x < r.Width() - 3 && !text; ++x)
            text = OffscreenHarness::Pixel(window, x, y) == RGB(0, 0, 0);
        // Adds 1 for a row with at least one black pixel, however many it has, so the result
        // follows the height of the text and not its length.
        rows += text;
    }
    return rows;
}

// The drawer of an owner-drawn button reads the font back with WM_GETFONT.
TEST_F(ButtonTest, AGroupBoxAboveTheControlsItFramesLeavesThemSeenAndClickable) {
    // Taken before the group box exists, as the reference for the pixels compared below.
    const QImage before = OffscreenHarness::Composite(top);
    const HWND group = Make("Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, {2, 0, 90, 60}, top, 0, 9);
    SetWindowText(group, "Group");
    // First among the siblings, as a group box written before its controls in a dialog.
    SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    OffscreenHarness::RunUntilIdle();
    // The rest of the test means something only if the group box really comes before the button it
    // surrounds.
    ASSERT_EQ(GetWindow(top, GW_CHILD), group);

    const QImage after = OffscreenHarness::Composite(top);
    // Three points from the button's top left corner to its bottom right, all within the group
    // box's rectangle.
    for (const QPoint at : {QPoint(10, 10), QPoint(40, 22), QPoint(69, 33)})
        EXPECT_EQ(after.pixel(at), before.pixel(at)) << "the button is drawn over at " << at.x() << "," << at.y();
    EXPECT_NE(after.pixel(2, 30), before.pixel(2, 30)) << "the group box's own frame is drawn";

    // WindowFromPoint skips the group box, so the button inside it and the popup behind it are
    // found. ChildWindowFromPoint goes by rectangles alone and still returns the group box.
    EXPECT_EQ(WindowFromPoint({40, 22}), button);
    EXPECT_EQ(WindowFromPoint({5, 45}), top) << "the mouse passes over the group box";
    EXPECT_EQ(ChildWindowFromPoint(top, {5, 45}), group);
    OffscreenHarness::MousePress({40, 22});
    OffscreenHarness::MouseRelease({40, 22});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, ButtonsAndStaticsDrawTheirTextInTheFontTheyAreGiven) {
    const HWND push = Make("Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 40, 110, 95}, top, 0, 6);
    const HWND label = Make("Static", WS_CHILD | WS_VISIBLE, {120, 40, 195, 95}, top, 0, 7);
    LOGFONT lf;
    // A negative height asks for characters 30 units high, not counting the internal leading that
    // a positive height would include.
    lf.lfHeight = -30;
    std::strcpy(lf.lfFaceName, "Arial");
    const HFONT large = CreateFontIndirect(lf);
    for (HWND w : {push, label}) {
        SetWindowText(w, "Wg");
        OffscreenHarness::RunUntilIdle();
        const int standard = TextRows(w);
        ASSERT_GT(standard, 0);

        // Without the redraw flag the new face shows at the next paint.
        SendMessage(w, WM_SETFONT, WPARAM(large), FALSE);
        // The font is already recorded although the image is unchanged, as the equal row count
        // below shows.
        EXPECT_EQ(SendMessage(w, WM_GETFONT, 0, 0), LRESULT(large));
        EXPECT_EQ(TextRows(w), standard);
        SendMessage(w, WM_SETFONT, WPARAM(large), TRUE);
        // No queue run is needed here: with the redraw flag the new text is in the image when the
        // call returns.
        EXPECT_GT(TextRows(w), standard + 10);

        // A font of 0 brings back the standard face, and the row count returns to its first value.
        SendMessage(w, WM_SETFONT, 0, TRUE);
        EXPECT_EQ(SendMessage(w, WM_GETFONT, 0, 0), 0);
        EXPECT_EQ(TextRows(w), standard);
    }

    // A handle that is no font is refused; a font deleted while set leaves the standard face.
    SendMessage(push, WM_SETFONT, WPARAM(large), TRUE);
    SendMessage(push, WM_SETFONT, WPARAM(GetStockObject(WHITE_BRUSH)), TRUE);
    EXPECT_EQ(SendMessage(push, WM_GETFONT, 0, 0), LRESULT(large));
    const int withLarge = TextRows(push);
    DeleteObject(large);
    // Forces a paint after the deletion, so that the count below reads a new image and not the one
    // drawn with the large font.
    InvalidateRect(push, nullptr, TRUE);
    UpdateWindow(push);
    EXPECT_LT(TextRows(push), withLarge);
}

} // namespace
} // namespace vq::test
