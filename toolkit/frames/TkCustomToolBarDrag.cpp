// Rearranging buttons by dragging them: the customise selection, the drag and the rules of the drop.
#include "toolkit/frames/TkCustomToolBar.h"

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MiniDockFrameWnd.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarRectTracker.h"

#include <algorithm>

namespace vq {

namespace {

// One flag shared by all bars. AltDrag sets it around DragButton, and the drop code reads it to
// leave the dropped button unselected.
BOOL altDragging = FALSE;

// A move shorter than this is the user's hand shaking, not a nudge.
constexpr std::int32_t kNudgeSlack = 2;

bool Meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a drop needs of the dragged button, taken before the drop may delete it.
struct DraggedButton {
    UINT id = 0;
    std::vector<std::uint8_t> data;
};

DraggedButton Capture(TkStdBtn* button) {
    DraggedButton dragged{button->m_nID, {}};
    std::int32_t length = 0;
    const std::uint8_t* data = nullptr;
    button->GetSaveData(length, data);
    // No pointer or a length of zero or less leaves the data empty, which GiveSaveData takes as
    // nothing to restore.
    if (data && length > 0) dragged.data.assign(data, data + length);
    return dragged;
}

void GiveSaveData(TkStdBtn* button, const std::vector<std::uint8_t>& data) {
    // The button may be null because callers pass the result of GetButtonAt straight in.
    if (button && !data.empty()) button->SetSaveData(std::int32_t(data.size()), data.data());
}

} // namespace

BOOL TkCustomToolBar::IsAltDragging() {
    return altDragging;
}

void TkCustomToolBar::SetAltDragging(BOOL on) {
    altDragging = on;
}

BOOL TkCustomToolBar::HoldsSelection() const {
    TkToolBarManager* manager = GetToolBarManager();
    // Without a manager a customising bar counts as holder even while m_nCurrent is -1, so callers
    // still have to check the index.
    return manager ? manager->GetSelectedBar() == this : m_bCustomize;
}

// An index without a button leaves the present selection alone; it does not clear it.
void TkCustomToolBar::SelectButton(int index, BOOL redraw) {
    TkStdBtn* button = GetButtonAt(index);
    if (!button) return;
    TkToolBarManager* manager = GetToolBarManager();
    if (HoldsSelection() && m_nCurrent == index) return;
    if (manager) {
        // The old holder must be cleared before this bar is registered: ClearSelection acts only
        // on the registered bar and sets the registration to null. The holder may be this same bar
        // with another button selected.
        if (TkCustomToolBar* holder = manager->GetSelectedBar()) holder->ClearSelection(redraw);
        manager->SetSelectedBar(this);
    } else if (TkStdBtn* previous = GetButtonAt(m_nCurrent)) {
        // ClearSelection does nothing without a manager, so the old button's mark is taken off
        // here.
        previous->SetStyleWord(previous->GetStyleWord() & ~DWORD(TKBS_CUSTOMSELECTED));
        if (redraw) InvalidateButton(m_nCurrent);
    }
    m_nCurrent = index;
    button->SetStyleWord(button->GetStyleWord() | TKBS_CUSTOMSELECTED);
    if (redraw) RedrawButtonNow(index);
    NotifyManager(4);
}

// A button that is not on this bar clears the selection, though only if this bar holds it.
void TkCustomToolBar::SelectButtonObject(const TkStdBtn* button, BOOL redraw) {
    const int index = IndexOfButton(button);
    if (index >= 0)
        SelectButton(index, redraw);
    else
        ClearSelection(redraw);
}

void TkCustomToolBar::ClearSelection(BOOL redraw) {
    // A bar without manager keeps its selection: nobody else could hold one.
    TkToolBarManager* manager = GetToolBarManager();
    if (!manager || manager->GetSelectedBar() != this) return;
    TkStdBtn* button = GetButtonAt(m_nCurrent);
    // The index is kept for the redraw, since the field is reset before the button is looked at.
    const int index = m_nCurrent;
    m_nCurrent = -1;
    manager->SetSelectedBar(nullptr);
    // The index and the manager's registration are already reset here, so a stale index cannot
    // leave the bar registered as holder.
    if (!button) return;
    button->SetStyleWord(button->GetStyleWord() & ~DWORD(TKBS_CUSTOMSELECTED));
    if (redraw) RedrawButtonNow(index);
    NotifyManager(4);
}

BOOL TkCustomToolBar::DragButton(int index, std::int32_t x, std::int32_t y) {
    TkStdBtn* button = GetButtonAt(index);
    // TRUE says that the bar still exists, not that something was dragged.
    if (!button) return TRUE;
    return TrackButtonDrag(GetToolBarManager(), button, index, x, y, this, this, IsCopyDrag());
}

BOOL TkCustomToolBar::AltDrag(int index, POINT p) {
    TkToolBarManager* manager = GetToolBarManager();
    SetAltDragging(TRUE);
    const BOOL alive = DragButton(index, p.x, p.y);
    // The flag is static, so resetting it is valid even when the drag has deleted this bar.
    SetAltDragging(FALSE);
    // TrackButtonDrag selects the dragged button even outside customise mode, so that mark is
    // removed afterwards. When the bar is gone, only locals may be used from here on.
    if (alive)
        if (TkCustomToolBar* holder = manager->GetSelectedBar()) holder->ClearSelection(TRUE);
    return alive;
}

TkCustomToolBar* TkCustomToolBar::BarFromPoint(POINT screen) {
    // The permanent lookup gives null for a window that has no lasting object, and both casts
    // below pass that null on.
    CWnd* window = CWnd::FromHandlePermanent(WindowFromPoint(screen));
    if (auto* bar = dynamic_cast<TkCustomToolBar*>(window)) return bar;
    auto* floating = dynamic_cast<CMiniDockFrameWnd*>(window);
    if (!floating) return nullptr;
    // A floating frame holds a dock bar, which in turn holds the tool bar, so the search goes two
    // levels down and looks at the first child only.
    const HWND dockBar = GetWindow(floating->m_hWnd, GW_CHILD);
    const HWND inside = dockBar ? GetWindow(dockBar, GW_CHILD) : 0;
    return dynamic_cast<TkCustomToolBar*>(CWnd::FromHandlePermanent(inside));
}

BOOL TkCustomToolBar::TrackButtonDrag(TkToolBarManager* manager, TkStdBtn* button, int index, std::int32_t x,
                                      std::int32_t y, TkCustomToolBar* source, CWnd* tracking, BOOL copy) {
    // Each early return of TRUE means that the source bar is still alive, including when no drag
    // took place.
    if (!button || !tracking || !button->CanDrag()) return TRUE;
    // DropButton is not told the source: it takes a moved button from the manager's selected bar.
    // The source must therefore be selected first, and without a source the selection is cleared
    // so that the drop removes nothing.
    if (source)
        source->SelectButtonObject(button, TRUE);
    else if (TkCustomToolBar* holder = manager ? manager->GetSelectedBar() : nullptr)
        holder->ClearSelection(TRUE);

    TkToolBarRectTracker tracker(button->GetBounds());
    HCURSOR previousCursor = nullptr;
    if (copy) previousCursor = SetCursor(LoadCursor(IDC_TK_COPYBUTTON));
    const BOOL moved = tracker.TrackFromMiddle(tracking, POINT{x, y});
    if (copy) SetCursor(previousCursor);
    if (!moved) return TRUE;

    RECT r = tracker.m_rect;
    // The tracker's rectangle is relative to the tracking window; screen coordinates let it be
    // compared with other windows.
    MapWindowPoints(tracking->m_hWnd, 0, reinterpret_cast<POINT*>(&r), 2);
    TkCustomToolBar* target = manager ? manager->BarFromScreenRect(r) : nullptr;
    // The corners are tried in turn only while no bar has been found, so the manager's answer
    // wins, then the top left corner.
    for (POINT corner : {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom},
                         POINT{r.right, r.bottom}})
        if (!target) target = BarFromPoint(corner);

    if (target && target->AcceptsDrops()) {
        MapWindowPoints(0, target->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return target->DropButton(r, button, copy, FALSE) ? TRUE : FALSE;
    }
    // A copy let go over a bar that takes no drops is abandoned, while a move there goes on to the
    // removal below.
    if (target && copy) return TRUE;
    // Letting go over the customisation window cancels the drag, for a move as well as a copy.
    if (!target && manager && Meets(r, manager->GetCustomizeWindowRect())) return TRUE;
    if (!target && copy) {
        const DraggedButton dragged = Capture(button);
        CreateBarAtPoint(POINT{r.left, r.top}, dragged.id, dragged.data, manager,
                         IsAltDragging() && source != nullptr);
        return TRUE;
    }
    if (!source) return TRUE;
    // The selection goes first, while its index still names the button that is about to be
    // removed.
    source->ClearSelection(FALSE);
    return source->RemoveButton(index, FALSE);
}

void TkCustomToolBar::CreateBarAtPoint(POINT screen, UINT id, const std::vector<std::uint8_t>& data,
                                       TkToolBarManager* manager, BOOL noSelection) {
    if (!manager) return;
    TkCustomToolBar* bar = manager->CreateUserBar(nullptr);
    if (!bar) return;
    // The button goes in without an update and gets its save data before the bar is floated.
    bar->InsertButton(0, id, FALSE, TRUE);
    GiveSaveData(bar->GetButtonAt(0), data);
    if (!noSelection) bar->SelectButton(0, TRUE);
    // The floating frame's own edges and the bar's borders lie before the button.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE,
                       WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
    // Adjusting an empty rectangle gives negative left and top values, so adding them moves the
    // frame up and left. With screen.x 300, frame.left -8, a bar border of 2 and a system border
    // of 1, the frame starts at 289 and the button lands near 300.
    const POINT at{screen.x + frame.left - bar->m_cxLeftBorder - GetSystemMetrics(SM_CXBORDER),
                   screen.y + frame.top - bar->m_cyTopBorder - GetSystemMetrics(SM_CYBORDER)};
    if (CFrameWnd* parent = bar->GetParentFrame()) parent->FloatControlBar(bar, at, CBRS_ALIGN_TOP);
}

RECT TkCustomToolBar::DropInsideRect() {
    RECT inside{0, 0, 0, 0};
    GetClientRect(m_hWnd, &inside);
    const BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CalcInsideRect(inside, horz, !horz);
    return inside;
}

// Rows are found by walking the buttons marked as wrapped, each of which ends a row. With
// inside.top 2, buttons 22 high and a drop from 30 to 52, the middle is 41: the first row ends at
// 24, the second at 46, so the second is chosen. An empty bar gives first 0 and last -1.
void TkCustomToolBar::FindDropRow(const RECT& inside, const RECT& drop, int& first, int& last) const {
    const std::int32_t middle = drop.top + drop.Height() / 2;
    const int count = GetButtonCount();
    first = 0;
    last = count - 1;
    std::int32_t top = inside.top;
    for (int i = 0; i < count; ++i) {
        const TkStdBtn& button = *m_buttons[std::size_t(i)];
        if (!(button.GetStyleWord() & TKBS_WRAPPED)) continue;
        // A separator that ends a row adds two thirds of the separator width as the gap between
        // the rows.
        const std::int32_t bottom =
            top + button.m_cy + (button.IsSeparator() ? m_nSeparatorWidth * 2 / 3 : 0);
        if (bottom >= middle) {
            last = i;
            break;
        }
        top = bottom;
        first = i + 1;
    }
    // When the last button is itself wrapped and the drop lies below it, first would be one past
    // the end.
    first = std::min(first, std::max(count - 1, 0));
    // Separators at the end of the row are left out, so a drop past the last button lands before
    // them.
    while (last > 0 && m_buttons[std::size_t(last)]->IsSeparator())
        --last;
}

// The drop's left edge decides: the button goes behind the one that edge falls in. With
// inside.left 4 and buttons 23 wide, a left edge at 30 passes the first end at 27 but not the
// second at 50, giving first + 2. Hidden buttons take no width.
int TkCustomToolBar::DropIndex(const RECT& inside, const RECT& drop, int first, int last) const {
    if (drop.left < inside.left) return first;
    std::int32_t right = inside.left;
    for (int i = first; i <= last; ++i) {
        const TkStdBtn& button = *m_buttons[std::size_t(i)];
        if (button.GetStyleWord() & TKBS_HIDDEN) continue;
        right += button.m_cx;
        if (right > drop.left) return i + 1;
    }
    return last + 1;
}

BOOL TkCustomToolBar::NudgeSelectedButton(const RECT& drop, int first, int last, BOOL copy, BOOL noUpdate) {
    const int selected = m_nCurrent;
    if (!HoldsSelection() || selected < first || selected > last || !GetButtonAt(selected)) return FALSE;
    const RECT b = GetButtonRect(selected);
    auto separatorAt = [this](int i) {
        const TkStdBtn* button = GetButtonAt(i);
        return button && button->IsSeparator();
    };
    const bool startsGroup = selected == 0 || separatorAt(selected - 1);
    // Moved right but still overlapping its old place. For a button from 50 to 73, a drop at 51 to
    // 74 is ignored as slack, while one at 60 to 83 splits the button from its left neighbour or,
    // if it starts a group, joins it to the group on its right.
    if (drop.left >= b.left && b.right >= drop.left && b.right < drop.right) {
        if (drop.left - b.left < kNudgeSlack) return TRUE;
        if (copy) return FALSE;
        if (startsGroup && separatorAt(selected + 1))
            RemoveButton(selected + 1, noUpdate);
        else if (!startsGroup)
            InsertButton(selected, 0, TRUE, noUpdate);
        return TRUE;
    }
    // The mirror case to the left: a separator before the button is removed, otherwise one is put
    // behind it, unless the button is last or a separator already follows.
    if (drop.left < b.left && b.left <= drop.right) {
        if (b.left - drop.left < kNudgeSlack) return TRUE;
        if (copy) return FALSE;
        if (selected > 0 && separatorAt(selected - 1))
            RemoveButton(selected - 1, noUpdate);
        else if (selected + 1 < GetButtonCount() && !separatorAt(selected + 1))
            InsertButton(selected + 1, 0, TRUE, noUpdate);
        return TRUE;
    }
    return FALSE;
}

BOOL TkCustomToolBar::DropButton(const RECT& rect, TkStdBtn* button, BOOL copy, BOOL noUpdate) {
    if (!button) return TRUE;
    // Removing the source button deletes the dragged object; nothing below reads it again.
    const DraggedButton dragged = Capture(button);
    button = nullptr;
    TkToolBarManager* manager = GetToolBarManager();
    TkCustomToolBar* selectedBar = manager ? manager->GetSelectedBar() : nullptr;
    BOOL result = TRUE;
    // The source bar gives up the button it holds selected. Another bar may destroy itself.
    auto removeFromOtherBar = [&] {
        // The index is read first because ClearSelection resets it to -1. After the removal
        // selectedBar may be deleted and must not be used; result carries that to the caller.
        const int index = selectedBar->m_nCurrent;
        selectedBar->ClearSelection(FALSE);
        result = selectedBar->RemoveButton(index, FALSE);
    };
    auto removeOwnSelected = [this] {
        const int index = m_nCurrent;
        ClearSelection(FALSE);
        RemoveButton(index, TRUE);
    };

    int insert = 0;
    const RECT inside = DropInsideRect();
    if (GetButtonCount() == 0) {
        if (!copy && selectedBar) removeFromOtherBar();
    } else if (!copy && selectedBar == this && GetButtonCount() == 1) {
        // Moving the only button onto its own bar changes nothing, and removing it first could
        // empty and destroy this bar.
        return TRUE;
    } else if (rect.bottom < inside.top || rect.top > inside.bottom) {
        // Above or below the buttons: a new group at the front or at the end. A move takes the
        // button from its place first, so that the separator cleanup of the removal cannot take
        // the new group's separator.
        if (!copy && selectedBar == this)
            removeOwnSelected();
        else if (!copy && selectedBar)
            removeFromOtherBar();
        if (rect.bottom < inside.top) {
            InsertButton(0, 0, TRUE, TRUE);
            // The button also goes in at 0, which pushes the new separator to 1, between it and
            // the old buttons.
            insert = 0;
        } else {
            InsertButton(GetButtonCount(), 0, TRUE, TRUE);
            insert = GetButtonCount();
        }
    } else {
        int first = 0, last = 0;
        FindDropRow(inside, rect, first, last);
        // The nudge comes before the removals, so a handled drop leaves the button itself in
        // place.
        if (NudgeSelectedButton(rect, first, last, copy, noUpdate)) return TRUE;
        insert = DropIndex(inside, rect, first, last);
        if (!copy && selectedBar && selectedBar != this) {
            removeFromOtherBar();
        } else if (!copy && selectedBar == this) {
            // The button would go directly before itself, so the order stays as it is.
            if (insert == m_nCurrent) return TRUE;
            // The removal may also take a separator: the place is kept by its neighbours.
            const TkStdBtn* before = GetButtonAt(insert - 1);
            const TkStdBtn* after = GetButtonAt(insert);
            const TkStdBtn* removed = GetButtonAt(m_nCurrent);
            removeOwnSelected();
            // Moving B behind C in A B C D gives insert 3 with C before it; once B is gone C is at
            // 1, so the place becomes 2. If the neighbour before was the moved button itself or
            // has gone, the one after decides.
            if (before && before != removed && IndexOfButton(before) >= 0)
                insert = IndexOfButton(before) + 1;
            else if (after && IndexOfButton(after) >= 0)
                insert = IndexOfButton(after);
            else
                insert = std::min(insert, GetButtonCount());
        }
        if (const TkStdBtn* separator = GetButtonAt(insert);
            separator && separator->IsSeparator() && !(separator->GetStyleWord() & TKBS_WRAPPED)) {
            const RECT s = separator->GetBounds();
            // A drop that covers the separator on both sides takes its place; one at a row's end
            // is kept because it carries the wrap.
            if (rect.left < s.left && rect.right > s.right) RemoveButton(insert, noUpdate);
        }
    }
    InsertButton(insert, dragged.id, FALSE, noUpdate);
    GiveSaveData(GetButtonAt(insert), dragged.data);
    // SelectButton also clears the mark on a previous holder, so this comes after the insertion,
    // when the index is final.
    if (!IsAltDragging()) SelectButton(insert, TRUE);
    // FALSE here speaks of the other bar, the one the button was taken from.
    return result;
}

} // namespace vq
