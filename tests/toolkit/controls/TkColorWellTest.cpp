/*
 * Drives a colour grid control, the button that drops such a grid as a popup, and their colour
 * dialog with synthetic mouse and keyboard input, then checks pixels, selection, focus and the
 * messages that reach the parent window. The fixture swaps in a scripted dialog provider and
 * builds a small parent with two buttons, between which a grid is slotted in tab order. Most steps
 * change something, run the message loop until idle and then read the result, because painting and
 * posted messages need the loop. Expected cell colours come from the default palette, so the tests
 * rely on its order.
 */
#include "toolkit/controls/TkColorWell.h"

#include "platform/classlib/DialogTemplate.h"
#include "platform/gui/ColourChooser.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/Palette.h"
#include "platform/gui/SystemColours.h"
#include "tests/support/TestPaths.h"
#include "toolkit/controls/TkPopupColorWell.h"
#include "toolkit/controls/TkWellButton.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

namespace vq::test {
namespace {

constexpr UINT wellId = 300;
constexpr UINT buttonId = 400;

// Keeps every pick a well or a button reports, and every click it receives.
class PickSpy : public CWnd {
public:
    struct Pick {
        WPARAM id;
        COLORREF colour;
    };
    std::vector<Pick> picks;
    int clicks = 0;

    // Messages are recorded first and then still handled by CWnd, so spying does not alter the
    // dialog's behaviour. For a colour report wParam holds the sender's id and lParam the colour.
    // A press is counted when it is delivered to this window itself, not when a child gets it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TK_COLORSELECTED) picks.push_back({wParam, COLORREF(lParam)});
        if (message == WM_LBUTTONDOWN) ++clicks;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Answers the colour dialog from the test and keeps what it was asked.
class ScriptedColours : public CommonDialogProvider {
public:
    // An empty answer plays the user cancelling the dialog; a value plays OK with that colour.
    std::optional<COLORREF> answer;
    std::optional<COLORREF> customAnswer;
    std::vector<ColourRequest> requests;

    std::optional<std::string> PickFile(HWND, const FileRequest&) override { return std::nullopt; }
    std::optional<COLORREF> PickColour(HWND, ColourRequest& request) override {
        // The request is stored before custom[0] is changed, so the log shows what the caller
        // asked. The change goes through the reference, which is how an edited custom colour gets
        // back to the caller, and it happens even when answer is empty.
        requests.push_back(request);
        if (customAnswer) request.custom[0] = *customAnswer;
        return answer;
    }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// A grid whose second cell repeats the fifth's colour.
class TwinWell : public TkColorWell {
public:
    // The grid is four cells wide, so entry 1 is column 1, row 0 and entry 4 is column 0, row 1. A
    // search by rows would meet entry 1 first and a search by columns entry 4, which lets a test
    // tell the two orders apart.
    void FillPaletteEntries(PALETTEENTRY* entries, int, int) override { entries[1] = entries[4]; }
};

class TkColorWellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider is global state. The old one is kept because TearDown must put it back
        // before the colours member is destroyed; otherwise the global pointer would outlive its
        // object.
        previous = SetCommonDialogProvider(&colours);
        DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE;
        t.rect = RECT{0, 0, 300, 260};
        // The tests look these ids up: the well is placed behind 100, and 101 serves both as the
        // stop after the well and as a place outside it for the focus to go.
        t.items = {{"button", "Before", 100, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{200, 10, 280, 34}},
                   {"button", "After", 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{200, 50, 280, 74}}};
        ASSERT_TRUE(dialog.CreateDlgIndirect(t, nullptr));
        OffscreenHarness::RunUntilIdle();
    }
    void TearDown() override {
        // Capture is released first so that a check that fails in mid-click cannot leave the mouse
        // held for the next test. The dialog then goes, and the loop is drained, while the
        // scripted provider is still in place.
        ReleaseCapture();
        dialog.DestroyWindow();
        OffscreenHarness::RunUntilIdle();
        SetCommonDialogProvider(previous);
    }
    void Open(TkColorWell& well, BOOL other = TRUE) {
        ASSERT_TRUE(well.Create(WS_VISIBLE | WS_TABSTOP, 10, 10, &dialog, wellId, FALSE, other));
        // Moves the well directly behind the first button in z-order, which is also the tab order
        // of a dialog. Without this the well would come after both buttons, and Tab would not lead
        // from it towards button 101.
        SetWindowPos(well.m_hWnd, GetDlgItem(dialog.m_hWnd, 100), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        OffscreenHarness::RunUntilIdle();
    }
    // Cells are numbered row by row, four to a row: Entry(2, 3) reads index 2 + 3 * 4 = 14. The
    // column must stay within 0 to 3. Row 5, where the tests find the custom cell, is not looked
    // up here.
    static COLORREF Entry(int column, int row) {
        const PALETTEENTRY e = DefaultPaletteEntries()[std::size_t(column + row * 4)];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        OffscreenHarness::Key(key, modifiers, QString(), true);
        OffscreenHarness::Key(key, modifiers, QString(), false);
        OffscreenHarness::RunUntilIdle();
    }
    static POINT Screen(HWND window, POINT p) {
        // The conversion happens in place on a by-value copy, so the caller's point is untouched.
        // It is needed because cell rectangles are relative to the well while the harness takes
        // mouse positions on the screen.
        ClientToScreen(window, &p);
        return p;
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static void Click(POINT screen) {
        OffscreenHarness::MousePress(screen);
        OffscreenHarness::MouseRelease(screen);
        // Drained once, after the release, so that what the click sets off, such as a popup
        // opening or closing, has run before the caller checks it.
        OffscreenHarness::RunUntilIdle();
    }
    static std::int32_t Width(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r.Width();
    }

    ScriptedColours colours;
    CommonDialogProvider* previous = nullptr;
    PickSpy dialog;
};

TEST_F(TkColorWellTest, TheSelectedCellIsFramedAndACustomColourGetsItsOwnCell) {
    TkColorWell well;
    Open(well);
    well.SetColor(Entry(1, 0));
    OffscreenHarness::RunUntilIdle();
    const RECT selected = well.GetCellRect(1, 0);
    // Read across the left edge at mid height, the selection frame is three pixels wide and starts
    // one pixel outside the cell: black at left - 1, white at left, black at left + 1, then the
    // cell's own colour at left + 2.
    const std::int32_t y = (selected.top + selected.bottom) / 2;
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, selected.left - 1, y), RGB(0, 0, 0));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, selected.left, y), RGB(255, 255, 255));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, selected.left + 1, y), RGB(0, 0, 0));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, selected.left + 2, y), Entry(1, 0));
    // An unselected cell has a sunken edge instead: shadow at the outer left, highlight at the
    // outer right, dark shadow one pixel in, and the colour on the third pixel. Probing 3 pixels
    // below the top keeps clear of the top edge.
    const RECT plain = well.GetCellRect(0, 1);
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, plain.left, plain.top + 3), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, plain.right - 1, plain.top + 3),
              GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, plain.left + 1, plain.top + 3),
              GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, plain.left + 2, plain.top + 3), Entry(0, 1));

    const HWND other = well.GetOtherButton()->m_hWnd;
    // Measured before there is a custom colour, because the button then gives up one cell plus a
    // 2-pixel gap to the custom cell. With cells 20 wide, for example, it would become 22 pixels
    // narrower.
    const std::int32_t wide = Width(other);
    well.SetColor(RGB(1, 2, 3));
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(well.HasCustomColor());
    EXPECT_EQ(Width(other), wide - (well.GetCellWidth() + 2));
    const RECT custom = well.GetCellRect(3, 5);
    const RECT last = well.GetCellRect(3, 4);
    EXPECT_EQ(custom.left, last.left);
    EXPECT_EQ(custom.top, last.top + last.Height() + 2 + 5); // one row down, 5 pixels lower
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, custom.left + 3, custom.top + 3), RGB(1, 2, 3));
    EXPECT_EQ(OffscreenHarness::Pixel(well.m_hWnd, custom.left - 1, custom.top + 3), RGB(0, 0, 0));
    EXPECT_TRUE(
        OffscreenHarness::SaveScreenshot(dialog.m_hWnd, TestPath("VQ_TEST_OUTPUT_DIR") + "/colour-well.png"));

    // A second colour outside the palette replaces the first in the same cell, so the button must
    // not shrink again.
    well.SetColor(RGB(4, 5, 6));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Width(other), wide - (well.GetCellWidth() + 2));
    EXPECT_EQ(well.GetColor(), RGB(4, 5, 6));
    EXPECT_TRUE(dialog.picks.empty()); // setting is no pick
}

TEST_F(TkColorWellTest, ArrowKeysWalkTheGridThroughTheCustomCellAndReportEachStep) {
    struct Case {
        int column, row;
        int key;
        int toColumn, toRow;
    };
    // Left and Right follow reading order and wrap at both ends: Right from (3, 1) goes to (0, 2),
    // Left from (0, 0) to (3, 4). Up and Down stay in their column and wrap between rows 0 and 4.
    const Case plain[] = {
        {0, 0, Qt::Key_Left, 3, 4}, {3, 4, Qt::Key_Right, 0, 0}, {2, 0, Qt::Key_Up, 2, 4},
        {2, 4, Qt::Key_Down, 2, 0}, {3, 1, Qt::Key_Right, 0, 2}, {0, 2, Qt::Key_Left, 3, 1},
    };
    // The custom cell follows (3, 4) in reading order and lies below it in column 3, so it joins
    // both cycles there. Column 2 has no such cell and still wraps from row 4 to row 0.
    const Case custom[] = {
        {0, 0, Qt::Key_Left, 3, 5}, {3, 4, Qt::Key_Right, 3, 5}, {3, 5, Qt::Key_Right, 0, 0},
        {3, 5, Qt::Key_Left, 3, 4}, {3, 0, Qt::Key_Up, 3, 5},    {3, 4, Qt::Key_Down, 3, 5},
        {3, 5, Qt::Key_Down, 3, 0}, {3, 5, Qt::Key_Up, 3, 4},    {2, 4, Qt::Key_Down, 2, 0},
    };
    for (const bool withCustom : {false, true}) {
        TkColorWell well;
        Open(well);
        if (withCustom) well.SetColor(RGB(1, 2, 3));
        SetFocus(well.m_hWnd);
        // The two arrays differ in length and so in type; copying them into vectors lets one loop
        // serve both. The range-for keeps the temporary vector alive while c refers into it.
        for (const Case& c : withCustom ? std::vector<Case>(std::begin(custom), std::end(custom))
                                        : std::vector<Case>(std::begin(plain), std::end(plain))) {
            SCOPED_TRACE(testing::Message()
                         << withCustom << " " << c.column << "," << c.row << " key " << c.key);
            // Row 5 has no palette entry, so that start is reached by setting the custom colour
            // again. Choosing a palette colour must not remove the custom cell: the first custom
            // case starts at (0, 0) and expects Left to land on (3, 5).
            well.SetColor(c.row == 5 ? RGB(1, 2, 3) : Entry(c.column, c.row));
            // Drops the previous case's report, so the count below covers this key press alone.
            dialog.picks.clear();
            Press(c.key);
            EXPECT_EQ(well.GetSelectedColumn(), c.toColumn);
            EXPECT_EQ(well.GetSelectedRow(), c.toRow);
            ASSERT_EQ(dialog.picks.size(), 1u);
            EXPECT_EQ(dialog.picks[0].id, wellId);
            EXPECT_EQ(dialog.picks[0].colour, well.GetColor());
        }
        well.DestroyWindow();
    }
}

TEST_F(TkColorWellTest, TabReachesTheOtherButtonAndShiftTabFromOutsideLandsThere) {
    TkColorWell well;
    Open(well);
    SetFocus(well.m_hWnd);
    Press(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), well.GetOtherButton()->m_hWnd);
    Press(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog.m_hWnd, 101));
    // Shift held while the focus comes from outside: the focus passes on to the last stop.
    PostMessage(dialog.m_hWnd, WM_KEYDOWN, VK_SHIFT, 0);
    // The key state follows a posted key message only when the loop takes it from the queue, so
    // the loop must run before SetFocus or Shift would not yet count as held.
    OffscreenHarness::RunUntilIdle();
    SetFocus(well.m_hWnd);
    EXPECT_EQ(GetFocus(), well.GetOtherButton()->m_hWnd);
    PostMessage(dialog.m_hWnd, WM_KEYUP, VK_SHIFT, 0);
    OffscreenHarness::RunUntilIdle();
    // The focus has to leave the well's Other button first, so that the next SetFocus again enters
    // from outside, this time without Shift, and stays on the well.
    SetFocus(GetDlgItem(dialog.m_hWnd, 101));
    SetFocus(well.m_hWnd);
    EXPECT_EQ(GetFocus(), well.m_hWnd);
}

TEST_F(TkColorWellTest, AColourHeldTwiceSelectsTheFirstColumnByColumnAndHotTrackingWaitsToBeAsked) {
    TwinWell twin;
    Open(twin, FALSE);
    // This colour sits at (1, 0) and at (0, 1). Going down column 0 first finds (0, 1), which is
    // what the two checks below expect.
    twin.SetColor(Entry(0, 1));
    EXPECT_EQ(twin.GetSelectedColumn(), 0);
    EXPECT_EQ(twin.GetSelectedRow(), 1);
    twin.SetColor(RGB(1, 2, 3)); // no "&Other...": ignored
    EXPECT_EQ(twin.GetSelectedRow(), 1);
    EXPECT_FALSE(twin.HasCustomColor());

    const POINT over = Screen(twin.m_hWnd, Centre(twin.GetCellRect(2, 3)));
    OffscreenHarness::MouseMove(over);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(twin.GetSelectedColumn(), 0);
    EXPECT_TRUE(dialog.picks.empty());
    twin.SetHotTracking(TRUE);
    // Aims at (2, 2) rather than the earlier (2, 3), so the mouse really moves. With tracking on,
    // hovering both selects the cell and reports it, whereas the popup tracks in silence.
    OffscreenHarness::MouseMove(Screen(twin.m_hWnd, Centre(twin.GetCellRect(2, 2))));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(twin.GetSelectedColumn(), 2);
    EXPECT_EQ(twin.GetSelectedRow(), 2);
    EXPECT_EQ(dialog.picks.size(), 1u);
}

TEST_F(TkColorWellTest, OtherAsksTheColourDialogWithTheWellsColours) {
    TkColorWell well;
    Open(well);
    std::array<COLORREF, 16> customs{};
    customs[5] = RGB(9, 9, 9);
    // The array is handed over by pointer and the dialog's edits come back into it: the 7, 7, 7
    // written to the request later shows up in customs[0]. It must therefore stay alive while the
    // dialog can be opened.
    well.SetCustomColors(customs.data());
    well.SetColor(Entry(2, 2));
    const HWND other = well.GetOtherButton()->m_hWnd;
    const std::int32_t wide = Width(other);

    // First round: the user cancels. The dialog is asked with the current colour and the custom
    // list, yet the colour, the custom cell and the reports stay as they were.
    colours.answer.reset();
    Click(Screen(other, POINT{5, 5}));
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].initial, Entry(2, 2));
    EXPECT_TRUE(colours.requests[0].fullOpen);
    EXPECT_EQ(colours.requests[0].custom[5], RGB(9, 9, 9));
    EXPECT_EQ(well.GetColor(), Entry(2, 2));
    EXPECT_FALSE(well.HasCustomColor());
    EXPECT_TRUE(dialog.picks.empty());

    // Second round: an accepted colour outside the palette acts like SetColor, down to the
    // narrower button, but is also reported once because the user picked it.
    colours.answer = RGB(10, 20, 30);
    colours.customAnswer = RGB(7, 7, 7);
    Click(Screen(other, POINT{5, 5}));
    EXPECT_EQ(well.GetColor(), RGB(10, 20, 30));
    EXPECT_TRUE(well.HasCustomColor());
    EXPECT_EQ(Width(other), wide - (well.GetCellWidth() + 2));
    EXPECT_EQ(customs[0], RGB(7, 7, 7));
    ASSERT_EQ(dialog.picks.size(), 1u);
    EXPECT_EQ(dialog.picks[0].colour, RGB(10, 20, 30));
}

class TkWellButtonTest : public TkColorWellTest {
protected:
    // The default place is 80 by 24 pixels, and the drawing test works its coordinates out from
    // that size.
    void OpenButton(RECT place = RECT{20, 150, 100, 174}) {
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place, &dialog, buttonId, 0));
        OffscreenHarness::RunUntilIdle();
    }
    void Drop() {
        RECT r;
        GetWindowRect(button.m_hWnd, &r);
        Click(Centre(r));
    }
    // Hides the base fixture's Open, which creates a well. A popup counts as open when it is
    // flagged as shown and also has a live window. This is asked after closing too, so GetPopup
    // has to keep returning an object then.
    bool Open() const { return button.GetPopup()->IsShown() && IsWindow(button.GetPopup()->m_hWnd); }

    // As a fixture member it outlives TearDown, so its window is destroyed along with the dialog
    // before the object itself goes.
    TkWellButton button;
};

TEST_F(TkWellButtonTest, TheButtonDrawsItsArrowSeparatorAndSwatch) {
    button.SetColor(RGB(0, 128, 128));
    OpenButton();
    // The content is the button less its frame: 1 pixel on the left and top, 2 on the right and bottom.
    const RECT r{1, 1, 80 - 2, 24 - 2};
    // With r running from (1, 1) to (78, 22), x is 71 and y is 1 + (21 - 3) / 2 = 10. The arrow is
    // three rows high, so (71, 10) is its top left corner and (73, 12) its tip.
    const std::int32_t x = r.right - 7, y = r.top + (r.Height() - 3) / 2;
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, x, y), RGB(0, 0, 0));
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, x + 2, y + 2), RGB(0, 0, 0));
    // The separator is a pair of columns, shadow at 68 and highlight at 69. On the left, the
    // swatch shows its black border at x = 4 and its fill at x = 7.
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, r.right - 10, r.top + 5),
              tkButtonColors.separatorShadow);
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, r.right - 9, r.top + 5), tkButtonColors.highlight);
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, r.left + 3, r.top + 5), RGB(0, 0, 0));
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, r.left + 6, r.top + 5), RGB(0, 128, 128));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(button.m_hWnd,
                                                 TestPath("VQ_TEST_OUTPUT_DIR") + "/colour-well-button.png"));

    button.SetUsePalette(TRUE);
    // Forces a repaint, so the pixel read next was drawn with the palette in use and not left from
    // before.
    button.Invalidate();
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(OffscreenHarness::Pixel(button.m_hWnd, r.left + 6, r.top + 5), RGB(0, 128, 128));

    EnableWindow(button.m_hWnd, FALSE);
    OffscreenHarness::RunUntilIdle();
    EXPECT_NE(OffscreenHarness::Pixel(button.m_hWnd, r.left + 6, r.top + 5), RGB(0, 128, 128));
}

TEST_F(TkWellButtonTest, APopupOpensBelowTracksWithoutTellingAndCommitsAClick) {
    button.SetColor(Entry(0, 0));
    OpenButton();
    Drop();
    ASSERT_TRUE(Open());
    // The reference stays usable after the popup closes, as its cell rectangles and window are
    // needed only while it is open.
    TkPopupColorWell& popup = *button.GetPopup();
    RECT below, place;
    GetWindowRect(popup.m_hWnd, &below);
    GetWindowRect(button.m_hWnd, &place);
    EXPECT_EQ(below.top, place.bottom);
    EXPECT_EQ(below.left, place.left);

    // Unlike a plain well, the popup tracks the mouse without SetHotTracking being called.
    // Hovering moves the selection only; the parent hears nothing until a click commits.
    OffscreenHarness::MouseMove(Screen(popup.m_hWnd, Centre(popup.GetCellRect(1, 1))));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(popup.GetSelectedColumn(), 1);
    EXPECT_EQ(popup.GetSelectedRow(), 1);
    EXPECT_TRUE(dialog.picks.empty());

    // A click on the owning button leaves the popup open.
    Click(Centre(place));
    EXPECT_TRUE(Open());

    Click(Screen(popup.m_hWnd, Centre(popup.GetCellRect(2, 3))));
    EXPECT_FALSE(Open());
    EXPECT_EQ(button.GetColor(), Entry(2, 3));
    ASSERT_EQ(dialog.picks.size(), 1u);
    // The report carries the button's id, not one of the popup's, so the parent deals with a
    // single control.
    EXPECT_EQ(dialog.picks[0].id, buttonId);
    EXPECT_EQ(dialog.picks[0].colour, Entry(2, 3));
}

TEST_F(TkWellButtonTest, AClickElsewhereClosesThePopupAndStillReachesItsWindow) {
    OpenButton();
    Drop();
    ASSERT_TRUE(Open());
    dialog.clicks = 0;
    // The point lies inside the 300 by 260 dialog but outside its buttons, so the press belongs to
    // the dialog itself. The popup must close without swallowing it.
    Click(Screen(dialog.m_hWnd, POINT{250, 240}));
    EXPECT_FALSE(Open());
    EXPECT_EQ(dialog.clicks, 1);

    Drop();
    ASSERT_TRUE(Open());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(dialog.picks.empty());
}

TEST_F(TkWellButtonTest, TabReachesOtherWithoutClosingAndMovingOnClosesOnce) {
    OpenButton();
    Drop();
    ASSERT_TRUE(Open());
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Open());
    // The Other button belongs to the popup, so focus moving there must not count as leaving it;
    // moving on to button 101 does.
    EXPECT_EQ(GetFocus(), button.GetPopup()->GetOtherButton()->m_hWnd);
    SetFocus(GetDlgItem(dialog.m_hWnd, 101));
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(Open());
    // The same popup opens again.
    Drop();
    EXPECT_TRUE(Open());
}

TEST_F(TkWellButtonTest, APopupNearTheScreensEdgeOpensAboveAndRightAligned) {
    const std::int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The dialog fills the last 60 by 60 pixels of the screen. The button, placed at 10 to 50
    // across and 10 to 34 down, leaves 26 pixels below it and 50 from its left edge to the
    // screen's, so the popup has to flip both ways.
    SetWindowPos(dialog.m_hWnd, 0, width - 60, height - 60, 60, 60, SWP_NOZORDER);
    OpenButton(RECT{10, 10, 50, 34});
    Drop();
    ASSERT_TRUE(Open());
    RECT popup, place;
    GetWindowRect(button.GetPopup()->m_hWnd, &popup);
    GetWindowRect(button.m_hWnd, &place);
    EXPECT_EQ(popup.bottom, place.top);
    EXPECT_EQ(popup.right, place.right);
}

TEST_F(TkWellButtonTest, OtherInAPopupAsksTheDialogThroughTheButton) {
    button.SetColor(Entry(3, 3));
    OpenButton();
    Drop();
    ASSERT_TRUE(Open());
    colours.answer = RGB(50, 60, 70);
    const HWND other = button.GetPopup()->GetOtherButton()->m_hWnd;
    Click(Screen(other, POINT{5, 5}));
    // Choosing Other closes the popup, but the answer still arrives: the button takes the colour
    // and reports it under its own id.
    EXPECT_FALSE(Open());
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].initial, Entry(3, 3));
    EXPECT_TRUE(colours.requests[0].fullOpen);
    EXPECT_EQ(button.GetColor(), RGB(50, 60, 70));
    ASSERT_EQ(dialog.picks.size(), 1u);
    EXPECT_EQ(dialog.picks[0].id, buttonId);

    // After a cancelled dialog the button keeps its colour, and the count of reports stays at one.
    // The Other button is fetched anew for the reopened popup.
    Drop();
    colours.answer.reset();
    Click(Screen(button.GetPopup()->GetOtherButton()->m_hWnd, POINT{5, 5}));
    EXPECT_EQ(button.GetColor(), RGB(50, 60, 70));
    EXPECT_EQ(dialog.picks.size(), 1u);
}

TEST_F(TkColorWellTest, TheDefaultColourDialogOpensAndItsAnswerComesBack) {
    // Null selects the built-in dialog instead of the scripted one; TearDown puts the earlier
    // provider back.
    SetCommonDialogProvider(nullptr);
    TkColorWell well;
    Open(well);
    bool shown = false;
    // The dialog runs its own loop; once it is up, the user types a colour and presses OK.
    QTimer::singleShot(0, [&] {
        const HWND picker = GetActiveWindow();
        if (!GetDlgItem(picker, ColourChooser::kRed)) return;
        shown = true;
        for (const auto& [id, value] : {std::pair{int(ColourChooser::kRed), "12"}, std::pair{int(ColourChooser::kGreen), "34"},
                                        std::pair{int(ColourChooser::kBlue), "56"}}) {
            SetWindowText(GetDlgItem(picker, id), value);
            // Raises the change notification by hand, as an edit box would after typing: the id
            // goes in the low word of wParam and EN_CHANGE in the high word.
            SendMessage(picker, WM_COMMAND, WPARAM(MAKELPARAM(id, EN_CHANGE)), LPARAM(GetDlgItem(picker, id)));
        }
        // Posted rather than sent, so this callback returns before the dialog handles OK and
        // closes.
        PostMessage(picker, WM_COMMAND, IDOK, LPARAM(GetDlgItem(picker, IDOK)));
    });
    // Does not return until the dialog's own loop has ended, so the timer has to be queued
    // beforehand.
    well.GetOtherButton()->SendMessage(BM_CLICK);
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(well.GetColor(), RGB(12, 34, 56));
    EXPECT_TRUE(well.HasCustomColor());
}

} // namespace
} // namespace vq::test
