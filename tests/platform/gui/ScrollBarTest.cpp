/*
 * Checks a scroll bar control's looks, its reports to its owner and the limits on its position.
 * The fixture gives a vertical bar the range 0 to 99 with a page of 10 and then clears the
 * recorded messages, so Reports shows what a test itself caused. User input sends reports but
 * leaves the stored position alone, and the owner sets that with SetScrollPos. Shown reads the
 * thumb from the Qt widget, so tests can compare it with the stored value.
 */
#include "WindowFixture.h"
#include "platform/gui/QtControl.h"
#include "platform/gui/StandardControls.h"
#include "tests/support/TestPaths.h"

#include <QScrollBar>

namespace vq::test {
namespace {

class ScrollBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 100, 200});
        bar = Make("ScrollBar", WS_CHILD | WS_VISIBLE | SBS_VERT, {10, 10, 26, 190}, top, 0, 3);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = 99;
        info.nPage = 10;
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
        OffscreenHarness::RunUntilIdle();
        seen.clear();
    }

    // What the owner heard: code and position.
    std::vector<std::pair<UINT, int>> Reports() const {
        std::vector<std::pair<UINT, int>> out;
        // WM_VSCROLL carries the code in the low word of wParam and the position in the high word.
        // The cast to 16 bits with a sign keeps a negative position negative.
        for (const auto& s : seen)
            if (s.window == top && s.message == WM_VSCROLL && HWND(s.lParam) == bar)
                out.emplace_back(LOWORD(s.wParam), int(std::int16_t(HIWORD(s.wParam))));
        return out;
    }

    // Where the user sees the thumb.
    int Shown() const { return static_cast<QScrollBar*>(QtControlOf(bar))->sliderPosition(); }

    HWND top = 0;
    HWND bar = 0;
};

// Arrow buttons, a track of every other pixel in the highlight and a raised thumb, in the colours
// of the table, which a change of it reaches.
TEST_F(ScrollBarTest, TheBarHasArrowButtonsADitheredTrackAndARaisedThumbInTheTablesColours) {
    const HWND across = Make("ScrollBar", WS_CHILD | WS_VISIBLE | SBS_HORZ, {30, 170, 95, 186}, top, 0, 4);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 9;
    info.nPage = 5;
    SetScrollInfo(across, SB_CTL, &info, TRUE);
    // Positions run from 0 to 99 - 10 + 1 = 90, so 45 puts the thumb exactly halfway.
    SetScrollPos(bar, SB_CTL, 45, TRUE);
    OffscreenHarness::RunUntilIdle();
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(top, TestPath("VQ_TEST_OUTPUT_DIR") + "/scroll-bar.png"));

    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    const auto at = [&](int x, int y) { return OffscreenHarness::Pixel(bar, x, y); };
    // The upper arrow button: a raised edge round the face and a black triangle pointing up.
    EXPECT_EQ(at(1, 1), white);
    // The bar is 16 wide and each arrow button 16 high, so (15, 15) is the upper button's last
    // pixel, on the outer dark edge, with the shadow one pixel further in.
    EXPECT_EQ(at(15, 15), dark);
    EXPECT_EQ(at(14, 14), shadow);
    EXPECT_EQ(at(3, 12), face);
    EXPECT_EQ(at(8, 6), GetSysColor(COLOR_BTNTEXT)) << "the arrow's tip";
    EXPECT_EQ(at(8, 5), face);
    // The lower button starts at 180 - 16 = 164. Its tip mirrors the upper one's row 6, which
    // gives 164 + 15 - 6 = 173.
    EXPECT_EQ(at(8, 173), GetSysColor(COLOR_BTNTEXT)) << "the lower arrow's tip";
    // The track just below the upper arrow: highlight and face alternate.
    EXPECT_NE(at(6, 20), at(7, 20));
    EXPECT_EQ(at(6, 20), at(7, 21));
    // Either phase of the pattern will do, as long as the two colours are highlight and face.
    EXPECT_TRUE((at(6, 20) == white && at(7, 20) == face) || (at(6, 20) == face && at(7, 20) == white));
    // The thumb halfway down: raised, face inside.
    const int thumb = 16 + (180 - 32 - 16) * 45 / 90 + 8;
    EXPECT_EQ(at(8, thumb), face);
    EXPECT_EQ(at(1, thumb), white);
    EXPECT_EQ(at(15, thumb), dark);

    const int index = COLOR_BTNFACE;
    const COLORREF teal = RGB(0, 128, 128);
    SetSysColors(1, &index, &teal);
    OffscreenHarness::RunUntilIdle();
    // Both pixels are read while the teal is in force. The old face colour goes back before the
    // checks, so the changed table does not reach later tests.
    const COLORREF button = at(3, 12), inside = at(8, thumb);
    SetSysColors(1, &index, &face);
    EXPECT_EQ(button, teal);
    EXPECT_EQ(inside, teal);
}

TEST_F(ScrollBarTest, APageClickIsReportedAndTheThumbWaitsForTheOwner) {
    // The point is on the screen and the bar starts at y = 10, so the click lands on row 160, in
    // the track just above the lower arrow at 164 and well below the thumb.
    OffscreenHarness::MousePress({18, 170});
    OffscreenHarness::MouseRelease({18, 170});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Reports(), (std::vector<std::pair<UINT, int>>{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(Shown(), 0);

    // The owner moving it is no user action.
    seen.clear();
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 10, TRUE), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    EXPECT_EQ(Shown(), 10);
}

TEST_F(ScrollBarTest, AThumbDragTracksThenReportsItsPositionAndEnds) {
    // The thumb sits just below the upper arrow.
    OffscreenHarness::MousePress({18, 35});
    // The 60 pixels moved, out of 132 for 90 positions, come to about 41. The wide bounds below
    // leave room for rounding and for the widget's own geometry.
    OffscreenHarness::MouseMove({18, 95}, Qt::LeftButton);
    OffscreenHarness::MouseRelease({18, 95});
    OffscreenHarness::RunUntilIdle();
    const auto reports = Reports();
    // The last three reports are read by index from the end, so there must be at least three.
    ASSERT_GE(reports.size(), 3u);
    const int tracked = reports[reports.size() - 3].second;
    EXPECT_EQ(reports[reports.size() - 3].first, UINT(SB_THUMBTRACK));
    EXPECT_GT(tracked, 20);
    EXPECT_LT(tracked, 70);
    EXPECT_EQ(reports[reports.size() - 2], (std::pair<UINT, int>{SB_THUMBPOSITION, tracked}));
    EXPECT_EQ(reports.back().first, UINT(SB_ENDSCROLL));
    // Written as i + 3 < size because size is unsigned. Whatever comes before the last three
    // reports must be tracking too.
    for (std::size_t i = 0; i + 3 < reports.size(); ++i)
        EXPECT_EQ(reports[i].first, UINT(SB_THUMBTRACK));
    // The owner never answered the reports with SetScrollPos, so the thumb goes back to the stored
    // position.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(ScrollBarTest, PositionsStayWhereAWholePageFits) {
    struct Case {
        int asked;
        int kept;
    };
    for (const Case c : {Case{-5, 0}, Case{50, 50}, Case{90, 90}, Case{91, 90}, Case{1000, 90}}) {
        SCOPED_TRACE(c.asked);
        SetScrollPos(bar, SB_CTL, c.asked, TRUE);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.kept);
        EXPECT_EQ(Shown(), c.kept);
    }
    SCROLLINFO info;
    info.fMask = SIF_PAGE;
    info.nPage = 500;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
    // The page is cut to the whole range, 99 - 0 + 1 = 100. That leaves 0 as the one possible
    // position, so the 90 kept from the loop drops to 0.
    EXPECT_EQ(info.nPage, 100u);
    EXPECT_EQ(info.nPos, 0);

    // A window's own bars keep their values the same way.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 49;
    info.nPage = 20;
    info.nPos = 40;
    // The last position is 49 - 20 + 1 = 30, so 40 is cut to 30, and the call returns the position
    // it kept.
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &info, TRUE), 30);
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 30);
    EXPECT_EQ(GetScrollPos(top, SB_HORZ), 0);
}

} // namespace
} // namespace vq::test
