/*
 * Drives the report-style list view through window messages and simulated input, and checks its
 * rows, columns, images, selection and scrolling. A hook on the parent window records the
 * WM_NOTIFY messages in notes and then calls onNote, if set, so that a test can act from inside a
 * notification. MakeList gives the tests the same two columns and four rows, and small helpers
 * wrap the message structures. Where no message tells what is on view, the Qt widget behind the
 * control is examined directly.
 */
#include "WindowFixture.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/QtControl.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/ToolTip.h"

#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <string>

namespace vq::test {
namespace {

class ListViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
        // Notifications are kept in their order of arrival. They are all read as NM_LISTVIEW, so
        // the control must send that full structure for a click as well.
        hook = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (h != top || m != WM_NOTIFY) return false;
            const auto* note = reinterpret_cast<const NM_LISTVIEW*>(l);
            // Recorded before onNote runs, because onNote may destroy the list that sent the note.
            notes.push_back({note->hdr.code, note->iItem, note->uOldState, note->uNewState});
            if (onNote) onNote(*note);
            r = 0;
            return true;
        };
    }

    // The columns are 100 wide, which the fixed x positions in the tests rely on: 40 lies in the
    // first column and 150 in the second. Index 99 is past the end and therefore appends.
    HWND MakeList(DWORD style) {
        const HWND list =
            Make(WC_LISTVIEW, WS_CHILD | WS_VISIBLE | LVS_REPORT | style, {0, 0, 300, 200}, top, 0, 3);
        for (const char* heading : {"Name", "Kind"})
            InsertColumn(list, 99, heading, LVCFMT_LEFT, 100);
        for (const char* text : {"alpha", "beta", "gamma", "delta"})
            Insert(list, 99, text);
        OffscreenHarness::RunUntilIdle();
        return list;
    }

    // The mask names the fields that count. The structure also serves for reading a column, so its
    // text pointer is not const and the heading needs a cast.
    static LRESULT InsertColumn(HWND list, int at, const char* heading, int format, int width) {
        LV_COLUMN column;
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(heading);
        column.fmt = format;
        column.cx = width;
        return SendMessage(list, LVM_INSERTCOLUMN, WPARAM(at), LPARAM(&column));
    }

    // Answers the index the row got, or -1 when refused. Only subitem 0 makes a row; other cells
    // are filled with SetText.
    static LRESULT Insert(HWND list, int at, const char* text, int subItem = 0) {
        LV_ITEM item;
        item.mask = LVIF_TEXT;
        item.iItem = at;
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>(text);
        return SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&item));
    }

    // The buffer size includes the terminator, so size 4 returns at most three characters. The
    // message answers the length copied, and the string is cut to that.
    static std::string Text(HWND list, int row, int subItem = 0, int size = 64) {
        std::string out(std::size_t(size), '\0');
        LV_ITEM item;
        item.iSubItem = subItem;
        item.pszText = out.data();
        item.cchTextMax = size;
        out.resize(std::size_t(SendMessage(list, LVM_GETITEMTEXT, WPARAM(row), LPARAM(&item))));
        return out;
    }

    static void SetText(HWND list, int row, int subItem, const char* text) {
        LV_ITEM item;
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>(text);
        SendMessage(list, LVM_SETITEMTEXT, WPARAM(row), LPARAM(&item));
    }

    static POINT RowPoint(HWND list, int row) {
        RECT r;
        // On the way in, left says which rectangle is wanted; the call then overwrites it with the
        // result.
        r.left = LVIR_BOUNDS;
        SendMessage(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r));
        POINT p{40, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        return p;
    }

    // The clock moves on first, so two clicks in a test do not merge into a double-click.
    void Click(HWND list, int row) {
        clock.AdvanceMilliseconds(1000);
        OffscreenHarness::MousePress(RowPoint(list, row));
        OffscreenHarness::MouseRelease(RowPoint(list, row));
        OffscreenHarness::RunUntilIdle();
    }

    // Sends the press and the release, then lets the loop run, so the caller can check the result
    // at once.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        OffscreenHarness::Key(key, modifiers, "", true);
        OffscreenHarness::Key(key, modifiers, "", false);
        OffscreenHarness::RunUntilIdle();
    }

    static UINT State(HWND list, int row) {
        return UINT(SendMessage(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED | LVIS_FOCUSED));
    }

    // The parts of a notification the tests compare. With the defaulted comparison a whole
    // sequence can be checked in one step, order included.
    struct Note {
        UINT code;
        int item;
        UINT oldState;
        UINT newState;
        bool operator==(const Note&) const = default;
    };

    HWND top = 0;
    std::vector<Note> notes;
    // Empty unless a test sets it.
    std::function<void(const NM_LISTVIEW&)> onNote;
};

constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;

TEST_F(ListViewTest, SingleSelectionMovesAndKeysChooseLikeClicks) {
    const HWND list = MakeList(LVS_SINGLESEL);
    // Gives row 1 both selection and focus, so the next click has something to take away. The loss
    // on row 1 is then reported before the gain on row 3, and the click itself comes last.
    Click(list, 1);
    notes.clear();
    Click(list, 3);
    EXPECT_EQ(notes,
              (std::vector<Note>{
                  {LVN_ITEMCHANGED, 1, kBoth, 0}, {LVN_ITEMCHANGED, 3, 0, kBoth}, {NM_CLICK, 3, 0, 0}}));

    // Keys move focus and selection together, and stop at the ends.
    notes.clear();
    // Up goes from row 3 to 2 and Home from 2 to 0, with two notes for each move. The last Up
    // finds no row above and adds none, which makes four.
    Press(Qt::Key_Up);
    Press(Qt::Key_Home);
    Press(Qt::Key_Up);
    EXPECT_EQ(State(list, 0), kBoth);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(notes.size(), 4u);

    // Selecting by message keeps one selected in a single-selection list, and says nothing.
    notes.clear();
    LV_ITEM state;
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 2, LPARAM(&state));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_TRUE(notes.empty());
}

TEST_F(ListViewTest, ShiftExtendsFromTheAnchorInAMultipleSelection) {
    const HWND list = MakeList(0);
    Click(list, 1);
    // Shift is pressed as a key of its own, besides being passed as a modifier, so the key state
    // and the key events agree as they do for a user.
    OffscreenHarness::Key(Qt::Key_Shift, Qt::ShiftModifier, "", true);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    OffscreenHarness::Key(Qt::Key_Shift, Qt::NoModifier, "", false);
    OffscreenHarness::RunUntilIdle();
    // Row 1 is the anchor, and two steps down reach row 3. Rows 1 to 3 are selected, but only the
    // last one reached has the focus.
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(State(list, 3), kBoth);
    EXPECT_EQ(State(list, 1), LVIS_SELECTED);
    // A plain click starts again.
    Click(list, 0);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

// A parent may close the list from its notification; the remaining changes go unreported.
TEST_F(ListViewTest, AParentMayDestroyTheListWhileTold) {
    const HWND list = MakeList(LVS_SINGLESEL);
    Click(list, 0);
    // The click would cause three notes: row 0 losing its state, row 2 gaining it, and the click.
    // The list is gone after the first, so the control must notice that before it sends another.
    onNote = [&](const NM_LISTVIEW&) { DestroyWindow(list); };
    notes.clear();
    Click(list, 2);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(ListViewTest, ItemsAndTextsAtTheirPlaces) {
    const HWND list = MakeList(0);
    // The inserts turn the four rows into seven: the callback row, first, alpha, beta, gamma,
    // delta and last. The two refused ones must leave no trace in the count.
    EXPECT_EQ(Insert(list, 0, "first"), 0);
    EXPECT_EQ(Insert(list, 99, "last"), 5);
    EXPECT_EQ(Insert(list, -1, "nowhere"), -1);
    EXPECT_EQ(Insert(list, 0, "sub", 1), -1);
    // This constant is a marker and not a pointer to text, so it must not be read as a string. The
    // cell answers an empty text, and the parent is not asked for one.
    EXPECT_EQ(Insert(list, 0, LPSTR_TEXTCALLBACK), 0);
    EXPECT_EQ(Text(list, 0), "");
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 7);
    SetText(list, 2, 1, "router");
    EXPECT_EQ(Text(list, 2, 1), "router");
    // Four characters of room hold three letters and the terminator.
    EXPECT_EQ(Text(list, 2, 1, 4), "rou");
    EXPECT_EQ(Text(list, 2, 2), "");
    EXPECT_EQ(Text(list, 9), "");

    // Next items: neighbours without states, -1 past either end or for a direction not known.
    const struct {
        int start;
        UINT flags;
        LRESULT next;
    } cases[] = {{-1, LVNI_ALL, 0},      {0, LVNI_ABOVE, -1},  {3, LVNI_ABOVE, 2},
                 {6, LVNI_BELOW, -1},    {2, LVNI_TORIGHT, 3}, {2, LVNI_ABOVE | LVNI_BELOW, -1},
                 {-1, LVNI_SELECTED, -1}};
    // Rows run from 0 to 6, so 0 has none above and 6 none below. A start of -1 stands before the
    // first row, and no row is selected, so that search fails.
    for (const auto& c : cases)
        EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(c.start), c.flags), c.next)
            << c.start << " " << c.flags;

    // Nothing has the focus until given it, and deleting the focused item leaves none.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
    LV_ITEM focus;
    focus.state = focus.stateMask = LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, 3, LPARAM(&focus));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    // The row below moves up into index 3, and it must not inherit the focus along with the place.
    EXPECT_TRUE(SendMessage(list, LVM_DELETEITEM, 3, 0));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
    EXPECT_TRUE(SendMessage(list, LVM_DELETEITEM, 0, 0));
    // Five rows are left after two deletions, so 5 is one past the last index.
    EXPECT_FALSE(SendMessage(list, LVM_DELETEITEM, 5, 0));
    EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // None of these changes came from the user, so the parent was told nothing.
    EXPECT_TRUE(notes.empty());
}

TEST_F(ListViewTest, ARowShowsTheImageOfItsIndexFromWhicheverListIsSet) {
    const HWND list = MakeList(0);
    // No message tells whether an icon is on view, so the tree behind the control is asked. The
    // reference is good only until the window is destroyed.
    const auto& tree = *static_cast<QTreeWidget*>(QtControlOf(list));
    // Only the image is named in the mask, so the row's text stays as it is.
    const auto setImage = [&](int row, int image) {
        LV_ITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = 0;
        item.iImage = image;
        SendMessage(list, LVM_SETITEM, 0, LPARAM(&item));
    };
    const auto imageOf = [&](int row) {
        LV_ITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = 0;
        SendMessage(list, LVM_GETITEM, 0, LPARAM(&item));
        return item.iImage;
    };
    const auto shows = [&](int row) { return !tree.topLevelItem(row)->icon(0).isNull(); };

    // An index is stored even while no image list is set, and row 2 gets one the later list cannot
    // satisfy. Both must be kept as given.
    setImage(0, 1);
    setImage(2, 7);
    EXPECT_EQ(imageOf(0), 1);
    EXPECT_FALSE(shows(0)); // no list yet

    const HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
    // 32 / 16 = 2 images, so the valid indexes are 0 and 1.
    HBITMAP strip = CreateBitmap(32, 16, 1, 32, nullptr);
    ASSERT_EQ(ImageList_AddMasked(images, strip, RGB(255, 0, 255)), 0);
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
    EXPECT_TRUE(shows(0));
    EXPECT_FALSE(shows(1)); // never given one
    EXPECT_FALSE(shows(2)); // past the list's images
    EXPECT_EQ(imageOf(2), 7);
    // Index -1 takes the image off the row again.
    setImage(0, -1);
    EXPECT_FALSE(shows(0));
    // Row 1 showed nothing until now, so a row without an image differs from one that was given
    // index 0.
    setImage(1, 0);
    EXPECT_TRUE(shows(1));

    // Taking the list away clears the icons but not the stored indexes.
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    EXPECT_FALSE(shows(1));
    EXPECT_EQ(imageOf(1), 0);
    DestroyWindow(list);
    ImageList_Destroy(images);
    DeleteObject(strip);
}

TEST_F(ListViewTest, ColumnsCarryTheirTextsWhenInsertedAndDeleted) {
    const HWND list = MakeList(0);
    SetText(list, 0, 1, "kind");
    // The new column pushes "kind" from subitem 1 to 2 and starts with empty cells. Deleting it
    // below brings the text back to 1.
    EXPECT_EQ(InsertColumn(list, 1, "Address", LVCFMT_RIGHT, 70), 1);
    EXPECT_EQ(Text(list, 0, 1), "");
    EXPECT_EQ(Text(list, 0, 2), "kind");
    char heading[16];
    LV_COLUMN column;
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    EXPECT_TRUE(SendMessage(list, LVM_GETCOLUMN, 1, LPARAM(&column)));
    EXPECT_STREQ(heading, "Address");
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(column.cx, 70);
    // Three columns have the indexes 0 to 2. After the deletion two are left, so 2 is refused as
    // well.
    EXPECT_FALSE(SendMessage(list, LVM_GETCOLUMN, 3, LPARAM(&column)));

    EXPECT_TRUE(SendMessage(list, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(Text(list, 0, 1), "kind");
    EXPECT_FALSE(SendMessage(list, LVM_DELETECOLUMN, 2, 0));

    // Sized to its widest text.
    SetText(list, 3, 1, "a rather long description of a host");
    // The width travels in the low word of lParam, so LVSCW_AUTOSIZE, which is -1, arrives as
    // 65535 and has to be read back as a signed 16-bit number.
    EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    EXPECT_GT(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 150);
    EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMNWIDTH, 5, 40));
}

// A list remembers its cells' widths between fits: each kind of change must still show in the next.
TEST_F(ListViewTest, AFittedColumnFollowsEveryChangeOfItsTexts) {
    const HWND list = MakeList(0);
    const auto fitted = [](HWND l) {
        EXPECT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
        return int(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0));
    };
    // The width of the four original names is the measure for the later steps, which must come
    // back to exactly this value.
    const int names = fitted(list);
    ASSERT_GT(names, 0);

    const char* const longName = "a much longer name than any of the others";
    Insert(list, 0, longName);
    const int withLong = fitted(list);
    EXPECT_GT(withLong, names + 100);
    // The short text is narrower than the other names, so the fit must fall back to the old width
    // and not keep the larger one.
    SetText(list, 0, 0, "x");
    EXPECT_EQ(fitted(list), names) << "a text made shorter";
    SetText(list, 2, 0, longName);
    EXPECT_EQ(fitted(list), withLong) << "a text made longer in a row measured before";
    // This also removes beta, whose row had been given the long text. The old width returns
    // because another name is the widest.
    EXPECT_TRUE(SendMessage(list, LVM_DELETEITEM, 2, 0));
    EXPECT_EQ(fitted(list), names) << "the widest row deleted";

    LOGFONT lf{};
    // A negative height asks for characters 40 pixels high and not for a cell of that height.
    lf.lfHeight = -40;
    std::strcpy(lf.lfFaceName, "Arial");
    const HFONT large = CreateFontIndirect(lf);
    SendMessage(list, WM_SETFONT, WPARAM(large), TRUE);
    const int inLarge = fitted(list);
    EXPECT_GT(inLarge, names * 2) << "a larger font";

    // The same texts in a list that measured nothing before need the same width.
    const HWND fresh =
        Make(WC_LISTVIEW, WS_CHILD | WS_VISIBLE | LVS_REPORT, {0, 0, 300, 200}, top, 0, 4);
    InsertColumn(fresh, 0, "Name", LVCFMT_LEFT, 100);
    SendMessage(fresh, WM_SETFONT, WPARAM(large), TRUE);
    const int rows = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // Inserting at 0 from the last row to the first leaves the rows in the same order as in the
    // old list.
    for (int row = rows - 1; row >= 0; --row)
        Insert(fresh, 0, Text(list, row).c_str());
    EXPECT_EQ(fitted(fresh), inLarge);
    // Both lists use the font without owning it, so they go before it is deleted.
    DestroyWindow(fresh);
    DestroyWindow(list);
    DeleteObject(large);
}

// Cells hold an alignment of their own only in columns that are not left-aligned: each change of a
// column's format must still move every cell's text.
TEST_F(ListViewTest, ACellsTextSitsWhereItsColumnsFormatPutsIt) {
    const HWND list = MakeList(0);
    SetText(list, 0, 1, "7");
    // Only the format is in the mask, so heading and width stay and a shift of the text comes from
    // the alignment alone.
    const auto setFormat = [&](int format) {
        LV_COLUMN column;
        column.mask = LVCF_FMT;
        column.fmt = format;
        EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMN, 1, LPARAM(&column)));
    };
    // The leftmost and rightmost inked x in the second column, under its heading.
    const auto inked = [&] {
        OffscreenHarness::RunUntilIdle();
        // The widget is painted into an image, since no message tells where the text lies inside
        // its cell.
        auto* tree = static_cast<QTreeWidget*>(QtControlOf(list));
        const QImage image = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int left = 1000, right = -1;
        // Starting below the header leaves out the ink of the heading. The second column spans 100
        // to 199, and x from 102 to 197 skips its edges; 150 is its middle.
        for (int y = tree->header()->height(); y < image.height(); ++y)
            for (int x = 102; x < 198; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    setFormat(LVCFMT_RIGHT);
    EXPECT_GT(inked().first, 150);
    setFormat(LVCFMT_LEFT);
    EXPECT_LT(inked().second, 150);
    // The text is replaced after the format is set, so a new text must take on the column's
    // alignment as well.
    setFormat(LVCFMT_CENTER);
    SetText(list, 0, 1, "8");
    const auto [left, right] = inked();
    EXPECT_GT(left, 130);
    EXPECT_LT(right, 170);
}

TEST_F(ListViewTest, HitTestsNameTheRowColumnAndPart) {
    const HWND list = MakeList(0);
    // RowPoint answers screen coordinates for the mouse, but the hit test wants client ones.
    POINT row2 = RowPoint(list, 2);
    ScreenToClient(list, &row2);
    // The list is 300 by 200. Thus y = 200 is the first line below it, y = 190 is inside but under
    // the last row, and (310, -3) is outside on two sides and gets both flags.
    const struct {
        POINT pt;
        LRESULT item;
        UINT flags;
        int subItem;
    } cases[] = {
        {row2, 2, LVHT_ONITEMLABEL, 0},
        {{150, row2.y}, 2, LVHT_ONITEMLABEL, 1},
        {{40, 190}, -1, LVHT_NOWHERE, 0},
        {{-5, 10}, -1, LVHT_TOLEFT, 0},
        {{310, -3}, -1, LVHT_TORIGHT | LVHT_ABOVE, 0},
        {{10, 200}, -1, LVHT_BELOW, 0},
    };
    for (const auto& c : cases) {
        LV_HITTESTINFO info;
        info.pt = c.pt;
        EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, LPARAM(&info)), c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.iSubItem, c.subItem) << c.pt.x << "," << c.pt.y;
    }
}

// The widget's scroll bar is a part of the list; the wheel and a press on the bar both scroll.
TEST_F(ListViewTest, TheWheelAndTheScrollBarScroll) {
    const HWND list = MakeList(0);
    for (int k = 0; k < 60; ++k)
        Insert(list, 99, ("row " + std::to_string(k)).c_str());
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
    SetFocus(list);
    // One notch towards the user moves the list down by three rows.
    OffscreenHarness::Wheel({100, 100}, -WHEEL_DELTA);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3);

    // Low on the bar, below its thumb: a page further.
    const LRESULT perPage = SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0);
    ASSERT_GT(perPage, 3);
    clock.AdvanceMilliseconds(1000);
    OffscreenHarness::MousePress({295, 180});
    OffscreenHarness::MouseRelease({295, 180});
    OffscreenHarness::RunUntilIdle();
    // The step on the bar need not be a full page, so the check asks only for more than half a
    // page beyond the three rows already scrolled.
    EXPECT_GT(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3 + perPage / 2);
    // The release must give up the mouse capture, or later input would still go to the bar. A
    // press there also must not select the row beside it.
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_TRUE(notes.empty());
}

} // namespace
} // namespace vq::test
