#include "platform/gui/WindowManagerState.h"

#include "platform/gui/Menu.h"
#include "platform/gui/SentMessageInbox.h"
#include "platform/gui/WindowWidget.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace vq {

using namespace wm;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::atomic<HWND> nextHandle{0x10000};

void MakeWidget(WindowRecord& record) {
    if (!OnGuiThread()) return;
    QWidget* parentWidget = nullptr;
    if (record.IsChild())
        if (WindowRecord* parent = Live(record.parent)) parentWidget = parent->widget;
    auto* widget = new WindowWidget(record.handle, parentWidget);
    record.widget = widget;
    // The desktop finds and names a top-level window by its title, which WM_NCCREATE has set.
    if (!record.IsChild()) widget->setWindowTitle(QString::fromUtf8(record.text.c_str()));
    PlaceWidget(record);
    RestackWidgets(SiblingsOf(record));
}

void MarkDestroying(WindowRecord& record, HWND root) {
    record.destroying = true;
    record.destroyRoot = root;
    for (HWND child : record.children)
        if (WindowRecord* c = Live(child); c && !c->destroying) MarkDestroying(*c, root);
}

// A window cannot outlive its owner: the windows owned by the one going, or by any window inside
// it, go first, each with what it owns in turn.
void DestroyOwned(HWND window) {
    const std::vector<HWND> tops = M().topLevels;
    for (HWND h : tops)
        if (WindowRecord* r = Live(h); r && !r->destroying && r->parent && IsWithin(r->parent, window))
            DestroyWindow(h);
}

void Unlink(WindowRecord& record) {
    std::erase(SiblingsOf(record), record.handle);
    auto& q = MessageQueue::Current();
    for (std::uintptr_t id : record.timers)
        q.KillTimer(record.handle, std::uint32_t(id));
    auto& m = M();
    std::erase_if(m.timerProcs, [&](const auto& entry) { return entry.first.first == record.handle; });
    DestroySystemMenu(record.handle);
    {
        std::unique_lock lock(WindowOwners().mutex);
        WindowOwners().threads.erase(record.handle);
    }
    auto it = m.windows.find(record.handle);
    record.destroyed = true;
    if (record.dispatchDepth > 0) m.dying.push_back(std::move(it->second));
    m.windows.erase(it);
}

void DestroyTree(WindowRecord& record) {
    const HWND handle = record.handle;
    SendMessage(handle, WM_DESTROY, 0, 0);
    const std::vector<HWND> children = record.children;
    for (HWND child : children)
        // A child already being destroyed by a call of its own finishes there.
        if (WindowRecord* c = Live(child); c && c->destroyRoot == record.destroyRoot) DestroyTree(*c);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    Unlink(record);
}

} // namespace

BOOL RegisterClass(const WNDCLASS& wc) {
    if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc) return FALSE;
    auto& classes = M().classes;
    const std::string key = Lower(wc.lpszClassName);
    if (classes.count(key)) return FALSE;
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->windowExtra = wc.cbWndExtra;
    c->icon = wc.hIcon;
    c->smallIcon = wc.hIconSm;
    classes.emplace(key, std::move(c));
    return TRUE;
}

BOOL UnregisterClass(const char* name) {
    if (!name) return FALSE;
    auto& m = M();
    auto it = m.classes.find(Lower(name));
    if (it == m.classes.end()) return FALSE;
    for (const auto& [h, r] : m.windows)
        if (r->windowClass == it->second.get()) return FALSE;
    m.classes.erase(it);
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, std::int32_t x,
                    std::int32_t y, std::int32_t width, std::int32_t height, HWND parent,
                    std::uintptr_t menuOrId, void* param) {
    auto& m = M();
    auto cls = className ? m.classes.find(Lower(className)) : m.classes.end();
    if (cls == m.classes.end()) return 0;
    const bool child = IsChildStyle(style);
    if (child && !Live(parent)) return 0;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = 400, height = 300;
    width = std::clamp(width, 0, 1 << 14);
    height = std::clamp(height, 0, 1 << 14);

    auto record = std::make_unique<WindowRecord>();
    WindowRecord& r = *record;
    r.handle = nextHandle.fetch_add(4);
    r.windowClass = cls->second.get();
    r.proc = r.windowClass->proc;
    r.style = style & ~WS_VISIBLE;
    r.exStyle = exStyle;
    r.parent = parent;
    r.id = child ? menuOrId : 0;
    r.thread = CurrentThreadId();
    r.rect = {x, y, x + width, y + height};
    r.image.Resize(width, height);
    r.client = {0, 0, width, height};
    m.windows.emplace(r.handle, std::move(record));
    {
        std::unique_lock lock(WindowOwners().mutex);
        WindowOwners().threads[r.handle] = r.thread;
    }
    // A new child goes to the bottom of its siblings, a new top-level window to the top.
    if (child)
        Live(parent)->children.push_back(r.handle);
    else
        m.topLevels.insert(m.topLevels.begin(), r.handle);
    EnsureResolver();
    EnsureNotifier();
    // Other threads may send to the window from now on.
    SentMessageInbox::Current();

    const HWND handle = r.handle;
    CREATESTRUCT cs{param, menuOrId, parent, height, width, y, x, style, title, className, exStyle};
    if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(handle);
        return 0;
    }
    Recompute(r);
    MakeWidget(r);
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    if (!Live(handle)) return 0;
    SendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.client.Width(), r.client.Height()));
    SendMessage(handle, WM_MOVE, 0, MAKELPARAM(r.rect.left + r.client.left, r.rect.top + r.client.top));
    if (Live(handle) && (style & WS_VISIBLE)) {
        SetVisible(r, true);
        if (!child) SetActiveWindow(handle);
    }
    return Live(handle) ? handle : 0;
}

namespace {

// A window the activation may pass to: shown, taking input and not on its way out.
bool TakesActivation(HWND window) {
    const WindowRecord* r = Live(window);
    return r && !r->destroying && !r->IsChild() && (r->style & WS_VISIBLE) && !(r->style & WS_DISABLED);
}

// The owner, else the topmost window that is no tool window (a menu's popup, a tip).
HWND NextToActivate(HWND owner) {
    if (TakesActivation(owner)) return owner;
    for (const HWND window : M().topLevels)
        if (TakesActivation(window) && !(Live(window)->exStyle & WS_EX_TOOLWINDOW)) return window;
    return 0;
}

} // namespace

BOOL DestroyWindow(HWND window) {
    WindowRecord* r = Live(window);
    // A window already on its way out is not destroyed twice.
    if (!r || r->destroying) return FALSE;
    MarkDestroying(*r, window);
    DestroyOwned(window);
    auto& m = M();
    if (m.capture && IsWithin(m.capture, window)) ReleaseCapture();
    if (m.focus && IsWithin(m.focus, window)) m.focus = 0;
    const bool wasActive = m.active == window;
    const HWND owner = r->IsChild() ? 0 : r->parent;
    if (wasActive) m.active = 0;
    if (r->widget) {
        r->widget->hide();
        r->widget->deleteLater();
    }
    DestroyTree(*r);
    // The activation passes on when the active window goes, so that the window the user came from
    // takes the keyboard again: to its owner, else to the topmost window that may take it.
    if (wasActive && !m.active)
        if (const HWND next = NextToActivate(owner)) SetActiveWindow(next);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    if (Live(window)) return TRUE;
    std::shared_lock lock(WindowOwners().mutex);
    return WindowOwners().threads.count(window) != 0;
}

BOOL SetWindowContextHelpId(HWND window, DWORD helpId) {
    WindowRecord* r = Live(window);
    if (!r) return FALSE;
    r->contextHelpId = helpId;
    return TRUE;
}

DWORD GetWindowContextHelpId(HWND window) {
    WindowRecord* r = Live(window);
    return r ? r->contextHelpId : 0;
}

std::intptr_t GetWindowLongPtr(HWND window, int index) {
    WindowRecord* r = Live(window);
    if (!r) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<std::intptr_t>(r->proc);
    case GWLP_ID:
        return std::intptr_t(r->id);
    case GWL_STYLE:
        return std::intptr_t(r->style);
    case GWL_EXSTYLE:
        return std::intptr_t(r->exStyle);
    case GWLP_USERDATA:
        return r->userData;
    default:
        return 0;
    }
}

std::uintptr_t GetClassLongPtr(HWND window, int index) {
    const WindowRecord* r = Live(window);
    if (!r) return 0;
    if (index == GCLP_HICON) return reinterpret_cast<std::uintptr_t>(r->windowClass->icon);
    if (index == GCLP_HICONSM) return reinterpret_cast<std::uintptr_t>(r->windowClass->smallIcon);
    return 0;
}

std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value) {
    WindowRecord* r = Live(window);
    if (!r) return 0;
    const std::intptr_t old = GetWindowLongPtr(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (value) r->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        r->id = std::uintptr_t(value);
        break;
    case GWL_STYLE: {
        // Showing and hiding go through ShowWindow so that the widget follows. Taking the bit
        // off a shown window only holds back its frame painting; the window stays on screen
        // until the bit returns.
        const bool shown = (r->style & WS_VISIBLE) || r->visibilityHeld;
        const bool wanted = (DWORD(value) & WS_VISIBLE) != 0;
        r->visibilityHeld = shown && !wanted;
        r->style = (DWORD(value) & ~WS_VISIBLE) | (shown && wanted ? WS_VISIBLE : 0);
        break;
    }
    case GWL_EXSTYLE:
        r->exStyle = DWORD(value);
        break;
    case GWLP_USERDATA:
        r->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

int GetClassName(HWND window, char* out, int size) {
    WindowRecord* r = Live(window);
    if (!r || !out || size <= 0) return 0;
    const int n = std::min(int(r->windowClass->name.size()), size - 1);
    std::memcpy(out, r->windowClass->name.data(), std::size_t(n));
    out[n] = '\0';
    return n;
}

BOOL SetWindowText(HWND window, const char* text) {
    return Live(window) && SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND window, char* out, int size) {
    if (!Live(window) || !out || size <= 0) return 0;
    return int(SendMessage(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND window) {
    return Live(window) ? int(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

} // namespace vq
