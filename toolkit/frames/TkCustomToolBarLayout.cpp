/*
 * Works out a custom tool bar's size and button positions, finds the button under a point and
 * reports the size to a rebar band. CalcFixedLayout and CalcDynamicLayout lead to CalcLayout,
 * which has CalcWrappedSize split the buttons into rows, then places them and stores the size for
 * the docking mode. WrapButtons makes the first split and BalanceRows evens it out; the result is
 * kept as TKBS_WRAPPED on the last button of each row but the final one. Placement and
 * ButtonFromPoint both read those marks, so they depend on an earlier wrapping pass. Calls without
 * LM_COMMIT outside a rebar answer from the stored sizes.
 */
#include "toolkit/frames/TkCustomToolBar.h"

#include "toolkit/frames/TkReBar.h"

#include <algorithm>

namespace vq {

namespace {

// Means no limit: wrapping to this width puts the buttons in one row unless together they are
// wider than 32767.
constexpr int kNoLength = 0x7FFF;
// A row owner in a rebar leaves the band's gripper and edges this much of the rebar's width.
constexpr int kReBarBandRoom = 12;

} // namespace

SIZE TkCustomToolBar::CalcFixedLayout(BOOL, BOOL horz) {
    // A length of -1 tells CalcLayout that no length was asked for. LM_COMMIT is absent, so a bar
    // outside a rebar gets back its stored size, or a standard button's size when it has nothing
    // to show.
    return CalcLayout(-1, horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
}

SIZE TkCustomToolBar::CalcDynamicLayout(int length, DWORD mode) {
    if (!(mode & LM_COMMIT)) {
        const bool dirty = ((mode & LM_HORZDOCK) && m_bDirtyHorz) || ((mode & LM_VERTDOCK) && m_bDirtyVert) ||
                           ((mode & LM_MRUWIDTH) && m_bDirtyFloat);
        // A stale size is recomputed even on a mere query, and LM_COMMIT is added so that the
        // result is stored and the dirty flag cleared. Length 0 in the vertical case makes a row
        // owner look up the height of its dock bar.
        if (dirty) return CalcLayout((mode & LM_VERTDOCK) ? 0 : kNoLength, mode | LM_COMMIT);
    } else {
        const bool horzLengthY = (mode & LM_HORZDOCK) && (mode & LM_LENGTHY);
        const bool vertWidth = (mode & LM_VERTDOCK) && !(mode & LM_LENGTHY);
        // A commit that gives a height to a horizontally docked bar, or a width to a vertically
        // docked one, goes to the base class instead of wrapping the buttons again.
        if (!horzLengthY && !vertWidth) return CalcLayout(length, mode);
    }
    return TkControlBar::CalcDynamicLayout(length, mode);
}

SIZE TkCustomToolBar::CalcLayout(int length, DWORD mode) {
    // Hidden buttons take no room: they leave the array for the call and return to their places.
    std::vector<std::pair<std::size_t, std::unique_ptr<TkStdBtn>>> hidden;
    // The index saved is the place in the full array, and the moved-from slots are erased only
    // after the loop, so the indices stay valid. A return added before the buttons are put back
    // would lose them.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->GetStyleWord() & TKBS_HIDDEN) hidden.emplace_back(i, std::move(m_buttons[i]));
    std::erase(m_buttons, nullptr);

    RECT inside{0, 0, 0, 0};
    TkControlBar::CalcInsideRect(inside, (mode & LM_HORZ) != 0,
                                 ((m_dwStyle & CBRS_ORIENT_VERT) | (mode & LM_VERTDOCK)) != 0);
    // The rectangle starts empty, so shrinking it by the borders turns it inside out and left
    // minus right is their sum. Borders of 3 on both sides give left 3, right -3 and an inset of
    // 6.
    const SIZE insets{inside.left - inside.right, inside.top - inside.bottom};
    const bool rowOwner = (m_dwExStyle & CBX_ROWOWNER) != 0;
    // In a rebar the bar lays itself out at every call, since its band asks for its size.
    TkReBar* const rebar = dynamic_cast<TkReBar*>(GetOwner());
    // A row owner fills its whole row, so the length passed in gives way to the parent's client
    // width, or, for a vertical bar with length 0, to the height of the first left or right dock
    // bar in the frame's list.
    if (rowOwner) {
        if (mode & LM_HORZDOCK) {
            RECT client{};
            GetClientRect(::vq::GetParent(m_hWnd), &client);
            length = client.Width() - (rebar ? kReBarBandRoom : 0);
        } else if ((mode & LM_VERTDOCK) && length == 0) {
            if (CFrameWnd* frame = GetDockingFrame())
                for (CControlBar* bar : frame->m_listControlBars) {
                    const UINT id = bar->GetDlgCtrlID();
                    if (id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT) {
                        RECT r;
                        GetWindowRect(bar->m_hWnd, &r);
                        length = r.Height();
                        break;
                    }
                }
        }
    }

    SIZE result;
    if (m_buttons.empty()) {
        result = {GetButtonWidth() + insets.cx, GetButtonHeight() + insets.cy};
        if (rowOwner && (mode & LM_HORZDOCK)) result.cx = length;
        if (rowOwner && (mode & LM_VERTDOCK)) result.cy = length;
    } else {
        // Only the wrapping uses the scaled length; a row owner's final size below takes the
        // unscaled one.
        int effective = (mode & LM_STRETCH) ? int(float(length) * m_fPctWidth) : length;
        if ((mode & LM_COMMIT) || rebar) {
            const BOOL vertical = !(mode & LM_HORZ);
            if (m_dwStyle & CBRS_SIZE_FIXED) length = effective = kNoLength;
            SetOrientation(m_dwStyle & CBRS_ORIENT_VERT);
            SIZE wrapped;
            const bool dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
            // The order of these tests decides which width counts: the remembered width when
            // LM_MRUWIDTH asks for it, then a given length less the borders, then the remembered
            // width of a floating bar. What remains becomes a single row or a single column.
            if (dynamic && (mode & LM_MRUWIDTH)) {
                wrapped = CalcWrappedSize(m_nMRUWidth, vertical);
            } else if (dynamic && effective != -1) {
                const BOOL byHeight = (mode & LM_LENGTHY) != 0;
                wrapped = CalcWrappedSize(effective - (byHeight ? insets.cy : insets.cx), byHeight);
            } else if (dynamic && (m_dwStyle & CBRS_FLOATING)) {
                wrapped = CalcWrappedSize(m_nMRUWidth, vertical);
            } else {
                wrapped = vertical ? CalcWrappedSize(0, TRUE) : CalcWrappedSize(kNoLength, FALSE);
            }

            // Positions are set after wrapping because the loop starts a new row wherever
            // CalcWrappedSize left TKBS_WRAPPED.
            std::int32_t x = inside.left, y = inside.top, rowHeight = 0;
            int rowStart = 0;
            const int count = GetButtonCount();
            for (int i = 0; i < count; ++i) {
                TkStdBtn& button = *m_buttons[std::size_t(i)];
                button.SetButtonPos(x, y);
                rowHeight = std::max(rowHeight, button.m_cy);
                if (button.GetStyleWord() & TKBS_WRAPPED) {
                    CentreRow(rowStart, i, rowHeight);
                    y += rowHeight;
                    x = inside.left;
                    rowHeight = 0;
                    rowStart = i + 1;
                    // The same gap is counted in CalcRowsSize, and the two must agree or the
                    // buttons would not fit the reported size. A separator width of 8 adds 5,
                    // since the division drops the remainder.
                    if (button.IsSeparator()) y += m_nSeparatorWidth * 2 / 3;
                } else {
                    x += button.m_cx;
                }
            }
            // The final row carries no wrap mark, so the loop has not centred it.
            CentreRow(rowStart, count - 1, rowHeight);
            SIZE total{wrapped.cx + insets.cx, wrapped.cy + insets.cy};

            TkStdBtn& last = *m_buttons.back();
            if (mode & LM_HORZDOCK) {
                if (rowOwner) {
                    total.cx = length;
                    // A caption button in last place moves to the far end of the row, 2 short of
                    // the edge: with length 400 and width 20 it lands at x 378.
                    if (last.m_nKind == TKBK_CAPTION) last.SetButtonPos(length - last.m_cx - 2, last.m_y);
                }
                m_bDirtyHorz = FALSE;
                m_szHorz = m_szMRUHorzDock = total;
            } else if (mode & LM_VERTDOCK) {
                if (rowOwner) {
                    // This reads the height the wrapped buttons need, so it has to come before
                    // total.cy is replaced by the length of the dock.
                    if (!(mode & LM_LENGTHY) && (m_dwExStyle & CBX_TOOLBARLIKE)) total.cx = 2 * total.cy;
                    total.cy = length;
                    if (last.m_nKind == TKBK_CAPTION) last.SetButtonPos(last.m_x, length - last.m_cy - 2);
                }
                m_bDirtyVert = FALSE;
                m_szVert = m_szMRUVertDock = total;
            } else {
                m_szMRUFloat = total;
                // The width is remembered only when the caller did not ask by height, so sizing by
                // height does not change what later LM_MRUWIDTH calls use.
                if (!(mode & LM_LENGTHY)) m_nMRUWidth = total.cx;
                m_bDirtyFloat = FALSE;
                m_szFloat = total;
            }
        }
        result = (mode & LM_HORZDOCK) ? m_szHorz : (mode & LM_VERTDOCK) ? m_szVert : m_szFloat;
    }
    // Only the returned size is reduced for a floating bar; the stored sizes keep their full
    // value, so repeated queries do not shrink it further.
    if (IsFloating()) result.cx -= 2, result.cy -= 2;
    // Going up through the indices restores the order. If B and D of A B C D are hidden, B goes
    // back at 1, giving A B C, and D at 3.
    for (auto& [index, button] : hidden)
        m_buttons.insert(m_buttons.begin() + std::ptrdiff_t(index), std::move(button));
    UpdateReBarBand(rebar, result);
    return result;
}

SIZE TkCustomToolBar::CalcWrappedSize(std::int32_t length, BOOL lengthIsHeight) {
    const int count = GetButtonCount();
    std::int32_t minWidth = GetButtonWidth(), maxWidth = GetButtonWidth();
    if (count > 0) {
        minWidth = maxWidth = m_buttons.front()->m_cx;
        for (const auto& button : m_buttons) {
            minWidth = std::min(minWidth, button->m_cx);
            maxWidth = std::max(maxWidth, button->m_cx);
        }
    }
    std::vector<RowInfo> rows(std::size_t(std::max(count, 1)));
    int rowCount = 0;
    if (!lengthIsHeight) {
        // The width is raised to that of the widest button so that each button fits in a row.
        rowCount = WrapButtons(std::max(length, maxWidth), rows);
    } else {
        const std::int32_t step = GetButtonWidth();
        const std::int32_t wanted = length / GetButtonHeight();
        std::int32_t width = minWidth;
        // The first guess spreads the buttons over the rows that fit in the height. Ten buttons of
        // 23 by 22 for height 66 give 3 rows and width 76. That holds only three to a row, so four
        // rows of height 88 result, and the widening loop below goes to 99, where three rows fit
        // exactly.
        if (wanted != 0 && count * step / wanted > minWidth) width = count * step / wanted;
        rowCount = WrapButtons(width, rows);
        std::int32_t height = CalcRowsSize(rowCount, rows).cy;
        if (height < length) {
            while (width > minWidth) {
                const std::int32_t narrower = std::max(width - step, minWidth);
                rowCount = WrapButtons(narrower, rows);
                height = CalcRowsSize(rowCount, rows).cy;
                if (height > length) {
                    // The narrower try has overwritten rows, so the last width that fitted is
                    // wrapped again before leaving the loop.
                    rowCount = WrapButtons(width, rows);
                    break;
                }
                width = narrower;
                if (height == length) break;
            }
        } else if (length > 0) {
            // No height asked (0) keeps the narrowest width: one column.
            while (height > length && rowCount > 1) {
                width += step;
                rowCount = WrapButtons(width, rows);
                height = CalcRowsSize(rowCount, rows).cy;
            }
        }
    }
    // Balancing moves the row ends, so it must come before the wrap marks are set. The old marks
    // are then cleared from all buttons in the array, since a row may have ended elsewhere last
    // time.
    BalanceRows(rowCount, rows);
    for (auto& button : m_buttons)
        button->SetStyleWord(button->GetStyleWord() & ~DWORD(TKBS_WRAPPED));
    for (int r = 0; r + 1 < rowCount; ++r) {
        TkStdBtn& last = *m_buttons[std::size_t(rows[std::size_t(r)].last)];
        last.SetStyleWord(last.GetStyleWord() | TKBS_WRAPPED);
    }
    return CalcRowsSize(rowCount, rows);
}

int TkCustomToolBar::WrapButtons(std::int32_t length, std::vector<RowInfo>& rows) {
    const int count = GetButtonCount();
    rows.assign(std::size_t(std::max(count, 1)), RowInfo{});
    if (count == 0) return 0;
    // A row may run over the asked length by up to 2 before it is broken.
    const std::int32_t limit = length + 2;
    auto width = [this](int i) { return m_buttons[std::size_t(i)]->m_cx; };
    auto isSeparator = [this](int i) { return m_buttons[std::size_t(i)]->IsSeparator(); };
    int rowCount = 0, start = 0, i = 0;
    std::int32_t running = 0;
    while (i < count) {
        if (running + width(i) <= limit) {
            running += width(i);
            ++i;
            continue;
        }
        int separator = -1;
        // The search starts at the button that did not fit, so a separator that overflows can
        // itself end the row. With widths 23, 23, separator 8, 23, 23 and length 90, the last
        // button would reach 100, over the limit of 92, so the row ends at the separator and the
        // scan restarts at the fourth button.
        for (int j = i; j >= start && separator < 0; --j)
            if (isSeparator(j)) separator = j;
        if (separator >= 0) {
            rows[std::size_t(rowCount++)] = {separator, TRUE, 0, 0};
            start = i = separator + 1;
            running = 0;
        } else if (i > start) {
            // Without a separator to break at, the row ends just before the button that did not
            // fit, which is then tried again at the start of the next row.
            rows[std::size_t(rowCount++)] = {i - 1, FALSE, 0, 0};
            start = i;
            running = 0;
        } else {
            // Too wide on its own: it keeps the row, and takes no room from the buttons after it.
            ++i;
        }
    }
    if (start < count) rows[std::size_t(rowCount++)] = {count - 1, FALSE, 0, 0};
    int first = 0;
    for (int r = 0; r < rowCount; ++r) {
        RowInfo& row = rows[std::size_t(r)];
        for (int j = first; j <= row.last; ++j) {
            // A separator at the end of a row becomes the gap below it, so it adds nothing to the
            // width, though its height still counts.
            if (!(row.endsAtSeparator && j == row.last)) row.width += width(j);
            row.height = std::max(row.height, m_buttons[std::size_t(j)]->m_cy);
        }
        first = row.last + 1;
    }
    return rowCount;
}

SIZE TkCustomToolBar::CalcRowsSize(int rowCount, const std::vector<RowInfo>& rows) const {
    SIZE size{0, 0};
    for (int r = 0; r < rowCount; ++r) {
        const RowInfo& row = rows[std::size_t(r)];
        size.cx = std::max(size.cx, row.width);
        size.cy += row.height + (row.endsAtSeparator ? m_nSeparatorWidth * 2 / 3 : 0);
    }
    return size;
}

BOOL TkCustomToolBar::CascadeAllows(int row, int rowCount, std::vector<RowInfo>& rows) {
    // Row `row` has just been given a trailing group of the row above it; it may keep it when it can
    // pass its own trailing group on under the same rule.
    if (row + 1 >= rowCount || !rows[std::size_t(row)].endsAtSeparator) return FALSE;
    RowInfo& here = rows[std::size_t(row)];
    // The row above has already given up its group, so this start takes in the buttons just
    // received. The caller must therefore move the row end before calling, and row must be at
    // least 1.
    const int start = rows[std::size_t(row - 1)].last + 1;
    std::int32_t sum = 0;
    int found = -1;
    for (int j = here.last - 1; j >= start && found < 0; --j) {
        // The sum includes the separator found, which becomes the row's uncounted end. It stands
        // in for the old end separator, which now lies inside the next row and counts there, so
        // both are taken as equally wide.
        sum += m_buttons[std::size_t(j)]->m_cx;
        if (m_buttons[std::size_t(j)]->IsSeparator()) found = j;
    }
    if (found < 0) return FALSE;
    RowInfo& next = rows[std::size_t(row + 1)];
    if (next.width + sum < here.width) return TRUE;
    // The move is only tried out: both rows are put back whatever the answer. Each call goes one
    // row further down, so the recursion ends at the last row at the latest.
    const RowInfo savedHere = here, savedNext = next;
    here.last = found;
    here.width -= sum;
    next.width += sum;
    const BOOL allowed = CascadeAllows(row + 1, rowCount, rows);
    here = savedHere;
    next = savedNext;
    return allowed;
}

void TkCustomToolBar::BalanceRows(int rowCount, std::vector<RowInfo>& rows) {
    if (rowCount <= 1) return;
    // Each move narrows the widest row; the cap only guards against a cycle of equal widths.
    for (int guard = 0; guard < GetButtonCount() * rowCount + 8; ++guard) {
        int widest = 0;
        // Of equally wide rows the lowest is taken, so that room opens below before the rows above
        // pass anything down.
        for (int r = 1; r < rowCount; ++r)
            if (rows[std::size_t(r)].width >= rows[std::size_t(widest)].width) widest = r;
        // Buttons move only downwards, so nothing can be done once the last row is the widest.
        if (widest == rowCount - 1) return;
        RowInfo& row = rows[std::size_t(widest)];
        RowInfo& next = rows[std::size_t(widest + 1)];
        const int start = widest == 0 ? 0 : rows[std::size_t(widest - 1)].last + 1;
        if (row.endsAtSeparator) {
            std::int32_t sum = 0;
            int found = -1;
            // The search begins before the separator that ends the row and looks for the one
            // before it; what lies between moves as one group. In a row of 23, 23, separator 8,
            // 23, 23 and its end separator, the width falls from 100 to 46 and the next row gains
            // 54.
            for (int j = row.last - 1; j >= start && found < 0; --j) {
                sum += m_buttons[std::size_t(j)]->m_cx;
                if (m_buttons[std::size_t(j)]->IsSeparator()) found = j;
            }
            // The row is a single group, and moving it would leave the row empty.
            if (found < 0) return;
            if (next.width + sum >= row.width) {
                // Moving it is still right when the next row can pass its own group on.
                const RowInfo savedRow = row, savedNext = next;
                row.last = found;
                row.width -= sum;
                next.width += sum;
                const BOOL allowed = CascadeAllows(widest + 1, rowCount, rows);
                row = savedRow;
                next = savedNext;
                if (!allowed) return;
            }
            row.last = found;
            row.width -= sum;
            next.width += sum;
            continue;
        }
        // The last button left in a row stays there.
        if (row.last == start) return;
        const std::int32_t lastWidth = m_buttons[std::size_t(row.last)]->m_cx;
        // When the next row would become at least as wide as this one, the move is made only if a
        // later row can take up the extra. The search runs down to the first row that ends at a
        // separator, or to the last row, and stops balancing if that row is the next one or has
        // too little room.
        if (row.width <= next.width + lastWidth) {
            int target = widest + 1;
            while (target < rowCount - 1 && !rows[std::size_t(target)].endsAtSeparator)
                ++target;
            if (target == widest + 1) return;
            if (row.width < rows[std::size_t(target)].width + lastWidth) return;
        }
        --row.last;
        row.width -= lastWidth;
        next.width += lastWidth;
    }
}

void TkCustomToolBar::CentreRow(int first, int last, std::int32_t rowHeight) {
    for (int i = first; i <= last; ++i) {
        TkStdBtn& button = *m_buttons[std::size_t(i)];
        // The shift is added to the current position, so it must run once after each placing; a
        // second run would move the button again. A button 16 high in a row of 22 moves down by 3.
        if ((button.GetStyleWord() & TKBS_CENTREVERT) && button.m_cy < rowHeight)
            button.SetButtonPos(button.m_x, button.m_y + (rowHeight - button.m_cy) / 2);
    }
}

int TkCustomToolBar::ButtonFromPoint(std::int32_t x, std::int32_t y, RECT* rect) const {
    const int count = GetButtonCount();
    // Outside a layout pass the hidden buttons are back in the array with old positions, so they
    // must be skipped here, both when finding the top of a row and when testing for a hit.
    auto visible = [this](int i) { return !(m_buttons[std::size_t(i)]->GetStyleWord() & TKBS_HIDDEN); };
    int i = 0;
    while (i < count) {
        int end = i;
        while (end < count - 1 && !(m_buttons[std::size_t(end)]->GetStyleWord() & TKBS_WRAPPED))
            ++end;
        int firstVisible = i;
        while (firstVisible <= end && !visible(firstVisible))
            ++firstVisible;
        if (firstVisible <= end) {
            // Every row counts one standard button high, whatever its buttons' heights.
            const std::int32_t top = m_buttons[std::size_t(firstVisible)]->m_y;
            // Rows run downwards, so a point above this row's top has missed the rows before it
            // and cannot lie in a later one.
            if (top > y) return -1;
            if (top + GetButtonHeight() < y) {
                i = end + 1;
                continue;
            }
            for (int j = i; j <= end; ++j) {
                if (!visible(j)) continue;
                const TkStdBtn& button = *m_buttons[std::size_t(j)];
                // Both edges count as inside, so an edge shared by two buttons belongs to the
                // earlier one: with buttons at 0 and 23, each 23 wide, x 23 hits the first.
                if (x < button.m_x || x > button.m_x + button.m_cx) continue;
                if (button.IsSeparator()) return -1;
                if (rect) *rect = button.GetBounds();
                return j;
            }
            return -1;
        }
        i = end + 1;
    }
    return -1;
}

void TkCustomToolBar::UpdateReBarBand(CWnd* rebar, SIZE size) {
    if (!rebar || !rebar->m_hWnd || !(m_dwExStyle & CBX_ROWOWNER)) return;
    const int count = int(rebar->SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFO band;
        band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
        if (!rebar->SendMessage(RB_GETBANDINFO, WPARAM(i), reinterpret_cast<LPARAM>(&band))) continue;
        // A band without minimum height is one the rebar sizes by itself.
        if (band.hwndChild != m_hWnd || band.cyMinChild == 0) continue;
        bool changed = false;
        if (band.cyMinChild != UINT(size.cy)) band.cyMinChild = UINT(size.cy), changed = true;
        // A width of zero or less leaves the band's minimum width as it was.
        if (size.cx > 0 && band.cxMinChild != UINT(size.cx)) band.cxMinChild = UINT(size.cx), changed = true;
        // With both sizes already right nothing is sent, so repeated layouts of the same size do
        // not disturb the rebar.
        if (!changed) return;
        // The mask is narrowed so that the band takes over only the sizes and its child window is
        // not set again.
        band.fMask = RBBIM_CHILDSIZE;
        rebar->SendMessage(RB_SETBANDINFO, WPARAM(i), reinterpret_cast<LPARAM>(&band));
        return;
    }
}

} // namespace vq
