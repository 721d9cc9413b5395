/*
 * Tests the calendar control from its single panels up to the popup: panel insets, the grid's
 * dates, selection and marks, drawing, mouse, keyboard and font fitting. Most tests open a
 * calendar on March 2024 through the shared fixture, send it input through the offscreen harness
 * and let the queue run until idle. They then read the calendar's state, the pixels, or the
 * messages the owner collected in its notes. Notes and beeps are cleared before the step under
 * test, since setting up the calendar may leave some behind. Many coordinates rest on the opened
 * size of 210 by 160, which gives cells of 30 by 20 pixels.
 */
#include "CalendarFixture.h"
#include "platform/gui/Gdi.h"
#include "tests/support/TestPaths.h"

#include <string>

namespace vq {
namespace {

using test::CalendarTest;

// A COLORREF holds red in its lowest byte, so 0x0000FF is pure red.
constexpr COLORREF Black = 0x000000, Red = 0x0000FF;

TEST(TkPanelTest, InsetsFollowTheSelectedAndMarkedState) {
    struct Case {
        BOOL selected, marked;
        int frameEnd, bevelEnd, contentInset;
    };
    // Frame and bevel end at the same insets in all four states. Only a mark moves the content,
    // from 3 to 5; selection alone takes no extra room.
    const Case cases[] = {
        {FALSE, FALSE, 1, 3, 3}, {FALSE, TRUE, 1, 3, 5}, {TRUE, FALSE, 1, 3, 3}, {TRUE, TRUE, 1, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " marked " << c.marked);
        TkPanel panel;
        ASSERT_TRUE(
            panel.Create(RECT{10, 10, 39, 29}, nullptr, 0, 0, c.selected, c.marked, 0x17F, 0xC000, 2));
        EXPECT_EQ(panel.GetFrameEnd(), c.frameEnd);
        EXPECT_EQ(panel.GetBevelEnd(), c.bevelEnd);
        EXPECT_EQ(panel.GetContentInset(), c.contentInset);
        // The content moves in by the inset on all four sides: a marked panel at (10,10)-(39,29)
        // has its content at (15,15)-(34,24).
        EXPECT_EQ(panel.GetContentRect(),
                  (RECT{10 + c.contentInset, 10 + c.contentInset, 39 - c.contentInset, 29 - c.contentInset}));
    }
    // Without the flags of a layer its insets stay where the previous layer ended.
    TkPanel bare;
    bare.Create(RECT{0, 0, 9, 9}, nullptr, 0, 0, TRUE, TRUE, 0x101, 0xC000, 2);
    EXPECT_EQ(bare.GetContentInset(), 0);
}

TEST(TkPanelTest, AnOtherMonthCellCannotBeMarked) {
    TkDayBox cell;
    cell.Create(RECT{0, 0, 29, 19}, nullptr, 0, 0, FALSE, FALSE, 0x17F, 0xC000, 2);
    // The refusal depends on the cell's present month: once SetOtherMonth is cleared, the same
    // call below succeeds.
    cell.SetOtherMonth(TRUE);
    EXPECT_FALSE(cell.SetMarked(TRUE, FALSE));
    EXPECT_FALSE(cell.IsMarked());
    EXPECT_FALSE(cell.SetSelected(TRUE, FALSE));
    cell.SetOtherMonth(FALSE);
    EXPECT_TRUE(cell.SetMarked(TRUE, FALSE));
    EXPECT_TRUE(cell.IsMarked());
}

TEST(TkPanelTest, TheTitleNamesTheMonthInFullOnlyWithItsFlag) {
    SetCalendarLocale(0x0409);
    TkCalTitle full, brief;
    // The two flag values differ only in the bit 0x10000000, so that bit alone accounts for
    // "March" against "Mar".
    full.SetFlags(0x1000017F);
    brief.SetFlags(0x17F);
    full.SetDate(OleDateTime(2024, 3, 1, 12, 0, 0));
    brief.SetDate(OleDateTime(2024, 3, 1, 12, 0, 0));
    EXPECT_EQ(full.GetText(), "March 2024");
    EXPECT_EQ(brief.GetText(), "Mar 2024");

    // Names the locale cannot give leave the text as it was.
    SetCalendarLocale(0x0999);
    std::string name = "unchanged";
    EXPECT_FALSE(GetDayName(name, 1, TRUE));
    EXPECT_EQ(name, "unchanged");
    // The date is valid but its month has no name in this locale, so the title keeps the text of
    // its earlier date.
    full.SetDate(OleDateTime(2025, 7, 1, 12, 0, 0));
    EXPECT_EQ(full.GetText(), "March 2024");
    // The calendar's locale is shared by all calendars of the process, so it is put back for the
    // tests that follow.
    SetCalendarLocale(0x0409);
}

// 1 March 2024 is a Friday. With Sunday first the grid goes back five days to 25 February, which
// puts the 1st in cell 5, and the last of the 42 cells, 41, falls on 6 April.
TEST_F(CalendarTest, TheGridRunsFromTheFirstDayOfTheWeekBeforeTheFirst) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    EXPECT_EQ(calendar.GetCell(0).GetDate(), Day(2024, 2, 25));
    EXPECT_TRUE(calendar.GetCell(0).IsOtherMonth());
    EXPECT_EQ(calendar.GetCell(5).GetDate(), Day(2024, 3, 1));
    EXPECT_FALSE(calendar.GetCell(5).IsOtherMonth());
    EXPECT_EQ(calendar.GetCell(41).GetDate(), Day(2024, 4, 6));
    EXPECT_TRUE(calendar.GetCell(41).IsOtherMonth());
    EXPECT_EQ(calendar.GetTitle().GetText(), "March 2024");

    // April 2024 begins on a Monday: with Monday first its 1st needs no step back.
    calendar.SetFirstDayOfWeek(2, TRUE);
    ASSERT_TRUE(calendar.SetDate(Day(2024, 4, 20), TRUE));
    EXPECT_EQ(calendar.GetCell(0).GetDate(), Day(2024, 4, 1));
    EXPECT_FALSE(calendar.GetCell(0).IsOtherMonth());
    // The month starts in cell 0, so its 30 days fill cells 0 to 29 and May begins at 30.
    EXPECT_EQ(calendar.GetCell(29).GetDate(), Day(2024, 4, 30));
    EXPECT_TRUE(calendar.GetCell(30).IsOtherMonth());
}

TEST_F(CalendarTest, YearStepsKeepTheDayAndStopAtTheEndsOfTheRange) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    calendar.SetDate(Day(2024, 2, 10), FALSE);
    ASSERT_TRUE(calendar.SelectDate(Day(2024, 2, 29), TRUE));
    EXPECT_TRUE(calendar.NextYear(TRUE));
    // 2025 has no 29 February, so the day is cut to the month's last, the 28th. That still counts
    // as a successful step, without a beep.
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2025, 2, 28));
    EXPECT_EQ(calendar.GetShownDate().GetYear(), 2025);
    EXPECT_TRUE(beeps.empty());

    struct Case {
        OleDateTime date;
        bool forward;
    };
    // An OLE date reaches from the year 100 to 9999, so one step beyond either end has no date to
    // go to.
    const Case ends[] = {{Day(9999, 3, 10), true}, {Day(100, 6, 10), false}};
    for (const Case& c : ends) {
        SCOPED_TRACE(c.date.GetYear());
        ASSERT_TRUE(calendar.SetDate(c.date, FALSE));
        ASSERT_TRUE(calendar.SelectDate(c.date, TRUE));
        // Cleared so that the list below holds just the beep of the refused step.
        beeps.clear();
        EXPECT_FALSE(c.forward ? calendar.NextYear(TRUE) : calendar.PrevYear(TRUE));
        EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
        // A refused step changes nothing: both the selection and the shown month stay where they
        // were.
        EXPECT_EQ(calendar.GetSelectedDate(), c.date);
        EXPECT_EQ(calendar.GetShownDate(), c.date);
    }
}

// The selection keeps its place in the grid, not its day of the month. 15 March is in cell 19; the
// February grid starts on 28 January, so the same cell then holds 16 February. Going forward again
// brings back 15 March.
TEST_F(CalendarTest, TheMonthButtonsKeepTheSelectionInItsGridCell) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    ASSERT_TRUE(calendar.SelectDate(Day(2024, 3, 15), TRUE));
    // The address of the cell is compared below, which works because the cells stay in place while
    // their dates change.
    const TkDayBox* cell = calendar.GetSelectedCell();
    calendar.SendMessage(WM_COMMAND, TkCalTitle::idPrevMonth, 0);
    EXPECT_EQ(calendar.GetShownDate().GetMonth(), 2);
    EXPECT_EQ(calendar.GetSelectedCell(), cell);
    EXPECT_EQ(calendar.GetSelectedDate(), cell->GetDate());
    calendar.SendMessage(WM_COMMAND, TkCalTitle::idNextMonth, 0);
    EXPECT_EQ(calendar.GetShownDate().GetMonth(), 3);
    EXPECT_EQ(calendar.GetSelectedCell(), cell);
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 15));
}

TEST_F(CalendarTest, ANewWindowRectangleLaysThePanelsOutAgain) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    // The return value is the rectangle in force before the call.
    EXPECT_EQ(calendar.SetWindowRect(RECT{0, 0, 280, 200}), (RECT{0, 0, 210, 160}));
    EXPECT_EQ(*calendar.GetCalendarRect(), (RECT{0, 0, 280, 200}));
    // Seven columns of 280 are 40 wide and eight rows of 200 are 25 high. Cell 5 is in column 5 of
    // the first week, two rows down, so it starts at (200,50); its right and bottom are the last
    // pixels inside it.
    EXPECT_EQ(calendar.GetCell(5).GetRect(), (RECT{200, 50, 239, 74}));
    // The title takes 35 of the 50 pixels above the cells, which is more than one row's height.
    EXPECT_EQ(calendar.GetTitle().GetRect(), (RECT{0, 0, 279, 34}));
    TkCalendar unopened;
    // A calendar without a window has no earlier rectangle, so it returns an empty one.
    EXPECT_EQ(unopened.SetWindowRect(RECT{0, 0, 10, 10}), RECT{});
}

TEST_F(CalendarTest, CellsDrawTheirFrameBevelAndMarkRing) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    calendar.SelectDate(Day(2024, 3, 15), TRUE);
    calendar.MarkDate(Day(2024, 3, 20), TRUE);
    // The cells are painted while the queue runs, so the pixels can be read only after this.
    OffscreenHarness::RunUntilIdle();
    const HWND w = calendar.m_hWnd;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);

    // 1 March, cell 5, spans (150,40)-(179,59): black frame, raised bevel.
    EXPECT_EQ(calendar.GetCell(5).GetRect(), (RECT{150, 40, 179, 59}));
    // The outermost pixel is the frame. The next two are the bevel, light along the top at y 41
    // and 42 and dark along the right at x 178 and 177.
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 40), Black);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 179, 50), Black);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 41), light);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 42), light);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 178, 50), dark);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 177, 50), dark);
    // 25 February, cell 0, has neither.
    EXPECT_EQ(OffscreenHarness::Pixel(w, 10, 40), face);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 10, 41), face);
    // 15 March is selected: sunken.
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 80), Black);
    // Selection swaps the two bevel colours and leaves the frame black. 15 March is cell 19, two
    // weeks below cell 5, so its top is at y 80.
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 81), dark);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 160, 82), dark);
    EXPECT_EQ(OffscreenHarness::Pixel(w, 178, 90), light);
    // 20 March is marked: its ring at insets 3 to 5 is pure red on every side.
    for (int i = 3; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // Cell 24 spans (90,100)-(119,119), so inset i lies at 100 + i from the top, 90 + i from
        // the left and 119 - i from the right and bottom.
        EXPECT_EQ(OffscreenHarness::Pixel(w, 100, 100 + i), Red);
        EXPECT_EQ(OffscreenHarness::Pixel(w, 90 + i, 110), Red);
        EXPECT_EQ(OffscreenHarness::Pixel(w, 119 - i, 110), Red);
        EXPECT_EQ(OffscreenHarness::Pixel(w, 100, 119 - i), Red);
    }
    // Inset 2 still belongs to the raised bevel, so the ring begins inside it and does not paint
    // over it.
    EXPECT_EQ(OffscreenHarness::Pixel(w, 100, 102), light);
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(
        owner.m_hWnd, (vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/calendar-march-2024.png").c_str()));
    // The marked day's digits keep a pixel off its ring, whose innermost pixels line the content.
    const RECT content = calendar.GetCell(24).GetContentRect();
    // The content starts at inset 5, which is also the ring's innermost pixel. The row and column
    // that must stay free of digits are therefore one further in.
    EXPECT_EQ(OffscreenHarness::Pixel(w, content.left, content.top + 3), Red);
    // Counts black pixels in the column and the row next to the ring at the left and top; one
    // would mean a digit touches it.
    int touching = 0;
    for (int y = content.top; y < content.bottom; ++y)
        touching += OffscreenHarness::Pixel(w, content.left + 1, y) == Black;
    for (int x = content.left; x < content.right; ++x)
        touching += OffscreenHarness::Pixel(w, x, content.top + 1) == Black;
    EXPECT_EQ(touching, 0);
    // Without this count the check above would also pass for a cell with no digits at all.
    int ink = 0;
    for (int y = content.top; y <= content.bottom; ++y)
        for (int x = content.left; x <= content.right; ++x)
            ink += OffscreenHarness::Pixel(w, x, y) == Black;
    EXPECT_GT(ink, 10) << "the digits are drawn";
    // The weekday names are given room enough to be read.
    EXPECT_GE(calendar.GetHeader().GetContentRect().Height(), 9);
}

TEST_F(CalendarTest, APlainClickOnANextMonthDayShowsThatMonthAndSelectsIt) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    // 3 April lies in cell 38: row 5 (y 140-159), column 3 (x 90-119).
    OffscreenHarness::MousePress(POINT{100, 150});
    OffscreenHarness::MouseRelease(POINT{100, 150});
    OffscreenHarness::RunUntilIdle();
    // Cell 38 is 38 days after 25 February, which is 3 April. The click has to change the month as
    // well as the selection.
    EXPECT_EQ(calendar.GetShownDate().GetMonth(), 4);
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 4, 3));
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes.back().message, UINT(TkCalendar::WM_CAL_SELECTED));
    EXPECT_EQ(owner.notes.back().wParam, WPARAM(TRUE));

    // A right click marks; a second one clears the mark.
    owner.notes.clear();
    OffscreenHarness::MousePress(POINT{100, 110}, Qt::RightButton);
    OffscreenHarness::MouseRelease(POINT{100, 110}, Qt::RightButton);
    OffscreenHarness::RunUntilIdle();
    const OleDateTime marked = calendar.GetCell(24).GetDate();
    EXPECT_TRUE(calendar.GetCell(24).IsMarked());
    // A right click sends just the mark message, so it does not touch the selection.
    EXPECT_EQ(owner.Messages(), std::vector<UINT>{TkCalendar::WM_CAL_MARKED});
    // There is room for two dates but one is marked; the return value tells how many entries were
    // filled.
    std::int32_t days[2] = {};
    EXPECT_EQ(calendar.GetMarkedDates(days, 2), 1);
    // Marked dates come back as whole day numbers, so the time of day in the cell's date is cut
    // off before comparing.
    EXPECT_EQ(days[0], std::int32_t(marked.Value()));
}

// Opens the calendar the way the drop-down uses it, where the selection follows the pressed button
// and the release decides whether a date is chosen.
class CalendarDragTest : public CalendarTest {
protected:
    // The drop-down's options: choose on release, pick other months, drag the selection.
    static constexpr DWORD dropDown = 0x39C000 | 0x100 | 0x200 | 0x1000000;
};

TEST_F(CalendarDragTest, ReleasingOverAnotherDayChoosesIt) {
    TkCalendar calendar;
    Open(calendar, dropDown);
    OffscreenHarness::MousePress(POINT{160, 90});                // 15 March
    OffscreenHarness::MouseMove(POINT{40, 110}, Qt::LeftButton); // 18 March
    OffscreenHarness::MouseRelease(POINT{40, 110});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 18));
    ASSERT_FALSE(owner.notes.empty());
    // The release alone chooses: the owner gets the message last and the calendar hides itself.
    EXPECT_EQ(owner.notes.back().message, UINT(TkCalendar::WM_CAL_CHOSEN));
    EXPECT_FALSE(IsWindowVisible(calendar.m_hWnd));
}

TEST_F(CalendarDragTest, ReleasingOutsideRestoresTheEarlierSelection) {
    TkCalendar calendar;
    Open(calendar, dropDown);
    // This earlier selection is what the drag must bring back.
    calendar.SelectDate(Day(2024, 3, 5), TRUE);
    OffscreenHarness::MousePress(POINT{160, 90});
    // The point is outside the 210 by 160 calendar. While the pointer is there nothing is
    // selected, which shows as an invalid date.
    OffscreenHarness::MouseMove(POINT{300, 250}, Qt::LeftButton);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate().GetStatus(), OleDateTime::invalid);
    OffscreenHarness::MouseRelease(POINT{300, 250});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 5));
    // The mouse must be given back however the drag ends, or other windows would stay without its
    // messages.
    EXPECT_EQ(GetCapture(), HWND(0));
    for (const auto& note : owner.notes)
        EXPECT_NE(note.message, UINT(TkCalendar::WM_CAL_CHOSEN));
}

// A release over the title is still inside the calendar, so unlike one outside it does choose. The
// drag cleared the selection on its way out and the title has no day, so the owner must be ready
// for a choice with an invalid date.
TEST_F(CalendarDragTest, OutAndBackOverTheTitleChoosesWithoutADate) {
    TkCalendar calendar;
    Open(calendar, dropDown);
    OffscreenHarness::MousePress(POINT{160, 90});
    OffscreenHarness::MouseMove(POINT{300, 250}, Qt::LeftButton);
    OffscreenHarness::MouseMove(POINT{100, 10}, Qt::LeftButton);
    OffscreenHarness::MouseRelease(POINT{100, 10});
    OffscreenHarness::RunUntilIdle();
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes.back().message, UINT(TkCalendar::WM_CAL_CHOSEN));
    EXPECT_EQ(calendar.GetSelectedDate().GetStatus(), OleDateTime::invalid);
}

TEST_F(CalendarDragTest, ACaptureTakenByAnotherWindowEndsTheDrag) {
    TkCalendar calendar;
    Open(calendar, dropDown);
    calendar.SelectDate(Day(2024, 3, 5), TRUE);
    OffscreenHarness::MousePress(POINT{160, 90});
    OffscreenHarness::RunUntilIdle();
    // Confirms that the drag has begun, since taking the capture away would otherwise prove
    // nothing.
    ASSERT_EQ(GetCapture(), calendar.m_hWnd);
    // The calendar learns of the loss while this call runs, so the earlier selection is back
    // without another turn of the queue. The owner then lets go, so that later moves are not sent
    // to it.
    SetCapture(owner.m_hWnd);
    ReleaseCapture();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 5));
    // Later moves without the button pick nothing.
    OffscreenHarness::MouseMove(POINT{40, 110});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 5));
}

TEST_F(CalendarTest, ADoubleClickChoosesWhenPickingChooses) {
    TkCalendar calendar;
    // This adds the 0x100 option to the value used elsewhere. With it the two clicks on 15 March
    // end in a choice and not only in a selection.
    Open(calendar, 0x39C100);
    for (int click = 0; click < 2; ++click) {
        OffscreenHarness::MousePress(POINT{160, 90});
        OffscreenHarness::MouseRelease(POINT{160, 90});
    }
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 15));
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes.back().message, UINT(TkCalendar::WM_CAL_CHOSEN));
}

// Each row starts from 15 March with a new calendar. Plain arrows move by a day or a week. Page
// keys and Ctrl with left or right go to the 1st of the neighbouring month, while Ctrl with up,
// down or a page key moves a year and keeps the day.
TEST_F(CalendarTest, KeysMoveTheSelectionChooseAndCancel) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        OleDateTime selected; // from 15 March 2024
        UINT message;         // 0: neither chosen nor cancelled
    };
    // The keypad modifier makes the digits 4, 6, 8 and 2 work as arrows.
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, pad = Qt::KeypadModifier;
    const Case cases[] = {
        {"left", Qt::Key_Left, none, Day(2024, 3, 14), 0},
        {"right", Qt::Key_Right, none, Day(2024, 3, 16), 0},
        {"up", Qt::Key_Up, none, Day(2024, 3, 8), 0},
        {"down", Qt::Key_Down, none, Day(2024, 3, 22), 0},
        {"pad 4", Qt::Key_4, pad, Day(2024, 3, 14), 0},
        {"pad 6", Qt::Key_6, pad, Day(2024, 3, 16), 0},
        {"pad 8", Qt::Key_8, pad, Day(2024, 3, 8), 0},
        {"pad 2", Qt::Key_2, pad, Day(2024, 3, 22), 0},
        {"page up", Qt::Key_PageUp, none, Day(2024, 2, 1), 0},
        {"page down", Qt::Key_PageDown, none, Day(2024, 4, 1), 0},
        {"ctrl left", Qt::Key_Left, ctrl, Day(2024, 2, 1), 0},
        {"ctrl right", Qt::Key_Right, ctrl, Day(2024, 4, 1), 0},
        {"ctrl up", Qt::Key_Up, ctrl, Day(2023, 3, 15), 0},
        {"ctrl down", Qt::Key_Down, ctrl, Day(2025, 3, 15), 0},
        {"ctrl page up", Qt::Key_PageUp, ctrl, Day(2023, 3, 15), 0},
        {"ctrl page down", Qt::Key_PageDown, ctrl, Day(2025, 3, 15), 0},
        {"home", Qt::Key_Home, none, Day(2024, 3, 1), 0},
        {"end", Qt::Key_End, none, Day(2024, 3, 31), 0},
        {"enter", Qt::Key_Return, none, Day(2024, 3, 15), TkCalendar::WM_CAL_CHOSEN},
        {"escape", Qt::Key_Escape, none, Day(2024, 3, 15), TkCalendar::WM_CAL_CANCELLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calendar for each row keeps the date one key reached from becoming the start of
        // the next.
        TkCalendar calendar;
        Open(calendar, 0x39C000);
        ASSERT_TRUE(calendar.SelectDate(Day(2024, 3, 15), TRUE));
        OffscreenHarness::RunUntilIdle();
        // Selecting the start date may notify the owner, so what it has received so far is
        // dropped.
        owner.notes.clear();
        // Keys go to the window with the focus; without this check a lost focus would look like a
        // key that does nothing.
        ASSERT_EQ(GetFocus(), calendar.m_hWnd);
        // Ctrl goes down as a key of its own before the tested key and comes up after it, as on a
        // keyboard, so it is not left held for the next row.
        if (c.modifiers & Qt::ControlModifier) OffscreenHarness::Key(Qt::Key_Control, ctrl, "", true);
        OffscreenHarness::Key(c.key, c.modifiers, "", true);
        OffscreenHarness::Key(c.key, c.modifiers, "", false);
        if (c.modifiers & Qt::ControlModifier) OffscreenHarness::Key(Qt::Key_Control, none, "", false);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(calendar.GetSelectedDate(), c.selected);
        bool sawMessage = false, sawOther = false;
        for (const auto& note : owner.notes) {
            // In rows with message 0 this stays false, and the next line then catches a choice or
            // a cancel that should not have come. Messages numbered below WM_CAL_CHOSEN are passed
            // over.
            sawMessage |= note.message == c.message;
            sawOther |= note.message >= TkCalendar::WM_CAL_CHOSEN && note.message != c.message;
        }
        EXPECT_EQ(sawMessage, c.message != 0);
        EXPECT_FALSE(sawOther);
    }
}

TEST_F(CalendarTest, EnterWithoutASelectionCancelsAndSpaceToggles) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
    OffscreenHarness::RunUntilIdle();
    // With nothing selected there is no date to choose, so Enter reports a cancel, and nothing
    // else.
    EXPECT_EQ(owner.Messages(), std::vector<UINT>{TkCalendar::WM_CAL_CANCELLED});

    // Space toggles the keyboard date, the shown date while nothing is selected.
    owner.notes.clear();
    // The cancel may have hidden the calendar or moved the focus, so both are restored before the
    // space key is sent.
    ShowWindow(calendar.m_hWnd, SW_SHOW);
    SetFocus(calendar.m_hWnd);
    OffscreenHarness::Key(Qt::Key_Space, Qt::NoModifier, " ", true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate(), Day(2024, 3, 15));
    // The same key on the same date now clears the selection.
    OffscreenHarness::Key(Qt::Key_Space, Qt::NoModifier, " ", true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(calendar.GetSelectedDate().GetStatus(), OleDateTime::invalid);
}

TEST_F(CalendarTest, ThePopupOpensBesideItsOwnerInsideTheWorkArea) {
    struct Case {
        const char* name;
        RECT ownerRect;
        bool below, rightAligned;
    };
    // The popup normally hangs below its owner, left edges in line. Near the bottom it opens
    // upwards from the owner's top, and near the right it lines up the right edges instead.
    const Case cases[] = {
        {"room below", RECT{100, 100, 220, 122}, true, false},
        {"at the bottom", RECT{100, 1000, 220, 1022}, false, false},
        {"at the right", RECT{1200, 100, 1280, 122}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TkPopupCalendar popup;
        ASSERT_TRUE(popup.CreatePopup(0x90040001, c.ownerRect, &owner));
        RECT r;
        GetWindowRect(popup.m_hWnd, &r);
        // The edge compared depends on the case. For the third row the popup's right must be 1280,
        // the right of its owner, and its top 122, the bottom of its owner.
        EXPECT_EQ(c.rightAligned ? r.right : r.left, c.rightAligned ? c.ownerRect.right : c.ownerRect.left);
        EXPECT_EQ(c.below ? r.top : r.bottom, c.below ? c.ownerRect.bottom : c.ownerRect.top);
        // GetParent gives the owner of a popup window, so this holds although the popup is also
        // listed among the top-level windows.
        EXPECT_EQ(GetParent(popup.m_hWnd), owner.m_hWnd);
        const auto tops = TopLevelWindows();
        EXPECT_NE(std::find(tops.begin(), tops.end(), popup.m_hWnd), tops.end());
        if (c.below && !c.rightAligned) {
            OffscreenHarness::RunUntilIdle();
            EXPECT_TRUE(OffscreenHarness::SaveScreenshot(
                popup.m_hWnd, (vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/calendar-popup.png").c_str()));
        }
        // A hit on the sizing frame is the client's unless the frame may resize.
        EXPECT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, r.top + 40)), LRESULT(HTCLIENT));
        popup.SetOptions(popup.GetOptions() | TkCalendar::optSizingFrame);
        EXPECT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, r.top + 40)), LRESULT(HTRIGHT));
        OffscreenHarness::RunUntilIdle();
    }
}

TEST_F(CalendarTest, ThePopupChoosesOrCancelsWhenItLosesTheActivation) {
    struct Case {
        int mode;
        UINT first;
    };
    // Mode 1 turns the loss of activation into a choice, mode 2 into a cancel.
    for (const Case& c : {Case{1, TkCalendar::WM_CAL_CHOSEN}, Case{2, TkCalendar::WM_CAL_CANCELLED}}) {
        SCOPED_TRACE(c.mode);
        TkPopupCalendar popup;
        popup.SetPopupMode(c.mode);
        popup.SetDate(Day(2024, 3, 15), FALSE);
        ASSERT_TRUE(popup.CreatePopup(0x90040001, RECT{100, 100, 220, 122}, &owner));
        popup.SelectDate(Day(2024, 3, 15), TRUE);
        OffscreenHarness::RunUntilIdle();
        owner.notes.clear();
        // The popup has to be active first, or activating the owner would take nothing from it.
        ASSERT_EQ(GetActiveWindow(), popup.m_hWnd);
        SetActiveWindow(owner.m_hWnd);
        OffscreenHarness::RunUntilIdle();
        EXPECT_FALSE(IsWindowVisible(popup.m_hWnd));
        ASSERT_FALSE(owner.notes.empty());
        // The first message is compared because others may follow it.
        EXPECT_EQ(owner.notes.front().message, c.first);
    }
}

TEST_F(CalendarTest, TheTitleButtonsStepTheMonthAndKeepThePopupActive) {
    TkPopupCalendar popup;
    popup.SetDate(Day(2024, 3, 15), FALSE);
    ASSERT_TRUE(popup.CreatePopup(0x90040001, RECT{100, 100, 220, 122}, &owner));
    OffscreenHarness::RunUntilIdle();
    owner.notes.clear();
    RECT next;
    // Button 2 of the title is the one that steps to the next month; its place is read in screen
    // coordinates, as the harness needs it.
    ASSERT_TRUE(GetWindowRect(popup.GetTitle().GetButton(2)->m_hWnd, &next));
    const POINT middle{(next.left + next.right) / 2, (next.top + next.bottom) / 2};
    OffscreenHarness::MousePress(middle);
    OffscreenHarness::MouseRelease(middle);
    OffscreenHarness::RunUntilIdle();
    // Nothing is selected here, so the step shows the 1st of the next month and not the 15th, and
    // the owner is told nothing.
    EXPECT_EQ(popup.GetShownDate(), Day(2024, 4, 1));
    EXPECT_EQ(popup.GetTitle().GetText(), "Apr 2024");
    // The button is a window of its own. Were a click to activate it, the popup would lose the
    // activation and close.
    EXPECT_EQ(GetActiveWindow(), popup.m_hWnd);
    EXPECT_TRUE(owner.notes.empty());
}

TEST_F(CalendarTest, ChoosingInAPopupThatCancelsOnDeactivationPostsBoth) {
    TkPopupCalendar popup;
    popup.SetPopupMode(2);
    // The call returns the mode in force before it and ignores unknown modes. Had 7 been stored,
    // the next line would get 7 back and not 2.
    EXPECT_EQ(popup.SetPopupMode(7), 2);
    EXPECT_EQ(popup.SetPopupMode(2), 2);
    popup.SetDate(Day(2024, 3, 15), FALSE);
    ASSERT_TRUE(popup.CreatePopup(0x90040001, RECT{100, 100, 220, 122}, &owner));
    popup.SelectDate(Day(2024, 3, 15), TRUE);
    OffscreenHarness::RunUntilIdle();
    owner.notes.clear();
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
    OffscreenHarness::RunUntilIdle();
    // Enter posts the choice first; the popup then hides, loses the activation and in mode 2 posts
    // a cancel as well. An owner must act on the first message and not take the second as undoing
    // it.
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{TkCalendar::WM_CAL_CHOSEN, TkCalendar::WM_CAL_CANCELLED}));
}

// Fits the fonts of title, header and a cell for a tiny, a small and a huge square, each from a
// height of 0 and of 16. The search has to end for every pair, and the result must not depend on a
// useful starting size.
TEST_F(CalendarTest, FittedFontsEndAndTheirTextLiesInsideThePanel) {
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    HDC dc = GetDC(calendar.m_hWnd);
    LOGFONT stock;
    // The system font supplies the other fields of the font; height and width are replaced by the
    // starting value.
    GetObject(GetStockObject(SYSTEM_FONT), sizeof stock, &stock);
    for (const int side : {1, 20, 2000}) {
        for (const int start : {0, 16}) {
            SCOPED_TRACE(testing::Message() << side << " pixels from " << start);
            // The right and bottom are the last pixels inside the panel, so a side of 20 runs from
            // 0 to 19.
            const RECT r{0, 0, side - 1, side - 1};
            TkCalTitle& title = calendar.GetTitle();
            TkDayBar& header = calendar.GetHeader();
            TkDayBox& cell = calendar.GetCell(10);
            title.SetRect(r);
            header.SetRect(r);
            cell.SetRect(r);
            LOGFONT fonts[3] = {stock, stock, stock};
            for (LOGFONT& f : fonts)
                f.lfHeight = f.lfWidth = start;
            title.FitFont(dc, fonts[0]);
            header.FitFont(dc, fonts[1]);
            cell.FitFont(dc, fonts[2]);
            const RECT titleContent = title.GetContentRect(), headerContent = header.GetContentRect();
            // With a side of 1 the insets can leave no content. The title's font height must then
            // be 0, which is checked in the other branch.
            if (!titleContent.IsEmpty()) {
                const SIZE s = title.Measure(dc, fonts[0]);
                EXPECT_LE(s.cy, titleContent.Height());
                // At 20 pixels only the height is held to the panel; the width of a month and year
                // is checked for the large square alone.
                if (side > 20) {
                    EXPECT_LE(s.cx, titleContent.Width());
                }
            } else {
                EXPECT_EQ(fonts[0].lfHeight, 0);
            }
            if (!headerContent.IsEmpty() && side > 20) {
                const SIZE s = header.Measure(dc, fonts[1]);
                EXPECT_LE(s.cx, headerContent.Width());
                EXPECT_LE(s.cy, headerContent.Height());
            }
            if (side > 20) {
                const SIZE s = cell.Measure(dc, fonts[2]);
                // The cell's text is compared with the whole side and not with the content inside
                // its insets.
                EXPECT_LE(s.cx, side);
                EXPECT_LE(s.cy, side);
                // The font must also grow: from a start of 0 or 16 it has to pass 100 in a cell of
                // 2000 pixels.
                EXPECT_GT(fonts[2].lfHeight, 100);
            }
        }
    }
    ReleaseDC(calendar.m_hWnd, dc);
}

} // namespace
} // namespace vq
