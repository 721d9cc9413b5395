/*
 * Keeps the focus window and the active window in the shared window-manager state and sends the
 * messages that announce a change of either. SetFocus climbs to the focus window's top-level
 * window and activates it through SetActiveWindow, which ends by passing the desktop's keyboard to
 * that window's widget. Each handle is stored before its messages go out and compared again after
 * them, because a handler may have moved the focus or activation meanwhile.
 */
#include "platform/gui/WindowManagerState.h"

#include "platform/gui/WindowWidget.h"

namespace vq {

using namespace wm;

namespace wm {

void GiveDesktopKeyboard(const WindowRecord& record) {
    if (record.widget && !record.IsChild() && record.widget->isVisible()) record.widget->activateWindow();
}

} // namespace wm

HWND SetFocus(HWND window) {
    auto& m = M();
    const HWND old = m.focus;
    if (window && !Live(window)) return 0;
    if (window == old) return old;
    m.focus = window;
    if (old && Live(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(window), 0);
    if (window && m.focus == window) {
        HWND top = window;
        while (Live(top) && Live(top)->IsChild())
            top = Live(top)->parent;
        // A window that a modal dialog disabled stays inactive: the dialog keeps the activation
        // until it ends and hands it to that window, which then looks and is active.
        if (m.active != top && IsWindowEnabled(top)) SetActiveWindow(top);
        // A WM_ACTIVATE handler may have set the focus itself; its nested call has then announced
        // the new focus window, so this one stays silent.
        if (m.focus == window) SendMessage(window, WM_SETFOCUS, WPARAM(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return M().focus;
}

HWND SetActiveWindow(HWND window) {
    auto& m = M();
    const HWND old = m.active;
    if (window == old || (window && !Live(window))) return old;
    m.active = window;
    if (old && Live(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(window));
    }
    if (window && m.active == window) {
        SendMessage(window, WM_NCACTIVATE, TRUE, 0);
        SendMessage(window, WM_ACTIVATE, WA_ACTIVE, LPARAM(old));
    }
    // The record is looked up afresh, as the handlers above may have destroyed the window.
    if (const WindowRecord* r = Live(window); r && m.active == window) GiveDesktopKeyboard(*r);
    return old;
}

HWND GetActiveWindow() {
    return M().active;
}

BOOL SetForegroundWindow(HWND window) {
    const WindowRecord* r = Live(window);
    if (!r) return FALSE;
    while (r->IsChild())
        if (const WindowRecord* parent = Live(r->parent)) r = parent;
        else break;
    SetActiveWindow(r->handle);
    return TRUE;
}

HWND GetForegroundWindow() {
    return M().active;
}

void DeactivateApplication() {
    ReleaseCapture();
    SetActiveWindow(0);
}

} // namespace vq
