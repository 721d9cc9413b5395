/*
 * Drives a window's frame with simulated mouse and keyboard input and checks its painting, hit
 * testing, moving, sizing, cursors, icon and caption boxes. The fixture's hook sees messages first
 * and can answer them, while the fixture records them in a list that tests read back to check
 * which arrived and in what order. That list is cleared after set-up, and again wherever a test
 * wants only the messages of its next step. Input takes effect once the message queue has run, so
 * expectations follow RunUntilIdle. Mouse positions are screen coordinates, whereas pixels are
 * read relative to the window's top-left corner, frame included.
 */
#include "WindowFixture.h"
#include "platform/gui/Gdi.h"
#include "fixture.h"
#include "platform/gui/CaptionButtons.h"
#include "platform/gui/FrameControl.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/WindowWidget.h"
#include "tests/support/TestPaths.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vq::test {
namespace {

// A sizable captioned window at (100, 100), 200 x 150: a 4-pixel sizing border, the caption
// below it down to y 22, the client area from (4, 22). It is tracked between 150 x 100 and
// 300 x 200.
class FrameTest : public WindowTest {
protected:
    // The hook is in place before the window exists. While Make runs, frame is still 0, so the
    // tracking limits apply only to messages that come after creation. Clearing the list last
    // keeps the creation messages out of every test's expectations.
    void SetUp() override {
        WindowTest::SetUp();
        hook = [this](HWND h, UINT m, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (h == frame && m == WM_GETMINMAXINFO) {
                auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
                limits->ptMinTrackSize = {150, 100};
                limits->ptMaxTrackSize = {300, 200};
            }
            // An empty function must not be called, so its presence is tested first. Returning
            // false leaves the message to the default handling, which is also what happens after
            // the limits are filled in, unless the test's own handler claims the message.
            return also && also(h, m, wParam, lParam, result);
        };
        frame = Make("Spy", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, {100, 100, 300, 250});
        OffscreenHarness::RunUntilIdle();
        seen.clear();
    }

    // Makes exactly one mouse move between press and release, which is why tests can expect a
    // single WM_MOVING or WM_SIZING per drag.
    static void Drag(POINT from, POINT by) {
        const POINT to{from.x + by.x, from.y + by.y};
        OffscreenHarness::MousePress(from);
        OffscreenHarness::MouseMove(to, Qt::LeftButton);
        OffscreenHarness::MouseRelease(to);
        OffscreenHarness::RunUntilIdle();
    }

    static RECT WindowRect(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    }

    // The sizing edges the window heard of, in order.
    std::vector<WPARAM> SizingEdges() const {
        // WM_SIZING carries the dragged edge or corner in wParam, so each message adds one entry.
        std::vector<WPARAM> edges;
        for (const auto& s : seen)
            if (s.window == frame && s.message == WM_SIZING) edges.push_back(s.wParam);
        return edges;
    }

    HWND frame = 0;
    // Handles messages after the fixture's own hook.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> also;
};

// Paints the whole window, frame and all, in one colour as a marker.
void Mark(HWND window, COLORREF colour) {
    // A window DC has its origin at the window's corner rather than the client area's, so the fill
    // covers the border and caption too. The rectangle is the size the fixture gives its frame.
    HDC dc = GetWindowDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 200, 150};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

// A colour the frame does not paint with: a pixel that still has it was not repainted.
constexpr COLORREF kMarker = RGB(255, 0, 255);

TEST_F(FrameTest, ANonClientPaintWithARegionPaintsOnlyTheFrameInsideIt) {
    Mark(frame, kMarker);
    // The bottom sizing border, in screen coordinates.
    HRGN bottom = CreateRectRgn(100, 246, 300, 250);
    // The region covers screen rows 246 to 249, which are window rows 146 to 149. So of the three
    // pixels checked, only (50, 148) may change; the caption at (50, 10) and the left border at
    // (1, 50) keep the marker.
    SendMessage(frame, WM_NCPAINT, WPARAM(bottom), 0);
    DeleteObject(bottom);
    EXPECT_NE(OffscreenHarness::Pixel(frame, 50, 148), kMarker);
    EXPECT_EQ(OffscreenHarness::Pixel(frame, 50, 10), kMarker);
    EXPECT_EQ(OffscreenHarness::Pixel(frame, 1, 50), kMarker);
    // A wParam of 1 stands for the whole frame instead of a region.
    SendMessage(frame, WM_NCPAINT, 1, 0);
    EXPECT_NE(OffscreenHarness::Pixel(frame, 50, 10), kMarker);
    EXPECT_NE(OffscreenHarness::Pixel(frame, 1, 50), kMarker);
}

// The desktop lists a top-level window by the title its Qt widget carries: the text it was
// created with, and each text set later.
TEST_F(FrameTest, ATopLevelWindowCarriesItsTextAsTheDesktopTitle) {
    HWND window = CreateWindowEx(0, "Spy", "Vorquel", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 10, 10, 200, 150, 0, 0, nullptr);
    created.push_back(window);
    // Looks the widget up afresh on each call, so it reads the current title. With no matching
    // widget it returns a text that explains the failed comparison.
    const auto title = [window] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* own = dynamic_cast<WindowWidget*>(widget); own && own->Window() == window)
                return own->windowTitle().toStdString();
        return std::string("(no widget)");
    };
    EXPECT_EQ(title(), "Vorquel");
    SetWindowText(window, "Vorquel - net.vqd");
    EXPECT_EQ(title(), "Vorquel - net.vqd");
}

TEST_F(FrameTest, TakingOffWsVisibleHoldsTheFramePaintingUntilTheBitReturns) {
    const auto style = GetWindowLongPtr(frame, GWL_STYLE);
    // WS_VISIBLE is widened before it is inverted, so the mask keeps the upper bits of the style
    // value. Writing the style directly takes off the bit without the messages that ShowWindow
    // sends.
    SetWindowLongPtr(frame, GWL_STYLE, style & ~std::intptr_t(WS_VISIBLE));
    EXPECT_FALSE(IsWindowVisible(frame));
    Mark(frame, kMarker);
    // Activation, a new title and an explicit paint request are three separate reasons to redraw
    // the caption, and none of them may touch the marker while the bit is off.
    SendMessage(frame, WM_NCACTIVATE, TRUE, 0);
    SetWindowText(frame, "Renamed");
    SendMessage(frame, WM_NCPAINT, 1, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(OffscreenHarness::Pixel(frame, 50, 10), kMarker);

    // The bit comes back without the window ever having been hidden or shown.
    SetWindowLongPtr(frame, GWL_STYLE, style);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_TRUE(MessagesOf(frame, {WM_SHOWWINDOW}).empty());
    SendMessage(frame, WM_NCPAINT, 1, 0);
    EXPECT_EQ(OffscreenHarness::Pixel(frame, 50, 10), GetSysColor(COLOR_ACTIVECAPTION));

    // Hiding a held window hides it for good.
    SetWindowLongPtr(frame, GWL_STYLE, style & ~std::intptr_t(WS_VISIBLE));
    ShowWindow(frame, SW_HIDE);
    // The list was checked to be empty of WM_SHOWWINDOW just above, so this one comes from the
    // hide, although the style already lacked the visible bit.
    EXPECT_EQ(MessagesOf(frame, {WM_SHOWWINDOW}), std::vector<UINT>{WM_SHOWWINDOW});
    // The saved style contains WS_VISIBLE, yet writing it back must not undo a real hide as it
    // undid the hold.
    SetWindowLongPtr(frame, GWL_STYLE, style);
    EXPECT_FALSE(IsWindowVisible(frame));
}

TEST_F(FrameTest, DefaultHitTestingNamesEveryPartOfTheFrame) {
    // The window is 100 pixels square. Its edges take 1 + 2 = 3 on each side, so the inside ends
    // at 97, and 16-pixel bars leave the client area ending at 81. Screen point (488, 140) is
    // window point (88, 40), which falls in the vertical bar.
    const HWND scrolled = Make("Spy", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                               {400, 100, 500, 200}, 0, WS_EX_CLIENTEDGE);
    struct Case {
        HWND window;
        POINT screen;
        int hit;
    };
    // The bordered window: 1 pixel of border, 2 of client edge, then its client area down to
    // (81, 81), the bars right of and below it and the corner between them.
    const Case cases[] = {
        {frame, {200, 175}, HTCLIENT},     {frame, {200, 110}, HTCAPTION},
        {frame, {101, 175}, HTLEFT},       {frame, {50, 50}, HTNOWHERE},
        {scrolled, {440, 140}, HTCLIENT},  {scrolled, {488, 140}, HTVSCROLL},
        {scrolled, {440, 188}, HTHSCROLL}, {scrolled, {488, 188}, HTGROWBOX},
        {scrolled, {400, 140}, HTBORDER},  {scrolled, {402, 140}, HTBORDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        EXPECT_EQ(SendMessage(c.window, WM_NCHITTEST, 0, MAKELPARAM(c.screen.x, c.screen.y)), c.hit);
    }
    // The range, page and position give the vertical bar something to show in the picture; the hit
    // tests above are already done.
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 20;
    info.nPos = 40;
    SetScrollInfo(scrolled, SB_VERT, &info, TRUE);
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(frame, vq::test::TestPath("VQ_TEST_OUTPUT_DIR") +
                                                            "/window-frame.png"));
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(scrolled, vq::test::TestPath("VQ_TEST_OUTPUT_DIR") +
                                                               "/window-bars.png"));
}

TEST_F(FrameTest, TheCaptionMovesTopLevelAndChildWindowsByThePointersTravel) {
    // The parent has no border or caption, so its client area starts at screen (400, 100) and the
    // child at (10, 10) begins at (410, 110).
    const HWND parent = Make("Spy", WS_POPUP | WS_VISIBLE, {400, 100, 700, 400});
    const HWND child =
        Make("Spy", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, {10, 10, 160, 110}, parent);
    OffscreenHarness::RunUntilIdle();
    seen.clear();

    Drag({200, 110}, {60, 40});
    EXPECT_EQ(WindowRect(frame), (RECT{160, 140, 360, 290}));
    // Both button-up messages are in the filter to show that they do not arrive: the move takes
    // the release for itself. WM_GETMINMAXINFO is asked for once, before the first WM_MOVING.
    EXPECT_EQ(MessagesOf(frame, {WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_MOVING, WM_EXITSIZEMOVE,
                                 WM_NCLBUTTONUP, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_MOVING, WM_EXITSIZEMOVE}));
    EXPECT_EQ(GetCapture(), HWND(0));

    Drag({480, 120}, {20, 30});
    EXPECT_EQ(WindowRect(child), (RECT{430, 140, 580, 240}));
    // The screen position (430, 140) less the parent's origin (400, 100) gives (30, 40): the start
    // at (10, 10) plus the travel of (20, 30).
    POINT inParent{430, 140};
    ScreenToClient(parent, &inParent);
    EXPECT_EQ(inParent, (POINT{30, 40}));
}

TEST_F(FrameTest, EachBorderAndCornerSizesItsEdgesWithinTheTrackingSizes) {
    struct Case {
        POINT press;
        POINT by;
        RECT result;
        WPARAM edge;
    };
    // When a limit stops the drag, the opposite edge stays put. Dragging the left edge in by 100
    // would leave a width of 100; the minimum is 150, so the left edge stops at 300 - 150 = 150.
    // Dragging the right edge out by 500 stops at the maximum width of 300, at 400.
    const Case cases[] = {
        {{298, 175}, {50, 0}, {100, 100, 350, 250}, WMSZ_RIGHT},
        {{298, 175}, {500, 0}, {100, 100, 400, 250}, WMSZ_RIGHT},
        {{101, 175}, {100, 0}, {150, 100, 300, 250}, WMSZ_LEFT},
        {{200, 101}, {0, -30}, {100, 70, 300, 250}, WMSZ_TOP},
        {{200, 248}, {0, -100}, {100, 100, 300, 200}, WMSZ_BOTTOM},
        {{101, 101}, {-20, -20}, {80, 80, 300, 250}, WMSZ_TOPLEFT},
        {{298, 248}, {10, 10}, {100, 100, 310, 260}, WMSZ_BOTTOMRIGHT},
        // Along an edge, near a corner, a border sizes both ways.
        {{290, 101}, {10, -10}, {100, 90, 310, 250}, WMSZ_TOPRIGHT},
        {{101, 240}, {-10, 10}, {90, 100, 300, 260}, WMSZ_BOTTOMLEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // Each case starts from the same rectangle, whatever the one before left behind. The
        // messages this causes are cleared before the drag.
        MoveWindow(frame, 100, 100, 200, 150, TRUE);
        // Far apart in time, so that no press makes a double click with the one before.
        clock.AdvanceMilliseconds(1000);
        OffscreenHarness::RunUntilIdle();
        seen.clear();
        Drag(c.press, c.by);
        EXPECT_EQ(WindowRect(frame), c.result);
        EXPECT_EQ(SizingEdges(), std::vector<WPARAM>{c.edge});
    }
}

TEST_F(FrameTest, TheWindowMayChangeTheRectangleItIsMovedOrSizedTo) {
    // The rectangle is read only for the two messages whose lParam points to one. For a move,
    // bottom is corrected before top because it needs the old top: 140 to 290 becomes 100 to 250,
    // and the height stays 150. For sizing, adding 25 before the whole-number division rounds to
    // the nearest step: 230 gives 255 / 50 * 50 = 250.
    also = [](HWND, UINT m, WPARAM, LPARAM lParam, LRESULT&) {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // Moves stay on their row; widths snap to 50 pixels.
        if (m == WM_MOVING) r->bottom -= r->top - 100, r->top = 100;
        if (m == WM_SIZING) r->right = r->left + (r->right - r->left + 25) / 50 * 50;
        return false;
    };
    // The pointer travels 40 down, but the handler puts the window back on row 100, so only the 30
    // across remains.
    Drag({200, 110}, {30, 40});
    EXPECT_EQ(WindowRect(frame), (RECT{130, 100, 330, 250}));
    Drag({328, 175}, {30, 0});
    EXPECT_EQ(WindowRect(frame), (RECT{130, 100, 380, 250}));
}

TEST_F(FrameTest, EscapeRestoresTheWindowAndALostCaptureLeavesItWhereItIs) {
    std::vector<std::pair<int, int>> sizes;
    // WM_SIZE reports the client area, which is 8 pixels narrower and 26 lower than the window.
    // The drag makes the window 240 x 180, hence 232 x 154, and Escape brings it back to 200 x
    // 150, hence 192 x 124.
    also = [&](HWND h, UINT m, WPARAM, LPARAM lParam, LRESULT&) {
        if (h == frame && m == WM_SIZE) sizes.emplace_back(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return false;
    };
    OffscreenHarness::MousePress({298, 248});
    OffscreenHarness::MouseMove({338, 278}, Qt::LeftButton);
    // Escape is posted between the mouse move and the release, so it arrives while the button is
    // still down and the sizing is still running.
    PostMessage(frame, WM_KEYDOWN, VK_ESCAPE, 0);
    OffscreenHarness::MouseRelease({338, 278});
    OffscreenHarness::RunUntilIdle();
    // Sized live, then back.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{232, 154}, {192, 124}}));
    EXPECT_EQ(WindowRect(frame), (RECT{100, 100, 300, 250}));
    EXPECT_EQ(MessagesOf(frame, {WM_EXITSIZEMOVE}).size(), 1u);

    seen.clear();
    OffscreenHarness::MousePress({200, 110});
    OffscreenHarness::MouseMove({210, 110}, Qt::LeftButton);
    // The move to x 210 comes before the cancel and counts; the one to x 250 comes after it and
    // must not. The window therefore ends 10 pixels to the right, not 50 and not back at its
    // start.
    PostMessage(frame, WM_CANCELMODE, 0, 0);
    OffscreenHarness::MouseMove({250, 110}, Qt::LeftButton);
    OffscreenHarness::MouseRelease({250, 110});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(WindowRect(frame), (RECT{110, 100, 310, 250}));
    EXPECT_EQ(MessagesOf(frame, {WM_EXITSIZEMOVE}).size(), 1u);
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(FrameTest, FromTheKeyboardTheFirstArrowPicksTheEdgeAndEnterKeepsTheSize) {
    // The keys are posted first because the SendMessage below runs the whole sizing loop before it
    // returns. The first Right only picks the edge, and the next two move it 8 pixels each, from
    // 300 to 316. Down adds the bottom edge without moving it, so the height stays 150.
    for (const int key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN})
        PostMessage(frame, WM_KEYDOWN, WPARAM(key), 0);
    SendMessage(frame, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_EQ(WindowRect(frame), (RECT{100, 100, 316, 250}));

    // A keyboard move has no edge to pick, so the first arrow already counts: Left and Up shift
    // the window by 8 pixels each.
    for (const int key : {VK_LEFT, VK_UP, VK_RETURN})
        PostMessage(frame, WM_KEYDOWN, WPARAM(key), 0);
    SendMessage(frame, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(WindowRect(frame), (RECT{92, 92, 308, 242}));
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(FrameTest, TheHitTestAnswerDecidesBetweenClientAndFrameInput) {
    // One window takes its sizing border as client area, another lets its client area move it.
    const HWND mover = Make("Spy", WS_POPUP | WS_VISIBLE, {400, 100, 500, 200});
    // Returning true makes the result the final answer; otherwise the default hit test would
    // replace it.
    also = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
        if (m != WM_NCHITTEST || (h != frame && h != mover)) return false;
        result = h == frame ? HTCLIENT : HTCAPTION;
        return true;
    };
    OffscreenHarness::MousePress({101, 175});
    OffscreenHarness::MouseRelease({101, 175});
    OffscreenHarness::RunUntilIdle();
    std::vector<std::pair<UINT, LPARAM>> clicks;
    for (const auto& s : seen)
        if (s.window == frame && (s.message == WM_LBUTTONDOWN || s.message == WM_NCLBUTTONDOWN))
            clicks.emplace_back(s.message, s.lParam);
    // The client area starts at screen (104, 122), so a press on the border at (101, 175) has the
    // client position (-3, 53). A negative coordinate is right here, because the border lies
    // outside the client area.
    EXPECT_EQ(clicks, (std::vector<std::pair<UINT, LPARAM>>{{WM_LBUTTONDOWN, MAKELPARAM(-3, 53)}}));
    EXPECT_EQ(WindowRect(frame), (RECT{100, 100, 300, 250}));

    // This window has no caption of its own; the answer HTCAPTION alone makes its client area drag
    // it.
    Drag({450, 150}, {20, 10});
    EXPECT_EQ(WindowRect(mover), (RECT{420, 110, 520, 210}));
}

TEST_F(FrameTest, TheFrameShowsItsSizingCursorsAndHearsDoubleClicksWithoutAskingForThem) {
    struct Case {
        POINT at;
        std::uintptr_t cursor;
    };
    const Case cases[] = {{{101, 175}, IDC_SIZEWE},
                          {{200, 248}, IDC_SIZENS},
                          {{101, 101}, IDC_SIZENWSE},
                          {{290, 101}, IDC_SIZENESW},
                          {{200, 110}, IDC_ARROW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        // Clearing the cursor first means that one left by the previous case cannot satisfy the
        // check.
        SetCursor(nullptr);
        OffscreenHarness::MouseMove(c.at);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(GetCursor(), LoadCursor(c.cursor));
    }

    // The first press moves nothing and its release ends the move; the second is a double click.
    seen.clear();
    // The clock is not advanced between the presses, so the second falls within the double-click
    // time. In Win32, double clicks on the frame do not depend on the class style CS_DBLCLKS,
    // unlike those in the client area.
    for (int i = 0; i < 2; ++i) {
        OffscreenHarness::MousePress({200, 110});
        OffscreenHarness::MouseRelease({200, 110});
    }
    OffscreenHarness::RunUntilIdle();
    // Two releases were made but one WM_NCLBUTTONUP is expected, since the first release is used
    // up by the move that the first press began.
    EXPECT_EQ(MessagesOf(frame, {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}),
              (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}));
    EXPECT_EQ(WindowRect(frame), (RECT{100, 100, 300, 250}));
}

TEST_F(FrameTest, TheCaptionShowsTheClassIconWhosePressDropsTheSystemMenu) {
    HICON icon = LoadIcon(IDI_SAMPLE);
    ASSERT_NE(icon, nullptr);
    WNDCLASS wc;
    // The class shares the fixture's window procedure, so messages to its windows are recorded as
    // well.
    wc.lpfnWndProc = SpyProc;
    wc.lpszClassName = "SpyIcon";
    wc.hIcon = icon;
    RegisterClass(wc);
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    const HWND withIcon = Make("SpyIcon", style, {400, 100, 600, 200});
    const HWND noSystemMenu = Make("SpyIcon", WS_POPUP | WS_VISIBLE | WS_CAPTION, {400, 250, 600, 350});
    const HWND noIcon = Make("Spy", style, {400, 400, 600, 500});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetClassLongPtr(withIcon, GCLP_HICON), reinterpret_cast<std::uintptr_t>(icon));
    // The class has no small icon, so the one in the caption comes from the class's ordinary icon.
    EXPECT_EQ(GetClassLongPtr(withIcon, GCLP_HICONSM), 0u);

    // The icon, at the small icon size, starts one pixel into the caption.
    const int border = GetSystemMetrics(SM_CXDLGFRAME);
    const POINT centre{border + 1 + GetSystemMetrics(SM_CXSMICON) / 2, border + GetSystemMetrics(SM_CYSMICON) / 2};
    struct Case {
        HWND window;
        int hit;
    };
    // The icon area needs both an icon and WS_SYSMENU. Each of the last two windows lacks one of
    // them, and the same spot there is plain caption.
    for (const Case& c : {Case{withIcon, HTSYSMENU}, Case{noSystemMenu, HTCAPTION}, Case{noIcon, HTCAPTION}}) {
        SCOPED_TRACE(c.hit);
        const RECT r = WindowRect(c.window);
        EXPECT_EQ(SendMessage(c.window, WM_NCHITTEST, 0, MAKELPARAM(r.left + centre.x, r.top + centre.y)), c.hit);
    }
    EXPECT_NE(OffscreenHarness::Pixel(withIcon, centre.x, centre.y), OffscreenHarness::Pixel(noIcon, centre.x, centre.y));
    // Without a system menu, the icon's place has the same colour as the caption 60 pixels further
    // along, so no icon is drawn there.
    EXPECT_EQ(OffscreenHarness::Pixel(noSystemMenu, centre.x, centre.y),
              OffscreenHarness::Pixel(noSystemMenu, centre.x + 60, centre.y));

    // A press on it asks for the system menu; Up wraps to Close there, and Enter closes.
    seen.clear();
    const RECT r = WindowRect(withIcon);
    const POINT at{r.left + centre.x, r.top + centre.y};
    OffscreenHarness::MousePress(at);
    OffscreenHarness::MouseRelease(at);
    // The keys are posted ahead of the queue being run, so they are waiting when the open menu
    // looks for input.
    PostMessage(withIcon, WM_KEYDOWN, VK_UP, 0);
    PostMessage(withIcon, WM_KEYDOWN, VK_RETURN, 0);
    OffscreenHarness::RunUntilIdle();
    std::vector<WPARAM> commands;
    for (const auto& s : seen)
        if (s.window == withIcon && s.message == WM_SYSCOMMAND) commands.push_back(s.wParam);
    // The low four bits of the mouse-menu command hold the hit-test code, so the value is compared
    // whole, with HTSYSMENU in it.
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MOUSEMENU | UINT(HTSYSMENU), SC_CLOSE}));
    EXPECT_FALSE(IsWindow(withIcon));
}

TEST_F(FrameTest, ATopLevelCaptionHasItsBoxesWhoseClicksMinimiseMaximiseAndClose) {
    const DWORD style =
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const HWND tool = Make("Spy", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, {400, 300, 600, 400}, 0,
                           WS_EX_TOOLWINDOW);
    const HWND window = Make("Spy", style, {400, 100, 640, 260});
    SetWindowText(window, "A title long enough to reach the caption boxes of its window");
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(GetCaptionButtons(tool).empty()) << "a tool window keeps its small close box";
    EXPECT_TRUE(GetCaptionButtons(frame).empty()) << "no system menu, no boxes";
    std::vector<CaptionButton> boxes = GetCaptionButtons(window);
    // The loops and clicks below index the boxes by position, so a wrong count must stop the test
    // here.
    ASSERT_EQ(boxes.size(), 3u);
    // Boxes are listed from the right-hand end of the caption: close first, minimise last. The
    // title check below relies on this when it takes back() as the leftmost box and front() as the
    // rightmost.
    const int hits[] = {HTCLOSE, HTMAXBUTTON, HTMINBUTTON};
    const UINT kinds[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMAX, DFCS_CAPTIONMIN};
    // Box rectangles are relative to the window, so its current screen position is added. Reading
    // it on each call keeps the result right after the window is maximised.
    const auto centre = [&](const CaptionButton& box) {
        const RECT w = WindowRect(window);
        return POINT{w.left + (box.rect.left + box.rect.right) / 2, w.top + (box.rect.top + box.rect.bottom) / 2};
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].hit, hits[i]);
        EXPECT_EQ(boxes[i].kind, kinds[i]);
        const POINT at = centre(boxes[i]);
        EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), hits[i]);
        // Each box is raised and shows its glyph.
        EXPECT_EQ(OffscreenHarness::Pixel(window, boxes[i].rect.left + 1, boxes[i].rect.top + 1),
                  GetSysColor(COLOR_BTNHIGHLIGHT));
        // Leaving out two pixels on each side keeps the box's own edges out of the count, so what
        // remains is the glyph.
        int ink = 0;
        for (int y = boxes[i].rect.top + 2; y < boxes[i].rect.bottom - 2; ++y)
            for (int x = boxes[i].rect.left + 2; x < boxes[i].rect.right - 2; ++x)
                ink += OffscreenHarness::Pixel(window, x, y) == GetSysColor(COLOR_BTNTEXT);
        EXPECT_GT(ink, 8) << i;
    }
    // The title stops short of the boxes.
    for (int x = boxes.back().rect.left - 2; x < boxes.front().rect.right; ++x)
        for (int y = boxes.back().rect.top; y < boxes.back().rect.bottom; ++y) {
            // Only the gaps round the boxes are checked, because a box's highlight or glyph could
            // share the title's colour.
            const bool inBox = std::any_of(boxes.begin(), boxes.end(),
                                           [&](const CaptionButton& b) { return b.rect.Contains(x, y); });
            if (!inBox) {
                EXPECT_NE(OffscreenHarness::Pixel(window, x, y), GetSysColor(COLOR_CAPTIONTEXT)) << x;
            }
        }
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(window, TestPath("VQ_TEST_OUTPUT_DIR") + "/caption-buttons.png"));

    const auto click = [&](int index) {
        seen.clear();
        // The boxes are fetched anew for each click, since they move when the window changes size.
        const POINT at = centre(GetCaptionButtons(window)[std::size_t(index)]);
        OffscreenHarness::MousePress(at);
        OffscreenHarness::MouseRelease(at);
        OffscreenHarness::RunUntilIdle();
        std::vector<WPARAM> commands;
        // The low four bits of a system command are not part of its number, so they are masked off
        // before comparing.
        for (const auto& s : seen)
            if (s.window == window && s.message == WM_SYSCOMMAND) commands.push_back(s.wParam & 0xFFF0);
        return commands;
    };
    const auto styleNow = [&] { return DWORD(GetWindowLongPtr(window, GWL_STYLE)); };

    // Maximised, the window covers the screen's work area and its box restores it.
    EXPECT_EQ(click(1), std::vector<WPARAM>{SC_MAXIMIZE});
    EXPECT_TRUE(styleNow() & WS_MAXIMIZE);
    // QRect::right() is left + width - 1, while a RECT's right edge lies one past the last pixel.
    // Adding the width and height to the origin avoids being one short.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(WindowRect(window), (RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()}));
    EXPECT_EQ(GetCaptionButtons(window)[1].kind, UINT(DFCS_CAPTIONRESTORE));
    EXPECT_EQ(click(1), std::vector<WPARAM>{SC_RESTORE});
    EXPECT_FALSE(styleNow() & WS_MAXIMIZE);
    EXPECT_EQ(WindowRect(window), (RECT{400, 100, 640, 260}));

    // Minimised by the desktop, restored where it was.
    EXPECT_EQ(click(2), std::vector<WPARAM>{SC_MINIMIZE});
    EXPECT_TRUE(styleNow() & WS_MINIMIZE);
    // Restored by call rather than by a click, as a minimised window offers no box to press.
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(styleNow() & WS_MINIMIZE);
    EXPECT_EQ(WindowRect(window), (RECT{400, 100, 640, 260}));

    // The close box closes it.
    EXPECT_EQ(click(0), std::vector<WPARAM>{SC_CLOSE});
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
} // namespace vq::test
