#include "platform/gui/FrameControl.h"

#include "WindowFixture.h"
#include "platform/gui/Gdi.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <filesystem>

namespace vq {
namespace {

using test::WindowTest;

// Each part drawn into a 20 x 20 cell of one window: a row of push buttons, a row of check boxes,
// one row of arrows per state, a row of radio buttons and a row of submenu arrows.
struct Cell {
    UINT controlClass;
    UINT state;
};

constexpr int kCell = 20;
constexpr int kGap = 4;

const std::vector<std::vector<Cell>> kRows = {
    {{DFC_BUTTON, DFCS_BUTTONPUSH},
     {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
     {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
     {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED}},
    {{DFC_BUTTON, DFCS_BUTTONCHECK},
     {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
     {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
     {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT}},
    {{DFC_SCROLL, DFCS_SCROLLUP},
     {DFC_SCROLL, DFCS_SCROLLDOWN},
     {DFC_SCROLL, DFCS_SCROLLLEFT},
     {DFC_SCROLL, DFCS_SCROLLRIGHT}},
    {{DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED},
     {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
     {DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_PUSHED},
     {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_PUSHED}},
    {{DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE},
     {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE},
     {DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE},
     {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE}},
    {{DFC_BUTTON, DFCS_BUTTONRADIO},
     {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
     {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_INACTIVE},
     {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_PUSHED}},
    {{DFC_MENU, DFCS_MENUARROW}, {DFC_MENU, DFCS_MENUARROW | DFCS_HOT}, {DFC_MENU, DFCS_MENUARROW | DFCS_INACTIVE}},
};

RECT CellRect(std::size_t row, std::size_t column) {
    const int x = kGap + int(column) * (kCell + kGap);
    const int y = kGap + int(row) * (kCell + kGap);
    return {x, y, x + kCell, y + kCell};
}

class FrameControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        hook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            for (std::size_t row = 0; row < kRows.size(); ++row)
                for (std::size_t col = 0; col < kRows[row].size(); ++col) {
                    RECT r = CellRect(row, col);
                    const Cell& cell = kRows[row][col];
                    // A menu's arrow is drawn on its item, selected or not.
                    if (cell.controlClass == DFC_MENU)
                        FillRect(dc, &r, GetSysColorBrush((cell.state & DFCS_HOT) ? COLOR_HIGHLIGHT : COLOR_MENU));
                    DrawFrameControl(dc, &r, cell.controlClass, cell.state);
                }
            EndPaint(h, &ps);
            return true;
        };
        window =
            Make("Spy", WS_POPUP | WS_VISIBLE,
                 {0, 0, 4 * (kCell + kGap) + kGap, int(kRows.size()) * (kCell + kGap) + kGap});
        OffscreenHarness::RunUntilIdle();
    }

    // A pixel at an offset into a cell.
    COLORREF At(std::size_t row, std::size_t column, int dx, int dy) {
        const RECT r = CellRect(row, column);
        return OffscreenHarness::Pixel(window, r.left + dx, r.top + dy);
    }

    // How many pixels of the cell have the colour.
    int Count(std::size_t row, std::size_t column, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                n += At(row, column, x, y) == colour;
        return n;
    }

    HWND window = 0;
};

const COLORREF kFace = RGB(192, 192, 192);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kBlack = RGB(0, 0, 0);

TEST_F(FrameControlTest, PushButtonsAreRaisedSunkenFlatOrChecked) {
    // Raised: light outer top-left, dark shadow outer bottom-right, face inside.
    EXPECT_EQ(At(0, 0, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(At(0, 0, 1, 1), kWhite);
    EXPECT_EQ(At(0, 0, 19, 19), kBlack);
    EXPECT_EQ(At(0, 0, 10, 10), kFace);
    // Pushed: sunken, shadow at the top-left.
    EXPECT_EQ(At(0, 1, 0, 0), kShadow);
    EXPECT_EQ(At(0, 1, 1, 1), kBlack);
    EXPECT_EQ(At(0, 1, 19, 19), kWhite);
    // Flat: one shadow line all round.
    EXPECT_EQ(At(0, 2, 0, 0), kShadow);
    EXPECT_EQ(At(0, 2, 19, 19), kShadow);
    EXPECT_EQ(At(0, 2, 1, 1), kFace);
    // Checked: sunken with a face of alternating highlight.
    EXPECT_EQ(At(0, 3, 0, 0), kShadow);
    EXPECT_NE(At(0, 3, 10, 10), At(0, 3, 11, 10));
    EXPECT_EQ(At(0, 3, 10, 10), At(0, 3, 11, 11));

    HDC dc = GetDC(window);
    RECT inner{0, 0, 20, 20};
    DrawFrameControl(dc, &inner, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    EXPECT_EQ(inner, (RECT{2, 2, 18, 18}));
    RECT any{0, 0, 20, 20};
    EXPECT_FALSE(DrawFrameControl(dc, &any, 99, 0)) << "unknown class";
    EXPECT_FALSE(DrawFrameControl(dc, &any, DFC_SCROLL, 7)) << "unknown kind";
    ReleaseDC(window, dc);
}

TEST_F(FrameControlTest, CheckBoxesShowTheTickOnlyWhenChecked) {
    EXPECT_EQ(At(1, 0, 0, 0), kShadow) << "sunken box";
    EXPECT_EQ(At(1, 0, 10, 10), kWhite);
    EXPECT_EQ(Count(1, 0, kBlack), 18 + 18 - 3) << "only the inner dark edge, less its corners";
    // The tick: seven columns of three pixels in the window text colour.
    EXPECT_EQ(Count(1, 1, kBlack) - Count(1, 0, kBlack), 21);
    EXPECT_EQ(At(1, 1, 6, 8), kBlack) << "tick's left arm";
    EXPECT_EQ(At(1, 1, 8, 10), kBlack) << "tick's bottom";
    // Inactive: the face behind a grey tick.
    EXPECT_EQ(At(1, 2, 4, 4), kFace);
    EXPECT_EQ(At(1, 2, 8, 10), kShadow);
    // Flat: a single shadow frame round white.
    EXPECT_EQ(At(1, 3, 0, 0), kShadow);
    EXPECT_EQ(At(1, 3, 1, 1), kWhite);
}

TEST_F(FrameControlTest, RadioButtonsAreRoundAndShowTheirDotWhenChecked) {
    // The 13-pixel circle is centred in the 20-pixel cell, so its box starts 3 pixels in.
    constexpr int o = (kCell - kRadioSide) / 2;
    const COLORREF outside = At(5, 0, 0, 0);
    EXPECT_EQ(At(5, 0, o, o), outside) << "the box's corner is not drawn";
    EXPECT_EQ(At(5, 0, o + 12, o + 12), outside);
    EXPECT_EQ(At(5, 0, o + 6, o), kShadow) << "outer ring, top";
    EXPECT_EQ(At(5, 0, o, o + 6), kShadow) << "outer ring, left";
    EXPECT_EQ(At(5, 0, o + 6, o + 1), kBlack) << "inner ring, top";
    EXPECT_EQ(At(5, 0, o + 6, o + 12), kWhite) << "outer ring, bottom";
    EXPECT_EQ(At(5, 0, o + 12, o + 6), kWhite) << "outer ring, right";
    EXPECT_EQ(At(5, 0, o + 6, o + 6), kWhite) << "inside";
    // Checked: a disc of 3, 5, 5, 5 and 3 pixels in the middle.
    EXPECT_EQ(Count(5, 1, kBlack) - Count(5, 0, kBlack), 21);
    EXPECT_EQ(At(5, 1, o + 6, o + 4), kBlack);
    EXPECT_EQ(At(5, 1, o + 4, o + 6), kBlack);
    EXPECT_NE(At(5, 1, o + 4, o + 4), kBlack) << "the dot's corners are cut";
    EXPECT_EQ(At(5, 1, o + 3, o + 6), kWhite);
    // Inactive: a grey dot on the face; pushed: the face inside.
    EXPECT_EQ(At(5, 2, o + 6, o + 6), kShadow);
    EXPECT_EQ(At(5, 2, o + 3, o + 6), kFace);
    EXPECT_EQ(At(5, 3, o + 6, o + 6), kFace);
}

TEST_F(FrameControlTest, CaptionGlyphsKeepTheirShapeInSmallButtons) {
    // A tool window's close box is 12 x 9, a full-size caption box 16 x 13; each glyph is measured
    // by the black pixels inside the button's edge.
    struct Case {
        const char* what;
        int width, height;
        UINT kind;
        SIZE ink;
    };
    const Case cases[] = {
        {"small close", 12, 9, DFCS_CAPTIONCLOSE, {6, 5}},  {"small minimise", 12, 9, DFCS_CAPTIONMIN, {4, 2}},
        {"close", 16, 13, DFCS_CAPTIONCLOSE, {8, 7}},       {"minimise", 16, 13, DFCS_CAPTIONMIN, {6, 2}},
        {"small maximise", 12, 9, DFCS_CAPTIONMAX, {5, 5}}, {"maximise", 16, 13, DFCS_CAPTIONMAX, {7, 7}},
    };
    HDC dc = GetDC(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT box{0, 0, c.width, c.height};
        ASSERT_TRUE(DrawFrameControl(dc, &box, DFC_CAPTION, c.kind));
        RECT ink{c.width, c.height, 0, 0};
        for (int y = 2; y < c.height - 2; ++y)
            for (int x = 2; x < c.width - 2; ++x)
                if (OffscreenHarness::Pixel(window, x, y) == kBlack)
                    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                           std::max(ink.bottom, y + 1)};
        EXPECT_EQ(ink.Width(), c.ink.cx);
        EXPECT_EQ(ink.Height(), c.ink.cy);
    }
    ReleaseDC(window, dc);
}

TEST_F(FrameControlTest, ArrowsPointTheirWayAndShowPushedAndInactive) {
    // Normal up arrow: a black triangle with its tip above its base, in a raised button.
    EXPECT_EQ(At(2, 0, 0, 0), GetSysColor(COLOR_3DLIGHT));
    const int ink = Count(2, 0, kBlack) - Count(0, 0, kBlack);
    EXPECT_EQ(ink, 1 + 3 + 5 + 7 + 9 + 11);
    EXPECT_EQ(At(2, 0, 10, 8), kBlack) << "tip";
    EXPECT_EQ(At(2, 0, 7, 11), kBlack) << "base";
    EXPECT_NE(At(2, 0, 7, 8), kBlack);
    EXPECT_EQ(At(2, 1, 10, 11), kBlack) << "down: tip below";
    EXPECT_NE(At(2, 1, 7, 11), kBlack);
    EXPECT_EQ(At(2, 2, 8, 10), kBlack) << "left: tip at the left";
    EXPECT_EQ(At(2, 3, 11, 10), kBlack) << "right: tip at the right";
    // Pushed: flat shadow frame, the glyph one pixel down and right.
    EXPECT_EQ(At(3, 0, 0, 0), kShadow);
    EXPECT_EQ(At(3, 0, 19, 19), kShadow);
    EXPECT_EQ(At(3, 0, 11, 9), kBlack);
    EXPECT_NE(At(3, 0, 10, 8), kBlack);
    // Inactive: embossed in shadow over highlight, no black.
    EXPECT_EQ(At(4, 0, 10, 8), kShadow);
    EXPECT_EQ(At(4, 0, 11, 9), kShadow);
    EXPECT_EQ(At(4, 0, 16, 13), kWhite) << "highlight below the base's right end";
    EXPECT_EQ(Count(4, 0, kBlack), Count(0, 0, kBlack));

    // A submenu's arrow: columns of 7, 5, 3 and 1 pixels pointing right, centred in the box, in the
    // menu's text colour, its selected text colour or grey.
    const COLORREF arrowInks[] = {GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                                  GetSysColor(COLOR_GRAYTEXT)};
    for (std::size_t column = 0; column < std::size(arrowInks); ++column) {
        SCOPED_TRACE(column);
        const COLORREF arrowInk = arrowInks[column];
        EXPECT_EQ(At(6, column, 8, 7), arrowInk);
        EXPECT_EQ(At(6, column, 8, 13), arrowInk);
        EXPECT_EQ(At(6, column, 11, 10), arrowInk) << "tip";
        EXPECT_NE(At(6, column, 11, 9), arrowInk);
        EXPECT_NE(At(6, column, 12, 10), arrowInk);
        EXPECT_NE(At(6, column, 7, 10), arrowInk);
    }

    const std::string path = vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/frame-controls.png";
    std::filesystem::remove(path);
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(window, path));
}

} // namespace
} // namespace vq
