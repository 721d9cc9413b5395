// Buttons of the main frame's tool bars dragged with the mouse: nudges, moves, copies, new bars.
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/OutputWindow.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq::test {
namespace {

// Short names for five commands, in the order in which they open the user interface bar. In an Ids
// list a 0 stands for a separator.
constexpr UINT A = ID_WINDOW_EXPLORER, B = ID_WINDOW_SHORTCUT, C = ID_VIEW_STATUS_BAR, D = ID_TOOL_MODIFY_TOOLBAR,
               E = ID_TOGGLE_LOG;
using Ids = std::vector<UINT>;

// A window that records the bar notices it hears and, posted between the moves of a drag, what
// the cursor is while the drag runs.
class Recorder : public CWnd {
public:
    // The wParam and lParam of each bar notice, in order of arrival.
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    // One entry per WM_APP message. Drag posts one after each move, so a path of three points
    // leaves three entries.
    std::vector<HCURSOR> cursors;
    // Both recorded messages are answered here with result 0 and TRUE, which ends their handling.
    // Other messages take the normal CWnd route.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_BARNOTIFY) notices.emplace_back(wParam, lParam);
        if (message == WM_APP) cursors.push_back(GetCursor());
        if (message != WM_BARNOTIFY && message != WM_APP) return CWnd::OnWndMsg(message, wParam, lParam, result);
        *result = 0;
        return TRUE;
    }
};

// Runs the desktop with a Recorder registered at the tool bar manager. The helpers lay out bars
// with known buttons, drag by screen coordinates and read the result back as a list of ids.
class ToolBarDragTest : public DesktopAppTest {
protected:
    TkToolBarManager* manager = nullptr;
    Recorder recorder;

    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(StartReplaying());
        manager = desktop->Frame().GetToolBarManager();
        ASSERT_TRUE(recorder.CreateEx(0, nullptr, "Recorder", WS_POPUP, RECT{0, 0, 40, 30}, nullptr, 0));
        // From here on the manager's notices reach the recorder. TearDown undoes this before it
        // destroys the window, so the manager does not keep a dead one.
        manager->RegisterDialog(&recorder);
    }
    void TearDown() override {
        manager->UnregisterDialog(&recorder);
        recorder.DestroyWindow();
        EXPECT_EQ(desktop->Close(), 0);
        DesktopAppTest::TearDown();
    }

    // Null when no bar has the id, which the tests use to check that a user bar was not made or is
    // gone.
    TkCustomToolBar* Bar(UINT id) const { return manager->BarFromId(id); }
    // Flattens a bar to ids with 0 for each separator, so one comparison covers the buttons, their
    // order and their grouping.
    static Ids Buttons(const TkCustomToolBar* bar) {
        Ids ids;
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            ids.push_back(bar->GetButtonAt(i)->IsSeparator() ? 0 : bar->GetButtonCommand(i));
        return ids;
    }
    // Gives the bar a known set of buttons and brings the layout up to date. Take button positions
    // after this call, since earlier ones belong to the old buttons.
    void Lay(TkCustomToolBar* bar, const Ids& ids) {
        bar->SetButtons(ids.data(), int(ids.size()));
        // A floating bar sits in a frame of its own, which is laid out in addition to the main
        // frame.
        if (bar->IsFloating()) bar->GetParentFrame()->RecalcLayout();
        desktop->Frame().RecalcLayout();
        desktop->Idle();
    }
    // The index counts separators too. The rectangle is in the bar's client coordinates, while the
    // mouse helpers take screen coordinates, hence the conversion.
    static POINT Centre(TkCustomToolBar* bar, int index) {
        const RECT r = bar->GetButtonRect(index);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(bar->m_hWnd, &p);
        return p;
    }
    static RECT ScreenRect(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }
    // Press, moves to each point, release at the last, with the keys held throughout.
    void Drag(POINT from, const std::vector<POINT>& path, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // A second passes on the test clock before each press, which keeps it well apart from the
        // click or drag before it.
        desktop->TimerClock().AdvanceMilliseconds(1'000);
        Hold(keys, true);
        OffscreenHarness::MousePress(from);
        for (POINT p : path) {
            OffscreenHarness::MouseMove(p, Qt::LeftButton);
            // Posted behind each move, so that the recorder notes the cursor at that stage of the
            // drag.
            PostMessage(recorder.m_hWnd, WM_APP, 0, 0);
        }
        // With an empty path the button goes up where it went down, a press without any move.
        OffscreenHarness::MouseRelease(path.empty() ? from : path.back());
        // The drop is worked off while the keys are still down. Letting them go first could turn a
        // copy into a move.
        desktop->Idle();
        Hold(keys, false);
        desktop->Idle();
    }
    void DragBy(TkCustomToolBar* bar, int index, int dx, int dy, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const POINT from = Centre(bar, index);
        // No offset means no move event at all, not a move to the same place.
        Drag(from, dx || dy ? std::vector<POINT>{{from.x + dx, from.y + dy}} : std::vector<POINT>{}, keys);
    }
    // The modifiers passed along are those after the event: set on the press, none on the release.
    static void Hold(Qt::KeyboardModifiers keys, bool press) {
        if (keys & Qt::ControlModifier)
            OffscreenHarness::Key(Qt::Key_Control, press ? Qt::ControlModifier : Qt::NoModifier, QString(), press);
        if (keys & Qt::AltModifier)
            OffscreenHarness::Key(Qt::Key_Alt, press ? Qt::AltModifier : Qt::NoModifier, QString(), press);
    }
    // Counts over all custom bars, so a selection left behind on another bar shows up as well.
    int SelectedButtons() const {
        int count = 0;
        for (TkCustomToolBar* bar : manager->GetCustomBars())
            for (int i = 0; i < bar->GetButtonCount(); ++i)
                count += (bar->GetButtonStyle(i) & TKBS_CUSTOMSELECTED) ? 1 : 0;
        return count;
    }
};

TEST_F(ToolBarDragTest, SmallDragsInCustomiseModeAddOrRemoveGroupSeparators) {
    manager->SetCustomizeMode(TRUE);
    TkCustomToolBar* bar = Bar(ID_BAR_USER_INTERFACE);
    // The indexes used below count the separators: 2 is B, 4 is C, 5 is D.
    const Ids start{A, 0, B, 0, C, D, E};
    struct Case {
        const char* name;
        int index;
        int dx;
        Ids after;
    };
    // Five pixels are enough to change the grouping, one is not. B at 2 pulled right loses the
    // separator at 3 and joins C, D and E. D at 5 pulled right gets a separator in front, pulled
    // left one behind. The order of the commands stays the same throughout.
    const Case cases[] = {
        {"own place", 2, 0, start},
        {"one pixel", 2, 1, start},
        {"a group of its own, right: joins the next group", 2, 5, {A, 0, B, C, D, E}},
        {"inside a group, right: starts a group", 5, 5, {A, 0, B, 0, C, 0, D, E}},
        {"after a separator, left: joins the group before", 4, -5, {A, 0, B, C, D, E}},
        {"inside a group, left: ends a group", 5, -5, {A, 0, B, 0, C, D, 0, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(bar, start);
        // Read before the drag, because the button's index may change: D goes from 5 to 6 when a
        // separator is put in front of it.
        const UINT dragged = bar->GetButtonCommand(c.index);
        DragBy(bar, c.index, c.dx, 0);
        EXPECT_EQ(Buttons(bar), c.after);
        // The dragged button stays the one selection of the frame.
        EXPECT_EQ(manager->GetSelectedBar(), bar);
        EXPECT_EQ(bar->GetButtonCommand(bar->m_nCurrent), dragged);
        EXPECT_EQ(SelectedButtons(), 1);
    }
    // Leaving customise mode must also drop the selection that the last case left.
    manager->SetCustomizeMode(FALSE);
    EXPECT_EQ(SelectedButtons(), 0);
}

TEST_F(ToolBarDragTest, MovesAndCopiesBetweenBarsIntoFreeSpaceAndOntoTheCustomiseWindow) {
    manager->SetCustomizeMode(TRUE);
    TkCustomToolBar* source = Bar(ID_BAR_USER_INTERFACE);
    TkCustomToolBar* target = Bar(ID_BAR_PRINT);
    const Ids targetStart{ID_FILE_PRINT, 0, ID_FILE_PRINT_PREVIEW};
    const RECT client = ScreenRect(desktop->Frame().GetOutputWindow()->m_hWnd);
    // At half the output window's width and 120 pixels above its top edge. The cases rely on no
    // bar lying there.
    const POINT freeSpace{(client.left + client.right) / 2, client.top - 120};
    // The recorder plays the customise window, as a drop there has a different outcome from one
    // into free space. It is taken back at the end of the test, before TearDown destroys the
    // window.
    manager->SetCustomizeWindow(&recorder);
    // Docked, every bar has the menu bar or another bar just above it, which would take a drop
    // above its buttons: the target floats in the middle of the frame.
    const RECT frame = ScreenRect(desktop->Frame().m_hWnd);
    desktop->Frame().FloatControlBar(target, POINT{frame.left + 300, frame.top + 200}, CBRS_ALIGN_TOP);

    // The drop point is a function because it depends on the layout. It is called after both bars
    // have been laid out afresh for the case.
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        // Where the dragged button's centre goes.
        std::function<POINT()> to;
        Ids source;
        Ids target;
    };
    const Case cases[] = {
        {"move to another bar", Qt::NoModifier, [&] { return Centre(target, 2); }, {A, C, D, E},
         {ID_FILE_PRINT, 0, ID_FILE_PRINT_PREVIEW, B}},
        {"copy to another bar", Qt::ControlModifier, [&] { return Centre(target, 2); }, {A, B, C, D, E},
         {ID_FILE_PRINT, 0, ID_FILE_PRINT_PREVIEW, B}},
        {"onto a covered separator", Qt::NoModifier,
         [&] {
             // Puts the dragged button's centre one pixel inside the separator's left edge. The
             // button then takes the separator's place instead of landing beside it.
             const RECT s = target->GetButtonRect(1);
             POINT p{s.left + 4 - 3, (s.top + s.bottom) / 2};
             ClientToScreen(target->m_hWnd, &p);
             return p;
         },
         {A, C, D, E}, {ID_FILE_PRINT, B, ID_FILE_PRINT_PREVIEW}},
        {"above the buttons", Qt::NoModifier,
         [&] {
             const RECT r = ScreenRect(target->m_hWnd);
             const RECT b = source->GetButtonRect(1);
             // The button's lower edge ends one pixel inside the bar's top. With a height of 22
             // the centre lies at top + 1 - 11, ten pixels above the bar. So small an overlap
             // still counts as a drop on the bar, and the button becomes a group of its own in
             // front.
             return POINT{(r.left + r.right) / 2, r.top + 1 - (b.bottom - b.top) / 2};
         },
         {A, C, D, E}, {B, 0, ID_FILE_PRINT, 0, ID_FILE_PRINT_PREVIEW}},
        {"below the buttons", Qt::NoModifier,
         [&] {
             const RECT r = ScreenRect(target->m_hWnd);
             const RECT b = source->GetButtonRect(1);
             // The mirror image at the lower edge: the button's top overlaps the bar by one pixel,
             // and the button becomes a group of its own at the end.
             return POINT{(r.left + r.right) / 2, r.bottom - 1 + (b.bottom - b.top) / 2};
         },
         {A, C, D, E}, {ID_FILE_PRINT, 0, ID_FILE_PRINT_PREVIEW, 0, B}},
        {"onto the customise window", Qt::NoModifier,
         [&] {
             // A plain move onto this window leaves both bars as they were, whereas the same move
             // into free space takes the button off its bar.
             const RECT r = ScreenRect(recorder.m_hWnd);
             return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
         },
         {A, B, C, D, E}, targetStart},
        {"move into free space", Qt::NoModifier, [&] { return freeSpace; }, {A, C, D, E}, targetStart},
    };
    ShowWindow(recorder.m_hWnd, SW_SHOWNA);
    // Shifted 200 right and 40 down, so that the window does not cover the free point, which the
    // last case needs.
    SetWindowPos(recorder.m_hWnd, HWND_TOP, freeSpace.x + 200, freeSpace.y + 40, 40, 30, SWP_NOACTIVATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(source, {A, B, C, D, E});
        Lay(target, targetStart);
        const POINT from = Centre(source, 1);
        const POINT to = c.to();
        // Goes by way of the halfway point: from (100, 50) to (300, 150) the first move ends at
        // (200, 100).
        Drag(from, {{from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2}, to}, c.keys);
        EXPECT_EQ(Buttons(source), c.source);
        EXPECT_EQ(Buttons(target), c.target);
        // At most one, not exactly one: a button moved off the bars may leave nothing selected.
        EXPECT_LE(SelectedButtons(), 1);
        // None of these cases may create a user bar. That takes a copy into free space, which the
        // next test makes.
        EXPECT_EQ(manager->BarFromId(kFirstUserBarId), nullptr);
    }
    manager->SetCustomizeWindow(nullptr);
    ShowWindow(recorder.m_hWnd, SW_HIDE);
}

TEST_F(ToolBarDragTest, ACopyIntoFreeSpaceFloatsANewBarWhoseLastButtonTakesItAway) {
    manager->SetCustomizeMode(TRUE);
    TkCustomToolBar* source = Bar(ID_BAR_USER_INTERFACE);
    const RECT client = ScreenRect(desktop->Frame().GetOutputWindow()->m_hWnd);
    const POINT to{(client.left + client.right) / 2, client.top - 120};
    const POINT from = Centre(source, 1);
    // Kept from before the drag, as the place of the new bar is worked out from it below.
    const RECT dragged = source->GetButtonRect(1);
    Drag(from, {{from.x + 40, from.y + 40}, to}, Qt::ControlModifier);
    // The copy leaves the source bar's seven buttons in place.
    EXPECT_EQ(source->GetButtonCount(), 7);

    TkCustomToolBar* made = manager->BarFromId(kFirstUserBarId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWindowText(), "ToolBar1");
    EXPECT_EQ(Buttons(made), Ids{B});
    EXPECT_EQ(manager->GetSelectedBar(), made);
    ASSERT_TRUE(made->IsFloating());
    // The floating frame puts the button where the dragged frame was let go.
    const RECT frame = ScreenRect(made->GetParentFrame()->m_hWnd);
    // Adjusting an empty rectangle yields just the frame's margins, with left and top negative.
    RECT adjust{0, 0, 0, 0};
    AdjustWindowRectEx(&adjust, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE,
                       WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
    POINT origin{0, 0};
    ClientToScreen(source->m_hWnd, &origin);
    // The button's old screen corner moved by the mouse's travel. With the bar at 100, the button
    // at 30 and a travel of 200, that is 330.
    const POINT dropped{origin.x + dragged.left + to.x - from.x, origin.y + dragged.top + to.y - from.y};
    // Going outwards from the button come the bar's border, a system border and the frame's
    // margin. With a margin of -7, a bar border of 3 and a system border of 1, the frame starts 11
    // pixels left of the button.
    EXPECT_EQ(frame.left, dropped.x + adjust.left - made->m_cxLeftBorder - GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(frame.top, dropped.y + adjust.top - made->m_cyTopBorder - GetSystemMetrics(SM_CYBORDER));
    InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "toolbar-drag-new-bar.png");

    // Its only button moved back onto a bar: the user bar is gone, and says so.
    recorder.notices.clear();
    // Index 6 is the last button of the source bar, and a drop on its centre puts the button
    // behind it. Both points are taken before the drag, which destroys the new bar.
    const POINT back = Centre(source, 6);
    const POINT start = Centre(made, 0);
    Drag(start, {{start.x, start.y + 10}, back});
    EXPECT_EQ(manager->BarFromId(kFirstUserBarId), nullptr);
    EXPECT_EQ(Buttons(source), (Ids{A, B, C, D, E, ID_USER_INTERFACE_SPARE, ID_SHOW_TABS, B}));
    // Searched for, not compared with the whole list, since the drag may send other notices too.
    EXPECT_NE(std::find(recorder.notices.begin(), recorder.notices.end(),
                        std::pair<WPARAM, LPARAM>{kFirstUserBarId, 3}),
              recorder.notices.end());
}

TEST_F(ToolBarDragTest, MenuBarButtonsMoveWhileTheChildsButtonsKeepTheEndsOfTheBar) {
    manager->SetCustomizeMode(TRUE);
    TkMDIMenuBar& bar = desktop->Frame().GetMenuBarWindow();
    // The menus' commands without the child's two buttons, so that the expected order can be
    // written down for the menus alone.
    auto menus = [&bar] {
        Ids ids;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            if (bar.GetButtonAt(i) != bar.GetSystemMenuButton() && bar.GetButtonAt(i) != bar.GetCaptionButtons())
                ids.push_back(bar.GetButtonCommand(i));
        return ids;
    };
    auto ends = [&bar] {
        EXPECT_EQ(bar.GetButtonAt(0), bar.GetSystemMenuButton());
        EXPECT_EQ(bar.GetButtonAt(bar.GetButtonCount() - 1), bar.GetCaptionButtons());
    };
    // The maximised view puts its system menu in front and its caption buttons behind.
    ASSERT_EQ(bar.IndexOfButton(bar.GetSystemMenuButton()), 0);
    const Ids start = menus();
    ASSERT_GE(start.size(), 3u);
    // The last place belongs to the caption buttons, so the last menu is one before it: with ten
    // buttons, index 8.
    const int last = bar.GetButtonCount() - 2;
    const UINT help = bar.GetButtonCommand(last);

    // The last menu dropped in front of the system-menu button becomes the first menu.
    POINT from = Centre(&bar, last);
    RECT sysMenu = bar.GetButtonRect(0);
    // Two pixels inside the left edge of the system-menu button, in client coordinates until the
    // conversion below.
    POINT to{sysMenu.left + 2, (sysMenu.top + sysMenu.bottom) / 2};
    ClientToScreen(bar.m_hWnd, &to);
    Drag(from, {{from.x - 30, from.y}, to});
    // The last menu turns up in front and the others keep their order.
    Ids expected = start;
    expected.pop_back();
    expected.insert(expected.begin(), help);
    EXPECT_EQ(menus(), expected);
    ends();
    EXPECT_EQ(bar.GetButtonCommand(bar.m_nCurrent), help);

    // The first menu dropped behind the caption buttons becomes the last menu.
    from = Centre(&bar, 1);
    const RECT caption = bar.GetButtonRect(bar.GetButtonCount() - 1);
    to = POINT{caption.right + 8, (caption.top + caption.bottom) / 2};
    ClientToScreen(bar.m_hWnd, &to);
    Drag(from, {{from.x + 30, from.y}, to});
    EXPECT_EQ(menus(), start);
    ends();
    EXPECT_EQ(bar.GetButtonCommand(bar.m_nCurrent), help);
    manager->SetCustomizeMode(FALSE);
}

TEST_F(ToolBarDragTest, AnAltDragOutsideCustomiseModeMovesAndLeavesNoSelectionAndACopyShowsItsCursor) {
    TkCustomToolBar* source = Bar(ID_BAR_USER_INTERFACE);
    TkCustomToolBar* target = Bar(ID_BAR_PRINT);
    const POINT from = Centre(source, 0);
    const POINT to = Centre(target, 1);
    Drag(from, {{from.x + 5, from.y + 5}, to}, Qt::AltModifier);
    EXPECT_EQ(Buttons(source).front(), B);
    // The drop was on the centre of the second button, so the moved one lands behind it.
    EXPECT_EQ(Buttons(target), (Ids{ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, A}));
    EXPECT_EQ(SelectedButtons(), 0);
    EXPECT_EQ(manager->GetSelectedBar(), nullptr);
    for (TkCustomToolBar* bar : {source, target}) {
        // An index of -1 means no button: neither the highlight nor the selection outlives the
        // drag.
        EXPECT_EQ(bar->m_nHot, -1);
        EXPECT_EQ(bar->m_nCurrent, -1);
    }
    EXPECT_FALSE(TkCustomToolBar::IsAltDragging());

    // A copy shows the copy cursor for the whole drag.
    manager->SetCustomizeMode(TRUE);
    // The Alt drag above was recorded as well, so its cursors are dropped first.
    recorder.cursors.clear();
    const POINT start = Centre(source, 0);
    Drag(start, {{start.x + 5, start.y + 5}, {start.x + 10, start.y + 10}, to}, Qt::ControlModifier);
    // One cursor for each of the three moves. Without this check an empty list would pass the loop
    // below.
    ASSERT_EQ(recorder.cursors.size(), 3u);
    for (HCURSOR cursor : recorder.cursors)
        EXPECT_EQ(cursor, LoadCursor(IDC_TK_COPYBUTTON));
    // Were the cursor missing, the comparisons above could pass as null against null.
    EXPECT_NE(LoadCursor(IDC_TK_COPYBUTTON), nullptr);
}

} // namespace
} // namespace vq::test
