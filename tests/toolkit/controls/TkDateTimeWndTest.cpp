/*
 * Runs the date-time control in real windows on an offscreen display, with synthetic keys, mouse
 * input and a manual clock. Input goes to the control's window, which passes it to the current
 * gadget. Results are read back as window text, as notifications collected by a spy parent, as
 * window positions and as single pixels. Open gives the control the focus and, unless a test
 * changes it, the value 2024-03-10 09:05, on which the expected results build. Queued messages are
 * drained with RunUntilIdle before results that depend on them are read.
 */
#include "DateTimeWndFixture.h"
#include "platform/classlib/DialogTemplate.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/SystemColours.h"
#include "toolkit/controls/TkPopupCalendar.h"
#include "toolkit/controls/TkSysMetrics.h"

#include <vector>

namespace vq::test {
namespace {

using C = TkDateTimeCtrl;
constexpr UINT plainBeep = 0xFFFFFFFF;
constexpr UINT changed = C::notifyChanged;

TEST_F(DateTimeWndTest, TypedDigitsFillTheFieldsAndASeparatorJumpsItsLiteral) {
    const struct {
        // Determines both the typed text and the number of reports: with auto-advance the field
        // moves on by itself and no separator is typed.
        BOOL autoAdvance;
        DWORD exStyle;
        std::vector<UINT> codes;
    } cases[] = {
        // Without auto-advance the field's last digit reports the value a second time.
        {FALSE, 0, {changed, changed, changed, changed, C::notifyKillFocus}},
        {TRUE, 0, {changed, changed, C::notifyKillFocus}},
        {FALSE, 0x4 /* no parent notify */, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoAdvance);
        TkDateTimeCtrl ctrl;
        ctrl.SetFieldNavigation(c.autoAdvance);
        Open(ctrl, " HH:mm ", 0, c.exStyle);
        Type(c.autoAdvance ? "1430" : "14:30");
        SetFocus(parent.m_hWnd);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(WindowText(ctrl.m_hWnd), " 14:30 ");
        EXPECT_EQ(parent.Codes(), c.codes);
        // Each notification names the control by id and by window, so a parent with several
        // controls can tell them apart. With parent notification switched off the list is empty
        // and the loop does nothing.
        for (const auto& note : parent.notes) {
            EXPECT_EQ(note.id, 42u);
            EXPECT_EQ(note.from, ctrl.m_hWnd);
        }
    }
}

TEST_F(DateTimeWndTest, TheParentHearsTheFocusComeAndGo) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, "HH:mm");
    // The list begins with the loss of focus, so the focus the control got while being opened is
    // not part of it.
    SetFocus(parent.m_hWnd);
    SetFocus(ctrl.m_hWnd);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{C::notifyKillFocus, C::notifySetFocus}));
}

TEST_F(DateTimeWndTest, KeysReachTheCurrentField) {
    const struct {
        const char* format;
        BOOL autoAdvance;
        const char* typed;
        const char* text;
        // Expected beeps. A letter typed as a whole key stroke does not beep after a digit,
        // because the key-down has already ended the typing when the character arrives.
        std::size_t beeps;
    } cases[] = {
        {"HH:mm", TRUE, "07", "07:05", 0},    {"HH:mm", TRUE, "007", "07:05", 0},
        {"HH:mm", FALSE, "1x", "01:05", 0}, // the letter's key commits the digit before its character
        {"MMMM", FALSE, "JJJ", "January", 0}, {"MMMM", FALSE, "Jun", "June", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        beeps.clear();
        TkDateTimeCtrl ctrl;
        ctrl.SetFieldNavigation(c.autoAdvance);
        Open(ctrl, c.format);
        // Each key goes to whichever field is current at that moment. For "007" the result 07:05
        // therefore shows that two zeros do not complete the hour: had they moved on, the 7 would
        // have gone to the minute.
        Type(c.typed);
        EXPECT_EQ(WindowText(ctrl.m_hWnd), c.text);
        EXPECT_EQ(beeps, std::vector<UINT>(c.beeps, plainBeep));
    }
}

TEST_F(DateTimeWndTest, ALetterCharacterWhileTypingBeepsAndKeepsTheOldValue) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, "HH:mm");
    // Sends bare characters without key-down messages. The typing is thus still open when the x
    // arrives, and the digit is dropped with a beep instead of being committed.
    SendMessage(ctrl.m_hWnd, WM_CHAR, '1', 0);
    SendMessage(ctrl.m_hWnd, WM_CHAR, 'x', 0);
    EXPECT_EQ(beeps, std::vector<UINT>{plainBeep});
    EXPECT_EQ(WindowText(ctrl.m_hWnd), "09:05");
    // The abandoned 1 must not linger as a first digit: 2 and 3 form a fresh 23.
    SendMessage(ctrl.m_hWnd, WM_CHAR, '2', 0);
    SendMessage(ctrl.m_hWnd, WM_CHAR, '3', 0);
    EXPECT_EQ(WindowText(ctrl.m_hWnd), "23:05");
}

TEST_F(DateTimeWndTest, AutoAdvanceMovesToTheNextFieldAndAClickCommitsADigit) {
    TkDateTimeCtrl ctrl;
    ctrl.SetFieldNavigation(TRUE);
    Open(ctrl, "HH:mm");
    Type("07");
    EXPECT_EQ(ctrl.GetCurrentGadget()->GetId(), C::idMinute);

    // Auto-advance has moved to the minute, so this returns to the hour.
    Press(Qt::Key_Left);
    Type("3");
    EXPECT_EQ(ctrl.GetDateTime().GetHour(), 7); // one digit is only shown
    // The click takes the focus from the hour, and that commits the 3 before the minute becomes
    // current.
    Click(ctrl.m_hWnd, Centre(GadgetRect(ctrl, C::idMinute)));
    EXPECT_EQ(ctrl.GetDateTime().GetHour(), 3);
    EXPECT_EQ(ctrl.GetCurrentGadget()->GetId(), C::idMinute);
}

TEST_F(DateTimeWndTest, AHeldSpinRepeatsOnTheManualClock) {
    const struct {
        const char* format;
        std::int32_t field;
        int last; // the field's value after 60 repeats, from 2024 or from 5
    } cases[] = {
        // One step at the press, 20 of 1, 30 of 2, 10 of 5: 1 + 20 + 60 + 50.
        {"yyyy", C::idYear4, 2024 + 131},
        // The minute caps at 2: 1 + 20 + 40 * 2 = 101 steps from 5 wraps at 60.
        {"mm", C::idMinute, (5 + 101) % 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        TkDateTimeCtrl ctrl;
        Open(ctrl, c.format, C::styleSpin);
        // Eight pixels in from the left and three from the top, which is in the upper half and
        // steps up.
        const POINT up = Screen(ctrl.m_hWnd, POINT{GadgetRect(ctrl, C::idSpin).left + 8, 3});
        const int start = c.field == C::idYear4 ? 2024 : 5;
        const auto value = [&] {
            return c.field == C::idYear4 ? ctrl.GetDateTime().GetYear() : ctrl.GetDateTime().GetMinute();
        };
        OffscreenHarness::MousePress(up);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(value(), start + 1);
        Advance(499);
        EXPECT_EQ(value(), start + 1);
        // Reaches 500 ms and fires the first repeat. The loop below adds the other 59.
        Advance(1);
        EXPECT_EQ(value(), start + 2);
        for (int repeat = 2; repeat <= 60; ++repeat)
            Advance(100);
        // For the minute, steps of 2 begin at 26 and meet 58 and then 60, which is exactly 0. The
        // wrap loses nothing here, so plain modulo arithmetic gives the right 46.
        EXPECT_EQ(value(), c.last);
        OffscreenHarness::MouseRelease(up);
        OffscreenHarness::RunUntilIdle();
        // Time for ten more repeats, had the release not stopped them.
        Advance(1000);
        EXPECT_EQ(value(), c.last);
    }
}

TEST_F(DateTimeWndTest, TheDropDownButtonReleasedOutsideOpensNothing) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, "dd/MM/yyyy", C::styleDropDown);
    const POINT button = Centre(GadgetRect(ctrl, C::idButton));
    OffscreenHarness::MousePress(Screen(ctrl.m_hWnd, button));
    // The left button is reported as still held, so this is a drag off the button and not a plain
    // move.
    OffscreenHarness::MouseMove(Screen(ctrl.m_hWnd, POINT{5, 5}), Qt::LeftButton);
    OffscreenHarness::MouseRelease(Screen(ctrl.m_hWnd, POINT{5, 5}));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(ctrl.GetPopup(), nullptr);
    // The same button pressed and released in place opens the calendar, so the missing popup above
    // was due to the release point.
    Click(ctrl.m_hWnd, button);
    EXPECT_NE(ctrl.GetPopup(), nullptr);
}

TEST_F(DateTimeWndTest, ReplaceDlgItemTakesThePlaceholdersPlace) {
    DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE;
    t.rect = RECT{0, 0, 300, 200};
    // The placeholder sits between two buttons that are tab stops, so a replacement put at the end
    // of the window order would show up in the tab sequence.
    t.items = {{"button", "A", 100, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 5, 60, 25}},
               {"static", "", 101, WS_CHILD | WS_VISIBLE, RECT{20, 40, 140, 62}},
               {"button", "B", 102, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 80, 60, 100}}};
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateDlgIndirect(t, &parent));
    HWND placeholder = GetDlgItem(dialog.m_hWnd, 101);
    ASSERT_TRUE(placeholder);
    RECT expected;
    // Must be read before the replacement, which destroys the placeholder.
    GetWindowRect(placeholder, &expected);
    // Given to the placeholder only. The control has to take it over along with the id and the
    // rectangle.
    SetWindowContextHelpId(placeholder, 7001);

    TkDateTimeCtrl ctrl;
    ctrl.SetFormat(std::string(" HH:mm "));
    // The format is set first, so the window is created with its fields known. WS_TABSTOP is
    // passed because the static placeholder has none to hand on.
    ASSERT_TRUE(ctrl.ReplaceDlgItem(101, &dialog, WS_TABSTOP, 0, WS_EX_CLIENTEDGE));
    EXPECT_FALSE(IsWindow(placeholder));
    EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 101), ctrl.m_hWnd);
    RECT r;
    GetWindowRect(ctrl.m_hWnd, &r);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(GetWindowContextHelpId(ctrl.m_hWnd), 7001u);
    // Tabbing follows the order of the child windows: from A to the control and from there to B.
    EXPECT_EQ(GetNextDlgTabItem(dialog.m_hWnd, GetDlgItem(dialog.m_hWnd, 100), FALSE), ctrl.m_hWnd);
    EXPECT_EQ(GetNextDlgTabItem(dialog.m_hWnd, ctrl.m_hWnd, FALSE), GetDlgItem(dialog.m_hWnd, 102));
    EXPECT_TRUE(IsWindowVisible(ctrl.m_hWnd));

    TkDateTimeCtrl missing;
    // No item has this id, so the call must fail without creating a window.
    EXPECT_FALSE(missing.ReplaceDlgItem(555, &dialog, WS_TABSTOP, 0, 0));
    EXPECT_EQ(missing.m_hWnd, HWND{});
    EXPECT_FALSE(GetDlgItem(dialog.m_hWnd, 555));
    // Destroys the control's window as a child of the dialog while the control object still
    // exists.
    dialog.DestroyWindow();
}

TEST_F(DateTimeWndTest, SizeToContentFitsTheFrameTheFieldsAndTheButtons) {
    const struct {
        DWORD style;
        std::int32_t extra;
    } cases[] = {{0, 0}, {C::styleDropDown | C::styleSpin, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        TkDateTimeCtrl ctrl;
        // Far larger than the content needs, so the size has to shrink in both directions.
        Open(ctrl, " HH:mm ", c.style, WS_EX_CLIENTEDGE, RECT{10, 10, 300, 60});
        ctrl.SizeToContent();
        HDC dc = GetDC(ctrl.m_hWnd);
        // The control was given no font, so its text is measured in the system font. A different
        // font here would give other widths.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE space, colon, zeros;
        GetTextExtentPoint32(dc, " ", 1, &space);
        GetTextExtentPoint32(dc, ":", 1, &colon);
        GetTextExtentPoint32(dc, "00", 2, &zeros);
        // The stock font must be out of the context before the context is released.
        SelectObject(dc, old);
        ReleaseDC(ctrl.m_hWnd, dc);
        RECT frame{};
        // Applied to an empty rectangle this yields the frame alone, whose width is the left and
        // right edges together.
        AdjustWindowRectEx(&frame, ctrl.GetStyle(), FALSE, WS_EX_CLIENTEDGE);
        RECT r;
        GetWindowRect(ctrl.m_hWnd, &r);
        // The text " HH:mm " contributes two spaces, one colon and two fields as wide as "00". The
        // two buttons together add 32.
        EXPECT_EQ(r.Width(), frame.Width() + 2 * space.cx + colon.cx + 2 * zeros.cx + 3 + c.extra);
        EXPECT_EQ(r.Height(), frame.Height() + space.cy + 2);
        // Only the size changes. The left edge stays where the window was created.
        EXPECT_EQ(r.left, 10);
    }
}

class CalendarDropTest : public DateTimeWndTest {
protected:
    // The popup's cell showing that day, in screen coordinates.
    static POINT DayOnScreen(TkPopupCalendar& popup, int day) {
        for (int i = 0; i < TkCalendar::cellCount; ++i) {
            TkDayBox& cell = popup.GetCell(i);
            // The grid can also show days of the neighbouring months, so the day number alone
            // could match the wrong cell. The tests use March.
            if (cell.GetDate().GetMonth() == 3 && cell.GetDate().GetDay() == day)
                return Screen(popup.m_hWnd, Centre(cell.GetRect()));
        }
        // Records the failure but does not stop the test, so a point must still be returned.
        ADD_FAILURE() << "no cell for " << day;
        return POINT{};
    }
};

TEST_F(CalendarDropTest, F4AndAltDownOpenTheCalendarBelowTheControl) {
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        TkDateTimeCtrl ctrl;
        Open(ctrl, "dd/MM/yyyy HH:mm", C::styleDropDown);
        // F4 works by itself, while the down arrow opens the calendar only together with Alt in
        // this test.
        Press(modifiers == Qt::NoModifier ? Qt::Key_F4 : Qt::Key_Down, modifiers);
        TkPopupCalendar* popup = ctrl.GetPopup();
        ASSERT_NE(popup, nullptr);
        RECT control, drop;
        GetWindowRect(ctrl.m_hWnd, &control);
        GetWindowRect(popup->m_hWnd, &drop);
        // The calendar hangs flush from the bottom edge and lines up with the control's left edge.
        EXPECT_EQ(drop.top, control.bottom);
        EXPECT_EQ(drop.left, control.left);
        EXPECT_TRUE(IsWindowVisible(popup->m_hWnd));
    }
}

TEST_F(CalendarDropTest, AChosenDayKeepsTheTimeAndEscapeKeepsTheValue) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, "dd/MM/yyyy HH:mm", C::styleDropDown);
    Press(Qt::Key_F4);
    ASSERT_NE(ctrl.GetPopup(), nullptr);
    Press(Qt::Key_Escape);
    EXPECT_EQ(ctrl.GetPopup(), nullptr);
    EXPECT_EQ(ctrl.GetDateTime(), OleDateTime(2024, 3, 10, 9, 5, 0));
    // The focus went to the calendar and came back; nothing changed.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{C::notifyKillFocus, C::notifySetFocus}));
    EXPECT_EQ(GetFocus(), ctrl.m_hWnd);
    // Separates the notifications of the cancelled drop from those of the one below.
    parent.notes.clear();

    Press(Qt::Key_F4);
    ASSERT_NE(ctrl.GetPopup(), nullptr);
    // Worked out before the press, since choosing a day closes the popup whose cells are searched.
    const POINT day = DayOnScreen(*ctrl.GetPopup(), 20);
    OffscreenHarness::MousePress(day);
    OffscreenHarness::MouseRelease(day);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(ctrl.GetPopup(), nullptr);
    EXPECT_EQ(ctrl.GetDateTime(), OleDateTime(2024, 3, 20, 9, 5, 0));
    // The change is reported after the focus has returned, so the parent hears of the new value
    // when the control is active again.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{C::notifyKillFocus, C::notifySetFocus, changed}));
    EXPECT_TRUE(ctrl.IsModified());
}

// The calendar opens on March 2024 even though the control holds no value. The chosen day sets
// year, month and day of the open entry but cannot complete it while the shown hour and minute are
// unset.
TEST_F(CalendarDropTest, UnderANullValueTheChosenDayFillsTheEntrysDate) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, "dd/MM/yyyy HH:mm", C::styleDropDown);
    ctrl.SetNull();
    Press(Qt::Key_F4);
    ASSERT_NE(ctrl.GetPopup(), nullptr);
    const POINT day = DayOnScreen(*ctrl.GetPopup(), 20);
    OffscreenHarness::MousePress(day);
    OffscreenHarness::MouseRelease(day);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(ctrl.GetPopup(), nullptr);
    EXPECT_TRUE(ctrl.IsPending()); // the time is still to be typed
    EXPECT_EQ(ctrl.GetPendingField(C::fieldYear), 2024);
    EXPECT_EQ(ctrl.GetPendingField(C::fieldMonth), 3);
    EXPECT_EQ(ctrl.GetPendingField(C::fieldDay), 20);
    EXPECT_EQ(ctrl.GetPendingField(C::fieldHour), -1);
}

TEST_F(DateTimeWndTest, ANullValueIsTypedInFieldByField) {
    TkDateTimeCtrl ctrl;
    ctrl.SetFieldNavigation(TRUE);
    Open(ctrl, "HH:mm");
    ctrl.SetNull();
    // A null value reads as empty window text, although placeholders are drawn on screen.
    EXPECT_EQ(WindowText(ctrl.m_hWnd), "");
    Type("14");
    // The typed hour is held in the entry only. The text stays empty until the minute completes
    // it.
    EXPECT_EQ(WindowText(ctrl.m_hWnd), "");
    Type("30");
    EXPECT_EQ(WindowText(ctrl.m_hWnd), "14:30");
    // The format shows no date, so the defaults of an entry supply 1 December 1899.
    EXPECT_EQ(ctrl.GetDateTime(), OleDateTime(1899, 12, 1, 14, 30, 0));
    // A short buffer takes what fits with its terminator.
    char small[3] = "xx";
    // Three bytes hold two characters and the terminator, and the returned count leaves the
    // terminator out.
    EXPECT_EQ(SendMessage(ctrl.m_hWnd, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "14");
    // The length query reports all five characters of "14:30", whatever an earlier buffer could
    // hold.
    EXPECT_EQ(SendMessage(ctrl.m_hWnd, WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST_F(DateTimeWndTest, UnsetWeekdayPlaceholdersStayInsideTheirField) {
    TkDateTimeCtrl ctrl;
    Open(ctrl, " ddd HH:mm", 0, 0, RECT{10, 10, 200, 32});
    ctrl.SetNull();
    // Takes the highlight off the current field, so its colour cannot be mistaken for a stray
    // placeholder.
    SetFocus(parent.m_hWnd);
    OffscreenHarness::RunUntilIdle();
    const RECT weekday = GadgetRect(ctrl, C::idWeekday);
    const RECT hour = GadgetRect(ctrl, C::idHour24);
    // The hour's placeholders are drawn from its own rectangle; between the weekday and the hour
    // only the literal's background shows.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (std::int32_t x = weekday.right + 1; x < hour.left; ++x)
        for (std::int32_t y = weekday.top; y < weekday.bottom; ++y)
            ASSERT_EQ(OffscreenHarness::Pixel(ctrl.m_hWnd, x, y), window) << x << "," << y;
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(ctrl.m_hWnd, OutputPath("datetime-null-weekday.png")));
}

// Adds pixel reading in client coordinates and undoes the display settings its tests may change.
class DateTimePixelTest : public DateTimeWndTest {
protected:
    void TearDown() override {
        // These settings are global, so they are put back even when a test stops at a failed
        // assertion.
        tkSysMetrics.m_bNewShell = TRUE;
        SetReportedVersion(0);
        DateTimeWndTest::TearDown();
    }
    static std::int32_t ClientOffset(HWND window) {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT r;
        GetWindowRect(window, &r);
        // The thickness of the left edge. It is also used vertically, which holds as long as the
        // window has no caption and its edges are equally thick.
        return origin.x - r.left;
    }
    // A window pixel at a point of the client area.
    static COLORREF At(HWND window, POINT client) {
        const std::int32_t offset = ClientOffset(window);
        // Gadget rectangles are relative to the client area but Pixel counts from the window's
        // corner, so both coordinates are shifted by the edge.
        return OffscreenHarness::Pixel(window, client.x + offset, client.y + offset);
    }
};

TEST_F(DateTimePixelTest, TheFocusedFieldIsHighlightedAndTheButtonsAreDrawn) {
    TkDateTimeCtrl ctrl;
    // The window is 120 wide. A client edge takes 2 pixels on each side, so the buttons end at
    // 116.
    Open(ctrl, " HH:mm ", C::styleDropDown | C::styleSpin, WS_EX_CLIENTEDGE, RECT{10, 10, 130, 32});
    const RECT hour = GadgetRect(ctrl, C::idHour24);
    const RECT minute = GadgetRect(ctrl, C::idMinute);
    const RECT spin = GadgetRect(ctrl, C::idSpin);
    const RECT button = GadgetRect(ctrl, C::idButton);
    EXPECT_EQ(button.right, 120 - 4); // client width of 120 less the edges
    EXPECT_EQ(spin.right, button.left);
    // Just inside the fields' bottom edge lies below the glyphs.
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{hour.left + 1, hour.bottom - 1}), GetSysColor(COLOR_HIGHLIGHT));
    // Only the current field is highlighted. The minute, drawn in the same pass, keeps the window
    // colour.
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{minute.left + 1, minute.bottom - 1}), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{button.left + 3, button.top + 3}), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(ctrl.m_hWnd, OutputPath("datetime-control.png")));
    // Each half's arrow: rows of 1, 3 and 5 black pixels centred on one column, the up arrow's
    // narrowest row on top, the down arrow's at the bottom.
    const std::int32_t half = spin.Height() / 2;
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "up" : "down");
        const std::int32_t top = upper ? spin.top : spin.bottom - half;
        std::vector<std::pair<int, int>> rows;
        // Stays two pixels inside the half on each side, so the button's border is not counted as
        // part of the arrow.
        for (std::int32_t y = top + 2; y < top + half - 2; ++y) {
            int first = -1, last = -1;
            for (std::int32_t x = spin.left + 2; x < spin.right - 2; ++x)
                if (At(ctrl.m_hWnd, POINT{x, y}) == RGB(0, 0, 0)) {
                    // Keeps the leftmost and rightmost black pixel of the row. A row without black
                    // leaves both at -1 and is skipped.
                    if (first < 0) first = x;
                    last = x;
                }
            if (first >= 0) rows.emplace_back(first, last);
        }
        ASSERT_EQ(rows.size(), 3u);
        const auto& narrow = upper ? rows.front() : rows.back();
        const auto& wide = upper ? rows.back() : rows.front();
        // Differences between the end pixels: 0 is one pixel wide and 4 is five wide.
        EXPECT_EQ(narrow.second - narrow.first, 0);
        EXPECT_EQ(wide.second - wide.first, 4);
        // A row is centred when its ends lie equally far from the tip's column. With the tip at 8,
        // a row from 6 to 10 gives 16, which is twice 8.
        for (const auto& row : rows)
            EXPECT_EQ(row.first + row.second, 2 * narrow.first) << "centred";
    }

    // The up half pressed: its outer ring turns to the shadow.
    const POINT up = Screen(ctrl.m_hWnd, POINT{spin.left + 8, spin.top + 3});
    OffscreenHarness::MousePress(up);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{spin.left + 5, spin.top}), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(ctrl.m_hWnd, OutputPath("datetime-spin-pressed.png")));
    OffscreenHarness::MouseRelease(up);
    OffscreenHarness::RunUntilIdle();
    // The same pixel as before, so the ring's change of colour is shown to be reversible.
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{spin.left + 5, spin.top}), GetSysColor(COLOR_BTNFACE));

    // The focus leaves first, so that both fields can be compared in the plain disabled colour.
    SetFocus(parent.m_hWnd);
    EnableWindow(ctrl.m_hWnd, FALSE);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{minute.left + 1, minute.bottom - 1}), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(ctrl.m_hWnd, POINT{hour.left + 1, hour.bottom - 1}), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(ctrl.m_hWnd, OutputPath("datetime-disabled.png")));
}

TEST_F(DateTimePixelTest, BeforeTheNewShellTheControlDrawsItsOwnSunkenBorder) {
    // Both settings come before Open, because the control is to be created and drawn under the old
    // look.
    SetReportedVersion(3);
    tkSysMetrics.m_bNewShell = FALSE;
    TkDateTimeCtrl ctrl;
    Open(ctrl, " HH:mm ", 0, WS_EX_CLIENTEDGE, RECT{10, 10, 130, 32});
    RECT client;
    GetClientRect(ctrl.m_hWnd, &client);
    // The client area loses the same 2 pixels on each side as with the system's edge, so the
    // layout does not depend on who draws the border.
    EXPECT_EQ(client.Width(), 116);
    // Pixel takes window coordinates here: row 0 is the outer top edge, row 21 the last of the 22
    // rows, and row 1 the inner top edge.
    EXPECT_EQ(OffscreenHarness::Pixel(ctrl.m_hWnd, 50, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(OffscreenHarness::Pixel(ctrl.m_hWnd, 50, 21), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(OffscreenHarness::Pixel(ctrl.m_hWnd, 50, 1), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(ctrl.m_hWnd, OutputPath("datetime-old-border.png")));
}

TEST_F(DateTimeWndTest, TheParentsColoursArePaintedWith) {
    // Colours the context on the edit colour request and returns no brush, so the control has to
    // take the background from the context itself.
    class TintingParent : public SpyParent {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_CTLCOLOREDIT) {
                SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 200));
                return 0;
            }
            return SpyParent::WindowProc(message, wParam, lParam);
        }
    } tinting;
    ASSERT_TRUE(tinting.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    TkDateTimeCtrl ctrl;
    ctrl.SetFormat(std::string(" HH:mm "));
    ASSERT_TRUE(ctrl.Create(WS_VISIBLE, RECT{0, 0, 120, 22}, &tinting, 5));
    OffscreenHarness::RunUntilIdle();
    // Close to the lower right corner of the 120 by 22 window, away from the text, so the tint
    // must fill the background and not just the area behind the characters.
    EXPECT_EQ(OffscreenHarness::Pixel(ctrl.m_hWnd, 118, 20), RGB(255, 255, 200));
    // The child goes before its parent, and both while their objects still exist.
    ctrl.DestroyWindow();
    tinting.DestroyWindow();
}

TEST_F(DateTimeWndTest, ALocaleChangeRebuildsTheFormatAndKeepsTheCurrentField) {
    TkDateTimeCtrl ctrl;
    ctrl.SetFormat(C::formatTime);
    Open(ctrl, "");
    // Open was given an empty format, so the locale's time format is set again afterwards.
    ctrl.SetFormat(C::formatTime);
    bool amPm = false;
    for (std::size_t i = 0; i < ctrl.GetGadgetCount(); ++i)
        amPm = amPm || ctrl.GetGadget(i)->GetId() == C::idAmPm;
    EXPECT_TRUE(amPm);
    Press(Qt::Key_Right); // to the minute
    const std::size_t minute = ctrl.GetCurrentIndex();
    ASSERT_EQ(ctrl.GetCurrentGadget()->GetId(), C::idMinute);

    // Switches to German, whose time format has no am/pm field. The control has to rebuild its
    // gadgets without being called directly.
    SetUserDefaultLCID(0x0407);
    OffscreenHarness::RunUntilIdle();
    for (std::size_t i = 0; i < ctrl.GetGadgetCount(); ++i)
        EXPECT_NE(ctrl.GetGadget(i)->GetId(), C::idAmPm);
    // The hour and its separator still precede the minute in the new layout, so the same index is
    // the minute again.
    EXPECT_EQ(ctrl.GetCurrentIndex(), minute);
    EXPECT_EQ(ctrl.GetCurrentGadget()->GetId(), C::idMinute);
    // The rebuilt gadget has to be given the focus mark, otherwise the current field would no
    // longer be highlighted.
    EXPECT_TRUE(ctrl.GetCurrentGadget()->HasFocusMark());

    // Rebuilt onto a format where that index is a literal, the first field becomes current.
    ctrl.SetFormat(std::string("HH:mm"));
    Press(Qt::Key_Right);
    // Counting from 0, the gadgets are the hour, the colon and the minute.
    ASSERT_EQ(ctrl.GetCurrentIndex(), 2u);
    // Now a literal comes first: index 0 is a space, 1 the hour, 2 a space and 3 the minute. The
    // old index 2 cannot hold the focus, so the hour at 1 takes over.
    ctrl.SetFormat(std::string("' 'HH' 'mm"));
    EXPECT_EQ(ctrl.GetCurrentIndex(), 1u);
    EXPECT_EQ(ctrl.GetCurrentGadget()->GetId(), C::idHour24);
}

} // namespace
} // namespace vq::test
