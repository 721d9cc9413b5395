/*
 * Puts control bars and a plain window into the bands of a rebar and checks how layout passes
 * between them. The rebar's fixed layout asks the toolkit bars in its bands for theirs, and a band
 * takes its minimum size from its child. The fixture adds a rebar of known width to the tool bar
 * frame, and Band reads a band's state back through the control's own message.
 */
#include "ToolBarFixture.h"
#include "toolkit/frames/TkReBar.h"

namespace vq::test {
namespace {

// A toolkit bar that counts the fixed layouts asked of it.
class CountingBar : public TkControlBar {
public:
    int layouts = 0;
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override {
        ++layouts;
        return TkControlBar::CalcFixedLayout(stretch, horz);
    }
};

class TkReBarTest : public ToolBarTest {
protected:
    void SetUp() override {
        ToolBarTest::SetUp();
        ASSERT_TRUE(rebar.Create(frame.get()));
        MoveWindow(rebar.m_hWnd, 0, 0, 400, 80, TRUE);
    }
    void TearDown() override {
        // The rebar goes before the base class destroys the frame that is its parent.
        rebar.DestroyWindow();
        ToolBarTest::TearDown();
    }
    REBARBANDINFO Band(int index) {
        REBARBANDINFO band;
        band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
        EXPECT_TRUE(rebar.SendMessage(RB_GETBANDINFO, WPARAM(index), reinterpret_cast<LPARAM>(&band)));
        return band;
    }

    TkReBar rebar;
};

TEST_F(TkReBarTest, ARowOwnerToolBarInABandGivesTheBandItsSize) {
    TkCustomToolBar bar;
    ASSERT_TRUE(bar.CreateToolBarEx(CBX_ROWOWNER, &rebar, WS_VISIBLE | CBRS_TOP, 0x2345, "Band"));
    const UINT ids[] = {ID_TB_BLACK, ID_TB_BLUE, ID_TB_GREY};
    bar.SetButtons(ids, 3);
    ASSERT_TRUE(rebar.AddBar(&bar));
    EXPECT_EQ(GetParent(bar.m_hWnd), rebar.m_hWnd);
    EXPECT_EQ(bar.GetOwner(), &rebar);

    // Laid out in the rebar, a row owner takes the rebar's width less the band's room, and its
    // band takes the bar's size as the least it may have.
    rebar.CalcFixedLayout(TRUE, TRUE);
    const SIZE size = bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    // The fixture made the rebar 400 wide and the band keeps 12 of it, so the bar gets 388.
    EXPECT_EQ(size.cx, 400 - 12);
    const REBARBANDINFO band = Band(0);
    EXPECT_EQ(band.hwndChild, bar.m_hWnd);
    EXPECT_EQ(int(band.cxMinChild), size.cx);
    EXPECT_EQ(int(band.cyMinChild), size.cy);
    RECT placed;
    GetWindowRect(bar.m_hWnd, &placed);
    EXPECT_EQ(placed.Height(), size.cy);
    EXPECT_GE(rebar.CalcFixedLayout(TRUE, TRUE).cy, int(rebar.SendMessage(RB_GETBARHEIGHT)));
    // The bar is a local of the test, so its window is destroyed here, before TearDown destroys
    // the rebar around it.
    bar.DestroyWindow();
}

TEST_F(TkReBarTest, ItsFixedLayoutLaysOutEveryToolkitBarOfItsBands) {
    CountingBar first, second;
    CWnd plain;
    ASSERT_TRUE(first.Create(&rebar, "one", WS_CHILD | WS_VISIBLE | CBRS_TOP, 0, 0x2346));
    ASSERT_TRUE(second.Create(&rebar, "two", WS_CHILD | WS_VISIBLE | CBRS_TOP, 0, 0x2347));
    ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &rebar, 0x2348));
    // The plain window sits between the two bars, so the layout has to pass over it and still
    // reach the second one.
    for (CWnd* bar : {static_cast<CWnd*>(&first), &plain, static_cast<CWnd*>(&second)})
        ASSERT_TRUE(rebar.AddBar(bar));
    EXPECT_EQ(rebar.SendMessage(RB_GETBANDCOUNT), 3);
    // Adding the bars may already have caused layouts; only those of the next call are to count.
    first.layouts = second.layouts = 0;
    rebar.CalcFixedLayout(TRUE, TRUE);
    EXPECT_EQ(first.layouts, 1);
    EXPECT_EQ(second.layouts, 1);
    EXPECT_EQ(int(Band(1).cyMinChild), 20) << "a plain window's band takes its window's height";
    for (CWnd* bar : {static_cast<CWnd*>(&first), &plain, static_cast<CWnd*>(&second)})
        bar->DestroyWindow();
}

} // namespace
} // namespace vq::test
