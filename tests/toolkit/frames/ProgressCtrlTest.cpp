/*
 * Drives a progress bar in an offscreen window and judges it by the pixels it paints, the position
 * it holds and the text it reports. The fixture keeps a parent window, a hand-driven clock and one
 * bar at a time, which a test makes with the flags it wants. The pixel helpers drain the message
 * queue before they read, so a change has been painted by then. Timer steps happen only when a
 * test advances the clock and then pumps messages.
 */
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/SystemColours.h"
#include "platform/thread/MonotonicClock.h"
#include "tests/support/TestPaths.h"
#include "toolkit/frames/TkProgressCtrl.h"

#include <gtest/gtest.h>
#include <memory>

namespace vq::test {
namespace {

// A COLORREF holds blue in its high byte, so 0x800000 is half-strength blue with no green or red.
constexpr COLORREF kNavy = 0x800000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr std::int32_t kWidth = 200, kHeight = 20;

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any window exists, so a timer started later in a test runs on the
        // hand-driven clock.
        SetMonotonicClock(&clock);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 240, 140}, nullptr, 0));
    }
    // The bar goes before its parent, and the pump then handles what their destruction left
    // queued. The clock is withdrawn last because it is a member and dies with the fixture.
    void TearDown() override {
        progress.reset();
        parent.DestroyWindow();
        OffscreenHarness::RunUntilIdle();
        SetMonotonicClock(nullptr);
    }

    // Replaces the bar of an earlier call, which is destroyed here, so a reference from that call
    // must not be used again. The default rectangle gives a bar of exactly kWidth by kHeight
    // pixels.
    TkProgressCtrl& Make(DWORD flags, RECT r = {10, 10, 10 + kWidth, 10 + kHeight}) {
        progress = std::make_unique<TkProgressCtrl>();
        EXPECT_TRUE(progress->Create(WS_CHILD | WS_VISIBLE, r, &parent, 1, flags));
        return *progress;
    }

    // Coordinates are relative to the bar's own window, not to the parent.
    COLORREF At(std::int32_t x, std::int32_t y) {
        OffscreenHarness::RunUntilIdle();
        return OffscreenHarness::Pixel(progress->m_hWnd, x, y);
    }

    // Counts the pixels of a colour in columns [from, to) of the bar.
    int Count(COLORREF colour, std::int32_t from, std::int32_t to) {
        OffscreenHarness::RunUntilIdle();
        const RECT client{0, 0, kWidth, kHeight};
        int n = 0;
        for (std::int32_t x = std::max(from, client.left); x < std::min(to, client.right); ++x)
            for (std::int32_t y = 0; y < kHeight; ++y)
                n += OffscreenHarness::Pixel(progress->m_hWnd, x, y) == colour;
        return n;
    }

    // Where the filled part ends: the first column whose top pixel is not the bar colour.
    std::int32_t FilledTo() {
        // White glyph pixels inside the filled part would end the scan too early, so it reads the
        // top row, clear of the centred text. A full bar returns kWidth.
        OffscreenHarness::RunUntilIdle();
        std::int32_t x = 0;
        while (x < kWidth && OffscreenHarness::Pixel(progress->m_hWnd, x, 0) == kNavy)
            ++x;
        return x;
    }

    ManualMonotonicClock clock{1'000'000'000};
    CWnd parent;
    std::unique_ptr<TkProgressCtrl> progress;
};

TEST_F(ProgressTest, FillAndTextFollowThePositionInItsRange) {
    struct Case {
        const char* name;
        int lower, upper, position;
        std::int32_t filled;
        const char* text;
    };
    // The fill is the position's share of the range times 200 pixels: 50 of 0 to 200 is a quarter,
    // so 50 columns, and 0 in -100 to 100 is half, so 100. Positions outside the range count as
    // the nearer bound, and a range of no width gives 0 instead of a division by zero.
    const Case cases[] = {
        {"quarter", 0, 200, 50, 50, "25 %"},         {"half", 0, 100, 50, 100, "50 %"},
        {"past the end", 0, 100, 300, 200, "100 %"}, {"below a range from 0", 0, 100, -5, 0, "0 %"},
        {"equal bounds", 40, 40, 40, 0, "0 %"},      {"negative range", -100, 100, 0, 100, "50 %"},
    };
    TkProgressCtrl& bar = Make(0x4100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One bar serves all the cases, so the range must be in place before the position is
        // judged against it.
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.position, FALSE);
        EXPECT_EQ(bar.BarText(bar.GetPercent()), c.text);
        EXPECT_EQ(FilledTo(), c.filled);
    }
}

TEST_F(ProgressTest, TextReadsInTheOtherColourOnEachSideOfTheEdge) {
    TkProgressCtrl& bar = Make(0x4100);
    bar.SetPos(50, FALSE);
    // The centred "50 %" straddles the edge at x = 100: glyph pixels left of it are white on
    // navy, right of it navy on white.
    EXPECT_GT(Count(kWhite, 60, 100), 0);
    EXPECT_GT(Count(kNavy, 100, 140), 0);
    // Points near the two ends lie outside the text and show the plain fill and background.
    EXPECT_EQ(At(2, 1), kNavy);
    EXPECT_EQ(At(kWidth - 2, 1), kWhite);
    EXPECT_TRUE(
        OffscreenHarness::SaveScreenshot(parent.m_hWnd, TestPath("VQ_TEST_OUTPUT_DIR") + "/progress.png"));
}

TEST_F(ProgressTest, FlagsChooseDirectionAndText) {
    {
        TkProgressCtrl& bar = Make(0x4100 | TkProgressCtrl::fillFromRight);
        bar.SetPos(25, FALSE);
        // 25 % of 200 columns filled from the right covers 150 to 199, so column 149 is the first
        // one left white.
        EXPECT_EQ(At(kWidth - 1, 0), kNavy);
        EXPECT_EQ(At(kWidth - 51, 0), kWhite);
        EXPECT_EQ(At(0, 0), kWhite);
    }
    {
        TkProgressCtrl& bar = Make(TkProgressCtrl::vertical | TkProgressCtrl::fillFromTop, {10, 10, 30, 110});
        bar.SetPos(30, FALSE);
        // The bar is 100 pixels high, so position 30 fills rows 0 to 29.
        EXPECT_EQ(At(5, 0), kNavy);
        EXPECT_EQ(At(5, 29), kNavy);
        EXPECT_EQ(At(5, 30), kWhite);
        EXPECT_EQ(At(5, 99), kWhite);
    }
    {
        TkProgressCtrl& bar = Make(TkProgressCtrl::vertical, {10, 10, 30, 110});
        bar.SetPos(30, FALSE);
        // Without fillFromTop the same 30 rows are counted from the bottom, 70 to 99.
        EXPECT_EQ(At(5, 99), kNavy);
        EXPECT_EQ(At(5, 69), kWhite);
    }
    {
        TkProgressCtrl& bar = Make(0);
        // At position 0 nothing is filled, so any navy pixel found here can come only from text.
        bar.SetPos(0, FALSE);
        EXPECT_EQ(Count(kNavy, 0, kWidth), 0) << "no text at all";
        bar.SetStyleFlags(TkProgressCtrl::captionText);
        bar.SetCaption("Loading");
        bar.SetPos(0, FALSE);
        EXPECT_GT(Count(kNavy, 0, kWidth), 0) << "the caption";
        EXPECT_EQ(bar.BarText(0), "Loading");
    }
}

TEST_F(ProgressTest, NativeModeLeavesTheDrawingToTheCommonControl) {
    RegisterStandardControls();
    TkProgressCtrl& bar = Make(0x4100);
    bar.SetPos(40, FALSE);
    bar.SetStyleFlags(0x4100 | TkProgressCtrl::nativeMode);
    // The qualified call goes past the toolkit class and reads the position the common control
    // itself holds.
    EXPECT_EQ(bar.CProgressCtrl::GetPos(), 40) << "the control is handed the position first";
    EXPECT_EQ(bar.SetPos(60, FALSE), 40);
    EXPECT_EQ(bar.CProgressCtrl::GetPos(), 60);
    bar.StepIt(FALSE);
    EXPECT_EQ(bar.CProgressCtrl::GetPos(), 70);
    // The common control's own look: a sunken edge, blocks of the highlight colour over the face.
    // Blocks start inside the edge and a pixel of face: 2 to 12, 13 to 23, ...
    EXPECT_EQ(At(2, kHeight / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(At(1, kHeight / 2), GetSysColor(COLOR_BTNFACE));
    // Blocks repeat every 11 pixels from 2, so column 50 falls in the fifth, 46 to 56. Column 196
    // lies beyond the 70 % that is filled.
    EXPECT_EQ(At(50, kHeight / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(At(kWidth - 4, kHeight / 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(12, kHeight / 2), GetSysColor(COLOR_BTNFACE)) << "the gap after the first block";
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(parent.m_hWnd,
                                                 TestPath("VQ_TEST_OUTPUT_DIR") + "/progress-native.png"));
}

TEST_F(ProgressTest, AutoStepRunsOnTheTimerAndStopsAtTheEnd) {
    TkProgressCtrl& bar = Make(0x4100);
    EXPECT_TRUE(bar.SetAutoStep(100));
    for (int i = 1; i <= 10; ++i) {
        // Each round advances one interval and then pumps, which yields one step of 10, so ten
        // rounds reach the upper bound of 100.
        clock.AdvanceMilliseconds(100);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(bar.GetPosition(), i * 10);
    }
    EXPECT_EQ(FilledTo(), kWidth);
    clock.AdvanceMilliseconds(100);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(bar.GetPosition(), 100) << "the timer is gone";
    EXPECT_FALSE(bar.SetAutoStep(100)) << "at the upper bound nothing starts";
    // Going back to the lower bound leaves room to step, so the next call is accepted.
    bar.Reset();
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_TRUE(bar.SetAutoStep(0));
}

TEST_F(ProgressTest, PumpedStepsShowInsideOneHandler) {
    TkProgressCtrl& bar = Make(0x4100);
    OffscreenHarness::RunUntilIdle();
    // A loop on the GUI thread with no return to the message loop between steps.
    std::vector<std::int32_t> fills;
    // FilledTo is not used here because it pumps messages, which would hide a step that had not
    // been painted at once. Each step of 10 in 100 adds 20 columns.
    for (int i = 0; i < 10; ++i) {
        bar.StepIt(TRUE);
        std::int32_t x = 0;
        while (x < kWidth && OffscreenHarness::Pixel(bar.m_hWnd, x, 0) == kNavy)
            ++x;
        fills.push_back(x);
    }
    EXPECT_EQ(fills, (std::vector<std::int32_t>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
}

TEST_F(ProgressTest, CommonControlClampsStepsAndWraps) {
    CProgressCtrl control;
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE, {10, 40, 110, 56}, &parent, 3));
    int lower = -1, upper = -1;
    control.GetRange(lower, upper);
    EXPECT_EQ(std::pair(lower, upper), std::pair(0, 100));
    // The old range comes back packed, lower bound in the low word and upper in the high word.
    EXPECT_EQ(control.SetRange(10, 50), DWORD(MAKELPARAM(0, 100)));
    EXPECT_EQ(control.SetPos(70), 10) << "the old position, clamped into the new range";
    EXPECT_EQ(control.GetPos(), 50);
    // The setters return the value they replace. 50 - 100 would be -50, which is held at the lower
    // bound of 10.
    EXPECT_EQ(control.OffsetPos(-100), 50);
    EXPECT_EQ(control.GetPos(), 10);
    EXPECT_EQ(control.SetStep(25), 10);
    control.StepIt();
    EXPECT_EQ(control.GetPos(), 35);
    // 35 + 25 is 60, past 50, and StepIt wraps to the lower bound where SetPos and OffsetPos
    // clamp.
    control.StepIt();
    EXPECT_EQ(control.GetPos(), 10) << "a step past the upper bound starts again";
    control.DestroyWindow();
}

TEST_F(ProgressTest, CreatedOnceOnly) {
    TkProgressCtrl& bar = Make(0x4100);
    // The second call fails because the bar already has a window, and its flags of 0 must not
    // replace those of the first.
    EXPECT_FALSE(bar.Create(WS_CHILD, {0, 0, 10, 10}, &parent, 2, 0));
    EXPECT_EQ(bar.GetStyleFlags(), 0x4100u);
}

} // namespace
} // namespace vq::test
