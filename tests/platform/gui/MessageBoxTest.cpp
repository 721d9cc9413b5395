/*
 * Opens real message boxes on an offscreen screen and checks what they show, where they open, what
 * they answer and what they leave behind. MessageBox does not return until the box is answered, so
 * a test first hands Play a step; that step runs while the box is up, gets its window, notes what
 * it needs and gives the input that ends it. The answer and the noted values are compared after
 * the call returns. Anything read from the box's window has to be taken inside the step, since the
 * window is gone afterwards.
 */
#include "platform/gui/MessageBox.h"

#include "ClassicDialogFixture.h"
#include "platform/gui/CaptionButtons.h"
#include "platform/gui/ClassicDialog.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ModalLoops.h"

#include <QTimer>
#include <cstdlib>

namespace vq::test {
namespace {

class MessageBoxTest : public ClassicDialogTest {
protected:
    // The box's window and what it showed, noted on its first idle turn.
    struct BoxLook {
        HWND box = 0;
        std::vector<std::string> buttons;
        // The text of the control with the focus.
        std::string focus;
        bool focusIsDefault = false;
    };

    // Works only while the box is up: the button list comes from its live children in child order,
    // and the focus is gone from them once it closes.
    static BoxLook Look(HWND box) {
        BoxLook look{box};
        for (HWND b : ChildrenOf(box, "Button"))
            look.buttons.push_back(TextOf(b));
        const HWND focus = GetFocus();
        // A focus outside the box, such as one left in the owner, gives an empty text, which then
        // fails the comparison with the first button.
        look.focus = GetParent(focus) == box ? TextOf(focus) : "";
        // A push button reports DLGC_DEFPUSHBUTTON only while it is the default one, so asking the
        // focused control checks both states on the same button.
        look.focusIsDefault = (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
        return look;
    }

    static POINT Centre(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // How many pixels of the colour the window's client area shows within a square at its top left.
    static int Count(HWND window, COLORREF colour, int side) {
        // Pixel is given offsets from the window's outer corner, so the client origin is turned
        // into such an offset first. With a frame of 3 and a caption of 18 pixels, client pixel
        // (0, 0) is read at (3, 21).
        POINT origin{};
        ClientToScreen(window, &origin);
        RECT outer;
        GetWindowRect(window, &outer);
        int n = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                n += OffscreenHarness::Pixel(window, origin.x - outer.left + x, origin.y - outer.top + y) == colour;
        return n;
    }
};

// Every type of box shows its buttons in order with the first one focused and default, and is
// answered by Enter, Escape, a button's letter typed alone or with Alt, and its close box.
TEST_F(MessageBoxTest, EachTypeAnswersEnterEscapeLettersAndItsCloseBox) {
    struct Case {
        UINT type;
        std::vector<std::string> buttons;
        int enter;
        int escape;
        // Zero for a box with no letter to try; the loop then skips both letter runs and
        // letterAnswer is not used.
        char letter;
        int letterAnswer;
    };
    // Escape gives Cancel where there is such a button, No in a Yes/No box and OK where OK is the
    // only one. The letters come in both cases, 'n' and 'N', because a mnemonic ignores case.
    const Case cases[] = {
        {MB_OK, {"OK"}, IDOK, IDOK, 0, 0},
        {MB_OKCANCEL, {"OK", "Cancel"}, IDOK, IDCANCEL, 0, 0},
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, IDYES, IDCANCEL, 'n', IDNO},
        {MB_YESNO, {"&Yes", "&No"}, IDYES, IDNO, 'N', IDNO},
        {MB_RETRYCANCEL, {"&Retry", "Cancel"}, IDRETRY, IDCANCEL, 'r', IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.front() + " box");
        BoxLook look;
        Play({[&](HWND box) {
            look = Look(box);
            Key(VK_RETURN);
        }});
        EXPECT_EQ(MessageBox(owner, "Go on?", "Vorquel", c.type), c.enter);
        EXPECT_EQ(look.buttons, c.buttons);
        EXPECT_EQ(look.focus, c.buttons.front());
        EXPECT_TRUE(look.focusIsDefault);
        // The handle was kept past the box's life just to show that its window is destroyed by the
        // time the call returns.
        EXPECT_FALSE(IsWindow(look.box));

        Play({[](HWND) { Key(VK_ESCAPE); }});
        EXPECT_EQ(MessageBox(owner, "Go on?", "Vorquel", c.type), c.escape);

        Play({[](HWND box) {
            const std::vector<CaptionButton> boxes = GetCaptionButtons(box);
            // The close box is the only caption button, so boxes[0] below is the one to click.
            ASSERT_EQ(boxes.size(), 1u);
            RECT w;
            GetWindowRect(box, &w);
            // The button's rectangle is relative to the window's outer corner, so the corner is
            // added to get the screen point the mouse needs.
            const POINT at{w.left + (boxes[0].rect.left + boxes[0].rect.right) / 2,
                           w.top + (boxes[0].rect.top + boxes[0].rect.bottom) / 2};
            OffscreenHarness::MousePress(at);
            OffscreenHarness::MouseRelease(at);
        }});
        EXPECT_EQ(MessageBox(owner, "Go on?", "Vorquel", c.type), c.escape);

        if (!c.letter) continue;
        Play({[&](HWND) { Char(c.letter); }});
        EXPECT_EQ(MessageBox(owner, "Go on?", "Vorquel", c.type), c.letterAnswer);
        // WM_SYSCHAR is what Alt with a letter produces. It is posted, not sent, so the box's loop
        // takes it from the queue as it would a typed key.
        Play({[&](HWND) { PostMessage(GetFocus(), WM_SYSCHAR, WPARAM(c.letter), 0); }});
        EXPECT_EQ(MessageBox(owner, "Go on?", "Vorquel", c.type), c.letterAnswer);
    }
    // A modal box disables its owner while it is up and must enable it again, or the owner would
    // no longer take input.
    EXPECT_TRUE(ownerEnabledWhileUp == false);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// A click on a button answers it; the focus goes back where it was before the box.
TEST_F(MessageBoxTest, AClickAnswersAndTheFocusComesBack) {
    const HWND field = Make("Spy", WS_CHILD | WS_VISIBLE, {10, 10, 100, 30}, owner);
    SetFocus(field);
    Play({[](HWND box) { ClickMiddle(GetDlgItem(box, IDNO)); }});
    // The box is given a child window as its owner, yet afterwards the top-level window is active
    // again and the child has the focus.
    EXPECT_EQ(MessageBox(field, "Delete it?", "Vorquel", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(MessageBoxTest, OpensCentredOverItsOwnerOrTheScreenAndStaysOnTheScreen) {
    const POINT screenCentre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    struct Case {
        const char* name;
        RECT ownerRect;
        bool hasOwner;
    };
    // The small owner, 60 by 40, has its centre at (330, 220), and the box may overhang it on all
    // sides. The last owner's centre is (-100, -50), so a box centred there would start off the
    // screen.
    const Case cases[] = {
        {"over its owner", {60, 40, 560, 440}, true},
        {"over a small owner", {300, 200, 360, 240}, true},
        {"ownerless", {}, false},
        {"over an owner half off the screen", {-300, -200, 100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWindow(owner, c.ownerRect.left, c.ownerRect.top, c.ownerRect.Width(), c.ownerRect.Height(), TRUE);
        RECT box{};
        POINT centre{};
        // The position is noted before the key is given, as the key closes the box.
        const auto note = [&](HWND shown) {
            GetWindowRect(shown, &box);
            centre = Centre(shown);
            Key(VK_RETURN);
        };
        if (c.hasOwner) {
            Play({note});
            MessageBox(owner, "Centred?", "Vorquel", MB_OK);
        } else {
            // Without an owner nobody hears the box's idle turns: a timer acts once it is up.
            QTimer::singleShot(0, [&] { note(GetActiveWindow()); });
            MessageBox(0, "Centred?", "Vorquel", MB_OK);
        }
        const POINT expected = c.hasOwner ? Centre(owner) : screenCentre;
        // A negative left edge marks the owner half off the screen, whose box must be pushed to
        // the corner. The others may miss the centre by one pixel, because halving an odd size
        // rounds.
        if (c.ownerRect.left >= 0) {
            EXPECT_LE(std::abs(centre.x - expected.x), 1);
            EXPECT_LE(std::abs(centre.y - expected.y), 1);
        } else {
            EXPECT_EQ(box.left, 0);
            EXPECT_EQ(box.top, 0);
        }
    }
}

// The box in the classic look: its icon drawn in its colours beside the text, which is never cut,
// and a long text wrapped to fit the screen. The screenshots show each icon.
TEST_F(MessageBoxTest, ShowsItsIconBesideTheWholeText) {
    struct Case {
        const char* file;
        UINT type;
        // The colour counted in the 50 pixel square at the top left, and the least number of its
        // pixels there; zero means the colour must not occur at all.
        COLORREF mark;
        int marked;
        const char* text;
    };
    const std::string longText =
        "Fatal Error 802 - Database access error. : file is not a database. The configuration database cannot be "
        "loaded, and the program ends. Choose another database at the next start, or restore this one from its "
        "copy.";
    // A path no line can break, as wide as most of the screen.
    const std::string longWord = "Cannot open /" + std::string(std::size_t(GetSystemMetrics(SM_CXSCREEN) / 9), 'x');
    const Case cases[] = {
        {"message-box-question.png", MB_YESNO | MB_ICONQUESTION, RGB(0, 0, 255), 20,
         "/home/user/VorquelConfig.vqd not found. Create it?"},
        {"message-box-error.png", MB_OK | MB_ICONERROR, RGB(255, 0, 0), 300, longText.c_str()},
        {"message-box-warning.png", MB_OKCANCEL | MB_ICONWARNING, RGB(255, 255, 0), 150, "Invalid IP address(es) configured"},
        {"message-box-information.png", MB_OK | MB_ICONINFORMATION, RGB(0, 0, 255), 20, "Device not found"},
        {"message-box-plain.png", MB_RETRYCANCEL, RGB(0, 0, 255), 0, "A & B\ton two\nlines"},
        {"message-box-long-word.png", MB_OK | MB_ICONERROR, RGB(255, 0, 0), 300, longWord.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Play({[&](HWND box) {
            EXPECT_EQ(TextOf(box), "Vorquel");
            if (c.marked)
                EXPECT_GE(Count(box, c.mark, 50), c.marked);
            else
                EXPECT_EQ(Count(box, c.mark, 50), 0);
            const HWND label = GetDlgItem(box, kMessageBoxTextId);
            EXPECT_EQ(TextOf(label), c.text);
            RECT shown;
            GetClientRect(label, &shown);
            HDC dc = GetDC(label);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(label, WM_GETFONT, 0, 0)));
            // DT_CALCRECT draws nothing and returns the size the text needs at the label's width.
            // A word wider than that limit widens the rectangle, so the width check catches a cut
            // word and the height check a cut line. The label's own font is selected first, since
            // a new DC would measure in another one.
            RECT needed{0, 0, shown.Width(), 0};
            DrawText(dc, c.text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            EXPECT_LE(needed.Width(), shown.Width());
            EXPECT_LE(needed.Height(), shown.Height());
            RECT outer;
            GetWindowRect(box, &outer);
            EXPECT_GE(outer.left, 0);
            EXPECT_LE(outer.right, GetSystemMetrics(SM_CXSCREEN));
            Shoot(box, c.file);
            Key(VK_ESCAPE);
        }});
        MessageBox(owner, c.text, "Vorquel", c.type);
    }
}

TEST_F(MessageBoxTest, ABoxGoesWithItsOwnerAndItsLoopEnds) {
    HWND shown = 0;
    Play({[&](HWND box) {
        shown = box;
        DestroyWindow(owner);
    }});
    // A Yes/No box has no Cancel button, so IDCANCEL can only mean that the loop ended without an
    // answer.
    EXPECT_EQ(MessageBox(owner, "Still here?", "Vorquel", MB_YESNO), IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsWindow(shown));
}

TEST_F(MessageBoxTest, StoppingTheProgramEndsTheBoxAsCancel) {
    Play({[](HWND) { EndModalLoops([] {}); }});
    EXPECT_EQ(MessageBox(owner, "Still here?", "Vorquel", MB_YESNO), IDCANCEL);
    // A box asked for while the program stops does not wait for an answer.
    EXPECT_EQ(MessageBox(owner, "Still here?", "Vorquel", MB_OK), IDCANCEL);
    // The ending state outlasts the first box, as the second call shows. Without this reset, boxes
    // in later tests would also return at once.
    ResetModalLoopEnding();
}

} // namespace
} // namespace vq::test
