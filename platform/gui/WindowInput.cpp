#include "platform/gui/WindowManagerState.h"

#include "platform/gui/Hooks.h"
#include "platform/gui/Icon.h"
#include "platform/gui/SentMessageInbox.h"
#include "platform/gui/SystemColours.h"
#include "platform/gui/WindowWidget.h"

#include <cstdlib>

namespace vq {

using namespace wm;

namespace {

bool IsMouseMessage(UINT m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}
bool IsButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}
bool IsNonClientButtonDown(UINT m) {
    return m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN;
}

void ReleaseCaptureFor(HWND newCapture) {
    auto& m = M();
    const HWND old = m.capture;
    m.capture = newCapture;
    if (old && old != newCapture) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(newCapture));
}

HWND ResolveInput(const QueueEntry& entry) {
    auto& m = M();
    if (IsMouseMessage(entry.message) && entry.message != WM_MOUSEWHEEL)
        return m.capture ? m.capture : WindowFromPoint(POINT{entry.point.x, entry.point.y});
    return m.focus ? m.focus : m.active;
}

void UpdateKeyState(const MSG& msg) {
    auto& keys = M().keys;
    auto press = [&](int vk) {
        keys[std::size_t(vk)] = std::uint8_t(0x80 | ((keys[std::size_t(vk)] & 1) ^ 1));
    };
    auto release = [&](int vk) { keys[std::size_t(vk)] &= 1; };
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || IsMouseMessage(msg.message))
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE)
            M().altAlone = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_MENU &&
                           !(msg.lParam & (1 << 30));
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        press(int(msg.wParam & 0xFF));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        release(int(msg.wParam & 0xFF));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press(VK_LBUTTON);
        break;
    case WM_LBUTTONUP:
        release(VK_LBUTTON);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(VK_RBUTTON);
        break;
    case WM_RBUTTONUP:
        release(VK_RBUTTON);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(VK_MBUTTON);
        break;
    case WM_MBUTTONUP:
        release(VK_MBUTTON);
        break;
    default:
        break;
    }
}

// A second press soon after and near the first on a window of a double-click class; outside the
// client area every window hears of double clicks.
void DetectDoubleClick(MSG& msg) {
    auto& m = M();
    const bool nonClient = IsNonClientButtonDown(msg.message);
    if (!nonClient && !IsButtonDown(msg.message)) return;
    WindowRecord* r = Live(msg.hwnd);
    const auto& last = m.lastClick;
    const bool repeat = last.message == msg.message && last.window == msg.hwnd &&
                        msg.time - last.time <= GetDoubleClickTime() &&
                        std::abs(msg.pt.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                        std::abs(msg.pt.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (repeat && r && (nonClient || (r->windowClass->style & CS_DBLCLKS))) {
        msg.message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        m.lastClick = {};
        return;
    }
    m.lastClick = {msg.message, msg.hwnd, msg.time, msg.pt};
}

HWND TopLevelOf(HWND window) {
    WindowRecord* r = Live(window);
    while (r && r->IsChild() && Live(r->parent))
        r = Live(r->parent);
    return r ? r->handle : 0;
}

// Before pointer input is handed out the window under it hears of it: a press in an inactive
// top-level window, or in any child window (which is never the active one itself), asks whether
// to activate and whether the press is eaten, and without capture every pointer message lets the
// window choose the cursor. False when the press is eaten.
bool AnnouncePointer(const MSG& msg, int hit, UINT message) {
    auto& m = M();
    if (IsButtonDown(message)) {
        const HWND top = TopLevelOf(msg.hwnd);
        if (top && (top != m.active || msg.hwnd != top)) {
            const LRESULT answer =
                SendMessage(msg.hwnd, WM_MOUSEACTIVATE, WPARAM(top), MAKELPARAM(hit, int(message)));
            if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && Live(top)) SetActiveWindow(top);
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return false;
        }
    }
    if (!m.capture && Live(msg.hwnd))
        SendMessage(msg.hwnd, WM_SETCURSOR, WPARAM(msg.hwnd), MAKELPARAM(hit, int(message)));
    return true;
}

} // namespace

namespace wm {

void EnsureResolver() {
    auto& m = M();
    if (m.resolverSet) return;
    MessageQueue::Current().SetTargetResolver(ResolveInput);
    m.resolverSet = true;
}

bool Complete(const QueueEntry& e, MSG* msg, bool removed) {
    // A wake for sent messages: the next look handles them.
    if (e.message == SentMessageInbox::kWakeMessage) return false;
    auto& m = M();
    int hit = HTNOWHERE;
    *msg = {e.target, e.message, e.wParam, e.lParam, e.time, POINT{e.point.x, e.point.y}};
    if (e.message == WM_TIMER) {
        auto it = m.timerProcs.find({e.target, e.wParam});
        msg->lParam = it == m.timerProcs.end() ? 0 : reinterpret_cast<LPARAM>(it->second);
    }
    if (e.input && IsMouseMessage(e.message) && e.message != WM_MOUSEWHEEL && msg->hwnd) {
        // The window says what lies under the point, unless it holds the capture; what is not its
        // client area it hears of as non-client input.
        hit = m.capture == msg->hwnd
                  ? HTCLIENT
                  : int(SendMessage(msg->hwnd, WM_NCHITTEST, 0, MAKELPARAM(msg->pt.x, msg->pt.y)));
        if (hit == HTCLIENT) {
            POINT p = msg->pt;
            ScreenToClient(msg->hwnd, &p);
            msg->lParam = MAKELPARAM(p.x, p.y);
        } else {
            msg->wParam = WPARAM(hit);
            msg->lParam = MAKELPARAM(msg->pt.x, msg->pt.y);
            msg->message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
        }
        if (removed && !AnnouncePointer(*msg, hit, e.message)) return false;
    }
    if (!removed) {
        CallInputHooks(*msg, hit, false);
        return true;
    }
    DetectDoubleClick(*msg);
    // The character of a key a hook threw away goes with it: it was queued right behind its key.
    const bool isChar = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (isChar && std::exchange(m.keyThrownAway, false)) return false;
    m.keyThrownAway = false;
    // Input a hook throws away never reaches the key-state table.
    if (CallInputHooks(*msg, hit, true)) {
        m.keyThrownAway = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
        return false;
    }
    m.messageTime = msg->time;
    m.messagePos = IsMouseMessage(e.message) ? msg->pt : m.cursor;
    UpdateKeyState(*msg);
    return true;
}

} // namespace wm

void PostInput(UINT message, WPARAM wParam, LPARAM lParam, POINT screen) {
    EnsureResolver();
    QueueEntry e;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    e.point = {screen.x, screen.y};
    e.targetOpen = true;
    e.input = true;
    MessageQueue::Current().Post(e);
}

void SetCursorPosition(POINT screen) {
    M().cursor = screen;
}

HWND SetCapture(HWND window) {
    auto& m = M();
    const HWND old = m.capture;
    if (!Live(window)) return old;
    ReleaseCaptureFor(window);
    return old;
}

BOOL ReleaseCapture() {
    ReleaseCaptureFor(0);
    return TRUE;
}

HWND GetCapture() {
    return M().capture;
}

std::int16_t GetKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    const std::uint8_t state = M().keys[std::size_t(key)];
    return std::int16_t((state & 0x80 ? 0xFF80 : 0) | (state & 1));
}

std::int16_t GetAsyncKeyState(int key) {
    return GetKeyState(key);
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = M().cursor;
    return TRUE;
}

// ---- Cursors ----

namespace {
// Qt's cursor shapes by value: arrow, I-beam, wait, cross, the four sizes, size-all, forbidden, hand.
constinit const CursorShape kCursors[] = {{0}, {4}, {3}, {2}, {8}, {7}, {6}, {5}, {9}, {14}, {13}};
} // namespace

HCURSOR LoadCursor(std::uintptr_t id) {
    switch (id) {
    case IDC_ARROW:
        return &kCursors[0];
    case IDC_IBEAM:
        return &kCursors[1];
    case IDC_WAIT:
        return &kCursors[2];
    case IDC_CROSS:
        return &kCursors[3];
    case IDC_SIZENWSE:
        return &kCursors[4];
    case IDC_SIZENESW:
        return &kCursors[5];
    case IDC_SIZEWE:
        return &kCursors[6];
    case IDC_SIZENS:
        return &kCursors[7];
    case IDC_SIZEALL:
        return &kCursors[8];
    case IDC_NO:
        return &kCursors[9];
    case IDC_HAND:
        return &kCursors[10];
    default:
        return id <= 0xFFFFFFFF ? LoadCursorResource(std::uint32_t(id)) : nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& m = M();
    const HCURSOR old = m.shownCursor;
    m.shownCursor = cursor;
    if (cursor && OnGuiThread())
        for (HWND top : m.topLevels)
            if (WindowRecord* r = Live(top); r && r->widget) r->widget->setCursor(QtCursorOf(cursor));
    return old;
}

HCURSOR GetCursor() {
    return M().shownCursor;
}

} // namespace vq
