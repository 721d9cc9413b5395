#pragma once

#include "platform/gui/WindowSystem.h"

#include <vector>

namespace vq {

// A box at the right end of a window's caption: where it lies in window coordinates, what a press
// on it hits (HTCLOSE, HTMAXBUTTON or HTMINBUTTON) and the glyph it shows (a DFCS_CAPTION kind).
struct CaptionButton {
    RECT rect;
    int hit;
    UINT kind;
};

// The boxes the frame draws in the window's caption, right to left, for painters that draw the
// caption themselves. None for a window without a caption and a system menu, nor for a tool
// window, whose small close box stands alone.
std::vector<CaptionButton> GetCaptionButtons(HWND window);

} // namespace vq
