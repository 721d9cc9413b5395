/*
 * Supplies the Windows-style vocabulary the drawing code shares: integer aliases, colours packed
 * in one word, points, sizes and rectangles, and the numeric constants passed as modes, styles and
 * flags. Colours are packed and unpacked by constexpr helpers that use the same byte order.
 * Rectangles are half-open, and the small tests inside the type follow that rule. The constants
 * are unscoped enums and plain integers, so the language does not stop one family being passed
 * where another is expected.
 */
#pragma once

#include "platform/thread/QueueEntry.h"

#include <cstdint>

namespace vq {

// A colour as callers pass it: 0x00BBGGRR.
using COLORREF = std::uint32_t;
using BOOL = std::int32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = WindowHandle;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Each channel is cut to its low eight bits, so 256 becomes 0 instead of spilling into the next
// channel. RGB(255, 128, 0) gives 0x000080FF, with red in the lowest byte.
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return COLORREF((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr unsigned GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr unsigned GetGValue(COLORREF c) {
    // The shift binds tighter than the mask: 0x000080FF moves down to 0x80 before the mask drops
    // the blue bits.
    return c >> 8 & 0xFF;
}
constexpr unsigned GetBValue(COLORREF c) {
    return c >> 16 & 0xFF;
}

// The top byte is set, which RGB never produces, so this cannot equal a colour made there. The
// channel getters would read it as white, so compare against it before unpacking.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are outside the rectangle.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    // Compares the four edges, so two empty rectangles at different places are unequal.
    friend bool operator==(const RECT&, const RECT&) = default;

    // Negative when the edges are reversed; nothing here normalises them.
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // With edges 0, 0, 10, 10 the point (9, 9) is inside and (10, 10) is not. An empty or reversed
    // rectangle contains no point.
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

RECT IntersectRects(const RECT& a, const RECT& b);
RECT UnionRects(const RECT& a, const RECT& b);
RECT OffsetRectBy(const RECT& r, std::int32_t dx, std::int32_t dy);

// Binary raster operations (pen or brush P against destination D).
enum : int {
    // Order matters: each value less one is the truth table, with the result for P and D in bit 2P
    // + D. R2_COPYPEN is 13, and 12 is binary 1100, set exactly where P is 1.
    R2_BLACK = 1,
    R2_NOTMERGEPEN,
    R2_MASKNOTPEN,
    R2_NOTCOPYPEN,
    R2_MASKPENNOT,
    R2_NOT,
    R2_XORPEN,
    R2_NOTMASKPEN,
    R2_MASKPEN,
    R2_NOTXORPEN,
    R2_NOP,
    R2_MERGENOTPEN,
    R2_COPYPEN,
    R2_MERGEPENNOT,
    R2_MERGEPEN,
    R2_WHITE,
};

// Ternary raster operations: bits 16..23 are the truth table over pattern, source, destination.
using DWORD = std::uint32_t;
// The table's bit number is 4P + 2S + D. The 0xCC here has bits 2, 3, 6 and 7 set, the cases where
// the source is 1.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };

enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    // Splits a combined pen style: PS_GEOMETRIC | PS_DOT is 0x10002, and this mask leaves 2.
    // PS_COSMETIC is zero, so it is recognised by comparing the bits under PS_TYPE_MASK, not by
    // testing a bit.
    PS_STYLE_MASK = 0x0F,
    PS_COSMETIC = 0,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000,
};

enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

enum : int {
    // The numbering skips 9, so a table indexed by these values needs a slot or a check for it.
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};

// Region combination modes and results.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// An empty region is a success with a nonzero value; only RGN_ERROR tests as false.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// DrawText flags.
enum : UINT {
    // Top and left are zero, so they are in force when no other flag of their axis is set and
    // cannot be tested with a mask.
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};

// ExtTextOut options.
enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

// SetTextAlign.
enum : UINT {
    // These are not all independent bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
    // (24) contains TA_BOTTOM (8). Mask the whole group and compare, or centred text passes a test
    // for right alignment.
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// DrawEdge.
enum : UINT {
    // An edge joins one outer and one inner line. The BF_ values below reuse the same low bits
    // (BF_LEFT equals BDR_RAISEDOUTER), so the two sets must not be merged into one word.
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

} // namespace vq
