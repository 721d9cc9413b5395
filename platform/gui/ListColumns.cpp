/*
 * Takes a scroll bar's width off the client width unless the window shows its own, giving 0 at the
 * least.
 */
#include "platform/gui/ListColumns.h"

#include "platform/gui/SystemColours.h"

#include <algorithm>

namespace vq {

std::int32_t ColumnRoom(HWND list) {
    RECT client{};
    if (!GetClientRect(list, &client)) return 0;
    const bool ownBarShown = (GetWindowLongPtr(list, GWL_STYLE) & WS_VSCROLL) != 0;
    return std::max<std::int32_t>(0, client.Width() - (ownBarShown ? 0 : GetSystemMetrics(SM_CXVSCROLL)));
}

} // namespace vq
