/*
 * Checks the gradient title bar by reading pixels back, first on a plain bitmap and then on a real
 * MDI frame. The bitmap tests call FillGradient directly and compare bands with BandBlue, which
 * repeats the expected arithmetic. The frame tests build a window with MakeFrame, switch the
 * gradient on, send activation, text, size or paint messages, and then sample the window through
 * CaptionLine, ShowsGradient and InkColumns. Where painting may still be queued, the queue is
 * drained before sampling; a check made without draining proves that the message painted at once.
 * Two tests look at other things: the room the caption boxes take and the text of the frame's
 * title.
 */
#include "platform/gui/CaptionButtons.h"
#include "platform/gui/Icon.h"
#include "platform/gui/SelectedBitmap.h"
#include "platform/gui/SystemColours.h"
#include "tests/toolkit/frames/MdiFrameFixture.h"

#include <algorithm>
#include <set>

namespace vq::test {
namespace {

// Blue of band k from black to the active caption colour in 8.8 steps, never past the end.
int BandBlue(int k, int steps) {
    // Only the blue part is read, because the expected pixels have no red or green. The start is
    // black, so the step is simply the end value divided by the number of bands.
    const int end = GetBValue(GetSysColor(COLOR_ACTIVECAPTION));
    // The step is cut to a whole number of 256ths, so the last band stops short of the end colour.
    // With an end of 255 and 60 steps the step is 65280 / 60 = 1088, and band 59 gives 59 * 1088
    // >> 8 = 250.
    return std::min(end, (k * (end * 256 / steps)) >> 8);
}

TEST(GradientCaptionFill, BandsFollowTheFixedPointStepsAndReachTheRightEdge) {
    // A narrow rectangle gets one band per pixel, and wider ones get 60 bands of equal whole
    // width. At 605 the width does not divide evenly, which tests where the 5 spare pixels go.
    struct Case { int width; int bands; int bandWidth; };
    for (const Case& c : {Case{40, 40, 1}, Case{600, 60, 10}, Case{605, 60, 10}}) {
        SCOPED_TRACE(c.width);
        HDC screen = GetDC(0);
        // The bitmap is two columns and two rows larger than the filled rectangle, so white must
        // survive to the right of it and below it.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, c.width + 2, 6);
        ReleaseDC(0, screen);
        {
            // The inner scope ends the selection before the bitmap is deleted, since GDI does not
            // delete a bitmap that is still selected into a device context.
            SelectedBitmap target(bitmap);
            HDC dc = target.Dc();
            RECT all{0, 0, c.width + 2, 6};
            FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
            TkGradientCaption::FillGradient(dc, RECT{0, 0, c.width, 4}, TkGradientCaption::kSteps, RGB(0, 0, 0),
                                            GetSysColor(COLOR_ACTIVECAPTION));
            for (int k = 0; k < c.bands; ++k) {
                const int left = k * c.bandWidth;
                // The last band takes the spare pixels. At width 605, band 59 starts at 590 and
                // runs to 605, so it is 15 wide instead of 10.
                const int right = k == c.bands - 1 ? c.width : left + c.bandWidth;
                // Both edge columns of a band are sampled, so a boundary that is off by one pixel
                // fails. For one-pixel bands the two are the same column.
                for (int x : {left, right - 1})
                    EXPECT_EQ(GetPixel(dc, x, 2), RGB(0, 0, BandBlue(k, c.bands))) << "band " << k << " x " << x;
            }
            // The bands cover the rectangle to its last row and column, never further.
            EXPECT_EQ(GetPixel(dc, c.width - 1, 3), GetPixel(dc, c.width - 1, 2));
            // Right and bottom are exclusive: column c.width and row 4 are the first ones outside
            // the rectangle.
            EXPECT_EQ(GetPixel(dc, c.width, 2), RGB(255, 255, 255));
            EXPECT_EQ(GetPixel(dc, 0, 4), RGB(255, 255, 255));
        }
        DeleteObject(bitmap);
    }
}

TEST(GradientCaptionFill, AnEmptyRectangleDrawsNothing) {
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(0, screen);
    {
        SelectedBitmap target(bitmap);
        RECT all{0, 0, 4, 4};
        FillRect(target.Dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        // Left equals right here, and top equals bottom in the next call, so zero width and zero
        // height are tried separately. A fill that ignored either would colour some of the 16
        // white pixels.
        TkGradientCaption::FillGradient(target.Dc(), RECT{2, 0, 2, 4}, 60, RGB(0, 0, 0), RGB(0, 0, 255));
        TkGradientCaption::FillGradient(target.Dc(), RECT{0, 2, 4, 2}, 60, RGB(0, 0, 0), RGB(0, 0, 255));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) EXPECT_EQ(GetPixel(target.Dc(), x, y), RGB(255, 255, 255));
    }
    DeleteObject(bitmap);
}

using GradientCaptionTest = MdiFrameTest;

// Colours along the title bar's second line, above the caption boxes, from the end of the icon
// square to the title bar's right end.
std::vector<COLORREF> CaptionLine(HWND window) {
    const RECT caption = TkGradientCaption::TitleBarRect(window);
    std::vector<COLORREF> line;
    const int y = caption.top + 1;
    // The icon square is as wide as a caption box, so SM_CXSIZE skips it. A window too narrow to
    // leave anything to its right gives an empty vector.
    for (int x = caption.left + GetSystemMetrics(SM_CXSIZE); x < caption.right; ++x)
        line.push_back(OffscreenHarness::Pixel(window, x, y));
    return line;
}

// Recognises a finished active gradient by three signs: black at the left, the colour of band 59
// of 60 at the right, and more than 30 different colours between. The count rules out a flat fill,
// and the fixed band number means the title bar must be wide enough for the full 60 bands.
bool ShowsGradient(HWND window) {
    const std::vector<COLORREF> line = CaptionLine(window);
    // The test for an empty line comes first because front and back must not be called on an empty
    // vector.
    return !line.empty() && line.front() == RGB(0, 0, 0) &&
           line.back() == RGB(0, 0, BandBlue(59, 60)) && std::set<COLORREF>(line.begin(), line.end()).size() > 30;
}

TEST_F(GradientCaptionTest, StaysPaintedThroughTextAndActivationChanges) {
    MakeFrame(false);
    HWND window = frame->m_hWnd;
    // The return value is the previous state, so the first call answers FALSE and the second,
    // which changes nothing, answers TRUE.
    EXPECT_EQ(frame->EnableGradientCaption(TRUE), FALSE);
    EXPECT_EQ(frame->EnableGradientCaption(TRUE), TRUE);
    OffscreenHarness::RunUntilIdle();
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    EXPECT_TRUE(ShowsGradient(window));
    SetWindowText(window, "Monitor - Segment A");
    // Checked both before and after the queue is drained: the new text must not leave a plain
    // caption even for a moment, and the paints that follow must not bring one back.
    EXPECT_TRUE(ShowsGradient(window));
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(ShowsGradient(window));
    SaveShot(window, "gradient_caption_active.png");

    // The frame is the active window, so its stay-active flag holds the caption active; a disabled
    // frame never looks active.
    frame->SendMessage(WM_NCACTIVATE, FALSE);
    EXPECT_TRUE(ShowsGradient(window));
    EnableWindow(window, FALSE);
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    OffscreenHarness::RunUntilIdle();
    // Equal colours at both ends show that the inactive caption is filled flat instead of running
    // from black.
    const std::vector<COLORREF> inactive = CaptionLine(window);
    EXPECT_EQ(inactive.front(), GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(inactive.back(), GetSysColor(COLOR_INACTIVECAPTION));
    // The title part stays white, the remainder takes the inactive caption text colour.
    const RECT caption = TkGradientCaption::CaptionRect(window);
    // Counting pixels of the two text colours proves that both parts of the title were drawn,
    // without tying the test to glyph shapes. The thresholds only need to exceed a few chance
    // pixels.
    int white = 0, grey = 0;
    for (int x = caption.left; x < caption.right; ++x)
        for (int y = caption.top; y < caption.bottom; ++y) {
            const COLORREF c = OffscreenHarness::Pixel(window, x, y);
            white += c == RGB(255, 255, 255);
            grey += c == GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(grey, 20);
    SaveShot(window, "gradient_caption_inactive.png");
    EnableWindow(window, TRUE);
}

// Where the title's part of the caption ends: before the caption boxes the title bar draws.
int TitleEnd(HWND window) {
    // With no caption boxes the title may use the whole caption. Otherwise the leftmost box
    // decides, whatever order the boxes are listed in, with two pixels kept free before it.
    int end = TkGradientCaption::CaptionRect(window).right;
    for (const CaptionButton& box : GetCaptionButtons(window))
        end = std::min(end, int(box.rect.left) - 2);
    return end;
}

// The first and last columns of the title's part of the caption, right of the icon square, that
// hold white text pixels.
struct Ink { int first; int last; };
// Scans column by column and counts only pure white, so blended glyph edges are ignored. Both
// members stay -1 when the title has no white pixel.
Ink InkColumns(HWND window) {
    const RECT caption = TkGradientCaption::CaptionRect(window);
    int first = -1, last = -1;
    const int end = TitleEnd(window);
    for (int x = caption.left + GetSystemMetrics(SM_CXSIZE); x < end; ++x)
        for (int y = caption.top; y < caption.bottom; ++y)
            if (OffscreenHarness::Pixel(window, x, y) == RGB(255, 255, 255)) {
                if (first < 0) first = x;
                last = x;
                // One white pixel is enough to mark a column, so the rest of it is skipped.
                break;
            }
    return {first, last};
}

TEST_F(GradientCaptionTest, AlignmentPlacesTheTitleAndANarrowCaptionDropsTheRemainder) {
    MakeFrame(false);
    HWND window = frame->m_hWnd;
    frame->EnableGradientCaption(TRUE);
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    SetWindowText(window, "Monitor - Segment A");
    const RECT caption = TkGradientCaption::CaptionRect(window);
    const int areaLeft = caption.left + GetSystemMetrics(SM_CXSIZE);
    frame->SetCaptionAlignment(0);
    const auto left = InkColumns(window);
    // Left alignment starts the ink 3 to 7 pixels after the icon square. The range allows for the
    // blank space in front of the first letter.
    EXPECT_GE(left.first, areaLeft + 3);
    EXPECT_LT(left.first, areaLeft + 8);
    frame->SetCaptionAlignment(2);
    const auto right = InkColumns(window);
    // Right-aligned, the title ends before the caption boxes that the title bar draws.
    ASSERT_EQ(GetCaptionButtons(window).size(), 3u);
    const int titleEnd = TitleEnd(window);
    EXPECT_GT(right.last, titleEnd - 6);
    EXPECT_LT(right.last, titleEnd);
    // Equal ink widths show that alignment moves the title without cutting it, which also makes
    // the centring check below meaningful.
    EXPECT_EQ(right.last - right.first, left.last - left.first);
    frame->SetCaptionAlignment(1);
    const auto centred = InkColumns(window);
    // Centred text starts halfway between the other two starts. If left began at 30 and right at
    // 430, the centred start would have to be 230, give or take 3 for rounding and glyph margins.
    EXPECT_NEAR(centred.first - left.first, (right.first - left.first) / 2, 3);

    // Too narrow for the title part and "W...": the remainder goes, the title part is cut short.
    frame->SetCaptionAlignment(0);
    SetWindowText(window, "Monitoring station - Segment A");
    // The width is made of the icon square with what lies left of it, three caption boxes, and 70
    // pixels that must hold the title and the borders.
    SetWindowPos(window, 0, 0, 0, areaLeft + 3 * GetSystemMetrics(SM_CXSIZE) + 70, 300, SWP_NOMOVE | SWP_NOZORDER);
    OffscreenHarness::RunUntilIdle();
    const RECT narrow = TkGradientCaption::CaptionRect(window);
    const auto cut = InkColumns(window);
    // InkColumns gives -1 when it finds nothing, so a positive column proves that part of the
    // title is still drawn.
    EXPECT_GT(cut.first, 0);
    EXPECT_LT(cut.last, narrow.right);
    SaveShot(window, "gradient_caption_narrow.png");
    // The title bar covers the caption to its right end: no title of the layer's beside it, the
    // boxes on the gradient, and its bottom row the gradient's all along.
    const RECT bar = TkGradientCaption::TitleBarRect(window);
    const std::vector<CaptionButton> narrowBoxes = GetCaptionButtons(window);
    int stray = 0;
    for (int x = narrow.right; x < bar.right; ++x)
        for (int y = bar.top; y < bar.bottom; ++y) {
            const bool inBox = std::any_of(narrowBoxes.begin(), narrowBoxes.end(),
                                           [&](const CaptionButton& b) { return b.rect.Contains(x, y); });
            // White inside a box belongs to the box's own drawing, so only white outside the boxes
            // counts as a stray title.
            stray += !inBox && OffscreenHarness::Pixel(window, x, y) == RGB(255, 255, 255);
        }
    EXPECT_EQ(stray, 0);
    ASSERT_FALSE(narrowBoxes.empty());
    const RECT close = narrowBoxes.front().rect;
    EXPECT_EQ(OffscreenHarness::Pixel(window, close.left + 1, close.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_NE(OffscreenHarness::Pixel(window, bar.right - 1, bar.bottom - 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(GradientCaptionTest, NarrowedToNothingDrawsNothingAndComesBackWhenWidened) {
    MakeFrame(false);
    HWND window = frame->m_hWnd;
    frame->EnableGradientCaption(TRUE);
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    // Two box widths cannot hold the icon square together with the caption boxes, so the caption
    // has no width left.
    SetWindowPos(window, 0, 0, 0, 2 * GetSystemMetrics(SM_CXSIZE), 200, SWP_NOMOVE | SWP_NOZORDER);
    OffscreenHarness::RunUntilIdle();
    const RECT narrow = TkGradientCaption::CaptionRect(window);
    // The right edge may even lie left of the left edge, so code that uses this rectangle has to
    // accept a negative width.
    EXPECT_LE(narrow.right, narrow.left);
    // The gradient is still switched on while there is no room to draw it, which is why widening
    // the window is enough to bring it back.
    EXPECT_EQ(frame->EnableGradientCaption(TRUE), TRUE);
    SetWindowPos(window, 0, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    OffscreenHarness::RunUntilIdle();
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    EXPECT_TRUE(ShowsGradient(window));
}

// Paints over the caption behind the frame's back. Where the colour survives, nothing was
// repainted. CaptionRect is relative to the window's corner, as is the device context from
// GetWindowDC, so no conversion is needed.
void MarkCaption(HWND window, COLORREF colour) {
    const RECT caption = TkGradientCaption::CaptionRect(window);
    HDC dc = GetWindowDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &caption, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

TEST_F(GradientCaptionTest, ANonClientPaintMissingTheCaptionLeavesItAndTheSquareShowsTheIcon) {
    MakeFrame(false);
    HWND window = frame->m_hWnd;
    frame->SendMessage(WM_SETICON, ICON_SMALL, LPARAM(LoadIcon(IDR_MAIN, 16, 16)));
    frame->EnableGradientCaption(TRUE);
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    OffscreenHarness::RunUntilIdle();
    const RECT caption = TkGradientCaption::CaptionRect(window);
    const int box = GetSystemMetrics(SM_CXSIZE);
    // The gradient begins with black, so pixels of the square that are not black are taken to come
    // from the icon.
    int iconPixels = 0;
    for (int x = caption.left; x < caption.left + box; ++x)
        for (int y = caption.top; y < caption.bottom; ++y)
            iconPixels += OffscreenHarness::Pixel(window, x, y) != RGB(0, 0, 0);
    EXPECT_GT(iconPixels, 40);
    SaveShot(window, "gradient_caption_icon.png");

    // The gradient has no red in it, so this marker cannot be mistaken for a band.
    constexpr COLORREF kMarker = RGB(255, 0, 255);
    MarkCaption(window, kMarker);
    RECT w;
    GetWindowRect(window, &w);
    // WM_NCPAINT takes its region in screen coordinates, hence the window rectangle. The lowest
    // three rows are border only and do not touch the caption.
    HRGN bottom = CreateRectRgn(w.left, w.bottom - 3, w.right, w.bottom);
    frame->SendMessage(WM_NCPAINT, WPARAM(bottom));
    DeleteObject(bottom);
    EXPECT_EQ(OffscreenHarness::Pixel(window, caption.left + box + 5, caption.top + 2), kMarker);
    // The top eight rows reach into the caption, which begins four rows down on a frame with a
    // thick border. That overlap must bring the gradient back at once, without waiting for the
    // queue.
    HRGN top = CreateRectRgn(w.left, w.top, w.right, w.top + 8);
    frame->SendMessage(WM_NCPAINT, WPARAM(top));
    DeleteObject(top);
    EXPECT_TRUE(ShowsGradient(window));
}

TEST_F(GradientCaptionTest, TheCaptionAreaLeavesRoomForTheBoxesTheStyleShows) {
    MakeFrame(false);
    HWND window = frame->m_hWnd;
    RECT w;
    GetWindowRect(window, &w);
    const int box = GetSystemMetrics(SM_CXSIZE);
    const DWORD plain = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    struct Case {
        DWORD style;
        bool closable;
        int room;
        int top;
    };
    // Room is one box width for close when it is enabled and one each for minimise and maximise,
    // plus one pixel if either of those two is present. With a box width of 18 the rows expect 55,
    // 37, 37, 18 and 18. The top is 4 with a thick border and 3 without.
    const Case cases[] = {
        {plain | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, 3 * box + 1, 4},
        {plain | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, false, 2 * box + 1, 4},
        {plain | WS_THICKFRAME | WS_MINIMIZEBOX, true, 2 * box + 1, 4},
        {plain | WS_THICKFRAME, true, box, 4},
        {plain, true, box, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        SetWindowLongPtr(window, GWL_STYLE, std::intptr_t(c.style));
        // The state of the close item stays in the system menu from one case to the next, so each
        // case sets it either way.
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE,
                       MF_BYCOMMAND | (c.closable ? MF_ENABLED : MF_GRAYED));
        const RECT r = TkGradientCaption::CaptionRect(window);
        // The caption rectangle starts at the window's own corner, so the window's width minus its
        // right edge is the space kept for boxes and border. Changing the style does not resize
        // the window, so one measurement serves all cases.
        EXPECT_EQ(w.Width() - r.right, c.room);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSIZE));
    }
}

TEST_F(GradientCaptionTest, TheTitleNamesTheActiveDocumentOrElseTheActiveChild) {
    MakeFrame(false);
    CDocument* document = NewDocument();
    MdiChild* child = ChildOf(document);
    ASSERT_NE(child, nullptr);
    const std::string name = document->GetTitle();
    EXPECT_EQ(frame->GetWindowText(), "Main Test - " + name);

    // Maximised, the child's own title stands for the document.
    child->SetWindowText("Sheet X");
    child->MDIMaximize();
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame->GetWindowText(), "Main Test - Sheet X");
    child->MDIRestore();
    // FWS_PREFIXTITLE puts the document before the program's name. The child is restored by now,
    // so the document's title is used again.
    SetWindowLongPtr(frame->m_hWnd, GWL_STYLE, GetWindowLongPtr(frame->m_hWnd, GWL_STYLE) | FWS_PREFIXTITLE);
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame->GetWindowText(), name + " - Main Test");
    SetWindowLongPtr(frame->m_hWnd, GWL_STYLE,
                     GetWindowLongPtr(frame->m_hWnd, GWL_STYLE) & ~std::intptr_t(FWS_PREFIXTITLE));

    app.m_pDocManager->CloseAllDocuments(FALSE);
    OffscreenHarness::RunUntilIdle();
    // Closing the last document must update the title by itself; no explicit call is made here.
    EXPECT_EQ(frame->GetWindowText(), "Main Test");

    // A child without a document: a bar floated inside.
    SpyBar* bar = MakeBar(331);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    frame->FloatControlBarAsChild(bar, -1, -1, CBRS_ALIGN_TOP);
    // Once floated as a child, the bar's parent frame is an MDI child window, and that window has
    // no document to take a name from.
    auto* barFrame = dynamic_cast<CMDIChildWnd*>(bar->GetParentFrame());
    ASSERT_NE(barFrame, nullptr);
    barFrame->MDIActivate();
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame->GetWindowText(), "Main Test - Bar 331");
    // Without FWS_ADDTOTITLE the frame keeps its text.
    SetWindowLongPtr(frame->m_hWnd, GWL_STYLE,
                     GetWindowLongPtr(frame->m_hWnd, GWL_STYLE) & ~std::intptr_t(FWS_ADDTOTITLE));
    frame->SetWindowText("Fixed");
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame->GetWindowText(), "Fixed");
}

TEST_F(GradientCaptionTest, BeforeTheNewShellTheCaptionStaysTheLayers) {
    // The old version is reported only while the frame is created. The frame still refuses the
    // gradient after the version goes back up, so the choice is made at creation.
    SetReportedVersion(3);
    MakeFrame(false);
    SetReportedVersion(5);
    HWND window = frame->m_hWnd;
    EXPECT_EQ(frame->EnableGradientCaption(TRUE), FALSE);
    // A second FALSE shows that the first call did not switch anything on.
    EXPECT_EQ(frame->EnableGradientCaption(TRUE), FALSE);
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(ShowsGradient(window));
    EXPECT_EQ(CaptionLine(window).front(), GetSysColor(COLOR_ACTIVECAPTION));
}

} // namespace
} // namespace vq::test
