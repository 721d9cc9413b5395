/*
 * Checks how a rebar lays out its bands and answers for them. The fixture puts a rebar 300 pixels
 * wide in a top window, makes three child windows beside it and counts the height change notices
 * the top window gets. The tests send band records by message and compare the answers, and the
 * children's rectangles, with worked out values.
 */
#include "WindowFixture.h"
#include "platform/gui/ReBar.h"
#include "platform/gui/StandardControls.h"

namespace vq::test {
namespace {

class ReBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
        rebar = Make(REBARCLASSNAME, WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, {0, 0, 300, 100}, top, 0, 7);
        // The children start under the top window, not the rebar, so GetParent can later show that
        // inserting a band moved its child over.
        for (HWND& child : children)
            child = Make("Spy", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
        // Returning false leaves the message to its usual handling; the hook just counts.
        hook = [this](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
            if (window == top && message == WM_NOTIFY &&
                reinterpret_cast<const NMHDR*>(lParam)->code == RBN_HEIGHTCHANGE)
                ++heightChanges;
            return false;
        };
    }

    static REBARBANDINFO Record(HWND child, UINT cx, UINT cy, UINT style = RBBS_GRIPPERALWAYS) {
        REBARBANDINFO band;
        band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
        band.fStyle = style;
        band.hwndChild = child;
        band.cxMinChild = cx;
        band.cyMinChild = cy;
        return band;
    }
    LRESULT Insert(int at, REBARBANDINFO band) {
        return SendMessage(rebar, RB_INSERTBAND, WPARAM(at), reinterpret_cast<LPARAM>(&band));
    }
    // The top window and the rebar both start at (0, 0), so these screen coordinates are also the
    // rebar's.
    RECT Placed(HWND child) const {
        RECT r;
        GetWindowRect(child, &r);
        return r;
    }
    HWND top = 0;
    int heightChanges = 0;
    HWND rebar = 0;
    HWND children[3] = {};
};

TEST_F(ReBarTest, BandsTakeTheirChildrenInRowsAndAnswerWhatTheyHold) {
    ASSERT_TRUE(Insert(-1, Record(children[0], 100, 20)));
    ASSERT_TRUE(Insert(-1, Record(children[1], 50, 30, 0)));
    // Inserting at 0 pushes the earlier two bands to indexes 1 and 2, where the messages below
    // address them.
    ASSERT_TRUE(Insert(0, Record(children[2], 10, 10, RBBS_HIDDEN)));
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 3);
    EXPECT_EQ(GetParent(children[0]), rebar) << "a band's child is the rebar's";
    // Rows of the visible bands, two pixels round each child, an etched line between them.
    EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), (20 + 4) + 2 + (30 + 4));
    EXPECT_EQ(Placed(children[0]), (RECT{10, 2, 298, 22})) << "after the gripper, across the rebar";
    // The first row ends at 24 and the line takes 2, so this child starts at 24 + 2 + 2 = 28 and,
    // being 30 tall, ends at 58.
    EXPECT_EQ(Placed(children[1]), (RECT{2, 28, 298, 58}));
    EXPECT_FALSE(IsWindowVisible(children[2]));
    EXPECT_EQ(heightChanges, 2) << "the hidden band changed no height";

    REBARBANDINFO out;
    out.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
    ASSERT_TRUE(SendMessage(rebar, RB_GETBANDINFO, 2, reinterpret_cast<LPARAM>(&out)));
    EXPECT_EQ(out.hwndChild, children[1]);
    EXPECT_EQ(out.cyMinChild, 30u);
    EXPECT_EQ(out.fStyle, 0u);

    // A new size moves the rows below; a band taken out gives its room back.
    REBARBANDINFO grow;
    grow.fMask = RBBIM_CHILDSIZE;
    grow.cxMinChild = 100;
    grow.cyMinChild = 40;
    ASSERT_TRUE(SendMessage(rebar, RB_SETBANDINFO, 1, reinterpret_cast<LPARAM>(&grow)));
    // The first row is now 40 + 4 = 44 high, which puts this child at 44 + 2 + 2 = 48.
    EXPECT_EQ(Placed(children[1]), (RECT{2, 48, 298, 78}));
    ASSERT_TRUE(SendMessage(rebar, RB_DELETEBAND, 1, 0));
    EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 30 + 4);
}

TEST_F(ReBarTest, WrongIndexesAndRecordsAreRefused) {
    ASSERT_TRUE(Insert(-1, Record(children[0], 100, 20)));
    REBARBANDINFO band = Record(children[1], 10, 10);
    // A wrong size field gets the whole record refused, though the rest of it is valid.
    band.cbSize = 40;
    EXPECT_FALSE(SendMessage(rebar, RB_INSERTBAND, WPARAM(-1), reinterpret_cast<LPARAM>(&band)));
    EXPECT_FALSE(Insert(5, Record(children[1], 10, 10)));
    EXPECT_FALSE(SendMessage(rebar, RB_INSERTBAND, WPARAM(-1), 0));
    REBARBANDINFO out;
    // With one band in place, 1 is the first index past the end.
    EXPECT_FALSE(SendMessage(rebar, RB_GETBANDINFO, 1, reinterpret_cast<LPARAM>(&out)));
    EXPECT_FALSE(SendMessage(rebar, RB_SETBANDINFO, 1, reinterpret_cast<LPARAM>(&out)));
    EXPECT_FALSE(SendMessage(rebar, RB_DELETEBAND, 1, 0));
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 1);
}

} // namespace
} // namespace vq::test
