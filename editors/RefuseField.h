#pragma once

#include "platform/gui/GdiTypes.h"

namespace vq {

// Says in a box over the form why its field's value cannot be stored (the text's resource), then
// gives the field the focus with its text selected for the correction.
void RefuseField(HWND form, int field, UINT text);

} // namespace vq
