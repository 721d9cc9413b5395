#pragma once

#include "platform/gui/DeviceContext.h"

namespace vq {

// The parts of standard controls, drawn in the colour table's classic look so that windows that
// draw their own controls match the layer's.
enum : UINT {
    DFC_CAPTION = 1,
    DFC_MENU = 2,
    DFC_SCROLL = 3,
    DFC_BUTTON = 4,
};

enum : UINT {
    // DFC_BUTTON kinds.
    DFCS_BUTTONCHECK = 0x0000,
    DFCS_BUTTONRADIO = 0x0004,
    DFCS_BUTTONPUSH = 0x0010,
    // DFC_CAPTION kinds.
    DFCS_CAPTIONCLOSE = 0x0000,
    DFCS_CAPTIONMIN = 0x0001,
    DFCS_CAPTIONMAX = 0x0002,
    DFCS_CAPTIONRESTORE = 0x0003,
    // DFC_MENU kinds.
    DFCS_MENUARROW = 0x0000,
    // DFC_SCROLL kinds.
    DFCS_SCROLLUP = 0x0000,
    DFCS_SCROLLDOWN = 0x0001,
    DFCS_SCROLLLEFT = 0x0002,
    DFCS_SCROLLRIGHT = 0x0003,
    DFCS_SCROLLCOMBOBOX = 0x0005,
    // States.
    DFCS_INACTIVE = 0x0100,
    DFCS_PUSHED = 0x0200,
    DFCS_CHECKED = 0x0400,
    DFCS_HOT = 0x1000,
    DFCS_ADJUSTRECT = 0x2000,
    DFCS_FLAT = 0x4000,
};

// Draws the part of that class and kind (the low byte of `state`) in its states over the
// rectangle; with DFCS_ADJUSTRECT a push button leaves the rectangle inside its edge. A check box
// fills the largest square of the rectangle; a radio button is a circle of kRadioSide pixels
// centred in it. A menu arrow is a glyph alone, on whatever lies beneath: in the menu's text colour,
// its highlight text colour when DFCS_HOT (the item is selected), grey text when DFCS_INACTIVE.
// FALSE for a class or kind it does not know.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT controlClass, UINT state);
inline constexpr int kRadioSide = 13;

// How many rows (1, 3, 5, ... pixels wide) the triangle of a scroll arrow has in a box of that
// size, so that painters of other kinds draw the same arrows: it grows with the box and keeps at
// least three rows in the small boxes of spin buttons.
int ScrollArrowRows(int width, int height);

} // namespace vq
