/*
 * Drives a main frame with MDI children, menus and dockable bars through window messages and
 * synthetic mouse and key input, then checks window state, pixels and the text log that the
 * fixture's bars, views and documents write to. The helpers at the top turn screen or window
 * geometry into clicks and colour probes. Choosing from a menu needs a message hook, because an
 * open popup runs its own loop: static structs hold the wanted item, the hook queues the click,
 * and the helper removes the hook once the harness is idle. Tests make a frame first, then bars or
 * documents, and let the harness run idle before they read pixels. The second fixture adds a
 * temporary registry folder, so a layout saved by one frame can be loaded by the next.
 */
#include "platform/gui/Hooks.h"
#include "platform/gui/Icon.h"
#include "platform/gui/SystemColours.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/frames/MdiFrameFixture.h"
#include "toolkit/frames/TkBmpMenuPlugIn.h"
#include "toolkit/frames/TkBmpMgr.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq::test {
namespace {

constexpr UINT kTop = AFX_IDW_DOCKBAR_TOP;

// The window-list entries of a menu, as their ids with a check mark flag.
std::vector<std::pair<UINT, bool>> WindowList(HMENU menu) {
    std::vector<std::pair<UINT, bool>> list;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        // A submenu entry has no command id and reports UINT(-1), which the upper bound drops,
        // just as the range drops ordinary commands.
        if (id >= kFirstMdiChildId && id < kFirstMdiChildId + kMdiWindowListLength)
            list.emplace_back(id, (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0);
    }
    return list;
}

// Pairs each item's id with its state flags, in menu order. The state is read by position, since a
// separator has no id of its own to look it up by.
std::vector<std::pair<UINT, UINT>> MenuItems(HMENU menu) {
    std::vector<std::pair<UINT, UINT>> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        items.emplace_back(GetMenuItemID(menu, i), GetMenuState(menu, UINT(i), MF_BYPOSITION));
    return items;
}

// Queues a left click on the item of an open popup, as the popup's window would receive it: the
// harness would dispatch input itself, past the menu's loop.
bool ClickItem(HMENU popup, UINT position) {
    RECT item;
    // The rectangle comes in screen coordinates. When there is none yet, nothing is posted and
    // false lets the filters below try again at the next menu message.
    if (!GetMenuItemRect(0, popup, position, &item)) return false;
    const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    // The popup's window handle isn't known here, so the window under the item's centre is taken
    // as the target, and the point is converted to that window's client coordinates for the
    // message.
    const HWND target = WindowFromPoint(at);
    POINT local = at;
    ScreenToClient(target, &local);
    // Posted rather than sent, so the menu's own loop takes both messages from the queue. The
    // function therefore returns before the choice has taken effect.
    PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    PostMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    return true;
}

// While a menu is tracked, clicks the item of `popup` at `position` once it is open.
struct PopupClick {
    // A hook procedure gets no pointer of the caller's, so the request and its result are static.
    // One choice can be under way at a time.
    static inline HMENU popup = nullptr;
    static inline UINT position = 0;
    static inline bool clicked = false;
    static LRESULT Filter(int code, WPARAM, LPARAM) {
        // The filter runs for each message of the menu loop. `clicked` stays false until the item
        // can be hit, so early calls retry, and once it is true no second click is queued.
        if (code == MSGF_MENU && !clicked) clicked = ClickItem(popup, position);
        // Zero lets the message go on to the menu.
        return 0;
    }
};

// Presses the frame's menu bar at item `barItem` and clicks the item at `position` of the popup
// it drops; true when the click was made.
bool ChooseFromMenuBar(HWND frame, int barItem, HMENU popup, UINT position) {
    // The statics still hold the previous choice; `clicked` in particular must be false again, or
    // the filter would do nothing.
    PopupClick::popup = popup;
    PopupClick::position = position;
    PopupClick::clicked = false;
    HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, PopupClick::Filter, nullptr, 0);
    RECT item;
    // The bar item's rectangle is in screen coordinates, which is what the harness's mouse calls
    // take.
    GetMenuItemRect(frame, GetMenu(frame), UINT(barItem), &item);
    const POINT press{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    OffscreenHarness::MousePress(press);
    OffscreenHarness::MouseRelease(press);
    OffscreenHarness::RunUntilIdle();
    // The hook stays set through the idle run, because the filter has to be called while the popup
    // is open. Removed earlier, nothing would click the item.
    UnhookWindowsHookEx(filter);
    return PopupClick::clicked;
}

// While a bar's context menu is open: reads its items as a user sees them (text, then
// "[checked]" and "[grey]"; "-" for a separator), saves a screenshot of it when named, and
// clicks the item with the command `wanted`.
struct BarMenuChoice {
    static inline UINT wanted = 0;
    static inline std::string shot;
    static inline std::vector<std::string> items;
    static inline bool clicked = false;
    static LRESULT Filter(int code, WPARAM, LPARAM) {
        // The handle comes from the test frame, as the bar's menu is built inside the toolkit and
        // isn't known to the caller. ChooseFromBarMenu clears it first, so a menu of an earlier
        // call can't be taken for this one.
        HMENU menu = MdiTestFrame::lastBarMenu;
        if (code != MSGF_MENU || clicked || !IsMenu(menu)) return 0;
        // The filter may read the menu several times before the click succeeds; without clearing,
        // the items would be listed once for each try.
        items.clear();
        // Stays UINT(-1), a position no item has, when no entry carries the wanted command.
        UINT position = UINT(-1);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            // Separators leave the loop body here, so they are never compared with `wanted` and
            // can't become the item to click.
            if (state & MF_SEPARATOR) {
                items.push_back("-");
                continue;
            }
            char text[64] = "";
            MENUITEMINFO info;
            info.fMask = MIIM_TYPE;
            info.dwTypeData = text;
            // The buffer's size limits the copy, so a text of more than 63 characters would arrive
            // cut short.
            info.cch = sizeof text;
            GetMenuItemInfo(menu, UINT(i), TRUE, &info);
            std::string entry = text;
            // The marks are appended in a fixed order, so an item that is both reads "Allow
            // Docking [checked] [grey]". Expected lists have to spell it that way.
            if (state & MF_CHECKED) entry += " [checked]";
            if (state & MF_GRAYED) entry += " [grey]";
            items.push_back(entry);
            if (GetMenuItemID(menu, i) == wanted) position = UINT(i);
        }
        RECT first;
        // No rectangle means the popup isn't laid out yet. Leaving here keeps `clicked` false, and
        // the next menu message starts the reading over.
        if (!GetMenuItemRect(0, menu, 0, &first)) return 0;
        if (!shot.empty()) {
            // Two pixels inside the first item's corner lies in the popup, so this finds its
            // window for the picture.
            const HWND popup = WindowFromPoint({first.left + 2, first.top + 2});
            // Painting is normally left until the queue is empty. Forcing it here puts the items
            // into the screenshot before the click closes the menu.
            UpdateWindow(popup);
            OffscreenHarness::SaveScreenshot(popup, TestPath("VQ_TEST_OUTPUT_DIR") + "/" + shot);
        }
        clicked = ClickItem(menu, position);
        return 0;
    }
};

// A right click in the middle of the bar; answers the items its menu offered once `wanted` was
// clicked there.
std::vector<std::string> ChooseFromBarMenu(CControlBar* bar, UINT wanted, const char* shot = "") {
    BarMenuChoice::wanted = wanted;
    BarMenuChoice::shot = shot;
    BarMenuChoice::items.clear();
    BarMenuChoice::clicked = false;
    // Until the frame reports a new menu, IsMenu fails on null and the filter ignores what it
    // sees.
    MdiTestFrame::lastBarMenu = nullptr;
    HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, BarMenuChoice::Filter, nullptr, 0);
    RECT r;
    GetWindowRect(bar->m_hWnd, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    OffscreenHarness::MousePress(at, Qt::RightButton);
    OffscreenHarness::MouseRelease(at, Qt::RightButton);
    OffscreenHarness::RunUntilIdle();
    UnhookWindowsHookEx(filter);
    // A failed expectation doesn't stop the helper, so the caller still gets the items that were
    // read. The list is empty when no menu opened.
    EXPECT_TRUE(BarMenuChoice::clicked);
    return BarMenuChoice::items;
}

// The caption's colour a few pixels inside its left end, past its icon.
COLORREF CaptionPixel(HWND window) {
    // The border's thickness depends on whether the window can be resized, and both offsets start
    // from it. With a border of 4 and a small icon 16 wide, the probe is at x = 4 + 16 + 6 = 26, y
    // = 4 + 3 = 7.
    const bool thick = GetWindowLongPtr(window, GWL_STYLE) & WS_THICKFRAME;
    const int frame = GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME);
    return OffscreenHarness::Pixel(window, frame + GetSystemMetrics(SM_CXSMICON) + 6, frame + 3);
}

// The close box of an MDI child's caption, in window coordinates.
RECT CloseBox(HWND window) {
    // The screen rectangle is used just for its width; the result counts from the window's own
    // corner. For a window 200 wide with a frame of 4, SM_CXSIZE 18 and SM_CYCAPTION 19 it is left
    // 178, top 6, right 194, bottom 19. Callers that click must add the window's screen position.
    RECT r;
    GetWindowRect(window, &r);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int right = r.Width() - frame - 2;
    const int top = frame + 2;
    const int bottom = frame + GetSystemMetrics(SM_CYCAPTION) - 1 - 3;
    return {right - (GetSystemMetrics(SM_CXSIZE) - 2), top, right, bottom};
}

// Covers docking, painting and activation in one pass: the four dock bars and their styles, the
// order of docking notifications, the gripper, the captions of two children, and how the maximised
// state moves between them.
TEST_F(MdiFrameTest, LoadFrameDocksWithNotificationsAndHoldsTwoChildren) {
    MakeFrame(false);
    EXPECT_EQ(frame->GetTitle(), "Main Test");
    struct Side { UINT id; DWORD style; };
    for (const Side& side : {Side{kTop, 0x2800}, Side{AFX_IDW_DOCKBAR_BOTTOM, 0x8200},
                             Side{AFX_IDW_DOCKBAR_LEFT, 0x1400}, Side{AFX_IDW_DOCKBAR_RIGHT, 0x4100}}) {
        SCOPED_TRACE(side.id);
        TkDockBar* dock = Dock(side.id);
        ASSERT_NE(dock, nullptr);
        // The mask keeps the alignment and border bits, so other bits of the dock bar's style
        // don't matter to the comparison.
        EXPECT_EQ(dock->m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY), side.style);
    }
    SpyBar* bar = MakeBar(201);
    frame->DockControlBarPlacedAt(bar, kTop, 0, 0, 100, 80);
    SpyBar* left = MakeBar(202);
    frame->DockControlBar(left, AFX_IDW_DOCKBAR_LEFT);
    // Each bar hears of its docking before and after it happens, and the first bar's pair is
    // complete before the second bar's begins.
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar 201 pre-dock", "bar 201 docked", "bar 202 pre-dock",
                                               "bar 202 docked"}));
    EXPECT_EQ(bar->m_pDockBar, Dock(kTop));
    EXPECT_EQ(left->m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT));
    // The bar docked at the left shows its gripper across its top: two raised lines, each lit above
    // and shaded below, one row apart.
    frame->RecalcLayout();
    // Painting has to be finished before pixels are read.
    OffscreenHarness::RunUntilIdle();
    const COLORREF lit = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE),
                   shade = GetSysColor(COLOR_BTNSHADOW);
    // Holds the colours met going down the bar at x = 20 with repeats joined: face, face, lit,
    // face, shade becomes face, lit, face, shade. The search below then doesn't depend on how many
    // rows each colour fills.
    std::vector<COLORREF> column;
    for (int y = 0; y < 30; ++y)
        if (const COLORREF c = OffscreenHarness::Pixel(left->m_hWnd, 20, y); column.empty() || column.back() != c)
            column.push_back(c);
    // Lit, face, shade is one raised line; the face in the middle of the list is the gap before
    // the second line.
    const std::vector<COLORREF> gripper{lit, face, shade, face, lit, face, shade};
    EXPECT_NE(std::search(column.begin(), column.end(), gripper.begin(), gripper.end()), column.end());

    CDocument* first = NewDocument();
    CDocument* second = NewDocument();
    MdiChild* one = ChildOf(first);
    MdiChild* two = ChildOf(second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(frame->MDIGetActive(), two);
    // Cascading gives both children a place of their own, so each caption can be probed.
    frame->RecalcLayout();
    ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDICASCADE, 0, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(CaptionPixel(two->m_hWnd), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(one->m_hWnd), GetSysColor(COLOR_INACTIVECAPTION));
    const RECT box = CloseBox(two->m_hWnd);
    // A point near the lower left corner of the box shows its face colour.
    EXPECT_EQ(OffscreenHarness::Pixel(two->m_hWnd, box.left + 2, box.bottom - 3), GetSysColor(COLOR_BTNFACE));
    // The maximise box beside it, with a gap of caption between.
    const int maxLeft = box.left - 2 - box.Width();
    EXPECT_EQ(OffscreenHarness::Pixel(two->m_hWnd, maxLeft + 2, box.bottom - 3), GetSysColor(COLOR_BTNFACE));
    // With a close box from 178 to 194, the maximise box starts at 178 - 2 - 16 = 160 and ends at
    // 176. The pixel at 177 is in the gap and must still have the caption's colour.
    EXPECT_EQ(OffscreenHarness::Pixel(two->m_hWnd, box.left - 1, box.bottom - 3), GetSysColor(COLOR_ACTIVECAPTION));
    SaveShot(frame->m_hWnd, "mdi_frame.png");

    // Taken before maximising, in client coordinates, to be compared with the restore rectangle of
    // the placement and with the place the child returns to.
    const RECT normal = InClient(two->m_hWnd);
    two->MDIMaximize();
    EXPECT_TRUE(IsZoomed(two->m_hWnd));
    WINDOWPLACEMENT placement;
    // The call needs the structure's size filled in beforehand.
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(two->m_hWnd, &placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(placement.rcNormalPosition, normal);
    // The maximised state passes to the child that becomes active.
    one->MDIActivate();
    EXPECT_TRUE(IsZoomed(one->m_hWnd));
    EXPECT_FALSE(IsZoomed(two->m_hWnd));
    // Losing the maximised state puts the child back at its earlier place, not at some new
    // default.
    EXPECT_EQ(InClient(two->m_hWnd), normal);
}

// Here the frame carries a real menu: the template's shared menu while a document is open and the
// frame's default menu after the last one closes.
TEST_F(MdiFrameTest, WithoutMenuBarTheActiveChildsMenuListsTheWindows) {
    MakeFrame(false);
    CDocument* first = NewDocument();
    CDocument* second = NewDocument();
    HMENU shared = docTemplate->m_hMenuShared;
    EXPECT_EQ(GetMenu(frame->m_hWnd), shared);
    // The Window popup is the third entry of the shared menu, at position 2.
    HMENU window = GetSubMenu(shared, 2);
    EXPECT_EQ(WindowList(window),
              (std::vector<std::pair<UINT, bool>>{{kFirstMdiChildId, false}, {kFirstMdiChildId + 1, true}}));
    // Choosing an entry goes through the default procedure, which activates that window.
    frame->SendMessage(WM_COMMAND, kFirstMdiChildId, 0);
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(first));
    // The ids stay with the windows and only the check mark moves.
    EXPECT_EQ(WindowList(window),
              (std::vector<std::pair<UINT, bool>>{{kFirstMdiChildId, true}, {kFirstMdiChildId + 1, false}}));

    // The message built below says just F6. Control has to be held down in the harness, so that
    // the key state read during translation makes it Ctrl+F6.
    OffscreenHarness::Key(Qt::Key_Control, Qt::ControlModifier, "", true);
    OffscreenHarness::RunUntilIdle();
    MSG key{ChildOf(first)->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {}};
    EXPECT_TRUE(frame->PreTranslateMessage(&key));
    OffscreenHarness::Key(Qt::Key_Control, Qt::NoModifier, "", false);
    OffscreenHarness::RunUntilIdle();
    // With two children, moving on from the first one leads to the second.
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(second));

    app.m_pDocManager->CloseAllDocuments(FALSE);
    EXPECT_EQ(GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
    // The shared menu outlives the documents, so the entries added for their windows have to be
    // taken out again.
    EXPECT_TRUE(WindowList(window).empty());
}

// The window menu's commands, as the menu and the tool bar send them: enabled while a child is
// open, and arranging the shown children inside the client.
TEST_F(MdiFrameTest, TheWindowCommandsArrangeTheChildrenWhileThereAreAny) {
    MakeFrame(false);
    const auto enabled = [&](UINT id) {
        // `on` starts true and changes when a handler calls Enable. The TRUE passed to DoUpdate
        // asks, as in MFC, for a command without any handler to be disabled, so that case reads
        // false too.
        struct Recorder : CCmdUI {
            bool on = true;
            void Enable(BOOL enable) override { on = enable != FALSE; }
        } recorder;
        recorder.m_nID = id;
        recorder.DoUpdate(frame, TRUE);
        return recorder.on;
    };
    const UINT commands[] = {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT};
    for (const UINT id : commands)
        EXPECT_FALSE(enabled(id)) << id << " without a child";

    std::vector<MdiChild*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(ChildOf(NewDocument()));
    ASSERT_TRUE(children[0] && children[1] && children[2]);
    for (const UINT id : commands)
        EXPECT_TRUE(enabled(id)) << id << " with three children";
    // Starts the cases with a maximised child, so the first command also has to restore it before
    // the places can match.
    children[1]->MDIMaximize();
    RECT client;
    GetClientRect(frame->m_hWndMDIClient, &client);
    const int w = client.Width(), h = client.Height();
    // The cascade moves each child down and right by a caption plus a frame. With a client of 600
    // by 400 and a step of 23, the second child lies at 23, 23, 473, 323.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    struct Case {
        UINT command;
        RECT places[3];
    };
    // Places are listed in the order the children were opened. The tiles multiply before dividing,
    // so rounding leaves no gap at the far edge: a width of 100 gives edges 0, 33, 66, 100. The
    // cases run on the same windows, each starting from the arrangement the previous one left.
    const Case cases[] = {
        {ID_WINDOW_CASCADE,
         {{0, 0, w * 3 / 4, h * 3 / 4},
          {step, step, step + w * 3 / 4, step + h * 3 / 4},
          {2 * step, 2 * step, 2 * step + w * 3 / 4, 2 * step + h * 3 / 4}}},
        // Side by side.
        {ID_WINDOW_TILE_VERT, {{0, 0, w / 3, h}, {w / 3, 0, w * 2 / 3, h}, {w * 2 / 3, 0, w, h}}},
        // One above the other.
        {ID_WINDOW_TILE_HORZ, {{0, 0, w, h / 3}, {0, h / 3, w, h * 2 / 3}, {0, h * 2 / 3, w, h}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frame->SendMessage(WM_COMMAND, c.command, 0);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(IsZoomed(children[i]->m_hWnd));
            EXPECT_EQ(InClient(children[i]->m_hWnd), c.places[i]) << "child " << i;
        }
    }
    SaveShot(frame->m_hWnd, "mdi_tiled.png");

    // A minimised child lies in the row along the bottom, which arranging leaves free.
    ::vq::SendMessage(children[2]->m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Tiling now concerns the two children that aren't minimised; the third keeps its icon.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
    const RECT icon = InClient(children[2]->m_hWnd);
    EXPECT_EQ(icon.bottom, h);
    // The tiled child must end at or above the icon's top edge.
    EXPECT_LE(InClient(children[0]->m_hWnd).bottom, icon.top);
    // The icon is already in its row, so arranging must leave it where it is.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ARRANGE, 0);
    EXPECT_EQ(InClient(children[2]->m_hWnd), icon);
}

// A maximised child keeps the place it is restored to while the client changes size, and comes
// back there with its caption inside the client; a placement that says maximised maximises.
TEST_F(MdiFrameTest, AMaximisedChildIsRestoredWithItsCaptionInsideAndPlacedMaximisedAgain) {
    MakeFrame(false);
    MdiChild* child = ChildOf(NewDocument());
    ASSERT_TRUE(child);
    const RECT normal = InClient(child->m_hWnd);
    child->MDIMaximize();
    RECT outer;
    GetWindowRect(frame->m_hWnd, &outer);
    // Shrinks the frame by 40 and 30 and then gives it its old size back, so the client changes
    // twice while the child is maximised. The restore rectangle must come through both changes
    // unaltered.
    SetWindowPos(frame->m_hWnd, 0, 0, 0, outer.Width() - 40, outer.Height() - 30, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(frame->m_hWnd, 0, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER);
    child->MDIRestore();
    EXPECT_EQ(InClient(child->m_hWnd), normal);

    // A restore place above the client, as a workspace of another screen may hold one.
    WINDOWPLACEMENT placement;
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(child->m_hWnd, &placement));
    // Moves the restore place 10 to the right and 100 up, which puts its top above the client's
    // edge.
    placement.rcNormalPosition = OffsetRectBy(normal, 10, -100);
    placement.showCmd = SW_SHOWMAXIMIZED;
    // One call both stores the restore place and maximises the child.
    ASSERT_TRUE(SetWindowPlacement(child->m_hWnd, &placement));
    EXPECT_TRUE(IsZoomed(child->m_hWnd));
    WINDOWPLACEMENT back;
    back.length = sizeof back;
    ASSERT_TRUE(GetWindowPlacement(child->m_hWnd, &back));
    EXPECT_EQ(back.showCmd, UINT(SW_SHOWMAXIMIZED));
    child->MDIRestore();
    const RECT restored = InClient(child->m_hWnd);
    // The child is shifted down rather than cut: the top becomes 0 while the height and the new
    // left edge are kept.
    EXPECT_EQ(restored.top, 0) << "the caption went above the client";
    EXPECT_EQ(restored.left, normal.left + 10);
    EXPECT_EQ(restored.Height(), normal.Height());

    placement.rcNormalPosition = normal;
    placement.showCmd = SW_SHOWNORMAL;
    // Maximised again first, so that a placement that says normal has a state to undo.
    child->MDIMaximize();
    ASSERT_TRUE(SetWindowPlacement(child->m_hWnd, &placement));
    EXPECT_FALSE(IsZoomed(child->m_hWnd));
    EXPECT_EQ(InClient(child->m_hWnd), normal);
}

// A closed window hands the activation to the one the user had in front before it, not to the next
// one in the order they were opened.
TEST_F(MdiFrameTest, ClosingTheActiveChildActivatesTheOneBelowIt) {
    // The stack decides, not the opening order. After the third closes, the second is on top;
    // activating the first puts it above the second. The fourth then opens over the first, so
    // closing it must give the first, although the second was opened nearest before it among those
    // left.
    MakeFrame(false);
    MdiChild* first = ChildOf(NewDocument());
    MdiChild* second = ChildOf(NewDocument());
    MdiChild* third = ChildOf(NewDocument());
    ASSERT_TRUE(first && second && third);
    third->MDIDestroy();
    EXPECT_EQ(frame->MDIGetActive(), second);
    first->MDIActivate();
    MdiChild* fourth = ChildOf(NewDocument());
    ASSERT_NE(fourth, nullptr);
    fourth->MDIDestroy();
    EXPECT_EQ(frame->MDIGetActive(), first);
    first->MDIDestroy();
    EXPECT_EQ(frame->MDIGetActive(), second);
    app.m_pDocManager->CloseAllDocuments(FALSE);
}

// Checks the real menu bar by geometry, by pixels and by mouse: where its items lie, that each
// shows text, and that a choice in the Window popup activates a child.
TEST_F(MdiFrameTest, TheRealMenuBarShowsTheChildsMenuAndItsWindowPopupActivatesByMouse) {
    MakeFrame(false);
    CDocument* first = NewDocument();
    NewDocument();
    OffscreenHarness::RunUntilIdle();
    HMENU shared = docTemplate->m_hMenuShared;
    ASSERT_EQ(GetMenu(frame->m_hWnd), shared);

    // The bar is a row of the menu's height between caption and client area.
    RECT window, firstItem, lastItem;
    GetWindowRect(frame->m_hWnd, &window);
    const int count = GetMenuItemCount(shared);
    ASSERT_TRUE(GetMenuItemRect(frame->m_hWnd, shared, 0, &firstItem));
    ASSERT_TRUE(GetMenuItemRect(frame->m_hWnd, shared, UINT(count - 1), &lastItem));
    // The client area's origin in screen coordinates marks the lower limit for the menu bar.
    POINT clientOrigin{0, 0};
    ClientToScreen(frame->m_hWnd, &clientOrigin);
    EXPECT_EQ(firstItem.Height(), GetSystemMetrics(SM_CYMENU));
    EXPECT_GE(firstItem.top - window.top, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_LE(firstItem.bottom, clientOrigin.y);

    // Every item shows its text on the menu colour; past the last one the bar is empty.
    const COLORREF menu = GetSysColor(COLOR_MENU);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        RECT item;
        GetMenuItemRect(frame->m_hWnd, shared, UINT(i), &item);
        // Item rectangles are in screen coordinates while the pixel probe counts from the window's
        // corner, so the window's position is taken off.
        item = OffsetRectBy(item, -window.left, -window.top);
        // Counts the pixels in the item that differ from the background. More than five means that
        // something was drawn, without tying the test to a font.
        int text = 0;
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x)
                text += OffscreenHarness::Pixel(frame->m_hWnd, x, y) != menu;
        EXPECT_GT(text, 5);
        // One pixel inside the corner must be plain background, so the item has no highlight or
        // border there.
        EXPECT_EQ(OffscreenHarness::Pixel(frame->m_hWnd, item.left + 1, item.top + 1), menu);
    }
    EXPECT_EQ(OffscreenHarness::Pixel(frame->m_hWnd, lastItem.right - window.left + 5,
                                      (lastItem.top + lastItem.bottom) / 2 - window.top),
              menu);
    SaveShot(frame->m_hWnd, "mdi_menu_bar.png");

    // A press on "Window" drops its popup; choosing the first window there activates it.
    HMENU windows = GetSubMenu(shared, 2);
    // Clicks go by position, so the entry's place in the popup is looked up from its id. If it
    // were missing, `at` would end at the item count, where no item is.
    UINT at = 0;
    while (at < UINT(GetMenuItemCount(windows)) && GetMenuItemID(windows, int(at)) != kFirstMdiChildId)
        ++at;
    EXPECT_TRUE(ChooseFromMenuBar(frame->m_hWnd, 2, windows, at));
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(first));
    EXPECT_EQ(WindowList(windows),
              (std::vector<std::pair<UINT, bool>>{{kFirstMdiChildId, true}, {kFirstMdiChildId + 1, false}}));
}

TEST_F(MdiFrameTest, MenuBarSwitchesByMenuIdAndNeverBringsARealMenu) {
    // A second template shares the frame's id: the frame's own menu still wins.
    app.AddDocTemplate(std::make_unique<CMultiDocTemplate>(IDR_MAIN, &MdiDoc::Class(), &MdiChild::Class(),
                                                           &MdiView::Class()));
    // With this argument the fixture supplies a menu bar that records which menu id it is told to
    // show and whether it shows the buttons of a maximised child. The frame itself then has no
    // real menu.
    MakeFrame(true);
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
    EXPECT_EQ(menuBar.id, UINT(IDR_MAIN));
    ASSERT_NE(frame->GetFrameMenu(), nullptr);
    EXPECT_EQ(frame->GetMenuById(IDR_MAIN), frame->GetFrameMenu());

    CDocument* document = NewDocument();
    MdiChild* child = ChildOf(document);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(menuBar.id, UINT(IDR_DOC));
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
    // The client lists the open windows in the Window popup of the menu shown.
    EXPECT_EQ(WindowList(GetSubMenu(docTemplate->m_hMenuShared, 2)).size(), 1u);

    const UINT getMenu = TkMDIFrameWnd::GetMenuMessage();
    // The registered message takes a menu id and a popup's position and answers with the popup's
    // handle.
    EXPECT_EQ(HMENU(frame->SendMessage(getMenu, IDR_DOC, 2)), GetSubMenu(docTemplate->m_hMenuShared, 2));
    // The menu has no popup at position 3, and the answer is zero.
    EXPECT_EQ(frame->SendMessage(getMenu, IDR_DOC, 3), 0);

    // False means that at least one id couldn't be registered. The ones that could are kept, as
    // the next two checks show.
    EXPECT_FALSE(frame->RegisterMenus({IDR_EXTRA_A, IDR_EXTRA_B, IDR_EXTRA_C}));
    EXPECT_NE(frame->GetMenuById(IDR_EXTRA_A), nullptr);
    EXPECT_EQ(frame->GetMenuById(IDR_EXTRA_C), nullptr);

    child->MDIMaximize();
    EXPECT_TRUE(menuBar.buttons);
    child->MDIRestore();
    EXPECT_FALSE(menuBar.buttons);
    // The child is left maximised, so the false expected for `buttons` at the end has to come from
    // the closing of the windows.
    child->MDIMaximize();
    EXPECT_TRUE(menuBar.buttons);

    auto* barFrame = new TkMDIChildWnd;
    // The object deletes itself when its window is destroyed, so the pointer must not be used
    // after DestroyWindow below.
    barFrame->m_bAutoDelete = TRUE;
    ASSERT_TRUE(barFrame->LoadFrame(IDR_CHILDFLOAT, WS_OVERLAPPEDWINDOW, frame, nullptr));
    EXPECT_EQ(menuBar.id, UINT(IDR_CHILDFLOAT));
    // The bar is told the child's id although no menu belongs to it; the frame's own menu remains
    // the current one.
    EXPECT_EQ(frame->GetCurrentMenu(), frame->GetFrameMenu());
    barFrame->DestroyWindow();

    app.m_pDocManager->CloseAllDocuments(FALSE);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(menuBar.id, UINT(IDR_MAIN));
    EXPECT_FALSE(menuBar.buttons);
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
}

// Records whether a command's state was asked and left enabled.
class EnableSpy : public CCmdUI {
public:
    bool disabled = false;
    // Latches: once a handler has disabled the command, a later Enable(TRUE) doesn't hide it.
    void Enable(BOOL enable) override { disabled = disabled || !enable; }
};

TEST_F(MdiFrameTest, CommandsGoThroughChildViewDocumentWorkspaceFrameAndApplication) {
    MakeFrame(false);
    NewDocument();
    CDocument* active = NewDocument();
    // No workspace manager exists yet. The command must still be left enabled, and sending the
    // whole range of workspace commands must do nothing that gets logged.
    EnableSpy workspaceState;
    workspaceState.m_nID = ID_WORKSPACE_NEW;
    workspaceState.DoUpdate(frame, TRUE);
    EXPECT_FALSE(workspaceState.disabled);
    for (UINT id = ID_WORKSPACE_NEW; id <= ID_WORKSPACE_MRU_LAST; ++id)
        frame->SendMessage(WM_COMMAND, id, 0);
    EXPECT_TRUE(Log().empty());

    // The returned object is checked to be of the class asked for and to have been given its
    // storage location.
    auto* manager = dynamic_cast<MdiWorkspace*>(frame->CreateWorkspaceManager("Workspaces", 0, &MdiWorkspace::Class(), TRUE));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->location, "Workspaces");
    struct Case { UINT id; const char* taker; };
    const std::string title = active->GetTitle();
    // Each id is handled by one station of the route.
    for (const Case& c : {Case{ID_CMD_VIEW, "view"}, Case{ID_CMD_DOC, "doc"}, Case{ID_CMD_WORKSPACE, "workspace"},
                          Case{ID_CMD_FRAME, "frame"}, Case{ID_CMD_APP, "app"}}) {
        SCOPED_TRACE(c.taker);
        Log().clear();
        frame->SendMessage(WM_COMMAND, c.id, 0);
        // Exactly one entry shows that the routing stops at the first taker.
        ASSERT_EQ(Log().size(), 1u);
        // Takes the word before the first space: "view Title" gives "view". An entry without a
        // space, such as "app", is taken whole, since find then returns npos.
        EXPECT_EQ(Log()[0].substr(0, Log()[0].find(' ')), c.taker);
    }
    // The active document's accelerator: F5 is its view's command.
    Log().clear();
    // The message is addressed to the active view's window, as a key press with the focus there
    // would be.
    MSG key{ChildOf(active)->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    EXPECT_TRUE(frame->PreTranslateMessage(&key));
    EXPECT_EQ(Log(), (std::vector<std::string>{"view " + title}));
}

TEST_F(MdiFrameTest, CommandsChosenFromTheDrawnMenuOrByKeyReachTheirTakers) {
    MakeFrame(false);
    NewDocument();
    CDocument* active = NewDocument();
    ASSERT_NE(frame->CreateWorkspaceManager("Workspaces", 0, &MdiWorkspace::Class(), TRUE), nullptr);
    HMENU edit = GetSubMenu(docTemplate->m_hMenuShared, 1);
    // The Edit popup lists the commands in the order of the route, so the position alone picks the
    // taker.
    struct Case { UINT position; const char* taker; };
    for (const Case& c : {Case{0, "view"}, Case{1, "doc"}, Case{2, "workspace"}, Case{3, "frame"}, Case{4, "app"}}) {
        SCOPED_TRACE(c.taker);
        Log().clear();
        // Cleared so that a frame recorded by an earlier choice can't stand in for this one.
        MdiView::routedThrough = nullptr;
        EXPECT_TRUE(ChooseFromMenuBar(frame->m_hWnd, 1, edit, c.position));
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].substr(0, Log()[0].find(' ')), c.taker);
    }
    // The view heard it through its own frame; routing over, no frame routes any more.
    Log().clear();
    ChooseFromMenuBar(frame->m_hWnd, 1, edit, 0);
    // The routing frame exists just during the dispatch: the view saw its own child frame then,
    // and none may be left afterwards.
    EXPECT_EQ(MdiView::routedThrough, ChildOf(active));
    EXPECT_EQ(AfxGetRoutingFrame(), nullptr);

    // F5 is the document's key for its view's command, and the frame's for the application's once
    // no document is open.
    const auto pressF5 = [&] {
        OffscreenHarness::Key(Qt::Key_F5, Qt::NoModifier, "", true);
        OffscreenHarness::Key(Qt::Key_F5, Qt::NoModifier, "", false);
        MSG msg;
        // Peeking leaves the message in the queue for PumpMessage to take. The loop ends when the
        // queue is empty or the pump reports a quit message.
        while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && app.PumpMessage()) {
        }
    };
    Log().clear();
    // Key input goes to the window with the focus, so the view must have it for the document's
    // accelerators to apply.
    SetFocus(ChildOf(active)->GetActiveView()->m_hWnd);
    pressF5();
    EXPECT_EQ(Log(), (std::vector<std::string>{"view " + active->GetTitle()}));
    // Alt+E from the view drops the frame's Edit menu with its first item, View, selected.
    Log().clear();
    // Alt goes down before E and up after it, as a user would press them. Return then chooses the
    // item that is already selected.
    OffscreenHarness::Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    OffscreenHarness::Key(Qt::Key_E, Qt::AltModifier, "e", true);
    OffscreenHarness::Key(Qt::Key_E, Qt::AltModifier, "", false);
    OffscreenHarness::Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "", true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Log(), (std::vector<std::string>{"view " + active->GetTitle()}));
    app.m_pDocManager->CloseAllDocuments(FALSE);
    OffscreenHarness::RunUntilIdle();
    Log().clear();
    // With the views gone, the frame takes the focus and its own accelerator table applies.
    SetFocus(frame->m_hWnd);
    pressF5();
    EXPECT_EQ(Log(), (std::vector<std::string>{"app"}));
}

// A frame that floats beside the MDI children can be the active one. Commands and the active
// caption colour follow it until a click in an MDI child takes them back.
TEST_F(MdiFrameTest, FloatingActiveChildTakesCommandsUntilAChildIsClicked) {
    MakeFrame(false);
    CDocument* document = NewDocument();
    MdiChild* child = ChildOf(document);
    // The document goes with its last view.
    auto* floatingDoc = new MdiDoc;
    floatingDoc->SetTitle("Floating");
    auto* floating = new CFrameWnd;
    floating->m_bAutoDelete = TRUE;
    ASSERT_TRUE(floating->CreateEx(0, nullptr, "Floating", WS_CHILD | WS_CAPTION | WS_VISIBLE | WS_CLIPSIBLINGS,
                                   RECT{500, 300, 700, 420}, frame, 0));
    CCreateContext context;
    context.m_pNewViewClass = &MdiView::Class();
    // The context ties the new view to this document, whose title then appears in the log entry
    // that tells the two views apart.
    context.m_pCurrentDoc = floatingDoc;
    CView* view = floating->CreateView(context, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    // The command below reaches the view through its frame, so the frame has to know its active
    // view.
    floating->SetActiveView(view, FALSE);
    floating->RecalcLayout();
    // Above the MDI client, where a user sees it.
    SetWindowPos(floating->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    frame->ActivateFloatingChild(floating);
    OffscreenHarness::RunUntilIdle();
    // The MDI client still has its own active child, but the frame reports the floating one as the
    // target for commands.
    EXPECT_EQ(frame->GetActiveFrame(), floating);
    frame->SendMessage(WM_COMMAND, ID_CMD_VIEW, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view Floating"}));
    EXPECT_EQ(CaptionPixel(floating->m_hWnd), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(child->m_hWnd), GetSysColor(COLOR_INACTIVECAPTION));
    SaveShot(frame->m_hWnd, "mdi_floating_child.png");

    // A click in the child's view.
    POINT inChild{10, 10};
    // The harness clicks at screen positions, so the point inside the view is converted first.
    ClientToScreen(child->GetActiveView()->m_hWnd, &inChild);
    OffscreenHarness::MousePress(inChild);
    OffscreenHarness::MouseRelease(inChild);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(frame->GetActiveFrame(), child);
    Log().clear();
    frame->SendMessage(WM_COMMAND, ID_CMD_VIEW, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view " + document->GetTitle()}));
    EXPECT_EQ(CaptionPixel(floating->m_hWnd), GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(child->m_hWnd), GetSysColor(COLOR_ACTIVECAPTION));
    floating->DestroyWindow();
}

TEST_F(MdiFrameTest, CustomisingFrameIgnoresTheMouseAndSwallowsClose) {
    MakeFrame(false);
    TkToolBarManager manager(frame, frame);
    frame->SetControlBarManager(&manager);
    manager.SetCustomizeMode(TRUE);
    // An error hit test means that no part of the frame takes the mouse.
    EXPECT_EQ(frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTERROR);
    MSG close{frame->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {}};
    // TRUE says the message was dealt with, so the close command doesn't go on to the window.
    EXPECT_TRUE(frame->PreTranslateMessage(&close));
    manager.SetCustomizeMode(FALSE);
    EXPECT_NE(frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTERROR);
    // The manager is a local that ends with this test while the frame lives on, so the frame's
    // pointer to it must be cleared first.
    frame->SetControlBarManager(nullptr);
}

// A frame that is given its tool bar manager before it is made: its menus draw the images the tool
// bars draw, and the items an update handler adds to an opening popup are drawn as the others.
TEST_F(MdiFrameTest, BitmapMenusShareTheToolBarsImagesAndTakeItemsUpdateHandlersAdd) {
    // The frame is set up by hand here, because bitmap menus and the manager have to be in place
    // before LoadFrame.
    frame = new MdiTestFrame;
    frame->m_bAutoDelete = TRUE;
    frame->EnableBitmapMenus(TRUE, TRUE);
    TkToolBarManager manager(frame, frame);
    frame->SetControlBarManager(&manager);
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    TkBmpMenuPlugIn* plugIn = frame->GetBitmapMenuPlugIn();
    ASSERT_TRUE(plugIn);
    // Same store, not an equal copy: an image added on either side is found on the other.
    EXPECT_EQ(plugIn->GetBitmapManager(), manager.GetBmpMgr());

    // Images given through the frame land in the tool bars' store.
    HDC screen = GetDC(0);
    // Two images of 16 by 15 side by side, in the order of the ids below.
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 15);
    ReleaseDC(0, screen);
    const std::uint32_t ids[] = {ID_CMD_APP, ID_CMD_FRAME};
    ASSERT_TRUE(frame->AddBitmapHandleImages(strip, ids, 2));
    HBITMAP found = nullptr;
    // Starts at -1 so a lookup that finds nothing can't pass for a hit. The second id must give
    // index 1.
    std::int32_t index = -1;
    manager.GetBmpMgr()->GetImage(ID_CMD_FRAME, found, index, TRUE);
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(frame->ExcludeCommand(ID_CMD_VIEW));
    EXPECT_TRUE(plugIn->IsExcluded(ID_CMD_VIEW));

    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, ID_CMD_APP, "&App");
    // Adds an item while the popup is being updated. The count check makes that happen once,
    // although the handler may be asked again for the same command.
    frame->onUpdate = [&](CCmdUI& ui) {
        if (ui.m_nID == ID_CMD_APP && GetMenuItemCount(popup) == 1)
            AppendMenu(popup, MF_STRING, ID_CMD_FRAME, "&Added");
    };
    // Opening the popup runs the update handlers and then converts the items, so the one added
    // meanwhile must be owner drawn with its own data as well.
    frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
    for (UINT id : {ID_CMD_APP, ID_CMD_FRAME}) {
        SCOPED_TRACE(id);
        MENUITEMINFO mii;
        mii.fMask = MIIM_TYPE | MIIM_DATA;
        ASSERT_TRUE(GetMenuItemInfo(popup, id, FALSE, &mii));
        EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
        EXPECT_NE(mii.dwItemData, 0u);
    }
    // The handler refers to the local `popup`, so it is removed before that menu is destroyed.
    frame->onUpdate = nullptr;
    DestroyMenu(popup);
    DeleteObject(strip);
    // The manager goes before the frame, which the fixture destroys.
    frame->SetControlBarManager(nullptr);
}

// F1 on a menu item asks for the help of its command; without a tracked item only a given context
// opens help.
TEST_F(MdiFrameTest, CommandHelpOpensTheTrackedItemsContextOrTheOneGiven) {
    MakeFrame(false);
    // The launcher is a lambda without captures, so it can reach the list because this is static.
    // A static also keeps its contents between runs, hence the clear.
    static std::vector<DWORD> opened;
    opened.clear();
    frame->m_pHelpLauncher = [](DWORD context) { opened.push_back(context); };
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, ID_CMD_APP, "&App");
    // The low word is the item's id and the high word its flags; from here on the frame regards
    // this command as tracked.
    frame->SendMessage(WM_MENUSELECT, WPARAM(MAKELPARAM(ID_CMD_APP, MF_HILITE)), LPARAM(popup));
    EXPECT_TRUE(frame->SendMessage(WM_COMMANDHELP, 0, 0));
    // Flags of 0xFFFF with no menu are how Windows reports that the menu was closed, which ends
    // the tracking.
    frame->SendMessage(WM_MENUSELECT, WPARAM(MAKELPARAM(0, 0xFFFF)), 0);
    EXPECT_FALSE(frame->SendMessage(WM_COMMANDHELP, 0, 0));
    EXPECT_TRUE(frame->SendMessage(WM_COMMANDHELP, 0, 42));
    // A command's context is 0x10000 plus its id, while a given context is passed on as it is. The
    // refused request in between leaves no entry.
    EXPECT_EQ(opened, (std::vector<DWORD>{0x10000 + ID_CMD_APP, 42}));
    DestroyMenu(popup);
}

TEST_F(MdiFrameTest, PlugInSeesMessagesFirstAndGoesBeforeTheWindowOnClose) {
    MakeFrame(false);
    ASSERT_TRUE(SpyFramePlugIn::alive);
    // The plug-in answers 77 itself, and the frame's count of user messages stays at zero because
    // the message stops there.
    EXPECT_EQ(frame->SendMessage(WM_USER + 7), 77);
    EXPECT_EQ(frame->userMessages, 0);

    NewDocument();
    MdiDoc::refuseClose = true;
    // The document refuses, so the frame stays open. The plug-in must still be there, which means
    // it can't be removed until the close is certain.
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_TRUE(SpyFramePlugIn::alive);

    MdiDoc::refuseClose = false;
    // The handle is kept apart because the frame object goes with its window and can't be asked
    // afterwards.
    const HWND window = frame->m_hWnd;
    SpyFramePlugIn::seen.clear();
    frame->SendMessage(WM_CLOSE);
    // Leaves the fixture no pointer to a frame that no longer exists.
    frame = nullptr;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(SpyFramePlugIn::alive);
    // The plug-in records what it sees; the two destruction messages must be missing, as it is
    // gone before they are sent.
    for (UINT message : SpyFramePlugIn::seen) {
        EXPECT_NE(message, UINT(WM_DESTROY));
        EXPECT_NE(message, UINT(WM_NCDESTROY));
    }
}

TEST_F(MdiFrameTest, BarFloatsInTheMainWindowFromItsMenuAndDocksBackInItsRow) {
    MakeFrame(false);
    SpyBar* bar = MakeBar(301);
    frame->DockControlBar(bar, kTop);
    frame->RecalcLayout();
    // Builds a small menu like the one a bar offers and lets the frame extend it, so the entries
    // can be read without opening a popup.
    auto offered = [&] {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING | MF_CHECKED, ID_BAR_ALLOWDOCKING, "Allow Docking");
        AppendMenu(menu, MF_STRING, ID_BAR_HIDE, "Hide");
        // The cast to TkControlBar comes first, because the receiver gets a bare number and reads
        // it back as a pointer to that base, whose address could differ from the SpyBar's.
        frame->SendMessage(WM_EXTENDBARMENU, reinterpret_cast<WPARAM>(static_cast<TkControlBar*>(bar)),
                           reinterpret_cast<LPARAM>(menu));
        auto items = MenuItems(menu);
        DestroyMenu(menu);
        return items;
    };
    auto items = offered();
    // The two items given, then a separator and the float command added by the frame.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].second & MF_SEPARATOR, UINT(MF_SEPARATOR));
    EXPECT_EQ(items[3].first, UINT(ID_BAR_FLOATINMAIN));
    EXPECT_EQ(items[3].second & MF_CHECKED, 0u);
    EXPECT_EQ(items[0].second & MF_GRAYED, 0u);

    Log().clear();
    bar->SendMessage(WM_COMMAND, ID_BAR_FLOATINMAIN, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar 301 pre-child", "bar 301 child"}));
    ASSERT_TRUE(bar->IsFloatingInMainWindow());
    auto* childFrame = dynamic_cast<TkControlBarMDIChildWnd*>(bar->GetParentFrame());
    ASSERT_NE(childFrame, nullptr);
    EXPECT_EQ(childFrame->GetWindowText(), "Bar 301");
    EXPECT_EQ(childFrame->GetStyle() & WS_MAXIMIZEBOX, 0u);
    EXPECT_TRUE(IsWindowVisible(childFrame->m_hWnd));
    SaveShot(frame->m_hWnd, "mdi_bar_in_main.png");
    items = offered();
    ASSERT_EQ(items.size(), 4u);
    // While the bar floats in the main window the command is checked and Allow Docking is grey.
    EXPECT_EQ(items[3].second & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(items[0].second & MF_GRAYED, UINT(MF_GRAYED));

    // The same command toggles, so this docks the bar again.
    bar->SendMessage(WM_COMMAND, ID_BAR_FLOATINMAIN, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(bar->IsFloatingInMainWindow());
    EXPECT_EQ(bar->m_pDockBar, Dock(kTop));
}

TEST_F(MdiFrameTest, RightClickOnABarOffersFloatInMainWindowAndTheMouseTogglesIt) {
    MakeFrame(false);
    SpyBar* bar = MakeBar(331);
    frame->DockControlBarPlacedAt(bar, kTop, 0, 0, 100, 80);
    frame->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    RECT docked;
    // The docked rectangle and the width share are kept, to show that floating and docking back
    // restores both.
    GetWindowRect(bar->m_hWnd, &docked);
    const float share = bar->m_fPctWidth;
    HICON icon = LoadIcon(IDR_DOC, 16, 16);
    // The bar's icon should be passed on to the frame made for it, which is checked once it
    // floats.
    bar->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    Log().clear();
    EXPECT_EQ(ChooseFromBarMenu(bar, ID_BAR_FLOATINMAIN, "mdi_bar_context_menu.png"),
              (std::vector<std::string>{"Allow Docking [checked]", "Hide", "-", "Float In Main Window"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar 331 pre-child", "bar 331 child"}));
    ASSERT_TRUE(bar->IsFloatingInMainWindow());
    auto* childFrame = dynamic_cast<TkControlBarMDIChildWnd*>(bar->GetParentFrame());
    ASSERT_NE(childFrame, nullptr);
    EXPECT_EQ(childFrame->GetWindowText(), "Bar 331");
    EXPECT_EQ(childFrame->GetStyle() & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(HICON(childFrame->SendMessage(WM_GETICON, ICON_SMALL)), icon);
    SaveShot(frame->m_hWnd, "mdi_bar_floated_by_menu.png");

    EXPECT_EQ(ChooseFromBarMenu(bar, ID_BAR_FLOATINMAIN),
              (std::vector<std::string>{"Allow Docking [checked] [grey]", "Hide", "-", "Float In Main Window [checked]"}));
    EXPECT_FALSE(bar->IsFloatingInMainWindow());
    EXPECT_EQ(bar->m_pDockBar, Dock(kTop));
    EXPECT_FLOAT_EQ(bar->m_fPctWidth, share);
    RECT back;
    GetWindowRect(bar->m_hWnd, &back);
    EXPECT_EQ(back, docked);

    // A bar that floated in its own frame before goes back to such a frame.
    frame->FloatControlBar(bar, 300, 300, CBRS_ALIGN_TOP);
    OffscreenHarness::RunUntilIdle();
    ChooseFromBarMenu(bar, ID_BAR_FLOATINMAIN);
    EXPECT_TRUE(bar->IsFloatingInMainWindow());
    ChooseFromBarMenu(bar, ID_BAR_FLOATINMAIN);
    EXPECT_FALSE(bar->IsFloatingInMainWindow());
    // The parent frame's class tells which kind of floating the bar went back to.
    EXPECT_NE(dynamic_cast<TkMiniDockFrameWnd*>(bar->GetParentFrame()), nullptr);
}

TEST_F(MdiFrameTest, BarsFloatedInTheMainWindowCascadeAndStayInsideTheClient) {
    MakeFrame(false);
    RECT client;
    GetClientRect(frame->m_hWndMDIClient, &client);
    std::vector<POINT> corners;
    for (UINT id : {311u, 312u, 313u}) {
        SpyBar* bar = MakeBar(id);
        frame->DockControlBar(bar, kTop);
        // Coordinates of -1 let the frame choose the place, from a cascade it keeps in its own
        // counters.
        frame->FloatControlBarAsChild(bar, -1, -1, CBRS_ALIGN_TOP);
        const RECT r = InClient(bar->GetParentFrame()->m_hWnd);
        corners.push_back({r.left, r.top});
    }
    // Each place lies 20 right and 23 below the last: 30 + 2 * 20 = 70 and 30 + 2 * 23 = 76 for
    // the third.
    EXPECT_EQ(corners, (std::vector<POINT>{{30, 30}, {50, 53}, {70, 76}}));

    // Puts the next place almost at the right edge. After this bar is floated, the counter must
    // have started over at 30.
    frame->m_nNextChildFloatX = client.Width() - 35;
    SpyBar* wrapping = MakeBar(314);
    frame->DockControlBar(wrapping, kTop);
    frame->FloatControlBarAsChild(wrapping, -1, -1, CBRS_ALIGN_TOP);
    EXPECT_EQ(frame->m_nNextChildFloatX, 30);

    struct Case { POINT inClient; POINT expected; };
    SpyBar* placed = MakeBar(315);
    frame->DockControlBar(placed, kTop);
    // Points outside the client are pulled in: a negative coordinate becomes 0, and one below the
    // bottom ends 30 above it, so 440 in a client 400 high gives 370. The other coordinate is left
    // alone.
    for (const Case& c : {Case{{-50, 40}, {0, 40}}, Case{{60, -20}, {60, 0}},
                          Case{{60, client.Height() + 40}, {60, client.Height() - 30}}}) {
        SCOPED_TRACE(c.expected.y);
        POINT screen = c.inClient;
        ClientToScreen(frame->m_hWndMDIClient, &screen);
        frame->FloatControlBarAsChild(placed, screen.x, screen.y, CBRS_ALIGN_TOP);
        const RECT r = InClient(placed->GetParentFrame()->m_hWnd);
        EXPECT_EQ(POINT({r.left, r.top}), c.expected);
    }
}

TEST_F(MdiFrameTest, ClosingABarsFrameHidesTheBarWhichShowsAgainInTheSameFrame) {
    MakeFrame(false);
    SpyBar* bar = MakeBar(321);
    frame->DockControlBar(bar, kTop);
    frame->FloatControlBarAsChild(bar, -1, -1, CBRS_ALIGN_TOP);
    auto* childFrame = dynamic_cast<TkControlBarMDIChildWnd*>(bar->GetParentFrame());
    ASSERT_NE(childFrame, nullptr);
    OffscreenHarness::RunUntilIdle();
    const RECT box = CloseBox(childFrame->m_hWnd);
    RECT window;
    GetWindowRect(childFrame->m_hWnd, &window);
    // Adds the window's screen position to the box, which counts from the window's corner.
    const POINT click{window.left + (box.left + box.right) / 2, window.top + (box.top + box.bottom) / 2};
    OffscreenHarness::MousePress(click);
    OffscreenHarness::MouseRelease(click);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(bar->m_hWnd));
    // Closing hides the frame instead of destroying it, which is why `childFrame` can still be
    // used below.
    EXPECT_FALSE(IsWindowVisible(childFrame->m_hWnd));
    // The last argument is the delay flag; FALSE shows the bar and its frame at once.
    frame->ShowControlBar(bar, TRUE, FALSE);
    childFrame->MDIMaximize();
    ASSERT_TRUE(IsZoomed(childFrame->m_hWnd));
    childFrame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    OffscreenHarness::RunUntilIdle();
    // Closing also gives up the maximised state, so a hidden frame doesn't stay maximised.
    EXPECT_FALSE(IsZoomed(childFrame->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(bar->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(childFrame->m_hWnd));
    frame->ShowControlBar(bar, TRUE, FALSE);
    EXPECT_EQ(bar->GetParentFrame(), childFrame);
    EXPECT_TRUE(IsWindowVisible(childFrame->m_hWnd));

    // A mini frame follows its last visible bar, and shows without taking the activation.
    SpyBar* floating = MakeBar(322);
    frame->DockControlBar(floating, kTop);
    frame->FloatControlBar(floating, 100, 100, CBRS_ALIGN_TOP);
    CFrameWnd* mini = floating->GetParentFrame();
    ASSERT_TRUE(dynamic_cast<TkMiniDockFrameWnd*>(mini));
    // Sets a known active window, so the check after showing the mini frame can tell whether the
    // activation moved.
    SetActiveWindow(frame->m_hWnd);
    frame->ShowControlBar(floating, FALSE, FALSE);
    EXPECT_FALSE(IsWindowVisible(mini->m_hWnd));
    frame->ShowControlBar(floating, TRUE, FALSE);
    EXPECT_TRUE(IsWindowVisible(mini->m_hWnd));
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);

    // Delayed: nothing moves before the idle pass.
    SpyBar* docked = MakeBar(323);
    frame->DockControlBar(docked, kTop);
    frame->RecalcLayout();
    frame->ShowControlBar(docked, FALSE, TRUE);
    EXPECT_TRUE(IsWindowVisible(docked->m_hWnd));
    // The idle pass carries out the delayed hiding.
    Idle();
    EXPECT_FALSE(IsWindowVisible(docked->m_hWnd));
}

} // namespace
} // namespace vq::test

namespace vq::test {
namespace {

// Fixture for saved layouts. It keeps the registry in a temporary folder, makes a fixed set of
// bars, and reduces their arrangement to values that two frames can be compared by.
class MdiBarStateTest : public MdiFrameTest {
protected:
    TempDir dir;

    void SetUp() override {
        // Folder and key are set before the base set-up, so registry access from there on goes to
        // the temporary folder.
        SetUserRegistryFolder(dir.File("registry"));
        app.SetRegistryKey("Test Maker");
        MdiFrameTest::SetUp();
    }
    void TearDown() override {
        // The base tears down first, while the registry still points at the temporary folder.
        MdiFrameTest::TearDown();
        SetUserRegistryFolder(std::nullopt);
    }

    // The four bars of the layout, docked on top to start with.
    std::vector<SpyBar*> MakeBars() {
        std::vector<SpyBar*> made;
        // The ids are the same on each call, so the bars of a second frame correspond to those a
        // first frame saved.
        for (UINT id : {401u, 402u, 403u, 404u}) {
            made.push_back(MakeBar(id));
            frame->DockControlBar(made.back(), kTop);
        }
        frame->RecalcLayout();
        return made;
    }

    struct BarPlace {
        UINT dockBar;
        bool visible;
        bool inMain;
        RECT where;
        bool operator==(const BarPlace&) const = default;
    };
    // Where each bar is: its dock bar's id, shown or not, in the main window, and its frame's
    // rectangle in the client for a bar floated in the main window.
    std::vector<BarPlace> Places(const std::vector<SpyBar*>& made) const {
        std::vector<BarPlace> places;
        for (SpyBar* bar : made) {
            // Zero stands for a bar without a dock bar.
            BarPlace p{bar->m_pDockBar ? bar->m_pDockBar->GetDlgCtrlID() : 0u, bar->IsVisible() != FALSE,
                       bar->IsFloatingInMainWindow() != FALSE, {}};
            // Other bars keep an empty rectangle, so for them the comparison rests on dock bar and
            // visibility.
            if (p.inMain) p.where = InClient(bar->GetParentFrame()->m_hWnd);
            places.push_back(p);
        }
        return places;
    }
};

TEST_F(MdiBarStateTest, SavedLayoutGivesANewFrameTheSameBarsInTheSamePlaces) {
    MakeFrame(false);
    std::vector<SpyBar*> made = MakeBars();
    // Gives each bar a different state: the first stays on top, the second floats in a mini frame,
    // the third floats in the main window at 40, 50 of the client, and the fourth is docked left
    // and hidden.
    frame->DockControlBar(made[3], AFX_IDW_DOCKBAR_LEFT);
    frame->FloatControlBar(made[1], 300, 300, CBRS_ALIGN_TOP);
    POINT at{40, 50};
    ClientToScreen(frame->m_hWndMDIClient, &at);
    frame->FloatControlBarAsChild(made[2], at.x, at.y, CBRS_ALIGN_TOP);
    frame->ShowControlBar(made[3], FALSE, FALSE);
    frame->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    const std::vector<BarPlace> before = Places(made);
    const QImage shotBefore = OffscreenHarness::Composite(frame->m_hWnd);
    SaveShot(frame->m_hWnd, "mdi_bar_state_saved.png");
    frame->SaveBarState("Layout");
    frame->DestroyWindow();
    // The old frame's window is destroyed before its bars are let go, and the second frame starts
    // without them.
    bars.clear();
    OffscreenHarness::RunUntilIdle();

    MakeFrame(false);
    // All four are docked on top again, so the saved places can only come from loading the layout.
    made = MakeBars();
    frame->LoadBarState("Layout");
    frame->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Places(made), before);
    SaveShot(frame->m_hWnd, "mdi_bar_state_loaded.png");
    // Compares whole pictures, which also catches differences that the listed places don't hold,
    // such as where the mini frame lies.
    EXPECT_TRUE(OffscreenHarness::Composite(frame->m_hWnd) == shotBefore);
}

// A bar the layout remakes by its class name; counts the ones alive.
class RemadeBar : public TkControlBar {
    VQ_DECLARE_RUNTIME_CLASS(RemadeBar)
public:
    static inline int alive = 0;
    // Constructor and destructor keep the count, so it covers bars made by the test and by the
    // layout alike.
    RemadeBar() { ++alive; }
    ~RemadeBar() override { --alive; }
};
// Lets the toolkit create the class from its name, which requires the default constructor above.
VQ_IMPLEMENT_DYNCREATE(RemadeBar, TkControlBar)

TEST_F(MdiBarStateTest, BarsRemadeByClassNameGoWithTheFrame) {
    MakeFrame(false);
    // The test owns this first bar and must outlast the frame with it, so it is released after the
    // frame's window is destroyed.
    auto made = std::make_unique<RemadeBar>();
    ASSERT_TRUE(made->Create(frame, "Remade", WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0x0F50, 501));
    made->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(made.get(), AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    frame->SaveBarState("Remade");
    frame->DestroyWindow();
    made.reset();
    OffscreenHarness::RunUntilIdle();
    // A zero here makes sure that a bar counted later is one the layout made.
    ASSERT_EQ(RemadeBar::alive, 0);

    MakeFrame(false);
    // The new frame has no bar 501, so loading has to create it from the saved class name.
    frame->LoadBarState("Remade");
    auto* remade = dynamic_cast<RemadeBar*>(frame->FindControlBar(501));
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(RemadeBar::alive, 1);
    EXPECT_EQ(remade->m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT));
    // Nothing in the test deletes the remade bar. The count returning to zero shows that the
    // frame's destruction frees it.
    frame->DestroyWindow();
    frame = nullptr;
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(RemadeBar::alive, 0);
}

} // namespace
} // namespace vq::test
