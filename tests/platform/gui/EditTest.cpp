/*
 * Drives edit controls with key events and window messages and checks the text, the selection and
 * the notifications their parent receives. The fixture puts an edit inside a top window whose
 * messages land in seen, and Notes() picks the edit's notification codes out of that log in order.
 * Type() sends a press and a release and lets the event loop go idle, so results can be read at
 * once. Tests that replace the window procedure share two globals, which have to be set before
 * keys are typed; the old procedure is restored when they are done.
 */
#include "WindowFixture.h"
#include "platform/gui/QtControl.h"
#include "platform/gui/Help.h"
#include "platform/gui/StandardControls.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyleHints>
#include <QWidget>

namespace vq::test {
namespace {

class EditTest : public WindowTest {
protected:
    // The control classes are registered before the first Edit is made, and seen is cleared last
    // so that messages caused by creation and focus do not count in Notes().
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
        edit = Make("Edit", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, {10, 10, 150, 30}, top, 0, 7);
        SetFocus(edit);
        OffscreenHarness::RunUntilIdle();
        seen.clear();
    }

    std::vector<UINT> Notes() const {
        std::vector<UINT> out;
        // A notification is a WM_COMMAND with the control id in the low word of wParam, its code
        // in the high word and the control's window in lParam. The edits with id 8 that some tests
        // add stay out.
        for (const auto& s : seen)
            if (s.window == top && s.message == WM_COMMAND && HWND(s.lParam) == edit && LOWORD(s.wParam) == 7)
                out.push_back(HIWORD(s.wParam));
        return out;
    }

    std::string Text() const {
        char buffer[64];
        GetWindowText(edit, buffer, sizeof buffer);
        return buffer;
    }

    std::pair<std::uint32_t, std::uint32_t> Selection() const {
        std::uint32_t from = 0, to = 0;
        SendMessage(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
        return {from, to};
    }

    // The text is the character the key produces, empty for keys such as Delete. The loop runs
    // until idle at the end, so on return the posted messages have been handled too.
    static void Type(int key, const char* text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        OffscreenHarness::Key(key, modifiers, QString::fromUtf8(text), true);
        OffscreenHarness::Key(key, modifiers, QString::fromUtf8(text), false);
        OffscreenHarness::RunUntilIdle();
    }

    HWND top = 0;
    HWND edit = 0;
};

TEST_F(EditTest, TypingReportsUpdateThenChangePerCharacterAndSettersReportNothing) {
    Type(Qt::Key_A, "a");
    Type(Qt::Key_B, "b");
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Notes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));

    seen.clear();
    // The degree sign takes two bytes in UTF-8, so the text is 4 bytes long: a at 0, the sign at 1
    // and 2, b at 3. Setting text also clears the modified flag that typing left.
    SetWindowText(edit, "a°b");
    SendMessage(edit, EM_SETSEL, 1, 3);
    SendMessage(edit, EM_LIMITTEXT, 4, 0);
    EXPECT_TRUE(Notes().empty());
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(GetWindowTextLength(edit), 4);
    // Positions count bytes: the selection is the two bytes of "°".
    EXPECT_EQ(Selection(), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));

    // Typing over the selection fits the limit; a further character does not.
    Type(Qt::Key_C, "c");
    // The limit is 4 bytes. Typing c replaced the two selected bytes, giving acb at 3; d makes
    // acdb at 4; e finds no room and yields EN_MAXTEXT in place of the usual pair.
    Type(Qt::Key_D, "d");
    Type(Qt::Key_E, "e");
    EXPECT_EQ(Text(), "acdb");
    EXPECT_EQ(Notes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
}

TEST_F(EditTest, BackspaceIsACharacterAndDeleteAKey) {
    SetWindowText(edit, "abcd");
    SendMessage(edit, EM_SETSEL, 2, 2);
    Type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(Text(), "acd");
    Type(Qt::Key_Delete, "");
    EXPECT_EQ(Text(), "ad");
    EXPECT_EQ(Notes(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

    // Only the key message deletes: the character alone does nothing.
    SendMessage(edit, WM_CHAR, 0x7F, 0);
    EXPECT_EQ(Text(), "ad");
}

// A window procedure gets no context of its own, so the test leaves here the procedure to forward
// to and the list to fill. The list is a local of the test, so the subclass must be removed before
// that local goes.
WNDPROC original = nullptr;
std::vector<UINT>* passed = nullptr;

LRESULT SwallowX(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Drops only the character; the key-down of X still goes through, and since text comes from
    // WM_CHAR nothing is inserted.
    if (message == WM_CHAR && wParam == 'x') return 0;
    if (message == WM_KEYDOWN || message == WM_CHAR) passed->push_back(UINT(wParam));
    return CallWindowProc(original, window, message, wParam, lParam);
}

TEST_F(EditTest, ASubclassDecidesWhichKeysReachTheEdit) {
    std::vector<UINT> keys;
    passed = &keys;
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&SwallowX)));
    Type(Qt::Key_A, "a");
    Type(Qt::Key_X, "x");
    Type(Qt::Key_B, "b");
    EXPECT_EQ(Text(), "ab");

    OffscreenHarness::Key(Qt::Key_Shift, Qt::ShiftModifier, "", true);
    Type(Qt::Key_Left, "", Qt::ShiftModifier);
    OffscreenHarness::Key(Qt::Key_Shift, Qt::NoModifier, "", false);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Selection(), (std::pair<std::uint32_t, std::uint32_t>{1, 2}));
    EXPECT_NE(std::find(keys.begin(), keys.end(), UINT(VK_LEFT)), keys.end());
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(original));
}

// Counts the key-downs reaching the edit; past a few it stops passing them on, so a key that
// keeps coming back shows as a count instead of a hang.
LRESULT CountKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        passed->push_back(UINT(wParam));
        if (passed->size() > 4) return 0;
    }
    return CallWindowProc(original, window, message, wParam, lParam);
}

TEST_F(EditTest, AKeyTheEditIgnoresReachesItOnce) {
    for (const auto& [key, vk] : {std::pair{Qt::Key_Up, VK_UP}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Return, VK_RETURN}}) {
        std::vector<UINT> keys;
        passed = &keys;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&CountKeys)));
        Type(key, "");
        // One entry means the key arrived and did not come back; an empty list would fail as well.
        EXPECT_EQ(keys, std::vector<UINT>{UINT(vk)}) << "key " << vk;
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(original));
    }
}

TEST_F(EditTest, ClipboardAndReplacementEditsAreReported) {
    SetWindowText(edit, "hello");
    SendMessage(edit, EM_SETSEL, 0, 2);
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(), "llo");
    SendMessage(edit, EM_SETSEL, 3, 3);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "llohe");
    SendMessage(edit, EM_SETSEL, 0, -1);
    // TRUE makes the replacement undoable, which the WM_UNDO below relies on.
    SendMessage(edit, EM_REPLACESEL, TRUE, LPARAM("new"));
    EXPECT_EQ(Text(), "new");
    SendMessage(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "llohe");
    SendMessage(edit, EM_SETSEL, 0, 1);
    SendMessage(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(), "lohe");
    // Copying changes nothing.
    SendMessage(edit, WM_COPY, 0, 0);
    const std::vector<UINT> fiveEdits{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE,
                                      EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE};
    EXPECT_EQ(Notes(), fiveEdits);
}

TEST_F(EditTest, StylesFilterWhatIsTyped) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* kept;
    };
    // The filter works on typed characters: in a number field a1 leaves 1. The read-only edit
    // keeps the z set by SetWindowText, which typing and Backspace cannot change.
    for (const Case c : {Case{ES_NUMBER, "a1", "1"}, Case{ES_UPPERCASE, "ab", "AB"},
                         Case{ES_LOWERCASE, "AB", "ab"}, Case{ES_READONLY, "ab", "z"}}) {
        SCOPED_TRACE(c.kept);
        const HWND e = Make("Edit", WS_CHILD | WS_VISIBLE | c.style, {10, 40, 150, 60}, top, 0, 8);
        SetWindowText(e, c.style == ES_READONLY ? "z" : "");
        SetFocus(e);
        for (const char* p = c.typed; *p; ++p)
            SendMessage(e, WM_CHAR, WPARAM(*p), 0);
        if (c.style == ES_READONLY) SendMessage(e, WM_CHAR, VK_BACK, 0);
        char buffer[16];
        GetWindowText(e, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.kept);
        DestroyWindow(e);
    }
}

} // namespace
} // namespace vq::test

namespace vq::test {
namespace {

// Qt's widget never has Qt's focus, yet shows its caret while the edit's window has the focus.
TEST_F(EditTest, TheCaretShowsWhileTheWindowHasTheFocus) {
    // A caret that does not blink, so the test does not depend on how long it takes.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // The flash time belongs to the whole application, so the old value is put back at the end for
    // later tests. Zero stops the blinking.
    hints->setCursorFlashTime(0);
    for (const DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE)}) {
        SCOPED_TRACE(style);
        const HWND e = Make("Edit", WS_CHILD | WS_VISIBLE | style, {10, 40, 150, 70}, top, 0, 8);
        OffscreenHarness::RunUntilIdle();
        // Counts pixels darker than grey level 64 in a picture of the Qt widget. The edit holds no
        // text, so the zero count without focus shows that dark pixels seen later are the caret's.
        const auto darkPixels = [&] {
            const QImage image = QtControlOf(e)->grab().toImage();
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 64;
            return dark;
        };
        EXPECT_EQ(darkPixels(), 0);
        SetFocus(e);
        OffscreenHarness::RunUntilIdle();
        EXPECT_GT(darkPixels(), 0);
        SetFocus(top);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(darkPixels(), 0);
        DestroyWindow(e);
    }
    hints->setCursorFlashTime(flashTime);
}

} // namespace
} // namespace vq::test

namespace vq::test {
namespace {

TEST_F(EditTest, APasswordEditShowsItsCharacterAndKeepsItsText) {
    const HWND e = Make("Edit", WS_CHILD | WS_VISIBLE | ES_PASSWORD, {10, 40, 150, 60}, top, 0, 8);
    SetFocus(e);
    OffscreenHarness::RunUntilIdle();
    Type(Qt::Key_A, "a");
    Type(Qt::Key_B, "b");
    const auto* line = qobject_cast<QLineEdit*>(QtControlOf(e));
    ASSERT_NE(line, nullptr);
    struct Step {
        WPARAM set;
        const char* shown;
        WPARAM answered;
    };
    EXPECT_EQ(line->displayText(), "**");
    EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    // The character and the ES_PASSWORD style move together: 0 shows the text as ab and drops the
    // style, '*' brings both back.
    for (const Step step : {Step{'#', "##", '#'}, Step{0, "ab", 0}, Step{'*', "**", '*'}}) {
        SendMessage(e, EM_SETPASSWORDCHAR, step.set, 0);
        EXPECT_EQ(line->displayText(), step.shown);
        EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), LRESULT(step.answered));
        EXPECT_EQ((GetWindowLongPtr(e, GWL_STYLE) & ES_PASSWORD) != 0, step.set != 0);
    }
    char buffer[8];
    GetWindowText(e, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ab");
}

// F1 asks the focus window for help; a window that leaves it alone passes it up to its parent,
// which learns which control had the focus.
TEST_F(EditTest, F1AsksForHelpUpThroughTheParents) {
    const HWND middle = Make("Spy", WS_CHILD | WS_VISIBLE, {0, 0, 180, 80}, top, 0, 5);
    const HWND inner = Make("Edit", WS_CHILD | WS_VISIBLE, {10, 10, 150, 30}, middle, 0, 9);
    SetWindowContextHelpId(inner, 4321);
    SetFocus(inner);
    OffscreenHarness::RunUntilIdle();
    std::vector<std::pair<HWND, HELPINFO>> asked;
    // Returning false leaves WM_HELP to the default handling, which passes it to the parent. The
    // middle window does so, and the top one ends the climb. HELPINFO is copied so that it can be
    // read after the message is over.
    hook = [&](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (message != WM_HELP) return false;
        asked.emplace_back(window, *reinterpret_cast<const HELPINFO*>(lParam));
        // The top window answers; nothing goes further.
        result = TRUE;
        return window == top;
    };
    Type(Qt::Key_F1, "");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, middle);
    EXPECT_EQ(asked[1].first, top);
    // The details stay those of the inner edit at each step up, with its id 9 and context id 4321,
    // not those of the window that is asked.
    for (const auto& [window, info] : asked) {
        EXPECT_EQ(info.iContextType, HELPINFO_WINDOW);
        EXPECT_EQ(info.iCtrlId, 9);
        EXPECT_EQ(info.hItemHandle, inner);
        EXPECT_EQ(info.dwContextId, 4321u);
    }
}

} // namespace
} // namespace vq::test
