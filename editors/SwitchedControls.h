#pragma once

#include "platform/gui/WindowSystem.h"

#include <initializer_list>

namespace vq {

// Controls that mean something only while a check box is on (or, for `whileChecked` false, only
// while it is off) are enabled with it, and so is nothing under a check box that is itself greyed:
// a control left live under a switch that makes it moot invites an edit that changes nothing.
void FollowSwitch(HWND form, UINT check, std::initializer_list<UINT> governed, bool whileChecked = true);

} // namespace vq
