#pragma once

#include "toolkit/lists/TkShortcutListCtrl.h"

#include <algorithm>

namespace vq::test {

// Where an item's icon is in a shortcut list's client area, as the list's own hit test finds it.
inline RECT ShortcutIconRect(TkShortcutListCtrl& list, int item) {
    RECT client;
    GetClientRect(list.m_hWnd, &client);
    RECT found{client.right, client.bottom, -1, -1};
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) {
            UINT flags = 0;
            if (list.HitTest(x, y, &flags, nullptr) != item || !(flags & LVHT_ONITEMICON)) continue;
            found = RECT{std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                         std::max(found.bottom, y + 1)};
        }
    return found;
}

inline POINT ShortcutIconCentre(TkShortcutListCtrl& list, int item) {
    const RECT icon = ShortcutIconRect(list, item);
    return POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
}

} // namespace vq::test
