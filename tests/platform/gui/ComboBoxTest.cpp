/*
 * Drives the combo box by messages, mouse and keys, and checks its selection, the notifications
 * its parent receives, the dropped list and the pixels drawn. The fixture supplies a parent whose
 * messages land in the shared record, a sibling that can take focus, capture or clicks, and combo
 * boxes filled with four entries. A test clears the record, acts, lets the queue run dry and then
 * compares the notification codes in order. The dropped list is looked up by its place on the
 * screen, so helpers that measure it need it open.
 */
#include "WindowFixture.h"
#include "platform/gui/Menu.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/WindowRecord.h"
#include "platform/gui/WindowWidget.h"
#include "tests/support/TestPaths.h"

#include <QPainter>
#include <functional>

namespace vq::test {
namespace {

class ComboBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        // The parent has no frame and sits at the screen's origin, so its client coordinates are
        // screen coordinates too. The fixed click point in the mouse test and the placing of the
        // list in Screenshot depend on that.
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
        other = Make("Spy", WS_CHILD | WS_VISIBLE, {200, 10, 280, 60}, top, 0, 9);
        OffscreenHarness::RunUntilIdle();
        // Creating the windows leaves messages in the record that would otherwise count towards
        // the first check.
        seen.clear();
    }

    // Made 150 pixels high: the height with the list dropped.
    HWND MakeCombo(DWORD style) {
        // Combo boxes made here share the place and the identifier 5 that Notes looks for, so two
        // in one test are told apart by their handle.
        const HWND c =
            Make("ComboBox", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, {10, 10, 160, 160}, top, 0, 5);
        for (const char* text : {"alpha", "beta", "gamma", "delta"})
            SendMessage(c, CB_ADDSTRING, 0, LPARAM(text));
        return c;
    }

    // Picks out the WM_COMMAND messages this combo box sent to its parent, where lParam is the
    // control, the low word of wParam its identifier and the high word the notification code. The
    // codes keep their order of arrival and add up until the record is cleared.
    std::vector<UINT> Notes(HWND c) const {
        std::vector<UINT> out;
        for (const auto& s : seen)
            if (s.window == top && s.message == WM_COMMAND && HWND(s.lParam) == c && LOWORD(s.wParam) == 5)
                out.push_back(HIWORD(s.wParam));
        return out;
    }

    static std::string Text(HWND window) {
        char text[64] = {};
        GetWindowText(window, text, int(sizeof text));
        return text;
    }

    static RECT ScreenRect(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }

    // The dropped list: the window just below the combo box.
    static HWND ListOf(HWND c) {
        // With the list closed this point belongs to the parent, which is turned into 0, so the
        // result also tells whether a list is showing. No other child may lie just below the combo
        // box.
        const RECT r = ScreenRect(c);
        const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 3});
        return list != GetParent(c) ? list : 0;
    }

    // The middle of an entry of a dropped list that shows every entry.
    static POINT EntryPoint(HWND c, int index) {
        const HWND list = ListOf(c);
        RECT client;
        GetClientRect(list, &client);
        // The row height is the list's height shared among its entries. A list 60 pixels high with
        // four entries has rows of 15, so entry 2 is aimed at 15 * 2 + 7 = 37. In a list that
        // scrolls the share would come out too small.
        const int row = client.Height() / int(SendMessage(c, CB_GETCOUNT, 0, 0));
        POINT p{client.Width() / 2, row * index + row / 2};
        ClientToScreen(list, &p);
        return p;
    }

    static POINT FacePoint(HWND c) {
        const RECT r = ScreenRect(c);
        // Six pixels in from the right edge lands on the arrow button.
        return {r.right - 6, (r.top + r.bottom) / 2};
    }

    void Click(POINT p) {
        // Lets a second go by first, so that two clicks at the same spot are not taken for a
        // double click.
        clock.AdvanceMilliseconds(1000);
        OffscreenHarness::MousePress(p);
        OffscreenHarness::MouseRelease(p);
        OffscreenHarness::RunUntilIdle();
    }

    // Presses and releases a key and lets the queue run dry, so the effect can be checked at once.
    // The text is what the key types, and a key that types nothing leaves it empty.
    static void Press(int key, const char* text = "", Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        OffscreenHarness::Key(key, modifiers, QString::fromUtf8(text), true);
        OffscreenHarness::Key(key, modifiers, QString::fromUtf8(text), false);
        OffscreenHarness::RunUntilIdle();
    }

    static bool Dropped(HWND c) { return SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) != 0; }

    HWND top = 0;
    HWND other = 0;
};

TEST_F(ComboBoxTest, EntriesDataSearchesAndSelectionByMessagesReportNothing) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    char text[16];
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 1, LPARAM("b°")), 1);
    // The list holds five entries by now, so position 9 is past its end and nothing is inserted.
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 9, LPARAM("late")), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 5);
    // Lengths count UTF-8 bytes: one for the b and two for the degree sign.
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 3);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, LPARAM(text)), 3);
    EXPECT_STREQ(text, "b°");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 5, LPARAM(text)), CB_ERR);
    // The value needs more than 32 bits, so item data cut to that size would come back changed.
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 2, LPARAM(0x1234'5678'9ABCLL)), TRUE);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 2, 0), LRESULT(0x1234'5678'9ABCLL));
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 0);
    // A search starts after the given entry, and -1 starts it at the top. From 1 it therefore
    // passes over the match at 1 and finds beta at 2. Case is ignored, and the exact search
    // refuses a mere beginning.
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), LPARAM("B")), 1);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, 1, LPARAM("B")), 2);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("BETA")), 2);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("bet")), CB_ERR);

    // The selection stays on its entry while entries come and go before it.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(c), "");
    // The entries are now alpha, b°, beta, gamma, delta. Inserting before beta moves the selection
    // from 2 to 3, and deleting that entry, which answers with the 5 that remain, moves it back.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    SendMessage(c, CB_INSERTSTRING, 0, LPARAM("zero"));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 5);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(c), "beta");
    // Deleting the selected entry itself leaves nothing selected.
    SendMessage(c, CB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);

    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), LPARAM("GA")), 2);
    EXPECT_EQ(Text(c), "gamma");
    // A failed search by text keeps the selection, unlike the index out of range further down,
    // which clears it.
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), LPARAM("zz")), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    // A drop-down list's text is one of its entries.
    SetWindowText(c, "DELTA");
    // The text matched without regard to case, and the entry's own spelling is shown. Text that
    // matches no entry is ignored.
    EXPECT_EQ(Text(c), "delta");
    SetWindowText(c, "nowhere");
    EXPECT_EQ(Text(c), "delta");
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(c, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(c), "");
    // None of these messages notifies the parent, since the program made the changes itself.
    EXPECT_TRUE(Notes(c).empty());

    // Sorting places added entries without regard to case; inserted ones stay where they are put.
    const HWND sorted = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT);
    SendMessage(sorted, CB_ADDSTRING, 0, LPARAM("Beta"));
    // This would sort last, but an insertion position is obeyed even in a sorted list.
    SendMessage(sorted, CB_INSERTSTRING, 0, LPARAM("zz"));
    std::vector<std::string> order;
    for (int i = 0; i < SendMessage(sorted, CB_GETCOUNT, 0, 0); ++i) {
        SendMessage(sorted, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        order.push_back(text);
    }
    // Beta compares equal to the beta already there and is placed after it.
    EXPECT_EQ(order, (std::vector<std::string>{"zz", "alpha", "beta", "Beta", "delta", "gamma"}));
}

TEST_F(ComboBoxTest, TheHeightItIsGivenIsTheHeightWithTheListDropped) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    // The window measures just the field, although it was created 150 pixels high.
    const int field = ScreenRect(c).Height();
    EXPECT_GT(field, 15);
    EXPECT_LT(field, 40);

    EXPECT_EQ(SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_TRUE(Dropped(c));
    ASSERT_TRUE(ListOf(c));
    const RECT all = ScreenRect(ListOf(c));
    EXPECT_EQ(all.top, ScreenRect(c).bottom);
    EXPECT_EQ(all.Width(), ScreenRect(c).Width());
    // What the field leaves of the 150 pixels is the most the list may take.
    EXPECT_LE(all.Height(), 150 - field);
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(c));
    EXPECT_FALSE(ListOf(c));
    // Opening and closing by message does notify the parent, and closing without a choice counts
    // as a cancel, reported before the close.
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // Moving it to another height changes the dropped height only; the list shows fewer rows.
    MoveWindow(c, 10, 10, 150, field + 30, TRUE);
    EXPECT_EQ(ScreenRect(c).Height(), field);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(ListOf(c));
    EXPECT_LT(ScreenRect(ListOf(c)).Height(), all.Height());
    // The new height leaves 30 pixels below the field, and the list keeps within them.
    EXPECT_LE(ScreenRect(ListOf(c)).Height(), 30);

    // Frame and scroll bar styles are the list's: the field and its button fill the window.
    const HWND framed = Make("ComboBox", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST,
                             {10, 200, 160, 300}, top, 0, 6);
    RECT client;
    GetClientRect(framed, &client);
    EXPECT_EQ(client.Width(), ScreenRect(framed).Width());
    EXPECT_EQ(client.Height(), field);
}

TEST_F(ComboBoxTest, TheMouseChoosesAnEntryAndOnlyAChangeIsReported) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    Click(FacePoint(c));
    EXPECT_TRUE(Dropped(c));
    EXPECT_EQ(GetFocus(), c);
    // The open list holds the capture, which is how a press outside it reaches the combo box.
    EXPECT_EQ(GetCapture(), c);
    Click(EntryPoint(c, 2));
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    // With the mouse the change is reported last, after the list has closed, so a parent handling
    // it finds the list gone.
    EXPECT_EQ(Notes(c),
              (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    // The entry already chosen changes nothing.
    seen.clear();
    Click(FacePoint(c));
    Click(EntryPoint(c, 2));
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));

    // Press on the face, drag to an entry, release there.
    seen.clear();
    OffscreenHarness::MousePress(FacePoint(c));
    // The list has to be open before the next line, because EntryPoint measures it.
    OffscreenHarness::RunUntilIdle();
    OffscreenHarness::MouseMove(EntryPoint(c, 1), Qt::LeftButton);
    OffscreenHarness::MouseRelease(EntryPoint(c, 1));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    // A press outside the open list only closes it: the window under it never hears of the press.
    seen.clear();
    Click(FacePoint(c));
    // Pointing at entry 3 first shows that an entry merely pointed at is not chosen when the list
    // is dismissed.
    OffscreenHarness::MouseMove(EntryPoint(c, 3));
    // This point lies within the sibling window, to the right of the combo box and its list.
    Click(POINT{240, 30});
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_TRUE(MessagesOf(other, {WM_LBUTTONDOWN}).empty());
}

TEST_F(ComboBoxTest, KeysChooseEntriesAndTheOpenListKeepsEnterAndEscape) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    SetFocus(c);
    // Taking the focus was itself reported, so the record is cleared after it.
    seen.clear();
    // With nothing selected, Down takes the first entry.
    Press(Qt::Key_Down);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    Press(Qt::Key_D, "d");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
    // No other entry begins with d, so the second press stays on delta and reports nothing.
    Press(Qt::Key_D, "d");
    Press(Qt::Key_Up);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    Press(Qt::Key_Home);
    Press(Qt::Key_Home);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    // Each change once; a key that changes nothing reports nothing.
    EXPECT_EQ(Notes(c), (std::vector<UINT>(4, CBN_SELCHANGE)));

    // A dialog asks a control with WM_GETDLGCODE whether it wants a key for itself. Closed, the
    // combo box leaves Enter to the dialog; open, it claims Enter so that the key closes the list
    // and not the dialog.
    MSG enter{c, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(SendMessage(c, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) & DLGC_WANTALLKEYS);
    seen.clear();
    Press(Qt::Key_F4);
    EXPECT_TRUE(Dropped(c));
    EXPECT_TRUE(SendMessage(c, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) & DLGC_WANTALLKEYS);
    // Keys move the selection at once even in the open list, so the change is reported before the
    // close, and Escape does not take it back.
    Press(Qt::Key_End);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
    Press(Qt::Key_Down, "", Qt::AltModifier);
    EXPECT_TRUE(Dropped(c));
    // Enter without a move accepts the entry already selected, hence no CBN_SELCHANGE in the
    // second half of the list below.
    Press(Qt::Key_Return, "\r");
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP,
                                           CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, TheFieldReportsTypingAndPassesTheListKeysOn) {
    const HWND c = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    // The edit control inside the combo box has the identifier 1001.
    const HWND field = GetDlgItem(c, 1001);
    ASSERT_TRUE(field);
    SetFocus(c);
    EXPECT_EQ(GetFocus(), field);
    Press(Qt::Key_A, "a");
    Press(Qt::Key_B, "b");
    EXPECT_EQ(Text(c), "ab");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    // A typed character is reported twice, first as an update and then as a change.
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE,
                                           CBN_EDITCHANGE}));

    // Setting the text or the selection reports nothing; the chosen entry's text is selected.
    seen.clear();
    SetWindowText(c, "typed");
    EXPECT_EQ(Text(c), "typed");
    SendMessage(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(c), "beta");
    // Starting from 9 shows whether the message really wrote both values.
    std::uint32_t from = 9, to = 9;
    SendMessage(c, CB_GETEDITSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
    // The low word is the start and the high word the end, where -1 means the end of the text: in
    // beta that selects 1 to 4.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, -1));
    SendMessage(c, CB_GETEDITSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 4u);
    EXPECT_TRUE(Notes(c).empty());

    SendMessage(c, CB_LIMITTEXT, 3, 0);
    // Selecting all makes the first character typed replace beta. The limit then refuses the
    // fourth, w.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    for (const char* ch : {"x", "y", "z", "w"})
        Press(Qt::Key_X, ch);
    EXPECT_EQ(Text(c), "xyz");

    // Up and Down in the field choose entries; typing while the list is open highlights the
    // entry it begins, which Enter then takes.
    seen.clear();
    Press(Qt::Key_Down);
    // Down goes to the entry after beta, the last one chosen, in spite of the text typed since.
    // The limit of 3 holds for typing and does not cut the entry's text.
    EXPECT_EQ(Text(c), "gamma");
    Press(Qt::Key_F4);
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Press(Qt::Key_A, "a");
    Press(Qt::Key_Return, "\r");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(c), "alpha");
    // Typing a into the open list reports an edit but no selection change. That comes after Enter
    // has closed the list.
    EXPECT_EQ(Notes(c), (std::vector<UINT>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                           CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    // The focus moving between the combo box and its field stays inside; leaving is reported once.
    seen.clear();
    SetFocus(c);
    SetFocus(other);
    EXPECT_EQ(Notes(c), std::vector<UINT>{CBN_KILLFOCUS});
}

TEST_F(ComboBoxTest, TheOpenListClosesWhenCaptureFocusOrTheModeGoes) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    SetFocus(c);
    // The ways an open list can be taken away without the user choosing. They run in turn on one
    // combo box, so the loop first puts right what the one before left behind.
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"capture taken", [&] { SetCapture(other); }},
        {"application left", [] { DeactivateApplication(); }},
        {"cancel mode", [&] { SendMessage(c, WM_CANCELMODE, 0, 0); }},
        {"disabled", [&] { EnableWindow(c, FALSE); }},
        {"focus gone", [&] { SetFocus(other); }},
    };
    for (const auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        EnableWindow(c, TRUE);
        SetFocus(c);
        SendMessage(c, CB_SETCURSEL, 0, 0);
        SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_TRUE(Dropped(c));
        // Moves the selection to entry 1 while the list is open. The check after closing expects
        // it to stay there, although the close is reported as a cancel.
        Press(Qt::Key_Down);
        seen.clear();
        close();
        OffscreenHarness::RunUntilIdle();
        EXPECT_FALSE(Dropped(c));
        EXPECT_FALSE(ListOf(c));
        const std::vector<UINT> notes = Notes(c);
        // Some closers add notes of their own, such as the loss of focus, so just the first two
        // are fixed.
        ASSERT_GE(notes.size(), 2u);
        EXPECT_EQ(notes[0], CBN_SELENDCANCEL);
        EXPECT_EQ(notes[1], CBN_CLOSEUP);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
        // The first closer gives the capture to the sibling, which would otherwise carry over into
        // the next round.
        ReleaseCapture();
    }
}

TEST_F(ComboBoxTest, ALongListScrollsByWheelAndByItsScrollBar) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    for (int i = 0; i < 20; ++i)
        SendMessage(c, CB_ADDSTRING, 0, LPARAM(("more " + std::to_string(i)).c_str()));
    // The list now has 24 entries and less than 100 pixels to show them in, so it must scroll.
    MoveWindow(c, 10, 10, 150, 100, TRUE);
    SetFocus(c);
    // The entry in the list's first row, chosen with a click there.
    const auto topEntry = [&] {
        SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
        POINT p{20, 4};
        ClientToScreen(ListOf(c), &p);
        Click(p);
        return SendMessage(c, CB_GETCURSEL, 0, 0);
    };
    // A fresh list starts at its first entry. Choosing that entry also leaves the next opening
    // unscrolled.
    EXPECT_EQ(topEntry(), 0);

    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    const RECT list = ScreenRect(ListOf(c));
    // One notch of the wheel towards the user, -120, scrolls three rows, which brings entry 3 to
    // the top.
    OffscreenHarness::Wheel(POINT{list.left + 20, list.top + 10}, -120);
    OffscreenHarness::RunUntilIdle();
    POINT first{20, 4};
    ClientToScreen(ListOf(c), &first);
    Click(first);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);

    // A click on the bar's lower end steps it down by an entry and keeps the list open.
    SendMessage(c, CB_SETCURSEL, 0, 0);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    const RECT again = ScreenRect(ListOf(c));
    // Five pixels in from the list's lower right corner is the scroll bar's down button.
    Click(POINT{again.right - 5, again.bottom - 5});
    EXPECT_TRUE(Dropped(c));
    POINT row{20, 4};
    ClientToScreen(ListOf(c), &row);
    Click(row);
    EXPECT_GT(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
}

// What the user sees of a window and its Qt controls, with the open list drawn over it.
QImage Screenshot(HWND window, HWND list) {
    // The list is grabbed separately and painted over the picture of the window. Its screen
    // position serves as its position in the picture, which holds for a window at the screen's
    // origin. The RGB32 format lets pixels be compared with qRgb values.
    QImage out = FindWindowRecord(window)->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    RECT at;
    GetWindowRect(list, &at);
    painter.drawPixmap(at.left, at.top, FindWindowRecord(list)->widget->grab());
    return out;
}

TEST_F(ComboBoxTest, TheOpenListHighlightsInTheColourTablesHighlight) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    const HWND field = Make("ComboBox", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, {10, 120, 160, 220}, top, 0, 6);
    SetWindowText(field, "typed text");
    SendMessage(c, CB_SETCURSEL, 1, 0);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    OffscreenHarness::RunUntilIdle();
    const QImage shot = Screenshot(top, ListOf(c));
    ASSERT_TRUE(
        shot.save(QString::fromStdString(vq::test::TestPath("VQ_TEST_OUTPUT_DIR")) + "/combo-box.png"));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const POINT row = EntryPoint(c, 1);
    const RECT list = ScreenRect(ListOf(c));
    // Sampled near the right edge, clear of the entry's text.
    EXPECT_EQ(shot.pixel(list.right - 6, row.y),
              qRgb(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
    EXPECT_NE(shot.pixel(list.right - 6, EntryPoint(c, 2).y), shot.pixel(list.right - 6, row.y));

    // The closed field: a sunken edge round white, a raised square button at its right end
    // with the arrow in it.
    RECT box;
    GetClientRect(field, &box);
    const int w = box.right, h = box.bottom;
    const auto at = [&](int x, int y) { return OffscreenHarness::Pixel(field, x, y); };
    // The sunken edge is two pixels deep: a shadow line outside and a darker one inside at the top
    // left, with the highlight at the bottom right.
    EXPECT_EQ(at(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(w - 1, h - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(w - 30, h - 3), GetSysColor(COLOR_WINDOW)) << "the field";
    // The button is 16 pixels wide and lies within the two-pixel edge.
    const RECT button{w - 18, 2, w - 2, h - 2};
    EXPECT_EQ(at(button.left + 1, button.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(button.right - 1, button.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(button.right - 2, button.bottom - 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(button.left + 3, button.top + 3), GetSysColor(COLOR_BTNFACE));
    int arrow = 0;
    // The button's own edge is left out, as its dark shadow may have the same colour as the arrow.
    // The arrow's four rows of 1, 3, 5 and 7 pixels make 16.
    for (int y = button.top + 2; y < button.bottom - 2; ++y)
        for (int x = button.left + 2; x < button.right - 2; ++x)
            arrow += at(x, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_EQ(arrow, 1 + 3 + 5 + 7);

    // A change of the table reaches Qt's controls too.
    const int index = COLOR_HIGHLIGHT;
    const COLORREF red = RGB(255, 0, 0);
    SetSysColors(1, &index, &red);
    OffscreenHarness::RunUntilIdle();
    const QRgb after = Screenshot(top, ListOf(c)).pixel(list.right - 6, row.y);
    // The table is shared by the whole process, so the old colour goes back before the result is
    // checked.
    SetSysColors(1, &index, &highlight);
    EXPECT_EQ(after, qRgb(255, 0, 0));
    const int faceIndex = COLOR_BTNFACE;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), teal = RGB(0, 128, 128);
    SetSysColors(1, &faceIndex, &teal);
    OffscreenHarness::RunUntilIdle();
    const COLORREF buttonAfter = at(button.left + 3, button.top + 3);
    SetSysColors(1, &faceIndex, &face);
    EXPECT_EQ(buttonAfter, teal);
}

TEST_F(ComboBoxTest, AFocusedDropDownListShowsTheFocusMarkInItsHighlightedField) {
    const HWND c = MakeCombo(CBS_DROPDOWNLIST);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    OffscreenHarness::RunUntilIdle();
    // The field: inside the three-pixel frame, left of the button and the line beside it.
    RECT client;
    GetClientRect(c, &client);
    // On the right, the 4 is the three-pixel frame and the one-pixel line beside the button. A
    // client width of 150 and a scroll bar width of 16 put the field's right end at 130, which is
    // exclusive.
    const RECT field{3, 3, client.right - GetSystemMetrics(SM_CXVSCROLL) - 4, client.bottom - 3};
    // Taken without the focus, to compare with once the focus has come and gone.
    const QImage before = OffscreenHarness::Composite(c);

    SetFocus(c);
    OffscreenHarness::RunUntilIdle();
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(top, vq::test::TestPath("VQ_TEST_OUTPUT_DIR") +
                                                          "/combo-box-focused.png"));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Flipping all 24 bits inverts the three channels: 0x800000 would become 0x7FFFFF.
    const COLORREF mark = highlight ^ 0xFFFFFF;
    // Every other pixel of the field's edge is the highlight inverted, as DrawFocusRect leaves it.
    struct Case {
        std::int32_t x, y;
        COLORREF colour;
    };
    // The mark falls on edge pixels whose x and y add up to an even number: 3 + 3 at the top left
    // corner, but not 4 + 3 beside it. The far corner depends on the field's size, so its colour
    // is chosen by parity. The last two points lie inside the edge and show that the mark is one
    // pixel thick.
    const Case cases[] = {
        {field.left, field.top, mark},
        {field.left + 1, field.top, highlight},
        {field.right - 1, field.bottom - 1, (field.right + field.bottom) % 2 ? highlight : mark},
        {field.right - 2, field.bottom - 1, (field.right + field.bottom) % 2 ? mark : highlight},
        {field.left, field.top + 2, mark},
        {field.left + 1, field.top + 1, highlight},
        {field.right - 3, field.top + 2, highlight}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(OffscreenHarness::Pixel(c, k.x, k.y), k.colour);
    }
    // The entry is written in the highlight's text colour.
    int written = 0;
    // The edge is skipped so that pixels of the focus mark cannot be counted as writing.
    for (std::int32_t x = field.left + 1; x < field.right - 1; ++x)
        for (std::int32_t y = field.top + 1; y < field.bottom - 1; ++y)
            written += OffscreenHarness::Pixel(c, x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_GT(written, 10);

    SetFocus(other);
    OffscreenHarness::RunUntilIdle();
    // Losing the focus must restore the first picture pixel for pixel, with no trace of mark or
    // highlight.
    EXPECT_EQ(OffscreenHarness::Composite(c), before);
}

} // namespace
} // namespace vq::test
