/*
 * Keeps the tree of windows: a list of top-level handles and, in each parent's record, a list of
 * its children, both ordered from the topmost window down. Lookups resolve a handle through Live
 * and answer 0 or null when there is no record. SetParent edits the lists, then brings the Qt
 * widgets into line, RestackWidgets turning list order into widget order.
 */
#include "platform/gui/WindowManagerState.h"

#include "platform/gui/QtControl.h"
#include "platform/gui/Redraw.h"
#include "platform/gui/WindowWidget.h"

#include <algorithm>

namespace vq {

using namespace wm;

namespace wm {

// The list is returned by reference, so a change made through it changes the tree itself.
std::vector<HWND>& SiblingsOf(WindowRecord& record) {
    if (record.IsChild())
        if (WindowRecord* parent = Live(record.parent)) return parent->children;
    return M().topLevels;
}

// The front of the list ends up on top because it is raised last. With A, B, C in the list and B
// transparent, the calls raise B, then C, then A.
void RestackWidgets(const std::vector<HWND>& siblings) {
    // Raised from the bottom up: the transparent ones first, so every other sibling lies above them.
    for (const bool transparent : {true, false})
        for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
            if (WindowRecord* r = Live(*it); r && r->widget && r->IsTransparent() == transparent) r->widget->raise();
}

// A window counts as within itself. The climb ends at the first window that is not a child, since
// its parent field holds an owner, and ownership is not containment.
bool IsWithin(HWND window, HWND ancestor) {
    while (window) {
        if (window == ancestor) return true;
        WindowRecord* r = Live(window);
        if (!r || !r->IsChild()) return false;
        window = r->parent;
    }
    return false;
}

} // namespace wm

WindowRecord* FindWindowRecord(HWND window) {
    return Live(window);
}

std::vector<HWND> TopLevelWindows() {
    return M().topLevels;
}

void BroadcastSysColorChange() {
    for (const auto& [handle, record] : M().windows)
        if (record->qtControl) SetQtControlColours(record->qtControl);
    // A copy, because handlers of the message may create or destroy windows and so change the list
    // during the loop. For the same reason the second loop asks IsWindow first.
    const std::vector<HWND> tops = M().topLevels;
    for (HWND h : tops)
        SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
    // Every visible window is drawn again in the new colours, as the system repaints the screen
    // after a colour change: a window that does not handle the message (a dock bar's empty room)
    // would keep the old ones.
    for (HWND h : tops)
        if (IsWindow(h)) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

BOOL IsChild(HWND parent, HWND window) {
    return window != parent && IsWithin(window, parent);
}

// For a top-level window this is its owner.
HWND GetParent(HWND window) {
    WindowRecord* r = Live(window);
    return r ? r->parent : 0;
}

HWND SetParent(HWND window, HWND newParent) {
    WindowRecord* r = Live(window);
    WindowRecord* parent = Live(newParent);
    // Putting a window under its own descendant would close a loop in the parent links, and
    // IsWithin would then climb forever.
    if (!r || !r->IsChild() || !parent || newParent == window || IsWithin(newParent, window)) return 0;
    const HWND old = r->parent;
    if (old == newParent) return old;
    if (WindowRecord* oldParent = Live(old)) {
        auto& siblings = oldParent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        InvalidateRect(old, nullptr, TRUE);
    }
    r->parent = newParent;
    parent->children.insert(parent->children.begin(), window);
    if (r->widget) {
        // Qt hides a widget when its parent changes and moves it to the new parent's origin, so
        // position, visibility and stacking are all set again afterwards.
        r->widget->setParent(parent->widget);
        PlaceWidget(*r);
        r->widget->setVisible((r->style & WS_VISIBLE) != 0);
        RestackWidgets(parent->children);
    }
    if (r->style & WS_VISIBLE) {
        r->frameDirty = true;
        InvalidateRect(window, nullptr, TRUE);
    }
    return old;
}

HWND GetWindow(HWND window, UINT relation) {
    WindowRecord* r = Live(window);
    if (!r) return 0;
    if (relation == GW_CHILD) return r->children.empty() ? 0 : r->children.front();
    if (relation == GW_OWNER) return r->IsChild() ? 0 : r->parent;
    // With siblings 5, 7, 9, the next of 7 is 9 and the previous is 5; past either end the answer
    // is 0.
    const auto& siblings = SiblingsOf(*r);
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 < siblings.end() ? *(it + 1) : 0;
    case GW_HWNDPREV:
        return it != siblings.begin() ? *(it - 1) : 0;
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND parent) {
    if (!parent) return M().topLevels.empty() ? 0 : M().topLevels.front();
    return GetWindow(parent, GW_CHILD);
}

// Searches direct children only, topmost first, so of two children with the same id the upper one
// is found.
HWND GetDlgItem(HWND parent, int id) {
    WindowRecord* r = Live(parent);
    if (!r) return 0;
    for (HWND h : r->children)
        if (Live(h)->id == std::uintptr_t(id)) return h;
    return 0;
}

int GetDlgCtrlID(HWND window) {
    WindowRecord* r = Live(window);
    return r ? int(r->id) : 0;
}

} // namespace vq
