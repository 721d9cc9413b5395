#include "platform/gui/WindowManagerState.h"

#include "platform/gui/Help.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Menu.h"
#include "platform/gui/SystemColours.h"
#include "platform/gui/WindowWidget.h"

#include <algorithm>
#include <cstring>

namespace vq {

using namespace wm;

namespace {

HBRUSH ClassBrush(const WindowClass& c) {
    const auto value = reinterpret_cast<std::uintptr_t>(c.background);
    // A small value is a system colour index plus one.
    if (value > 0 && value <= std::uintptr_t(kSystemColourCount)) return GetSysColorBrush(int(value) - 1);
    return c.background;
}

} // namespace

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = Live(window);
    if (!r) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) r->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return 0;
        RECT client = ClientArea(r->style, r->exStyle, *rect);
        if (!r->IsChild() && GetMenu(window))
            client.top = std::min(client.bottom, client.top + GetSystemMetrics(SM_CYMENU));
        *rect = ReserveScrollBars(*r, client);
        return 0;
    }
    case WM_NCPAINT:
        if (!(r->style & WS_VISIBLE)) return 0;
        DrawFrame(*r, NcPaintRegion(*r, wParam));
        return 0;
    case WM_NCACTIVATE:
        r->captionActive = wParam != 0;
        if (r->style & WS_VISIBLE) {
            r->frameDirty = true;
            SchedulePump();
        }
        return TRUE;
    case WM_NCHITTEST: {
        const POINT origin = WindowScreenOrigin(*r);
        return HitTestFrame(*r, POINT{GET_X_LPARAM(lParam) - origin.x, GET_Y_LPARAM(lParam) - origin.y});
    }
    case WM_NCLBUTTONDOWN:
        StartFrameCommand(window, int(wParam), lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A bar's arrows and page areas take every press, however quick.
        if (wParam == HTHSCROLL || wParam == HTVSCROLL) StartFrameCommand(window, int(wParam), lParam);
        return 0;
    case WM_SYSCOMMAND:
        RunSystemCommand(window, UINT(wParam), lParam);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && std::exchange(M().altAlone, false)) SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        M().altAlone = false;
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(static_cast<unsigned char>(wParam)));
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(*r->windowClass);
        if (!brush) return 0;
        RECT all{0, 0, r->client.Width(), r->client.Height()};
        FillRect(reinterpret_cast<HDC>(wParam), &all, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SETTEXT:
        r->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if ((r->style & WS_CAPTION) == WS_CAPTION && (r->style & WS_VISIBLE)) {
            r->frameDirty = true;
            SchedulePump();
        }
        if (r->widget && !r->IsChild()) r->widget->setWindowTitle(QString::fromUtf8(r->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) return 0;
        const std::size_t n = std::min(r->text.size(), std::size_t(wParam) - 1);
        std::memcpy(out, r->text.data(), n);
        out[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(r->text.size());
    case WM_SETICON: {
        if (wParam > ICON_BIG) return 0;
        const LPARAM old = std::exchange(r->icons[wParam], lParam);
        r->frameDirty = true;
        SchedulePump();
        return old;
    }
    case WM_GETICON:
        return wParam <= ICON_BIG ? r->icons[wParam] : 0;
    case WM_CANCELMODE:
        // Whatever the window was tracking ends: a menu's loop, and the capture that a move, a
        // size or a scroll bar held.
        EndMenu();
        if (M().capture == window) ReleaseCapture();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsWithin(M().focus, window)) SetFocus(window);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        if (!(pos->flags & kClientUnsized))
            SendMessage(window, WM_SIZE, SizeKind(r->style), MAKELPARAM(r->client.Width(), r->client.Height()));
        if (!(pos->flags & kClientUnmoved) && (r = Live(window)))
            SendMessage(window, WM_MOVE, 0,
                        MAKELPARAM(r->rect.left + r->client.left, r->rect.top + r->client.top));
        return 0;
    }
    case WM_RBUTTONUP: {
        // Releasing the right button asks for the context menu at that point of the screen.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &p);
        SendMessage(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        // A child without a menu of its own lets its parent offer one.
        return r->IsChild() ? SendMessage(r->parent, message, wParam, lParam) : 0;
    case WM_HELP:
        // The nearest parent that offers help gives it.
        return r->IsChild() ? SendMessage(r->parent, message, wParam, lParam) : 0;
    case WM_MOUSEWHEEL:
        // A child that leaves the wheel alone lets its parent scroll; the point is on the screen,
        // so the message goes up as it came.
        return r->IsChild() ? SendMessage(r->parent, message, wParam, lParam) : 0;
    case WM_MOUSEACTIVATE:
        // The parent decides first, so a container can keep its children from activating it.
        if (r->IsChild())
            if (const LRESULT answer = SendMessage(r->parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (r->IsChild() && SendMessage(r->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        r = Live(window);
        const int hit = std::int16_t(LOWORD(std::uintptr_t(lParam)));
        if (!r || hit == HTERROR) return FALSE;
        if (hit == HTCLIENT) {
            if (!r->windowClass->cursor) return FALSE;
            SetCursor(r->windowClass->cursor);
            return TRUE;
        }
        SetCursor(LoadCursor(FrameCursor(hit)));
        return TRUE;
    }
    default:
        return 0;
    }
}

} // namespace vq
