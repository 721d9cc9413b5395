// Hit testing, selection by mouse and keys, type-ahead and the timers of the toolkit list.
#include "platform/gui/Beep.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Messages.h"
#include "toolkit/lists/TkListBaseC.h"

#include <QString>
#include <algorithm>
#include <cstdlib>

namespace vq {

namespace {

// The key that starts a label edit.
constexpr WPARAM KeyF2 = 0x71;
// Must equal EditTimer in TkListBaseCEdit.cpp, where CancelLabelEditTimer kills the timer that is
// set here.
constexpr std::uintptr_t EditTimer = 1;
// The wait gives the second press of a double click time to arrive and cancel the edit.
constexpr UINT EditDelay = 500;
constexpr std::uintptr_t AutoScrollTimer = 2;
constexpr std::uintptr_t TypeAheadTimer = 3;
constexpr UINT TypeAheadPeriod = 250;
// What the keyboard passes as hit flags when it selects.
constexpr UINT KeyHitFlags = 70;
// Applies to both sides and includes the ends: a divider at 100 is hit from 96 to 104.
constexpr std::int32_t DividerBand = 4;
constexpr std::int32_t DragDistance = 4;

POINT PointOf(LPARAM lParam) {
    return POINT{std::int16_t(LOWORD(std::uintptr_t(lParam))), std::int16_t(HIWORD(std::uintptr_t(lParam)))};
}

// The right and bottom edges are outside, so of two rectangles that touch, only one contains a
// point on their border.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Each further byte carries six bits, the lead byte the rest: 0xE9 becomes 0xC3 0xA9, and 0x20AC
// becomes 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// ---- hit testing

std::int32_t TkListBaseC::HitTest(std::int32_t x, std::int32_t y, UINT* flagsOut, std::int32_t* columnOut) {
    // The result is an item index over the rows but a column index over the header, so callers
    // must look at the flags before they use it. It is -1 when neither is hit.
    UINT flags = 0;
    std::int32_t column = -1, result = -1;
    RECT client, area;
    GetWindowClientRect(&client);
    GetItemArea(&area);
    if (y < client.top)
        flags = LVHT_ABOVE;
    else if (y >= client.bottom)
        flags = LVHT_BELOW;
    else if (x < client.left)
        flags = LVHT_TOLEFT;
    else if (x >= client.right)
        flags = LVHT_TORIGHT;
    else {
        // A single column takes in every x, even beyond its right edge. With several, the first
        // whose right edge lies past x is taken, and -1 remains to the right of the last.
        if (GetColumnCount() == 1)
            column = 0;
        else
            for (std::int32_t c = 0; c < GetColumnCount() && column < 0; ++c)
                if (GetColumnRight(c) > x) column = c;
        if (y >= area.top) {
            std::int32_t top = area.top;
            // Rows can differ in height, so their extents are added up from the top row until one
            // holds y or the area ends.
            for (std::int32_t item = topIndex_; item < GetItemCount() && top < area.bottom; ++item) {
                // The spacing above a row belongs to no item. With an area top of 30, spacing 2
                // and extent 20, the first row answers from 32 to 49 and the next from 52.
                const std::int32_t rowTop = top + GetRowSpacing();
                top += RowExtent(item);
                if (y < rowTop || y >= top) continue;
                result = item;
                flags = LVHTX_ONROW;
                // Label, icon and state icon belong to sub-item 0; a hit in another sub-item
                // reports the row alone.
                if (column >= 0 && GetColumnSubItem(column) > 0) break;
                const TkListItem& record = *items_[std::size_t(item)];
                // The stored rectangles are relative to the row, so they are moved to its place,
                // in report view shifted by the horizontal scroll.
                const std::int32_t left = IsReportView() ? -horzOffset_ : area.left;
                const RECT label{left + record.labelRect.left, rowTop, left + record.labelRect.right, top};
                const auto shifted = [&](const RECT& r) {
                    return RECT{left + r.left, rowTop + r.top, left + r.right, rowTop + r.bottom};
                };
                const POINT p{x, y};
                if (Contains(label, p))
                    flags |= LVHT_ONITEMLABEL;
                else if (Contains(shifted(record.iconRect), p))
                    flags |= LVHT_ONITEMICON;
                else if (Contains(shifted(record.stateIconRect), p))
                    flags |= LVHT_ONITEMSTATEICON;
                else
                    flags |= x < label.left ? LVHTX_LEFTOFLABEL : LVHTX_RIGHTOFLABEL;
                break;
            }
        } else {
            const std::int32_t count =
                HasListExStyle(LVXS_FITLABELCOLUMN) ? GetColumnCount() - 1 : GetColumnCount();
            for (std::int32_t c = 0; c < count; ++c) {
                const std::int32_t right = GetColumnRight(c);
                // Tested before the button, and column by column from the left, so near an edge
                // the divider wins over the buttons on both sides of it: with an edge at 100, x 97
                // and x 103 both give that divider.
                if (std::abs(x - right) <= DividerBand) {
                    flags = LVHTX_ONDIVIDER;
                    result = c;
                    break;
                }
                if (x >= GetColumnLeft(c) && x < right) {
                    flags = LVHTX_ONHEADER;
                    result = c;
                    break;
                }
            }
            column = result;
        }
    }
    if (!flags) flags = LVHT_NOWHERE;
    if (flagsOut) *flagsOut = flags;
    if (columnOut) *columnOut = column;
    return result;
}

BOOL TkListBaseC::ClickSelects(POINT point, std::int32_t item, UINT flags, BOOL* armDrag, BOOL* select) {
    *armDrag = FALSE;
    *select = FALSE;
    // Decides two things apart: whether the press selects, and whether a later move may begin a
    // drag. A header press only arms, and not for column 0, which stays first.
    if (flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL)) {
        *armDrag = *select = TRUE;
    } else if ((flags & LVHTX_ONHEADER) && HasListExStyle(LVXS_HEADERDRAG) && item > 0) {
        *armDrag = TRUE;
    } else if ((flags & LVHTX_ONROW) && !(flags & LVHT_ONITEMSTATEICON)) {
        if (HasListExStyle(LVXS_FULLROWSELECT)) {
            *armDrag = *select = TRUE;
        } else if (flags & LVHTX_LEFTOFLABEL) {
            RECT icon;
            // Without full-row selection, the gap between the icon and the label still counts as
            // part of the item.
            if (GetItemRect(item, &icon, LVIR_ICON) && point.x >= icon.right) *armDrag = *select = TRUE;
        }
    }
    return *select;
}

// ---- selection

BOOL TkListBaseC::SelectByClick(std::int32_t item, UINT /*hitFlags*/, UINT keys, BOOL byMouse) {
    const std::int32_t old = focus_;
    const bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
    // Single-selection lists take this branch even with Shift or Ctrl held.
    if (!IsMultiSelect() || (!shift && !ctrl)) {
        if (item == focus_ && IsItemSelected(item)) return TRUE;
        // A press on one of several selected items must not clear the others, as it may begin a
        // drag of them all. OnLButtonUp reduces the selection if no drag followed.
        if (IsItemSelected(item) && GetSelectedCount() > 1) return TRUE;
        if ((keys & MK_RBUTTON) && IsItemSelected(item)) {
            // The anchor is put back after the focus moves, so a right press does not change where
            // the next Shift selection starts.
            const std::int32_t anchor = anchor_;
            SetFocusItem(item);
            anchor_ = anchor;
            return TRUE;
        }
        // The question comes before anything is touched, so a veto leaves focus and selection as
        // they were; OnSelectionChanged follows once the new state is set.
        selectionVeto_ = OnSelectionChanging(item, old, byMouse);
        if (selectionVeto_) return FALSE;
        tip_->Hide();
        DeselectAllExcept(item);
        SelectFocusItem(item, TRUE);
        OnSelectionChanged(item, old, byMouse);
        return TRUE;
    }
    // A veto still standing from an earlier selection also refuses Shift and Ctrl; the plain
    // branch above asks afresh.
    if (selectionVeto_) return FALSE;
    if (shift) {
        if (anchor_ < 0 || item == focus_) return TRUE;
        selectionVeto_ = OnSelectionChanging(item, old, byMouse);
        if (selectionVeto_) return FALSE;
        // Keeping the anchor lets a range be redrawn: from anchor 3, Shift on 7 gives 3 to 7, and
        // Shift on 5 afterwards gives 3 to 5.
        const std::int32_t anchor = anchor_;
        DeselectAllExcept(-1);
        SelectRange(anchor, item, TRUE);
        SelectFocusItem(item, TRUE);
        anchor_ = anchor;
        InvalidateItemRange(anchor, item);
        OnSelectionChanged(item, old, byMouse);
        return TRUE;
    }
    // Ctrl with a movement key only moves the focus; toggling is left to the mouse.
    if (!byMouse) return SetFocusItem(item);
    selectionVeto_ = OnSelectionChanging(item, old, byMouse);
    if (selectionVeto_) return FALSE;
    // Read before the focus moves, so the toggle rests on the state the item had when it was
    // pressed.
    const bool selected = IsItemSelected(item);
    SetFocusItem(item);
    SetItemState(item, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    OnSelectionChanged(item, old, byMouse);
    return TRUE;
}

void TkListBaseC::SelectByKey(std::int32_t item, BOOL shift, BOOL ctrl) {
    if (!IsItem(item)) return;
    const UINT keys = (shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
    // After a refusal the list does not scroll to the item either.
    if (!SelectByClick(item, KeyHitFlags, keys, FALSE)) return;
    AfterSelect(item, FALSE);
    EnsureVisible(item);
}

// ---- mouse

void TkListBaseC::ButtonDown(LPARAM lParam, WPARAM keys) {
    // Taking the focus from an open label edit also commits it, through EN_KILLFOCUS in OnCommand.
    if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
    const POINT point = PointOf(lParam);
    UINT flags = 0;
    std::int32_t column = -1;
    const std::int32_t item = HitTest(point.x, point.y, &flags, &column);
    dragArmed_ = false;
    // Remembered for later: both the edit timer and the edit key open the label in this column.
    if (column >= 0) clickedColumn_ = column;
    // The header takes the mouse for itself, so a tip must not keep it.
    if (flags & (LVHTX_ONDIVIDER | LVHTX_ONHEADER)) tip_->Hide();
    if (flags & LVHTX_ONDIVIDER) {
        // Over a divider, item is a column index. The last column's divider is not dragged, and a
        // right press does nothing here.
        if (!(keys & MK_RBUTTON) && item < GetColumnCount() - 1) ResizeColumn(item, point);
        return;
    }
    BOOL arm = FALSE, select = FALSE;
    ClickSelects(point, item, flags, &arm, &select);
    dragArmed_ = arm;
    if ((flags & LVHTX_ONHEADER) && !(keys & MK_RBUTTON) && !HasListStyle(LVS_NOSORTHEADER)) {
        pressedColumn_ = item;
        PaintHeaderButton(item, TRUE);
        // With the capture held, the release reaches the list even outside its window, so a
        // pressed button cannot stay down.
        SetCapture(m_hWnd);
    }
    if (select && SelectByClick(item, flags, UINT(keys), TRUE)) AfterSelect(item, TRUE);
    // Both the column drag and the item drag measure their movement from this point.
    downPoint_ = point;
    tip_->Refresh();
    itemDragStarted_ = false;
    columnDragStarted_ = false;
}

LRESULT TkListBaseC::OnLButtonDown(WPARAM keys, LPARAM lParam) {
    ButtonDown(lParam, keys);
    return Default();
}

LRESULT TkListBaseC::OnRButtonDown(WPARAM keys, LPARAM lParam) {
    // The flag is added so that the shared code can tell a right press from a left one.
    ButtonDown(lParam, keys | MK_RBUTTON);
    return Default();
}

LRESULT TkListBaseC::OnMouseMove(WPARAM keys, LPARAM lParam) {
    if (itemDragStarted_) return Default();
    const POINT point = PointOf(lParam);
    UINT flags = 0;
    std::int32_t column = -1;
    const std::int32_t item = HitTest(point.x, point.y, &flags, &column);
    // OnSetCursor reads this to choose the resize cursor.
    onDivider_ = flags & LVHTX_ONDIVIDER;
    if (pressedColumn_ >= 0) {
        // A column drag starts after a movement of two pixels, sooner than an item drag, which
        // needs DragDistance.
        const bool moved = std::abs(point.x - downPoint_.x) > 1 || std::abs(point.y - downPoint_.y) > 1;
        if (!columnDragStarted_ && dragArmed_ && (keys & MK_LBUTTON) && moved) StartColumnDrag(point);
        if (columnDragStarted_) {
            FollowColumnDrag(point);
            return Default();
        }
        if (!((flags & LVHTX_ONHEADER) && item == pressedColumn_)) {
            // Leaving the pressed button ends the press.
            PaintHeaderButton(pressedColumn_, FALSE);
            // Cleared here, so that OnLButtonUp does not report a column click for a press that
            // left its button.
            pressedColumn_ = -1;
            dragArmed_ = false;
            ReleaseCapture();
        }
    }
    const bool buttonDown = keys & (MK_LBUTTON | MK_RBUTTON);
    if (focus_ >= 0 && dragArmed_ && buttonDown && !(flags & (LVHTX_ONHEADER | LVHTX_ONDIVIDER)) &&
        (std::abs(point.x - downPoint_.x) >= DragDistance ||
         std::abs(point.y - downPoint_.y) >= DragDistance)) {
        itemDragStarted_ = true;
        // Disarmed at once, so one press tells the owner of one drag. The owner gets the point of
        // the press, not the present one.
        dragArmed_ = false;
        if (keys & MK_LBUTTON)
            NotifyBeginDrag(focus_, downPoint_.x, downPoint_.y);
        else
            NotifyBeginRightDrag(focus_, downPoint_.x, downPoint_.y);
    }
    ShowTip(flags, item, column, point);
    return Default();
}

LRESULT TkListBaseC::OnLButtonUp(WPARAM keys, LPARAM lParam) {
    // A release that ends an item drag is not a click: no selection change, no edit and no
    // NM_CLICK follow.
    if (itemDragStarted_) {
        itemDragStarted_ = false;
        return Default();
    }
    if (columnDragStarted_) {
        EndColumnDrag();
        dragArmed_ = false;
        return Default();
    }
    if (pressedColumn_ >= 0) {
        const std::int32_t column = pressedColumn_;
        // The press is cleared before the owner hears of the click, so the notification meets a
        // header at rest.
        pressedColumn_ = -1;
        ReleaseCapture();
        PaintHeaderButton(column, FALSE);
        NotifyColumnClick(column);
    }
    const POINT point = PointOf(lParam);
    UINT flags = 0;
    const std::int32_t item = HitTest(point.x, point.y, &flags, nullptr);
    // A press on one of several selected items left them selected so they could be dragged.
    if (IsItem(item) && IsItemSelected(item) && GetSelectedCount() > 1 && !(keys & (MK_SHIFT | MK_CONTROL))) {
        // Everything is deselected first because SelectByClick returns early for an item that is
        // already selected.
        DeselectAllExcept(-1);
        SelectByClick(item, flags, 0, TRUE);
    }
    // A second, slow click on the label of the selected item edits it.
    const bool fullRow = HasListExStyle(LVXS_FULLROWSELECT);
    const bool onLabel = flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL);
    // Editing takes two releases on one item: the first makes it the candidate further down, the
    // second starts the timer here. OnTimer then opens the edit if the item still has the focus.
    if (IsItem(item) && item == editCandidate_ && (onLabel || (fullRow && (flags & LVHTX_ONROW))))
        editTimer_ = SetTimer(m_hWnd, EditTimer, EditDelay, nullptr);
    const bool editable = HasListStyle(LVS_EDITLABELS) && IsItem(item) && IsItemSelected(item);
    editCandidate_ =
        editable && ((flags & LVHT_ONITEMLABEL) || (fullRow && (flags & LVHTX_ONROW))) ? item : -1;
    dragArmed_ = false;
    const LRESULT result = Default();
    NotifyParent(NM_CLICK);
    return result;
}

LRESULT TkListBaseC::OnLButtonDblClk(WPARAM, LPARAM) {
    // Clearing the candidate as well as the timer keeps the release that follows a double click
    // from starting an edit.
    editCandidate_ = -1;
    CancelLabelEditTimer();
    const LRESULT result = Default();
    NotifyParent(NM_DBLCLK);
    return result;
}

LRESULT TkListBaseC::OnRButtonUp(WPARAM, LPARAM) {
    if (itemDragStarted_) {
        itemDragStarted_ = false;
        return Default();
    }
    tip_->Refresh();
    // The default handling asks for the context menu, whose loop may close the list's window and
    // free the list: afterwards only the handle is looked at.
    const HWND self = m_hWnd;
    const LRESULT result = Default();
    if (IsWindow(self)) NotifyParent(NM_RCLICK);
    return result;
}

LRESULT TkListBaseC::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (HWND(wParam) == m_hWnd && LOWORD(std::uintptr_t(lParam)) == HTCLIENT && onDivider_ && resizeCursor_) {
        SetCursor(resizeCursor_);
        // TRUE ends the handling, so the default cursor does not replace this one.
        return TRUE;
    }
    return Default();
}

// ---- keyboard

void TkListBaseC::NotifyKeyDown(UINT key) {
    LV_KEYDOWN record;
    record.hdr.code = LVN_KEYDOWN;
    record.wVKey = std::uint16_t(key);
    SendNotify(&record.hdr);
}

void TkListBaseC::NotifyColumnClick(std::int32_t column) {
    NM_LISTVIEW record;
    record.hdr.code = LVN_COLUMNCLICK;
    // The click belongs to no item; the column travels in iSubItem.
    record.iItem = -1;
    record.iSubItem = column;
    SendNotify(&record.hdr);
}

LRESULT TkListBaseC::OnKeyDown(WPARAM key, LPARAM lParam) {
    // The owner hears of the key first, and the focus is read afterwards, so a change the owner
    // makes to it counts here.
    NotifyKeyDown(UINT(key));
    // GetKeyState sets the high bit for a key that is down, which makes the value negative.
    const BOOL shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const UINT repeat = LOWORD(std::uintptr_t(lParam)), flags = HIWORD(std::uintptr_t(lParam));
    const std::int32_t focus = focus_, subItem = GetColumnSubItem(clickedColumn_);
    CWnd* parent = GetParent();
    switch (key) {
    case VK_BACK:
        OnKeyBack(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_TAB:
        // Posted, not sent, so the parent moves the focus after this handler has returned. A
        // wParam of 1 means the previous control.
        if (parent) parent->PostMessage(WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        break;
    case VK_RETURN:
        OnKeyReturn(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_ESCAPE:
        if (parent) parent->PostMessage(WM_COMMAND, IDCANCEL, 0);
        break;
    case VK_SPACE:
        // Space toggles the focused item directly and does not go through SelectByClick.
        if (focus >= 0) SelectFocusItem(focus, !IsItemSelected(focus));
        break;
    case VK_PRIOR:
        OnKeyPageUp(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_NEXT:
        OnKeyPageDown(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_END:
        OnKeyEnd(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_HOME:
        OnKeyHome(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_LEFT:
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        OnKeyLeft(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_UP:
        OnKeyLineUp(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_RIGHT:
    case VK_ADD:
    case VK_OEM_PLUS:
        OnKeyRight(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_DOWN:
        OnKeyLineDown(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case VK_MULTIPLY:
        OnKeyMultiply(focus, subItem, shift, ctrl, repeat, flags);
        break;
    case KeyF2:
        OnKeyEditLabel(focus, subItem, shift, ctrl, repeat, flags);
        break;
    default:
        break;
    }
    return Default();
}

LRESULT TkListBaseC::OnSysKeyDown(WPARAM key, LPARAM) {
    NotifyKeyDown(UINT(key));
    return Default();
}

void TkListBaseC::OnKeyLineUp(std::int32_t focus, std::int32_t, BOOL shift, BOOL ctrl, UINT, UINT) {
    if (focus > 0) SelectByKey(focus - 1, shift, ctrl);
}

void TkListBaseC::OnKeyLineDown(std::int32_t focus, std::int32_t, BOOL shift, BOOL ctrl, UINT, UINT) {
    // With no focus, -1 + 1 is 0, so the first Down selects the first item; in an empty list 0 < 0
    // fails and nothing happens.
    if (focus + 1 < GetItemCount()) SelectByKey(focus + 1, shift, ctrl);
}

void TkListBaseC::OnKeyReturn(std::int32_t, std::int32_t, BOOL, BOOL, UINT, UINT) {
    NotifyParent(NM_RETURN);
}

void TkListBaseC::OnKeyHome(std::int32_t, std::int32_t, BOOL shift, BOOL ctrl, UINT, UINT) {
    if (!GetItemCount()) return;
    // The bits of barsShown_ are numbered by the bar constants. Without a vertical bar there is
    // nothing to scroll first.
    if (barsShown_ & (1u << SB_VERT)) SendMessage(WM_VSCROLL, SB_TOP, LPARAM(vertBar_));
    SelectByKey(0, shift, ctrl);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void TkListBaseC::OnKeyEnd(std::int32_t, std::int32_t, BOOL shift, BOOL ctrl, UINT, UINT) {
    if (!GetItemCount()) return;
    if (barsShown_ & (1u << SB_VERT)) SendMessage(WM_VSCROLL, SB_BOTTOM, LPARAM(vertBar_));
    SelectByKey(GetItemCount() - 1, shift, ctrl);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void TkListBaseC::OnKeyPageUp(std::int32_t focus, std::int32_t subItem, BOOL shift, BOOL ctrl, UINT repeat,
                              UINT flags) {
    if (!(barsShown_ & (1u << SB_VERT))) return OnKeyHome(focus, subItem, shift, ctrl, repeat, flags);
    // The first press goes to the top visible row; only from there does the next one scroll. With
    // top row 20 and focus 25, the focus goes to 20 first.
    if (focus == topIndex_) SendMessage(WM_VSCROLL, SB_PAGEUP, LPARAM(vertBar_));
    SelectByKey(topIndex_, shift, ctrl);
}

void TkListBaseC::OnKeyPageDown(std::int32_t focus, std::int32_t subItem, BOOL shift, BOOL ctrl, UINT repeat,
                                UINT flags) {
    if (!(barsShown_ & (1u << SB_VERT))) return OnKeyEnd(focus, subItem, shift, ctrl, repeat, flags);
    // The last visible row is asked for again below, because the scroll is sent, not posted, and
    // may already have changed it.
    if (focus == GetLastFullyVisible(TRUE)) SendMessage(WM_VSCROLL, SB_PAGEDOWN, LPARAM(vertBar_));
    SelectByKey(GetLastFullyVisible(TRUE), shift, ctrl);
}

// ---- type-ahead

LRESULT TkListBaseC::OnChar(WPARAM character, LPARAM) {
    // Enter, Escape and Space act in OnKeyDown, so they are kept out of the search text. The test
    // for an empty list also protects the remainder by count in TypeAhead.
    if (character == '\r' || character == 0x1B || character == ' ' || !GetItemCount()) return Default();
    TypeAhead(char32_t(character));
    return 0;
}

// Labels are compared with the search by their start, character by character without case; after
// a miss the keys only keep the search alive until a quiet tick ends it.
void TkListBaseC::TypeAhead(char32_t character) {
    if (searchFailed_) {
        searchKeySeen_ = true;
        return;
    }
    if (!searchActive_) {
        search_.clear();
        searchActive_ = true;
        typeAheadTimer_ = SetTimer(m_hWnd, TypeAheadTimer, TypeAheadPeriod, nullptr);
    }
    AppendUtf8(search_, character);
    const std::int32_t count = GetItemCount();
    const QString wanted = QString::fromUtf8(search_.data(), qsizetype(search_.size()));
    // A longer search starts at the focused item, so a label that still matches keeps the
    // selection. A single character starts one further on, so typing it again after a pause finds
    // the next match: with 5 items and focus 4, the search starts at 0.
    std::int32_t start = std::max(focus_, 0);
    if (wanted.size() == 1 && focus_ >= 0) start = (focus_ + 1) % count;
    std::int32_t found = -1;
    for (std::int32_t step = 0; step < count && found < 0; ++step) {
        const std::int32_t item = (start + step) % count;
        const std::string label = GetItemText(item, 0);
        if (QString::fromUtf8(label.data(), qsizetype(label.size())).startsWith(wanted, Qt::CaseInsensitive))
            found = item;
        // Stops if the list has become shorter since count was read.
        if (item >= GetItemCount()) break;
    }
    if (found >= 0) {
        if (SelectByClick(found, KeyHitFlags, 0, FALSE)) {
            AfterSelect(found, FALSE);
            EnsureVisible(found);
        }
        searchKeySeen_ = true;
        return;
    }
    MessageBeep(0xFFFFFFFF);
    searchKeySeen_ = true;
    // Holds until EndTypeAhead, so further keys neither extend the failed text nor beep again.
    searchFailed_ = true;
}

void TkListBaseC::EndTypeAhead() {
    if (typeAheadTimer_) KillTimer(m_hWnd, TypeAheadTimer);
    typeAheadTimer_ = 0;
    search_.clear();
    searchActive_ = searchKeySeen_ = searchFailed_ = false;
}

// ---- timers

void TkListBaseC::StartAutoScroll(UINT period) {
    // Stopping first replaces a running timer, and a period of 0 therefore just stops it.
    StopAutoScroll();
    if (period && m_hWnd) autoScrollTimer_ = SetTimer(m_hWnd, AutoScrollTimer, period, nullptr);
}

void TkListBaseC::StopAutoScroll() {
    if (autoScrollTimer_ && m_hWnd) KillTimer(m_hWnd, AutoScrollTimer);
    autoScrollTimer_ = 0;
}

LRESULT TkListBaseC::OnTimer(WPARAM id, LPARAM) {
    if (id == EditTimer) {
        // Windows timers repeat, so this one is killed on its first tick.
        CancelLabelEditTimer();
        // The focus may have moved during the delay; then no edit opens.
        if (editCandidate_ >= 0 && editCandidate_ == focus_) EditLabel(editCandidate_, clickedColumn_);
        return 0;
    }
    if (id == TypeAheadTimer) {
        // One tick clears the mark and the next, if no key came between, ends the search. With
        // ticks every 250 ms, that is about 250 to 500 ms after the last key.
        if (!searchActive_ || !searchKeySeen_)
            EndTypeAhead();
        else
            searchKeySeen_ = false;
        return 0;
    }
    if (id == AutoScrollTimer) {
        if (!itemDragStarted_ || GetItemCount() <= 2) return 0;
        POINT point;
        // A timer message does not carry the pointer's position, so it is fetched in screen
        // coordinates and converted.
        GetCursorPos(&point);
        ScreenToClient(m_hWnd, &point);
        UINT flags = 0;
        const std::int32_t item = HitTest(point.x, point.y, &flags, nullptr);
        RECT area;
        GetItemArea(&area);
        const std::int32_t last = GetLastFullyVisible(TRUE);
        // Scrolls one step up over the top row, or one step down over or below the last fully
        // visible row, while there are rows left that way. The drop highlight is taken off before
        // the rows move.
        if (item == topIndex_ && topIndex_ > 0) {
            SetDropHighlight(-1);
            ScrollVert(-1, FALSE);
        } else if (((item >= last && item >= 0) || point.y >= area.bottom) && last < GetItemCount() - 1) {
            SetDropHighlight(-1);
            ScrollVert(1, FALSE);
        }
        return 0;
    }
    return Default();
}

} // namespace vq
