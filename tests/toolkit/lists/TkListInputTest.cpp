/*
 * Drives a list control with mouse, keyboard and character messages in an offscreen window system
 * and checks what it does with them. The fixture puts the list in a parent that records
 * notifications and posted dialog messages, while a subclass of the list counts down vetoes and
 * logs drags. Time comes from a manual clock, so the search by typing moves on only when a test
 * advances that clock and lets the pending messages run. A separate test without the fixture
 * covers a list that is destroyed and freed during its own right click.
 */
#include "ListSpy.h"
#include "platform/gui/Beep.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Icon.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/thread/MonotonicClock.h"
#include "toolkit/lists/TkListCtrl.h"
#include "toolkit/lists/TkListResources.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vq {
namespace {

// Records drags and may veto selection changes.
class InputList : public TkListCtrl {
public:
    // How many selection changes are still to be refused. Each refusal uses one up, so with 1 only
    // the next change asked about is blocked.
    int vetoes = 0;
    std::vector<int> dragged;
    BOOL OnSelectionChanging(std::int32_t, std::int32_t, BOOL) override {
        return vetoes > 0 ? (--vetoes, TRUE) : FALSE;
    }
    // Keeps the item the list names as dragged, which need not be the item under the mouse. The
    // base version is not called.
    void NotifyBeginDrag(std::int32_t item, std::int32_t, std::int32_t) override { dragged.push_back(item); }
};

// Keeps the messages posted to it besides the notifications.
class PostSpy : public ListSpy {
public:
    std::vector<std::pair<UINT, WPARAM>> posted;
    // Messages are recorded first and then passed on, so ListSpy still sees everything, including
    // the notifications.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NEXTDLGCTL || message == WM_COMMAND) posted.emplace_back(message, wParam);
        return ListSpy::WindowProc(message, wParam, lParam);
    }
};

class TkListInputTest : public ::testing::Test {
protected:
    // The clock goes in before either window exists, so nothing the list does can run on the real
    // one.
    void SetUp() override {
        SetMonotonicClock(&clock);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 320}, nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 300}, &parent, 7));
        // The label column covers x 0 to 149 and the second one x 150 to 249. The fixed points 60,
        // 152 and 200 in the tests depend on these widths.
        list.AddColumn("Name", LVCFMT_LEFT, 150, -1, -1);
        list.AddColumn("Kind", LVCFMT_LEFT, 100, -1, -1);
        OffscreenHarness::RunUntilIdle();
    }
    // The beep hook goes first because it may refer to a local variable of a finished test. The
    // clock is taken out last, after the remaining messages have run.
    void TearDown() override {
        SetBeepHook(nullptr);
        list.DestroyWindow();
        parent.DestroyWindow();
        OffscreenHarness::RunUntilIdle();
        SetMonotonicClock(nullptr);
    }
    void Fill(std::initializer_list<const char*> labels) {
        int i = 0;
        for (const char* label : labels)
            list.InsertItem(i++, label);
        list.UpdateLayout();
        OffscreenHarness::RunUntilIdle();
    }
    void FillNumbered(int count) {
        for (int i = 0; i < count; ++i)
            list.InsertItem(i, ("item " + std::to_string(i)).c_str());
        list.UpdateLayout();
        OffscreenHarness::RunUntilIdle();
    }
    // Two pixels inside the left end of the label at half its height, so the point hits the label
    // however short the text is.
    POINT LabelPoint(int item) {
        RECT label{};
        EXPECT_TRUE(list.GetItemRect(item, &label, LVIR_LABEL));
        return POINT{label.left + 2, (label.top + label.bottom) / 2};
    }
    static LPARAM At(POINT p) { return LPARAM(MAKELPARAM(p.x, p.y)); }
    // The modifier keys travel in wParam, as in real mouse messages, and the button-up no longer
    // carries MK_LBUTTON.
    void Click(int item, WPARAM keys = 0) {
        const POINT p = LabelPoint(item);
        list.SendMessage(WM_LBUTTONDOWN, keys | MK_LBUTTON, At(p));
        list.SendMessage(WM_LBUTTONUP, keys, At(p));
    }
    void Char(char32_t c) {
        list.SendMessage(WM_CHAR, WPARAM(c), 0);
        OffscreenHarness::RunUntilIdle();
    }
    // In small steps, so every tick of a timer comes as its own message.
    void Wait(int milliseconds) {
        // A time that is not a multiple of 50 is rounded up: 120 takes three steps and moves the
        // clock by 150 ms.
        for (int passed = 0; passed < milliseconds; passed += 50) {
            clock.AdvanceMilliseconds(50);
            OffscreenHarness::RunUntilIdle();
        }
    }
    std::vector<int> Selected() {
        std::vector<int> out;
        // Starting at -1 includes item 0. The result is in ascending order and is empty when
        // nothing is selected.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            out.push_back(i);
        return out;
    }

    // Members are destroyed in reverse order: the list first, then its parent, and the clock last.
    ManualMonotonicClock clock{1'000'000'000};
    PostSpy parent;
    InputList list;
};

TEST_F(TkListInputTest, HitTestNamesTheRowLabelHeaderAndDivider) {
    FillNumbered(5);
    UINT flags = 0;
    std::int32_t column = -1;
    const POINT label = LabelPoint(3);
    EXPECT_EQ(list.HitTest(label.x, label.y, &flags, &column), 3);
    EXPECT_EQ(flags, LVHTX_ONROW | LVHT_ONITEMLABEL);
    EXPECT_EQ(list.HitTest(200, label.y, &flags, &column), 3);
    EXPECT_EQ(flags, UINT(LVHTX_ONROW));
    EXPECT_EQ(column, 1);
    // x 152 is two pixels past the right edge of the label column and still counts as its divider.
    EXPECT_EQ(list.HitTest(152, 5, &flags, &column), 0);
    EXPECT_EQ(flags, LVHTX_ONDIVIDER);
    EXPECT_EQ(list.HitTest(60, 5, &flags, &column), 0);
    EXPECT_EQ(flags, LVHTX_ONHEADER);
    EXPECT_EQ(list.HitTest(60, 280, &flags, &column), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);
    EXPECT_EQ(list.HitTest(60, -3, &flags, &column), -1);
    EXPECT_EQ(flags, LVHT_ABOVE);
}

TEST_F(TkListInputTest, ADividerShowsTheColumnResizeCursor) {
    const HCURSOR resize = LoadCursorResource(IDC_TK_COLUMN_RESIZE);
    ASSERT_NE(resize, nullptr);
    // WM_SETCURSOR carries a hit code and a message number but no position, so the move to the
    // point has to come first.
    list.SendMessage(WM_MOUSEMOVE, 0, At(POINT{152, 8}));
    list.SendMessage(WM_SETCURSOR, WPARAM(list.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), resize);
    list.SendMessage(WM_MOUSEMOVE, 0, At(POINT{60, 8}));
    list.SendMessage(WM_SETCURSOR, WPARAM(list.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), resize);
}

TEST_F(TkListInputTest, ShiftAndControlClicksExtendAndToggle) {
    FillNumbered(8);
    Click(2);
    // The range runs from the last plain click, 2, to the clicked item. The next shift click
    // starts from 2 again and replaces the range, giving 0 to 2 and not 0 to 5.
    Click(5, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
    Click(0, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.GetFocusItem(), 0);
    Click(6, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 6}));
    Click(1, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 6}));
    // A plain click on one of several selected items collapses them at the button-up.
    Click(2);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(TkListInputTest, AVetoBlocksLaterShiftAndControlClicks) {
    FillNumbered(8);
    Click(2);
    // The single veto is spent on the click on 4. The shift and control clicks after it meet no
    // veto, so it is the list itself that holds them back.
    list.vetoes = 1;
    Click(4);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    Click(5, MK_SHIFT);
    Click(6, MK_CONTROL);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(TkListInputTest, DraggingASelectedItemKeepsTheSelectionAndDragsTheFocus) {
    FillNumbered(8);
    Click(1);
    Click(3, MK_SHIFT);
    const POINT p = LabelPoint(2);
    // A press on an item that is already selected must not collapse the selection yet, since a
    // drag may follow. Once it does, the button-up leaves all three items selected.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(POINT{p.x + 3, p.y}));
    EXPECT_TRUE(list.dragged.empty());
    // Three pixels are not yet a drag, four are. Item 2 was pressed, but the focus item 3 is
    // reported.
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(POINT{p.x + 4, p.y}));
    EXPECT_EQ(list.dragged, std::vector<int>{3});
    list.SendMessage(WM_LBUTTONUP, 0, At(POINT{p.x + 4, p.y}));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TkListInputTest, KeysMoveTheSelectionAndTheDialogKeysGoToTheParent) {
    FillNumbered(30);
    SetFocus(list.m_hWnd);
    Click(0);
    const auto key = [&](WPARAM vk) {
        list.SendMessage(WM_KEYDOWN, vk, 1);
        OffscreenHarness::RunUntilIdle();
    };
    key(VK_DOWN);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    key(VK_END);
    EXPECT_EQ(Selected(), std::vector<int>{29});
    EXPECT_EQ(list.GetLastFullyVisible(TRUE), 29);
    key(VK_HOME);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(list.GetTopIndex(), 0);
    // Space toggles the focus item. Item 0 was selected by Home, so nothing is left selected.
    key(VK_SPACE);
    EXPECT_TRUE(Selected().empty());

    parent.posted.clear();
    key(VK_TAB);
    key(VK_ESCAPE);
    ASSERT_EQ(parent.posted.size(), 2u);
    // A wParam of 0 asks the dialog for the next control, not the previous one.
    EXPECT_EQ(parent.posted[0], std::make_pair(WM_NEXTDLGCTL, WPARAM(0)));
    EXPECT_EQ(parent.posted[1], std::make_pair(WM_COMMAND, WPARAM(IDCANCEL)));
}

TEST_F(TkListInputTest, ControlDownMovesOnlyTheFocus) {
    FillNumbered(5);
    SetFocus(list.m_hWnd);
    Click(1);
    // WM_KEYDOWN carries no modifier state, so the handler is called directly with the control
    // flag set.
    list.OnKeyLineDown(list.GetFocusItem(), 0, FALSE, TRUE, 1, 0);
    EXPECT_EQ(list.GetFocusItem(), 2);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(TkListInputTest, HeaderClicksAreReportedUnlessSortingIsOff) {
    FillNumbered(3);
    const auto press = [&](int x) {
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{x, 8}));
        list.SendMessage(WM_LBUTTONUP, 0, At(POINT{x, 8}));
    };
    parent.notes.clear();
    press(200);
    // A press may send other notifications as well, so the column click is searched for and not
    // expected at a fixed place.
    const auto click = std::find_if(parent.notes.begin(), parent.notes.end(),
                                    [](const auto& note) { return note.code == LVN_COLUMNCLICK; });
    ASSERT_NE(click, parent.notes.end());
    EXPECT_EQ(click->item, -1);
    EXPECT_EQ(click->subItem, 1);
    list.ModifyListStyle(0, LVS_NOSORTHEADER, FALSE);
    parent.notes.clear();
    press(200);
    for (const auto& note : parent.notes)
        EXPECT_NE(note.code, LVN_COLUMNCLICK);
}

TEST_F(TkListInputTest, TypingFindsLabelsByTheirStart) {
    Fill({"zero", "apple", "banana", "abacus", "avocado", "Éva"});
    list.SelectFocusItem(1, TRUE);
    // The search begins after the focus item: "apple" at 1 also starts with "a", but "abacus" at 3
    // is taken. With "v" added the text is "av", which leads to "avocado" at 4.
    Char('a');
    EXPECT_EQ(list.GetFocusItem(), 3);
    Wait(100);
    Char('v');
    EXPECT_EQ(list.GetFocusItem(), 4);
    // 200 ms after the last key the search goes on.
    Wait(200);
    Char('o');
    EXPECT_EQ(list.GetFocusItem(), 4);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    // 600 ms later it starts again.
    Wait(600);
    // The capital in "Éva" is matched by the small letter, so case is ignored outside ASCII too.
    Char(U'é');
    EXPECT_EQ(list.GetFocusItem(), 5);
}

TEST_F(TkListInputTest, AMissBeepsOnceAndIgnoresKeysUntilAQuietTick) {
    Fill({"alpha", "beta", "gamma"});
    int beeps = 0;
    SetBeepHook([&](UINT) { ++beeps; });
    Char('x');
    EXPECT_EQ(beeps, 1);
    Wait(200);
    // Had this key been searched for, the focus would have moved to "beta". It stays on 0 and
    // there is no second beep.
    Char('b');
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(list.GetFocusItem(), 0);
    Wait(200);
    Char('g');
    EXPECT_EQ(list.GetFocusItem(), 0);
    Wait(600);
    Char('g');
    EXPECT_EQ(list.GetFocusItem(), 2);
    EXPECT_EQ(beeps, 1);
}

// A parent whose context menu closes the list and frees it, as a view closed from inside its menu
// loop frees its lists.
class ClosingParent : public ListSpy {
public:
    std::unique_ptr<TkListCtrl> list;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Once the list is gone, a further WM_CONTEXTMENU takes the normal path.
        if (message != WM_CONTEXTMENU || !list) return ListSpy::WindowProc(message, wParam, lParam);
        // This runs inside the list's own handling of the right button, so the list's code returns
        // into an object that no longer exists and must not touch its members.
        list->DestroyWindow();
        list.reset();
        return 0;
    }
};

TEST(TkListLifeTest, AListFreedByItsContextMenuIsLeftAloneAfterwards) {
    ClosingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 320}, nullptr, 0));
    parent.list = std::make_unique<TkListCtrl>();
    ASSERT_TRUE(parent.list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 300}, &parent, 7));
    // The handle is kept because parent.list is null after the click. No messages are pumped
    // before the checks, so the list is freed within one of the two sends.
    const HWND list = parent.list->m_hWnd;
    SendMessage(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 40));
    SendMessage(list, WM_RBUTTONUP, 0, MAKELPARAM(20, 40));
    EXPECT_FALSE(parent.list);
    EXPECT_FALSE(IsWindow(list));
    const std::vector<UINT> codes = parent.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT(NM_RCLICK)), 0) << "no notification from a list that is gone";
    parent.DestroyWindow();
    OffscreenHarness::RunUntilIdle();
}

} // namespace
} // namespace vq
