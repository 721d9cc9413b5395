#pragma once

#include "platform/gui/WindowSystem.h"

namespace vq {

// The width a list's columns may share: its client width less a vertical scroll bar's, whether the
// bar shows now or only once the rows outgrow the list, so that the bar never covers a column. A
// window's own bar has taken its room from the client already; a bar not shown yet, or one drawn
// inside a control's client area, has still to.
std::int32_t ColumnRoom(HWND list);

} // namespace vq
