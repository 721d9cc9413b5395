#include "platform/gui/FrameControl.h"

#include "platform/gui/Gdi.h"
#include "platform/gui/SystemColours.h"

#include <algorithm>

namespace vq {

namespace {

constexpr UINT kKindMask = 0x00FF;

RECT Inset(const RECT& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// A flat part is framed in the shadow colour instead of carrying a 3-D edge.
RECT FlatFrame(HDC dc, const RECT& r) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    return Inset(r, 1);
}

// The face of a checked push button: every other pixel in the highlight colour.
void FillChecked(HDC dc, const RECT& r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + (y - r.top) % 2; x < r.right; x += 2)
            SetPixel(dc, x, y, light);
}

BOOL DrawPushButton(HDC dc, RECT* rect, UINT state) {
    const bool sunken = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
    RECT face = *rect;
    if (state & DFCS_FLAT) {
        face = FlatFrame(dc, face);
    } else {
        DrawEdge(dc, &face, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED))
        FillChecked(dc, face);
    else
        FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    if (state & DFCS_ADJUSTRECT) *rect = face;
    return TRUE;
}

// The tick: seven columns of three pixels, falling then rising.
void DrawTick(HDC dc, const RECT& inner, int colour) {
    static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    const int x0 = inner.left + (inner.Width() - 7) / 2;
    const int y0 = inner.top + (inner.Height() - 7) / 2;
    HBRUSH ink = GetSysColorBrush(colour);
    for (int i = 0; i < 7; ++i) {
        const RECT column{x0 + i, y0 + kTop[i], x0 + i + 1, y0 + kTop[i] + 3};
        FillRect(dc, &column, ink);
    }
}

BOOL DrawCheckBox(HDC dc, const RECT& rect, UINT state) {
    const int side = std::min(rect.Width(), rect.Height());
    const int left = rect.left + (rect.Width() - side) / 2;
    const int top = rect.top + (rect.Height() - side) / 2;
    RECT inner{left, top, left + side, top + side};
    if (state & DFCS_FLAT)
        inner = FlatFrame(dc, inner);
    else
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const bool dim = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    FillRect(dc, &inner, GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED)
        DrawTick(dc, inner, (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    return TRUE;
}

// The radio button, one letter a pixel: the outer ring ('o') and the inner ring ('i') take their
// top-left colour above the diagonal from the bottom-left to the top-right corner and their
// bottom-right colour below it, as a sunken edge does; 'w' is the inside, '.' is left alone.
constexpr const char* kRadioRings[kRadioSide] = {
    "....ooooo....", "..ooiiiiioo..", ".oiiwwwwwiio.", ".oiwwwwwwwio.", "oiwwwwwwwwwio",
    "oiwwwwwwwwwio", "oiwwwwwwwwwio", "oiwwwwwwwwwio", "oiwwwwwwwwwio", ".oiwwwwwwwio.",
    ".oiiwwwwwiio.", "..ooiiiiioo..", "....ooooo....",
};
// The dot of a selected radio button: a disc five pixels across, rows of 3, 5, 5, 5, 3.
constexpr int kRadioDotTop = 4;
constexpr int kRadioDotRows[5][2] = {{5, 8}, {4, 9}, {4, 9}, {4, 9}, {5, 8}};

int RadioColour(char ring, int x, int y, bool dim) {
    const bool topLeft = x + y < kRadioSide - 1 || (x + y == kRadioSide - 1 && x < y);
    switch (ring) {
    case 'o':
        return topLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    case 'i':
        return topLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
    default:
        return dim ? COLOR_BTNFACE : COLOR_WINDOW;
    }
}

BOOL DrawRadioButton(HDC dc, const RECT& rect, UINT state) {
    const int left = rect.left + (rect.Width() - kRadioSide) / 2;
    const int top = rect.top + (rect.Height() - kRadioSide) / 2;
    const bool dim = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    for (int y = 0; y < kRadioSide; ++y)
        for (int x = 0; x < kRadioSide; ++x)
            if (const char ring = kRadioRings[y][x]; ring != '.')
                SetPixel(dc, left + x, top + y, GetSysColor(RadioColour(ring, x, y, dim)));
    if (!(state & DFCS_CHECKED)) return TRUE;
    HBRUSH ink = GetSysColorBrush((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    for (int row = 0; row < 5; ++row) {
        const RECT line{left + kRadioDotRows[row][0], top + kRadioDotTop + row, left + kRadioDotRows[row][1],
                        top + kRadioDotTop + row + 1};
        FillRect(dc, &line, ink);
    }
    return TRUE;
}

enum class Direction { Up, Down, Left, Right };

// A solid triangle pointing its way, centred in the box: rows of 1, 3, 5, ... pixels.
void DrawGlyph(HDC dc, const RECT& box, Direction d, int colour, int shift) {
    const int size = ScrollArrowRows(box.Width(), box.Height());
    const int cx = (box.left + box.right) / 2 + shift;
    const int cy = (box.top + box.bottom) / 2 + shift;
    HBRUSH brush = GetSysColorBrush(colour);
    for (int i = 0; i < size; ++i) {
        const int fromTip = (d == Direction::Up || d == Direction::Left) ? i : size - 1 - i;
        RECT line;
        if (d == Direction::Up || d == Direction::Down) {
            const int y = cy - size / 2 + fromTip;
            line = {cx - i, y, cx + i + 1, y + 1};
        } else {
            const int x = cx - size / 2 + fromTip;
            line = {x, cy - i, x + 1, cy + i + 1};
        }
        FillRect(dc, &line, brush);
    }
}

BOOL DrawScrollArrow(HDC dc, const RECT& box, UINT state) {
    Direction d;
    switch (state & kKindMask) {
    case DFCS_SCROLLUP:
        d = Direction::Up;
        break;
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLCOMBOBOX:
        d = Direction::Down;
        break;
    case DFCS_SCROLLLEFT:
        d = Direction::Left;
        break;
    case DFCS_SCROLLRIGHT:
        d = Direction::Right;
        break;
    default:
        return FALSE;
    }
    if (box.IsEmpty()) return TRUE;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    if (pushed || (state & DFCS_FLAT)) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        RECT edge = box;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (!(state & DFCS_INACTIVE)) {
        DrawGlyph(dc, box, d, COLOR_BTNTEXT, pushed ? 1 : 0);
    } else {
        // Embossed: a highlight below and right of the shadow.
        DrawGlyph(dc, box, d, COLOR_BTNHIGHLIGHT, 1);
        DrawGlyph(dc, box, d, COLOR_BTNSHADOW, 0);
    }
    return TRUE;
}

// The arrow of an item that opens a submenu: four columns of 1, 3, 5 and 7 pixels pointing right,
// the size of the classic menu's, centred in the box.
constexpr int kMenuArrowRows = 4;

BOOL DrawMenuArrow(HDC dc, const RECT& box, UINT state) {
    if ((state & kKindMask) != DFCS_MENUARROW) return FALSE;
    const int colour = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : (state & DFCS_HOT) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    HBRUSH ink = GetSysColorBrush(colour);
    const int left = box.left + (box.Width() - kMenuArrowRows) / 2;
    const int middle = (box.top + box.bottom) / 2;
    for (int column = 0; column < kMenuArrowRows; ++column) {
        const int half = kMenuArrowRows - 1 - column;
        const RECT line{left + column, middle - half, left + column + 1, middle + half + 1};
        FillRect(dc, &line, ink);
    }
    return TRUE;
}

// The side of a caption glyph's square: a pixel of room inside the edge of a full-size button; a
// small one (a tool window's) gives its whole face, so that the glyph keeps its shape.
int CaptionGlyphSide(const RECT& box) {
    const int side = std::min(box.Width(), box.Height());
    return std::max({2, side - 6, std::min(side - 4, 7)});
}

// The close cross: two diagonals two pixels thick, in a square inside the button's edge.
void DrawCross(HDC dc, const RECT& box, int colour, int shift) {
    const int side = CaptionGlyphSide(box);
    // The strokes are two pixels wide, so the cross takes one column more than rows.
    const int x0 = box.left + (box.Width() - side - 1) / 2 + shift;
    const int y0 = box.top + (box.Height() - side) / 2 + shift;
    HBRUSH ink = GetSysColorBrush(colour);
    for (int i = 0; i < side; ++i) {
        const RECT down{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1};
        const RECT up{x0 + side - 1 - i, y0 + i, x0 + side + 1 - i, y0 + i + 1};
        FillRect(dc, &down, ink);
        FillRect(dc, &up, ink);
    }
}

// The glyph of a minimise, maximise or restore box: a bar at the bottom, one window, or two.
void DrawWindowGlyph(HDC dc, const RECT& box, UINT kind, int colour, int shift) {
    const int side = std::max(4, CaptionGlyphSide(box));
    const int x0 = box.left + (box.Width() - side) / 2 + shift;
    const int y0 = box.top + (box.Height() - side) / 2 + shift;
    HBRUSH ink = GetSysColorBrush(colour);
    auto window = [&](int x, int y, int w, int h) {
        const RECT top{x, y, x + w, y + 2};
        const RECT r{x, y, x + w, y + h};
        FillRect(dc, &top, ink);
        FrameRect(dc, &r, ink);
    };
    if (kind == DFCS_CAPTIONMIN) {
        const RECT bar{x0, y0 + side - 2, x0 + side - 1, y0 + side};
        FillRect(dc, &bar, ink);
    } else if (kind == DFCS_CAPTIONMAX) {
        window(x0, y0, side, side);
    } else {
        const int small = side * 2 / 3 + 1;
        window(x0 + side - small, y0, small, small);
        window(x0, y0 + side - small, small, small);
    }
}

BOOL DrawCaptionButton(HDC dc, const RECT& box, UINT state) {
    const UINT kind = state & kKindMask;
    if (kind > DFCS_CAPTIONRESTORE) return FALSE;
    if (box.IsEmpty()) return TRUE;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    RECT edge = box;
    if (state & DFCS_FLAT) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        DrawEdge(dc, &edge, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    const auto glyph = [&](int colour, int shift) {
        if (kind == DFCS_CAPTIONCLOSE)
            DrawCross(dc, box, colour, shift);
        else
            DrawWindowGlyph(dc, box, kind, colour, shift);
    };
    if (!(state & DFCS_INACTIVE)) {
        glyph(COLOR_BTNTEXT, pushed ? 1 : 0);
    } else {
        glyph(COLOR_BTNHIGHLIGHT, 1);
        glyph(COLOR_BTNSHADOW, 0);
    }
    return TRUE;
}

} // namespace

int ScrollArrowRows(int width, int height) {
    // Four pixels of edge and room on each side of a full-size box; a small box spends less on it.
    const int side = std::min(width, height);
    return std::max({1, (side - 8) / 2, std::min(3, (side - 4) / 2)});
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT controlClass, UINT state) {
    if (!dc || !rect) return FALSE;
    switch (controlClass) {
    case DFC_BUTTON:
        switch (state & kKindMask) {
        case DFCS_BUTTONPUSH:
            return DrawPushButton(dc, rect, state);
        case DFCS_BUTTONCHECK:
            return DrawCheckBox(dc, *rect, state);
        case DFCS_BUTTONRADIO:
            return DrawRadioButton(dc, *rect, state);
        default:
            return FALSE;
        }
    case DFC_CAPTION:
        return DrawCaptionButton(dc, *rect, state);
    case DFC_SCROLL:
        return DrawScrollArrow(dc, *rect, state);
    case DFC_MENU:
        return DrawMenuArrow(dc, *rect, state);
    default:
        return FALSE;
    }
}

} // namespace vq
