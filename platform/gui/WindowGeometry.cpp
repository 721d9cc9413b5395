/*
 * Keeps each window's place, size, stacking order, visibility and show state in its WindowRecord,
 * and mirrors them to the Qt widget behind it. A child's rect is relative to its parent's client
 * area and a top-level window's to the screen, while client is relative to the window's own
 * top-left corner; the coordinate functions add these offsets up the parent chain. SetWindowPos,
 * MoveWindow and the show-state changes all go through ApplyWindowPos, which stores the new rect
 * and derives the rest from it. Sending a message runs window code that may destroy the window, so
 * handles are looked up again with Live after many of the sends.
 */
#include "platform/gui/WindowManagerState.h"

#include "platform/gui/Desktop.h"
#include "platform/gui/WindowWidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace vq {

using namespace wm;

namespace wm {

// Minimised wins when both bits are set, because a maximised window keeps WS_MAXIMIZE while it is
// minimised.
WPARAM SizeKind(DWORD style) {
    if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
    return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void Recompute(WindowRecord& record) {
    // The whole window goes in, moved to 0,0, and the handler shrinks it in place, so client comes
    // back in window coordinates. If the handler leaves {4, 24, 196, 96} of a 200 by 100 window,
    // the client area is 192 by 72.
    RECT r{0, 0, record.rect.Width(), record.rect.Height()};
    SendMessage(record.handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    record.client = r;
}

void PlaceWidget(WindowRecord& record) {
    if (!record.widget) return;
    RECT r = record.rect;
    // The widget is placed from the parent's window corner, not its client corner, so the parent's
    // frame is added. A child at 10,10 under a client area that starts at 4,24 goes to 14,34.
    if (record.IsChild())
        if (WindowRecord* parent = Live(record.parent))
            r = OffsetRectBy(r, parent->client.left, parent->client.top);
    record.widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (record.qtControl)
        record.qtControl->setGeometry(record.client.left, record.client.top, record.client.Width(),
                                      record.client.Height());
}

void SetVisible(WindowRecord& record, bool visible) {
    // A held bit still counts as shown: ShowWindow ends the hold either way.
    if (std::exchange(record.visibilityHeld, false)) record.style |= WS_VISIBLE;
    // Read after the held bit has been turned back into WS_VISIBLE, so hiding a held window runs
    // the full hide below.
    const bool was = (record.style & WS_VISIBLE) != 0;
    if (was == visible) return;
    // Sent before the style bit changes: a handler that asks IsWindowVisible still gets the old
    // state.
    SendMessage(record.handle, WM_SHOWWINDOW, visible, 0);
    if (visible)
        record.style |= WS_VISIBLE;
    else
        record.style &= ~WS_VISIBLE;
    if (record.widget) record.widget->setVisible(visible);
    // A window made active while hidden takes the desktop's keyboard once it shows.
    if (visible && M().active == record.handle) GiveDesktopKeyboard(record);
    if (visible) {
        record.frameDirty = true;
        InvalidateRect(record.handle, nullptr, TRUE);
    }
}

} // namespace wm

namespace {

// WindowFromPoint passes over transparent children to what lies beneath; ChildWindowFromPoint
// returns them.
enum class Transparent { Hit, PassedOver };

HWND ChildAt(WindowRecord& parent, POINT client, Transparent transparent) {
    // The list runs from the topmost child down, as HWND_TOP inserts at its front, so the first
    // match is the one on top. Both the point and the child rects are in the parent's client
    // coordinates.
    for (HWND h : parent.children) {
        WindowRecord* c = Live(h);
        if (!c || !(c->style & WS_VISIBLE) || !c->rect.Contains(client.x, client.y)) continue;
        if (transparent == Transparent::PassedOver && c->IsTransparent()) continue;
        return h;
    }
    return 0;
}

} // namespace

POINT WindowScreenOrigin(const WindowRecord& record) {
    POINT p{record.rect.left, record.rect.top};
    const WindowRecord* r = &record;
    // Each step up adds the parent's corner and the offset of its client area. A child at 10,20 in
    // a top-level window at 100,50 whose client area starts at 4,24 gives 114,94. The walk ends at
    // a top-level window, whose rect is already in screen coordinates.
    while (r->IsChild()) {
        const WindowRecord* parent = Live(r->parent);
        if (!parent) break;
        p.x += parent->rect.left + parent->client.left;
        p.y += parent->rect.top + parent->client.top;
        r = parent;
    }
    return p;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    // A null handle stands for the screen and leaves its origin at 0,0. With client origins 104,74
    // and 50,60 the shift is 54,14, so the point 1,2 becomes 55,16. The shift is also returned, dx
    // in the low word and dy in the high one.
    POINT origin{0, 0};
    if (from) ClientToScreen(from, &origin);
    POINT target{0, 0};
    if (to) ClientToScreen(to, &target);
    const std::int32_t dx = origin.x - target.x, dy = origin.y - target.y;
    for (UINT i = 0; i < count; ++i)
        points[i].x += dx, points[i].y += dy;
    return int(MAKELPARAM(dx, dy));
}

bool ApplyWindowPos(WINDOWPOS& pos) {
    const HWND window = pos.hwnd;
    WindowRecord* r = Live(window);
    if (!r) return false;
    const UINT flags = pos.flags;
    // The kept values are filled in because the handler sees them and the new rect is built from
    // pos alone.
    if (flags & SWP_NOMOVE) pos.x = r->rect.left, pos.y = r->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = r->rect.Width(), pos.cy = r->rect.Height();
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler may have destroyed the window, and then the old record pointer must not be used.
    if (!(r = Live(window))) return false;
    // A window placed after itself is left where it is: once erased from the list it would not be
    // found, and would land at the front.
    if (!(flags & SWP_NOZORDER) && pos.hwndInsertAfter != window) {
        auto& siblings = SiblingsOf(*r);
        std::erase(siblings, window);
        if (pos.hwndInsertAfter == HWND_TOP) {
            siblings.insert(siblings.begin(), window);
        } else if (pos.hwndInsertAfter == HWND_BOTTOM) {
            siblings.push_back(window);
        } else {
            // The window goes right behind the named sibling, or to the front if that is not in
            // the list. With A, B, C, placing C after A gives A, C, B.
            auto after = std::find(siblings.begin(), siblings.end(), pos.hwndInsertAfter);
            siblings.insert(after == siblings.end() ? siblings.begin() : after + 1, window);
        }
        RestackWidgets(siblings);
    }
    // Sizes are held between 0 and 16384, so a width of -5 becomes 0 and 20000 becomes 16384.
    const RECT rect{pos.x, pos.y, pos.x + std::clamp(pos.cx, 0, 1 << 14),
                    pos.y + std::clamp(pos.cy, 0, 1 << 14)};
    const bool moved = rect.left != r->rect.left || rect.top != r->rect.top;
    const bool sized = rect.Width() != r->rect.Width() || rect.Height() != r->rect.Height();
    // Taken before the rect is overwritten; it is compared with the new client area further down
    // to set the two client flags.
    const RECT clientBefore = OffsetRectBy(r->client, r->rect.left, r->rect.top);
    r->rect = rect;
    // SWP_FRAMECHANGED forces this at an unchanged size, since a style change alone can alter the
    // client area. The children's widgets are placed again because their positions include the
    // client area's offset.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        r->image.Resize(rect.Width(), rect.Height());
        Recompute(*r);
        for (HWND child : r->children)
            PlaceWidget(*Live(child));
        r->frameDirty = true;
        if (!(flags & SWP_NOREDRAW)) InvalidateRect(window, nullptr, TRUE);
    }
    // The old picture is not carried to the new place: the whole window draws itself again.
    if ((flags & SWP_NOCOPYBITS) && !(flags & SWP_NOREDRAW)) {
        r->frameDirty = true;
        InvalidateRect(window, nullptr, TRUE);
    }
    PlaceWidget(*r);
    // The flags now report what happened rather than what was asked: a move to the same place
    // comes back with SWP_NOMOVE. If only the height grows and the frame stays as thick,
    // kClientUnmoved is set and kClientUnsized is not.
    pos.flags = flags & ~(SWP_NOMOVE | SWP_NOSIZE);
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    // A new frame may change the client area of a window that kept its size and place.
    const RECT clientAfter = OffsetRectBy(r->client, r->rect.left, r->rect.top);
    if (clientAfter.Width() == clientBefore.Width() && clientAfter.Height() == clientBefore.Height())
        pos.flags |= kClientUnsized;
    if (clientAfter.left == clientBefore.left && clientAfter.top == clientBefore.top)
        pos.flags |= kClientUnmoved;
    // Visibility changes last, so the window appears at its final place and size.
    if (flags & SWP_SHOWWINDOW) SetVisible(*r, true);
    if (flags & SWP_HIDEWINDOW) SetVisible(*r, false);
    return Live(window) != nullptr;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t cx,
                  std::int32_t cy, UINT flags) {
    // One WINDOWPOS serves both messages, so WM_WINDOWPOSCHANGED carries the handler's edits and
    // the flags ApplyWindowPos rewrote.
    WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
    if (!ApplyWindowPos(pos)) return FALSE;
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A child placed without SWP_NOACTIVATE is told, as the system tells an MDI child, so it can
    // hand the focus to whatever it shows.
    if (!(flags & SWP_NOACTIVATE) && IsWindow(window) && (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD))
        SendMessage(window, WM_CHILDACTIVATE, 0, 0);
    return TRUE;
}

BOOL MoveWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                BOOL repaint) {
    // The 0 for insertAfter is ignored because of SWP_NOZORDER.
    return SetWindowPos(window, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

namespace {

// The screen's work area as the desktop gives it to a window that is maximised there.
RECT WorkArea(const WindowRecord& r) {
    const QScreen* screen = r.widget && r.widget->screen() ? r.widget->screen() : QGuiApplication::primaryScreen();
    // Without a screen the window's own rect is returned, so maximising leaves it in place.
    if (!screen) return r.rect;
    const QRect area = screen->availableGeometry();
    // Computed from width and height because QRect::right() is the last pixel inside, while a
    // RECT's right edge lies one past it: 1919 against 1920 for a 1920-wide area at 0.
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// A top-level window minimised without a window manager to iconify it: its caption and frame, in
// a row along the bottom of the work area, to the right of the strips already there.
constexpr int kMinimizedWidth = 160;

RECT MinimizedStrip(const WindowRecord& r) {
    const RECT area = WorkArea(r);
    const int height = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    int left = area.left;
    // The list is not sorted by position, so it is scanned again after each step until a pass
    // finds the slot free. With strips at 0 and 160 the next one starts at 320.
    for (bool taken = true; taken && left + kMinimizedWidth <= area.right;) {
        taken = false;
        for (const HWND other : M().topLevels) {
            const WindowRecord* o = Live(other);
            // The window itself is skipped: its minimizedFrom is already set by now, and it would
            // otherwise block the slot it stands at.
            if (o && o != &r && o->minimizedFrom && (o->style & WS_VISIBLE) && o->rect.left == left) {
                left += kMinimizedWidth;
                taken = true;
            }
        }
    }
    return {left, area.bottom - height, left + kMinimizedWidth, area.bottom};
}

// Minimising, maximising and restoring a top-level window, the desktop's way: the window manager
// iconifies the window and Qt shows it again, and a maximised window covers the screen's work area.
// Without a window manager nothing would iconify it: the layer shrinks it to a strip of its
// caption, whose buttons restore, maximise and close it. A maximised window that was minimised
// comes back maximised.
void ChangeShowState(WindowRecord& r, int command) {
    // Copied because the record may be gone after the calls below, when only the handle can be
    // tested.
    const HWND window = r.handle;
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    if (command == SW_MINIMIZE) {
        if (r.style & WS_MINIMIZE) return;
        const bool own = !DesktopIconifies();
        if (own) {
            // A maximised window already keeps its normal rect in restoreRect, which must survive.
            // minimizedFrom then holds the maximised rect, so a first restore returns to that and
            // a second to the normal one.
            if (!(r.style & WS_MAXIMIZE)) r.restoreRect = r.rect;
            r.minimizedFrom = r.rect;
        }
        r.style |= WS_MINIMIZE;
        if (own) {
            const RECT strip = MinimizedStrip(r);
            SetWindowPos(window, 0, strip.left, strip.top, strip.Width(), strip.Height(), kPlace);
        } else if (r.widget) {
            r.widget->showMinimized();
        }
        if (!Live(window)) return;
        r.frameDirty = true;
        SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    if (r.style & WS_MINIMIZE) {
        r.style &= ~WS_MINIMIZE;
        // A stored rect means the layer made the strip itself; without one the desktop iconified
        // the window and Qt brings it back.
        if (const std::optional<RECT> from = std::exchange(r.minimizedFrom, std::nullopt)) {
            if (!(r.style & WS_MAXIMIZE)) r.restoreRect.reset();
            SetWindowPos(window, 0, from->left, from->top, from->Width(), from->Height(), kPlace);
            if (!Live(window)) return;
        } else if (r.widget) {
            r.widget->showNormal();
        }
        r.frameDirty = true;
        InvalidateRect(window, nullptr, TRUE);
        SendMessage(window, WM_SIZE, SizeKind(r.style), MAKELPARAM(r.client.Width(), r.client.Height()));
        // One restore undoes one step, so a window that was maximised stays so. SW_MAXIMIZE
        // carries on below.
        if (command == SW_RESTORE) return;
    }
    if (command == SW_MAXIMIZE && !(r.style & WS_MAXIMIZE)) {
        r.restoreRect = r.rect;
        r.style |= WS_MAXIMIZE;
        const RECT area = WorkArea(r);
        SetWindowPos(window, 0, area.left, area.top, area.Width(), area.Height(), kPlace);
    } else if (command == SW_RESTORE && (r.style & WS_MAXIMIZE)) {
        r.style &= ~WS_MAXIMIZE;
        const RECT to = r.restoreRect.value_or(r.rect);
        r.restoreRect.reset();
        SetWindowPos(window, 0, to.left, to.top, to.Width(), to.Height(), kPlace);
    }
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    WindowRecord* r = Live(window);
    if (!r) return FALSE;
    if (command == SW_MINIMIZE || command == SW_MAXIMIZE || command == SW_RESTORE) {
        // Noted before the state change, whose messages may destroy the window; the caller is owed
        // the earlier visibility.
        const BOOL shown = (r->style & WS_VISIBLE) != 0;
        if (!r->IsChild()) ChangeShowState(*r, command);
        if (!Live(window)) return shown;
        // A minimised window does not take the activation.
        command = command == SW_MINIMIZE ? SW_SHOWNA : SW_SHOW;
    }
    const BOOL was = (r->style & WS_VISIBLE) != 0;
    SetVisible(*r, command != SW_HIDE);
    if (command == SW_HIDE && was && !r->IsChild() && M().active == window) {
        // The active window going out of sight hands the activation to its owner.
        const WindowRecord* owner = Live(r->parent);
        // For a top-level window parent is the owner. A hidden or missing owner leaves no window
        // active.
        SetActiveWindow(owner && (owner->style & WS_VISIBLE) ? r->parent : 0);
        if (!Live(window)) return was;
    }
    if (command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !r->IsChild() &&
        Live(window))
        SetActiveWindow(window);
    return was;
}

BOOL IsWindowVisible(HWND window) {
    // Every window up to the top-level one must be shown; a child whose parent is gone counts as
    // hidden.
    for (WindowRecord* r = Live(window); r; r = r->IsChild() ? Live(r->parent) : nullptr) {
        if (!(r->style & WS_VISIBLE)) return FALSE;
        if (!r->IsChild()) return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRecord* r = Live(window);
    if (!r) return FALSE;
    const BOOL wasDisabled = (r->style & WS_DISABLED) != 0;
    // WM_ENABLE is sent only on a real change. The result is the earlier disabled state, so
    // enabling a disabled window returns TRUE.
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable)
        r->style &= ~WS_DISABLED;
    else
        r->style |= WS_DISABLED;
    SendMessage(window, WM_ENABLE, WPARAM(enable), 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    WindowRecord* r = Live(window);
    return r && !(r->style & WS_DISABLED);
}

BOOL GetWindowRect(HWND window, RECT* out) {
    WindowRecord* r = Live(window);
    if (!r || !out) return FALSE;
    const POINT o = WindowScreenOrigin(*r);
    *out = {o.x, o.y, o.x + r->rect.Width(), o.y + r->rect.Height()};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* out) {
    WindowRecord* r = Live(window);
    if (!r || !out) return FALSE;
    *out = {0, 0, r->client.Width(), r->client.Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* p) {
    WindowRecord* r = Live(window);
    if (!r || !p) return FALSE;
    const POINT o = WindowScreenOrigin(*r);
    p->x += o.x + r->client.left;
    p->y += o.y + r->client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* p) {
    WindowRecord* r = Live(window);
    if (!r || !p) return FALSE;
    const POINT o = WindowScreenOrigin(*r);
    p->x -= o.x + r->client.left;
    p->y -= o.y + r->client.top;
    return TRUE;
}

HWND WindowFromPoint(POINT screen) {
    for (HWND top : M().topLevels) {
        WindowRecord* r = Live(top);
        if (!r || !(r->style & WS_VISIBLE) || !r->rect.Contains(screen.x, screen.y)) continue;
        // Down through the children under the point, each time the topmost one.
        HWND found = top;
        while (true) {
            // The point is converted afresh from the screen at each level, since every window has
            // its own client origin.
            POINT client = screen;
            ScreenToClient(found, &client);
            WindowRecord* current = Live(found);
            // Adding the client offset gives window coordinates, in which client is stored. A
            // point on the frame stops the descent, and the window itself is the answer.
            if (!current->client.Contains(client.x + current->client.left, client.y + current->client.top))
                break;
            const HWND child = ChildAt(*current, client, Transparent::PassedOver);
            if (!child) break;
            found = child;
        }
        return found;
    }
    return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    WindowRecord* r = Live(parent);
    // The right and bottom edges are outside: in a client area 100 wide, x = 99 is in and x = 100
    // returns 0. A point inside that meets no child returns the parent, and grandchildren are not
    // searched.
    if (!r || client.x < 0 || client.y < 0 || client.x >= r->client.Width() || client.y >= r->client.Height())
        return 0;
    const HWND child = ChildAt(*r, client, Transparent::Hit);
    return child ? child : parent;
}

} // namespace vq
