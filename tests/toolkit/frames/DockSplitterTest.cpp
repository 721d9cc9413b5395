/*
 * Drags splitters with simulated pointer events and checks how lengths pass between neighbouring
 * bars and rows. SetUp shares the top row among three bars and lays it out; Drag then sends the
 * press and moves, and the test pumps messages so that the tracking runs. A finished drag changes
 * the shares at once and leaves a layout pending, so windows are measured after a further idle
 * step. A drag that is cancelled, interrupted by quit or refused must leave shares and capture as
 * they were.
 */
#include "DockingFixture.h"

namespace vq::test {
namespace {

class DockSplitterTest : public DockingTest {
protected:
    CountingBar* top[3] = {};
    TkDockBar* topBar = nullptr;

    void SetUp() override {
        DockingTest::SetUp();
        topBar = Dock(AFX_IDW_DOCKBAR_TOP);
        const float shares[3] = {0.5f, 0.3f, 0.2f};
        for (int i = 0; i < 3; ++i) {
            top[i] = MakeBar(UINT(101 + i));
            topBar->DockControlBarAt(top[i], i, 0);
        }
        for (int i = 0; i < 3; ++i)
            top[i]->m_fPctWidth = shares[i];
        // The minimum share follows the dock bar's length from the layout after it has one.
        Layout();
        Layout();
    }

    // A bar splitter is found by the entry index of the bar before it. For a row splitter the bar
    // is ignored and the first one is returned, so null will do. The dock bar owns the result, and
    // tests copy its rectangle before a drag moves it.
    const TkDockBar::Splitter* SplitterOf(const TkDockBar* dockBar, int kind, const CControlBar* bar) const {
        const int index = dockBar->FindBar(bar);
        for (const auto& s : dockBar->m_arrSplitters)
            if (s->m_nKind == kind && (kind == TkDockBar::Splitter::Bar ? s->m_nIndex == index : true))
                return s.get();
        return nullptr;
    }

    // A drag of the splitter by the pointer: press at its middle, moves, then the ending message.
    void Drag(const TkDockBar* dockBar, const RECT& splitter, POINT by, bool release = true) {
        // The test clock moves on a second first, so the press of a second drag in one test comes
        // well apart from the first one's.
        clock.AdvanceMilliseconds(1000);
        const POINT from = Centre(splitter);
        Press(dockBar->m_hWnd, from);
        // Goes halfway and then the full distance, so tracking sees more than one move. Without
        // the release the drag is still running on return, and the caller has to end it.
        MoveTo(dockBar->m_hWnd, {from.x + by.x / 2, from.y + by.y / 2});
        MoveTo(dockBar->m_hWnd, {from.x + by.x, from.y + by.y});
        if (release) Release(dockBar->m_hWnd, {from.x + by.x, from.y + by.y});
    }

    // Tests compare these lists for exact equality, so a cancelled drag has to put back the very
    // same values and not recompute them.
    std::vector<float> Shares() const {
        return {top[0]->m_fPctWidth, top[1]->m_fPctWidth, top[2]->m_fPctWidth};
    }
};

TEST_F(DockSplitterTest, BarSplitterMovesLengthFromOneBarToTheOther) {
    const RECT splitter = SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect;
    ASSERT_EQ(splitter, (RECT{315, 0, 321, 180}));
    Drag(topBar, splitter, {40, 0});
    OffscreenHarness::RunUntilIdle();
    // Shares are the committed lengths over the row's length less its splitters.
    EXPECT_FLOAT_EQ(top[0]->m_fPctWidth, 354.0f / 628.0f);
    EXPECT_FLOAT_EQ(top[1]->m_fPctWidth, 148.0f / 628.0f);
    EXPECT_FLOAT_EQ(top[2]->m_fPctWidth, 0.2f);
    EXPECT_TRUE(frame->IsLayoutPending());
    Idle();
    // The shares now add up to 502/628 + 0.2, about 0.9994, and are turned back into whole pixels,
    // hence the tolerance of one.
    EXPECT_NEAR(InFrame(top[0]).right, 315 + 40, 1);
    EXPECT_NEAR(InFrame(top[1]).left, 321 + 40, 1);
    EXPECT_EQ(InFrame(top[1]).right, 509);
    Save("dock-bar-splitter-dragged");
    // The moved splitter keeps its 3-D lines at its new place: highlight, face, shadow, frame.
    const RECT moved = SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect;
    const int y = (moved.top + moved.bottom) / 2;
    const TkSysMetrics& m = tkSysMetrics;
    EXPECT_EQ(OffscreenHarness::Pixel(topBar->m_hWnd, moved.left, y), m.m_crButtonHighlight);
    EXPECT_EQ(OffscreenHarness::Pixel(topBar->m_hWnd, moved.left + 1, y), m.m_crButtonFace);
    EXPECT_EQ(OffscreenHarness::Pixel(topBar->m_hWnd, moved.right - 2, y), m.m_crButtonShadow);
    EXPECT_EQ(OffscreenHarness::Pixel(topBar->m_hWnd, moved.right - 1, y), m.m_crWindowFrame);
}

TEST_F(DockSplitterTest, BarSplitterStopsWhereTheBarsBeyondKeepTheirRoom) {
    const RECT splitter = SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect;
    Drag(topBar, splitter, {600, 0});
    OffscreenHarness::RunUntilIdle();
    // Two bars right of it keep 24 pixels each: its near side stops at 640 - 48 - 6.
    EXPECT_FLOAT_EQ(top[0]->m_fPctWidth, float(314 + 271) / 628.0f);
    // The middle bar shrinks to the shortest length, the last bar gives the rest.
    EXPECT_FLOAT_EQ(top[1]->m_fPctWidth, 18.0f / 628.0f);
    EXPECT_FLOAT_EQ(top[2]->m_fPctWidth, 24.0f / 628.0f);
}

// Both ways of cancelling are tried on the same splitter, so the second drag also shows that the
// first left it in working order: it starts from the same rectangle.
TEST_F(DockSplitterTest, EscapeOrTheRightButtonRestoresEverything) {
    const std::vector<float> before = Shares();
    const RECT splitter = SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect;
    Drag(topBar, splitter, {40, 0}, false);
    OffscreenHarness::Key(Qt::Key_Escape, Qt::NoModifier, QString(), true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Shares(), before);
    EXPECT_EQ(SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect, splitter);
    EXPECT_EQ(GetCapture(), HWND(0));
    // Nothing changed in the end, so no layout may be left waiting, unlike after a completed drag.
    EXPECT_FALSE(frame->IsLayoutPending());

    Drag(topBar, splitter, {40, 0}, false);
    OffscreenHarness::MousePress(Screen(topBar->m_hWnd, {355, 90}), Qt::RightButton);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Shares(), before);
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(DockSplitterTest, RowSplittersThickenTopRowsAndThinBottomRows) {
    const RECT rowSplitter = SplitterOf(topBar, TkDockBar::Splitter::Row, nullptr)->m_rect;
    ASSERT_EQ(rowSplitter, (RECT{0, 180, 640, 186}));
    Drag(topBar, rowSplitter, {0, 30});
    OffscreenHarness::RunUntilIdle();
    Idle();
    // The row's height is common to its bars: all three go from 180 to 210, and the dock bar ends
    // at 216 with the splitter's 6.
    for (auto* bar : top)
        EXPECT_EQ(InFrame(bar).Height(), 210);
    EXPECT_EQ(InFrame(topBar).bottom, 216);

    CountingBar* bottom = MakeBar(110);
    bottom->m_szMRUHorzDock = {300, 100};
    TkDockBar* bottomBar = Dock(AFX_IDW_DOCKBAR_BOTTOM);
    bottomBar->DockControlBarAt(bottom, 0, 0);
    Layout();
    const RECT bottomSplitter = SplitterOf(bottomBar, TkDockBar::Splitter::Row, nullptr)->m_rect;
    Drag(bottomBar, bottomSplitter, {0, 30});
    OffscreenHarness::RunUntilIdle();
    Idle();
    // The splitter lies above a bottom row, so the same move down takes 30 from its 100.
    EXPECT_EQ(InFrame(bottom).Height(), 70);
    Save("dock-row-splitters-dragged");
}

TEST_F(DockSplitterTest, SplittersShowTheirSplitCursors) {
    // Without these two checks a missing cursor would compare equal to no cursor at all.
    ASSERT_NE(tkSysMetrics.m_hResizeCursor1, nullptr);
    ASSERT_NE(tkSysMetrics.m_hResizeCursor2, nullptr);
    const POINT bar = Centre(SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect);
    OffscreenHarness::MouseMove(Screen(topBar->m_hWnd, bar));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetCursor(), tkSysMetrics.m_hResizeCursor1);
    const POINT row = Centre(SplitterOf(topBar, TkDockBar::Splitter::Row, nullptr)->m_rect);
    OffscreenHarness::MouseMove(Screen(topBar->m_hWnd, row));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetCursor(), tkSysMetrics.m_hResizeCursor2);
}

// The quit message arrives while the drag's own loop is taking messages. That loop has to end the
// drag and leave the message, with its exit code of 3, for the loop below, or the program would go
// on running after being told to stop.
TEST_F(DockSplitterTest, QuitDuringTheDragEndsItAndStaysQueued) {
    const std::vector<float> before = Shares();
    const RECT splitter = SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0])->m_rect;
    Drag(topBar, splitter, {40, 0}, false);
    PostQuitMessage(3);
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 3u);
            break;
        }
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(Shares(), before);
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(DockSplitterTest, NoLoopStartsWhileAnotherWindowHoldsTheCapture) {
    const std::vector<float> before = Shares();
    SetCapture(pane);
    auto* splitter = const_cast<TkDockBar::Splitter*>(SplitterOf(topBar, TkDockBar::Splitter::Bar, top[0]));
    // Called directly and not through a press, with the capture already taken: tracking must give
    // up at once and return 0, because it could not follow the pointer.
    EXPECT_EQ(topBar->TrackSplitter(splitter, Centre(splitter->m_rect)), 0);
    const RECT before0 = InFrame(top[0]);
    auto* context = top[0]->GetTkDockContext();
    ASSERT_NE(context, nullptr);
    context->StartDrag(Screen(top[0]->m_hWnd, {8, 60}));
    EXPECT_FALSE(context->m_bDragging);
    // The refused drags must not take the capture from its holder either.
    EXPECT_EQ(GetCapture(), pane);
    EXPECT_TRUE(IsDesktopLayerClear());
    ReleaseCapture();
    // Messages still queued are let through before the comparison, so a late effect of the refused
    // calls would show.
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Shares(), before);
    EXPECT_EQ(InFrame(top[0]), before0);
}

} // namespace
} // namespace vq::test
