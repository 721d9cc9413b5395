/*
 * Pins down, pixel by pixel, what the drawing calls leave on a bitmap. The usual path is to make a
 * small white canvas, select pens, brushes and modes into its context, draw, and read chosen
 * pixels back; the bitmap resource tests look into the loaded bitmap instead. Expected values come
 * from the edge rules of shapes, from the truth tables held in raster operation codes, or from
 * image bytes laid out by hand. Canvases are local to their tests, but the system colour table is
 * shared, so the edge test has to put it back.
 */
#include "GdiFixture.h"
#include "platform/gui/SystemColours.h"
#include "platform/res/Resources.h"

#include <cmath>
#include <vector>

namespace vq {
namespace {

using test::kBlack;
using test::kWhite;
using test::MemoryCanvas;

TEST(Gdi, LineLeavesOutItsEndPoint) {
    MemoryCanvas c(40, 40);
    MoveToEx(c.Dc(), 5, 5, nullptr);
    // No pen has been selected, so the black comes from the context's default pen. Ten pixels are
    // painted, x = 5 to 14.
    LineTo(c.Dc(), 15, 5);
    for (int x = 5; x < 15; ++x)
        EXPECT_EQ(c.At(x, 5), kBlack) << x;
    EXPECT_EQ(c.At(15, 5), kWhite);
    EXPECT_EQ(c.At(4, 5), kWhite);
}

TEST(Gdi, RectangleLeavesOutRightAndBottomEdges) {
    MemoryCanvas c(40, 40);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    // The box from 20 to 30 puts its outline on columns and rows 20 and 29. NULL_BRUSH leaves the
    // inside as the canvas had it.
    Rectangle(c.Dc(), 20, 20, 30, 30);
    EXPECT_EQ(c.At(20, 25), kBlack);
    EXPECT_EQ(c.At(29, 25), kBlack);
    EXPECT_EQ(c.At(25, 29), kBlack);
    EXPECT_EQ(c.At(30, 25), kWhite);
    EXPECT_EQ(c.At(25, 30), kWhite);
    EXPECT_EQ(c.At(25, 25), kWhite);
}

TEST(Gdi, FillRectAndNullPenRectangleFillOnlyTheirInside) {
    MemoryCanvas c(20, 20);
    const RECT r{2, 2, 6, 6};
    FillRect(c.Dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.At(6, 5), kWhite);
    EXPECT_EQ(c.At(5, 6), kWhite);

    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    // Without a pen the fill stops one pixel earlier than the outline would. The box from 10 to 16
    // would have its right outline on column 15, so the fill covers 10 to 14 and column 15 stays
    // white.
    Rectangle(c.Dc(), 10, 10, 16, 16);
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(14, 14), kBlack);
    EXPECT_EQ(c.At(15, 14), kWhite);
}

TEST(Gdi, StarIsHollowWithAlternateAndFilledWithWinding) {
    // A five-pointed star drawn as one self-crossing outline around (20, 20).
    POINT star[5];
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 4/5 of pi, 144 degrees, which skips a neighbouring tip and makes the
        // outline cross itself. It starts at the top tip, (20, 2), and goes on to (31, 35) and (3,
        // 14).
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = {std::int32_t(std::lround(20 + 18 * std::cos(angle))),
                   std::int32_t(std::lround(20 + 18 * std::sin(angle)))};
    }
    // The outline runs twice round the centre and once round each arm. ALTERNATE fills where the
    // crossing count is odd, so the centre stays white; WINDING fills where the winding number is
    // not zero, so it turns black. The arms are filled in both modes.
    for (const auto& [mode, centre] : {std::pair{ALTERNATE, kWhite}, std::pair{WINDING, kBlack}}) {
        SCOPED_TRACE(mode);
        MemoryCanvas c(40, 40);
        SelectObject(c.Dc(), GetStockObject(NULL_PEN));
        SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.Dc(), mode);
        Polygon(c.Dc(), star, 5);
        EXPECT_EQ(c.At(20, 21), centre);
        EXPECT_EQ(c.At(20, 6), kBlack) << "top arm";
        EXPECT_EQ(c.At(1, 1), kWhite);
    }
}

TEST(Gdi, SmallShapesFillUpToTheirOutlinesAndStaySymmetric) {
    // Vertices name pixels for the fill as for the pen, so each row of a small triangle is centred
    // on its apex, and a small circle has no pixel left white between its fill and its outline.
    struct Case {
        const char* what;
        std::vector<POINT> triangle;
    };
    const Case cases[] = {{"up", {{10, 4}, {6, 8}, {14, 8}}},
                          {"down", {{10, 8}, {6, 4}, {14, 4}}},
                          {"small up", {{10, 4}, {8, 6}, {12, 6}}}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        MemoryCanvas c(20, 12);
        SelectObject(c.Dc(), GetStockObject(BLACK_PEN));
        SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
        Polygon(c.Dc(), t.triangle.data(), 3);
        // The axis is column 10, so dx from 1 to 9 compares columns 9 down to 1 with 11 up to 19.
        for (int y = 0; y < 12; ++y)
            for (int dx = 1; dx < 10; ++dx)
                EXPECT_EQ(c.At(10 - dx, y), c.At(10 + dx, y)) << "row " << y << ", " << dx << " off the axis";
        // The row halfway between apex and base: (4 + 8) / 2 = 6 for the large triangles and (4 +
        // 6) / 2 = 5 for the small one, whose only row between apex and base this is.
        EXPECT_EQ(c.At(10, (t.triangle[0].y + t.triangle[1].y) / 2), kBlack) << "filled inside";
    }
    for (const int size : {5, 6, 7, 9}) {
        SCOPED_TRACE(size);
        MemoryCanvas c(20, 20);
        SelectObject(c.Dc(), GetStockObject(BLACK_PEN));
        SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
        Ellipse(c.Dc(), 5, 5, 5 + size, 5 + size);
        // Every row between the outline's ends is black.
        for (int y = 5; y < 5 + size - 1; ++y) {
            // -1 means that no black pixel has been found. The ASSERT below ends the test on such
            // a row, as the scan from first to last would otherwise begin at column -1.
            int first = -1, last = -1;
            for (int x = 0; x < 20; ++x)
                if (c.At(x, y) == kBlack) {
                    if (first < 0) first = x;
                    last = x;
                }
            ASSERT_GE(first, 0) << "row " << y;
            for (int x = first; x <= last; ++x)
                EXPECT_EQ(c.At(x, y), kBlack) << "row " << y << " x " << x;
        }
    }
}

TEST(Gdi, FocusRectangleDrawnTwiceRestoresEveryPixel) {
    MemoryCanvas c(40, 40);
    // A black line across the canvas gives the frame both black and white pixels to cross, so the
    // restoring is tested on two colours. The frame meets row 33 at columns 2 and 11.
    MoveToEx(c.Dc(), 0, 33, nullptr);
    LineTo(c.Dc(), 40, 33);
    const auto before = c.Pixels();
    const RECT r{2, 30, 12, 38};
    DrawFocusRect(c.Dc(), &r);
    EXPECT_NE(c.At(2, 30), c.At(3, 30)) << "alternate pixels of the frame";
    // Column 11 is the frame's last one and row 37 its last row, so the dots are checked along the
    // right side down to the corner.
    EXPECT_NE(c.At(11, 36), c.At(11, 37));
    EXPECT_EQ(c.At(6, 34), kWhite) << "inside stays";
    EXPECT_EQ(c.At(12, 30), kWhite) << "right edge left out";
    // The second drawing has to undo the first, which is how a focus mark can be removed without a
    // saved copy of what lay under it.
    DrawFocusRect(c.Dc(), &r);
    EXPECT_EQ(c.Pixels(), before);
}

TEST(Gdi, EdgesTakeEachRingsColoursFromTheColourTable) {
    // The classic table's 3-D light is the face colour, so an edge's light ring is the face's.
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNFACE));
    const int indexes[] = {COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW,
                           COLOR_BTNFACE};
    // Five colours that differ from each other show which table entry a ring was drawn from. With
    // the classic values a mix-up of 3-D light and face would go unnoticed, as the two are equal.
    const COLORREF changed[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0)};
    COLORREF classic[5];
    for (int i = 0; i < 5; ++i)
        classic[i] = GetSysColor(indexes[i]);
    // The table is shared beyond this test, so the old values are read before this call. If the
    // change fails, the test ends here, since the colours expected below would not be in the
    // table.
    ASSERT_TRUE(SetSysColors(5, indexes, changed));
    // The names follow the order of indexes, so the two arrays must be changed together.
    const COLORREF light = changed[0], hilight = changed[1], shadow = changed[2], dark = changed[3],
                   face = changed[4];
    // On a 10 x 10 edge the outer ring runs along 0 and 9, the inner one along 1 and 8.
    struct Case {
        UINT edge;
        COLORREF outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
    };
    const Case cases[] = {{EDGE_RAISED, light, hilight, shadow, dark},
                          {EDGE_SUNKEN, shadow, dark, light, hilight},
                          {EDGE_ETCHED, shadow, hilight, shadow, hilight},
                          {EDGE_BUMP, light, dark, light, dark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        MemoryCanvas canvas(10, 10);
        RECT r{0, 0, 10, 10};
        // BF_MIDDLE fills the area inside both rings with the face colour, which the pixel at (5,
        // 5) shows.
        DrawEdge(canvas.Dc(), &r, c.edge, BF_RECT | BF_MIDDLE);
        EXPECT_EQ(canvas.At(0, 5), c.outerTopLeft);
        EXPECT_EQ(canvas.At(5, 0), c.outerTopLeft);
        EXPECT_EQ(canvas.At(1, 5), c.innerTopLeft);
        EXPECT_EQ(canvas.At(8, 5), c.innerBottomRight);
        EXPECT_EQ(canvas.At(5, 9), c.outerBottomRight);
        EXPECT_EQ(canvas.At(5, 5), face);
        EXPECT_EQ(r, (RECT{0, 0, 10, 10})) << "the caller's rectangle stays without BF_ADJUST";
        // BF_ADJUST shrinks the rectangle by the two rings on each side, from 0..10 to 2..8,
        // leaving the area a caller may still draw in.
        DrawEdge(canvas.Dc(), &r, c.edge, BF_RECT | BF_ADJUST);
        EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    }
    // Puts the shared table back for later tests. The checks in the loop are EXPECTs, which carry
    // on after a failure, so this line is still reached.
    SetSysColors(5, indexes, classic);
}

TEST(Gdi, XorPenDrawnTwiceRestores) {
    MemoryCanvas c(20, 20);
    const RECT half{0, 0, 10, 20};
    // Columns 0 to 9 become grey and the rest stay white, so the slanted line crosses two
    // different backgrounds.
    FillRect(c.Dc(), &half, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const auto before = c.Pixels();
    // The operation stores destination XOR pen. Applying the same pen twice gives d ^ p ^ p = d,
    // whatever the colour underneath.
    SetROP2(c.Dc(), R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(c.Dc(), pen);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.Dc(), 1, 1, nullptr);
        LineTo(c.Dc(), 18, 15);
    }
    EXPECT_EQ(c.Pixels(), before);
    // The pen is taken out of the context before it is deleted, because deleting a selected object
    // waits for its release.
    SelectObject(c.Dc(), old);
    DeleteObject(pen);
}

TEST(Gdi, BinaryOperationsFollowTheirTruthTables) {
    // Each code less one is its truth table: bit (pen << 1 | destination) is the result. Column i
    // of a line drawn over a row holds destination bit 0 of i; a black pen draws over columns
    // 0-1, a white one over 2-3.
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        SCOPED_TRACE(rop2);
        MemoryCanvas c(4, 1);
        // The canvas starts white, so blackening columns 0 and 2 gives the destination bits 0, 1,
        // 0, 1.
        SetPixel(c.Dc(), 0, 0, kBlack);
        SetPixel(c.Dc(), 2, 0, kBlack);
        SetROP2(c.Dc(), rop2);
        for (const auto& [pen, from] : {std::pair{kBlack, 0}, std::pair{kWhite, 2}}) {
            HPEN p = CreatePen(PS_SOLID, 1, pen);
            HGDIOBJ old = SelectObject(c.Dc(), p);
            MoveToEx(c.Dc(), from, 0, nullptr);
            // A line leaves out its end point, so ending at from + 2 paints exactly two columns.
            LineTo(c.Dc(), from + 2, 0);
            SelectObject(c.Dc(), old);
            DeleteObject(p);
        }
        // R2_XORPEN, for example, is 7, and 7 - 1 = 6 is 0110 in binary: columns 1 and 2, where
        // pen and destination differ, turn white, and columns 0 and 3 turn black.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.At(i, 0), ((rop2 - 1) >> i & 1) ? kWhite : kBlack)
                << "pen " << (i >> 1) << ", dest " << (i & 1);
    }
}

TEST(Gdi, TernaryOperationsFollowTheirTruthTables) {
    // Column i holds pattern bit 2, source bit 1 and destination bit 0 of i, white for 1.
    auto bit = [](int i, int which) { return (i >> which & 1) ? kWhite : kBlack; };
    MemoryCanvas pattern(8, 8);
    MemoryCanvas source(8, 1);
    for (int i = 0; i < 8; ++i) {
        // All eight rows of a column get the same value, so the result does not depend on which
        // row of the brush meets the target's single row.
        for (int y = 0; y < 8; ++y)
            SetPixel(pattern.Dc(), i, y, bit(i, 2));
        SetPixel(source.Dc(), i, 0, bit(i, 1));
    }
    HBRUSH brush = CreatePatternBrush(pattern.Bits());
    for (DWORD rop : {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, DSTINVERT, PATINVERT, DWORD(0xB8074A),
                      DWORD(0xE20746), DWORD(0x220326)}) {
        SCOPED_TRACE(rop);
        MemoryCanvas target(8, 1);
        for (int i = 0; i < 8; ++i)
            SetPixel(target.Dc(), i, 0, bit(i, 0));
        HGDIOBJ old = SelectObject(target.Dc(), brush);
        BitBlt(target.Dc(), 0, 0, 8, 1, source.Dc(), 0, 0, rop);
        SelectObject(target.Dc(), old);
        // Bits 16 to 23 of the code are its truth table, indexed by pattern, source and
        // destination. SRCCOPY has 0xCC there, 11001100 in binary, so columns 2, 3, 6 and 7 turn
        // white, the ones whose source bit is 1.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(target.At(i, 0), bit(int(rop >> 16), i)) << "inputs " << i;
    }
    DeleteObject(brush);
}

TEST(Gdi, MonochromeMaskTurnsExactlyTheGlyphHighlight) {
    const COLORREF face = RGB(192, 192, 192);
    const COLORREF highlight = RGB(0, 0, 128);
    HBRUSH faceBrush = CreateSolidBrush(face);
    const RECT all{0, 0, 16, 16};

    MemoryCanvas image(16, 16);
    FillRect(image.Dc(), &all, faceBrush);
    const RECT bar{4, 5, 10, 11};
    FillRect(image.Dc(), &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A lone pixel away from the bar shows that the mask follows single pixels and not just the
    // glyph's bounding box.
    SetPixel(image.Dc(), 12, 2, kBlack);

    // Colour to monochrome: 1 where the source shows its background colour.
    MemoryCanvas mask(16, 16, true);
    // The background colour is set on the source context, since that is the one the conversion
    // compares with. Face pixels become 1 in the mask and glyph pixels 0.
    SetBkColor(image.Dc(), face);
    BitBlt(mask.Dc(), 0, 0, 16, 16, image.Dc(), 0, 0, SRCCOPY);

    MemoryCanvas target(16, 16);
    FillRect(target.Dc(), &all, faceBrush);
    // On the way back to colour, mask bit 0 takes the target's text colour and 1 its background
    // colour. Black and white make these all zero and all one bits, so the mask acts as a pure
    // selector in the operation below.
    SetTextColor(target.Dc(), kBlack);
    SetBkColor(target.Dc(), kWhite);
    HBRUSH highlightBrush = CreateSolidBrush(highlight);
    HGDIOBJ old = SelectObject(target.Dc(), highlightBrush);
    // The table byte 0xB8 gives the brush where the source is 0 and the destination where it is 1.
    // Glyph pixels therefore take the highlight and the rest keep the face colour.
    BitBlt(target.Dc(), 0, 0, 16, 16, mask.Dc(), 0, 0, 0xB8074A);
    SelectObject(target.Dc(), old);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool glyph = (x >= 4 && x < 10 && y >= 5 && y < 11) || (x == 12 && y == 2);
            EXPECT_EQ(target.At(x, y), glyph ? highlight : face) << x << "," << y;
        }
    DeleteObject(highlightBrush);
    DeleteObject(faceBrush);
}

TEST(Gdi, HatchBrushUsesBackgroundOnlyWhenOpaque) {
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlack);
    // The background colour is red in both rounds. OPAQUE must paint it between the lines, while
    // TRANSPARENT must ignore it and let the white canvas show.
    for (const auto& [mode, gap] : {std::pair{OPAQUE, RGB(255, 0, 0)}, std::pair{TRANSPARENT, kWhite}}) {
        MemoryCanvas c(8, 8);
        SetBkColor(c.Dc(), RGB(255, 0, 0));
        SetBkMode(c.Dc(), mode);
        const RECT r{0, 0, 8, 8};
        FillRect(c.Dc(), &r, hatch);
        int lines = 0;
        for (int y = 0; y < 8; ++y)
            lines += c.At(3, y) == kBlack;
        EXPECT_EQ(lines, 1);
        // The test does not fix which row holds the line. It looks at row 0 for a gap, or at row 1
        // if row 0 is the line itself.
        EXPECT_EQ(c.At(3, c.At(3, 0) == kBlack ? 1 : 0), gap);
    }
    DeleteObject(hatch);
}

TEST(Gdi, DeletingASelectedObjectWaitsForItsRelease) {
    MemoryCanvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(c.Dc(), pen);
    EXPECT_TRUE(DeleteObject(pen));
    // The handle stays valid while the context still holds the pen, and the line drawn next still
    // comes out in the pen's colour.
    EXPECT_TRUE(IsGdiObject(pen));
    MoveToEx(c.Dc(), 0, 0, nullptr);
    LineTo(c.Dc(), 2, 0);
    EXPECT_EQ(c.At(0, 0), RGB(1, 2, 3));
    // Selecting another pen is the release that completes the deletion. From here on the old
    // handle is refused, and selecting it gives null.
    SelectObject(c.Dc(), old);
    EXPECT_FALSE(IsGdiObject(pen));
    EXPECT_EQ(SelectObject(c.Dc(), pen), nullptr);
}

TEST(Gdi, DibRowsAreAlignedAndBottomUp) {
    // 3x2 pixels, 24 bits: rows of 9 bytes padded to 12, the bottom row first.
    struct {
        BITMAPINFOHEADER header;
    } info;
    info.header.biWidth = 3;
    info.header.biHeight = 2;
    info.header.biBitCount = 24;
    // The bytes of a pixel run blue, green, red, so 0, 0, 255 is red. The first row stored is the
    // bottom one and lands on canvas row 1.
    const std::uint8_t bits[24] = {
        0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0, // bottom: red, green, blue
        255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0, // top: white, black, grey
    };
    MemoryCanvas c(3, 2);
    SetDIBitsToDevice(c.Dc(), 0, 0, 3, 2, 0, 0, 0, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(c.At(1, 0), kBlack);
    EXPECT_EQ(c.At(2, 0), RGB(128, 128, 128));
}

TEST(Gdi, PalettedAndFiveBitDibsDecode) {
    struct {
        BITMAPINFOHEADER header;
        // The colour table has to follow the header directly, because the struct is passed as a
        // BITMAPINFO.
        RGBQUAD colours[2];
    } mono;
    mono.header.biWidth = 2;
    // A negative height marks the rows as stored from the top down.
    mono.header.biHeight = -1;
    mono.header.biBitCount = 1;
    mono.colours[0] = {0, 0, 255, 0};
    mono.colours[1] = {255, 0, 0, 0};
    // The highest bit is the leftmost pixel. 0x40 is 01000000 in binary, so pixel 0 takes entry 0,
    // red, and pixel 1 takes entry 1, blue.
    const std::uint8_t monoBits[4] = {0x40, 0, 0, 0};
    MemoryCanvas c(2, 2);
    StretchDIBits(c.Dc(), 0, 0, 2, 1, 0, 0, 2, 1, monoBits, reinterpret_cast<const BITMAPINFO*>(&mono),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(1, 0), RGB(0, 0, 255));

    struct {
        BITMAPINFOHEADER header;
    } five;
    five.header.biWidth = 1;
    five.header.biHeight = 1;
    five.header.biBitCount = 16;
    const std::uint8_t fiveBits[4] = {0x1F, 0x7C, 0, 0}; // 0x7C1F: red and blue full, green 0
    StretchDIBits(c.Dc(), 0, 1, 1, 1, 0, 0, 1, 1, fiveBits, reinterpret_cast<const BITMAPINFO*>(&five),
                  DIB_RGB_COLORS, SRCCOPY);
    // Each colour has five bits, and a full 31 must widen to 255, not to 248 as a plain shift by
    // three would give.
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 255));
}

TEST(Gdi, HalftoneShrinksToTheMeanColourAndOtherModesToTheNearestPixel) {
    struct {
        BITMAPINFOHEADER header;
    } info;
    info.header.biWidth = 4;
    info.header.biHeight = -1;
    info.header.biBitCount = 32;
    // Blue, green, red, reserved: black, white, red, blue.
    const std::uint8_t bits[16] = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // Each target pixel covers two source pixels. HALFTONE averages them: black and white give
    // 127.5, rounded to 128, and red with blue gives 128, 0, 128. COLORONCOLOR takes source pixels
    // 1 and 3, white and blue.
    for (const auto& [mode, left, right] : {std::tuple{HALFTONE, RGB(128, 128, 128), RGB(128, 0, 128)},
                                            {COLORONCOLOR, RGB(255, 255, 255), RGB(0, 0, 255)}}) {
        SCOPED_TRACE(mode);
        MemoryCanvas c(3, 1);
        // The call returns the previous mode, which shows that a new context starts with
        // BLACKONWHITE.
        EXPECT_EQ(SetStretchBltMode(c.Dc(), mode), BLACKONWHITE);
        EXPECT_EQ(GetStretchBltMode(c.Dc()), mode);
        StretchDIBits(c.Dc(), 0, 0, 2, 1, 0, 0, 4, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                      DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(c.At(0, 0), left);
        EXPECT_EQ(c.At(1, 0), right);
        EXPECT_EQ(c.At(2, 0), RGB(255, 255, 255));
        if (mode != HALFTONE) continue;
        // A width of -2 from x = 2 covers columns 1 and 0, so the left half of the source lands in
        // column 1.
        StretchDIBits(c.Dc(), 2, 0, -2, 1, 0, 0, 4, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                      DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(c.At(1, 0), left) << "a mirrored stretch covers the same pixels";
        EXPECT_EQ(c.At(0, 0), right);
    }
    MemoryCanvas c(1, 1);
    // 9 is not a stretch mode, and 0 is the failure result.
    EXPECT_EQ(SetStretchBltMode(c.Dc(), 9), 0);
}

// A source rectangle far larger than its bitmap, as a page printed under a scaling mapping gives:
// only the pixels the bitmap holds are read, and the destination pixels beyond it stay as they were.
TEST(Gdi, HalftoneFromASourceFarLargerThanItsBitmapReadsOnlyItsPixels) {
    struct {
        BITMAPINFOHEADER header;
    } info;
    info.header.biWidth = 4;
    info.header.biHeight = -1;
    info.header.biBitCount = 32;
    const std::uint8_t bits[16] = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    MemoryCanvas c(2, 1);
    SetStretchBltMode(c.Dc(), HALFTONE);
    // Each target pixel spans 1,000,000,000 source columns. The first span holds all four real
    // pixels, and the mean divides by those four alone: red 510 / 4 and blue 510 / 4 round to 128,
    // green 255 / 4 to 64. The second span starts beyond the bitmap, so its pixel stays white. The
    // extents fit in 32 bits, but twice their value does not.
    StretchDIBits(c.Dc(), 0, 0, 2, 1, 0, 0, 2'000'000'000, 2'000'000'000, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), RGB(128, 64, 128)) << "the mean of the four pixels";
    EXPECT_EQ(c.At(1, 0), RGB(255, 255, 255));
}

TEST(Gdi, MalformedDibHeadersAreRefused) {
    struct {
        BITMAPINFOHEADER header;
    } info;
    const std::uint8_t bits[16] = {};
    MemoryCanvas c(2, 2);
    // In order: no width, no height, a bit count that no format has, a negative width, and a width
    // of 1,048,576 pixels. A negative height is not among them, since it is the valid mark of
    // top-down rows.
    for (auto [width, height, count] : {std::tuple{0, 1, 24}, std::tuple{1, 0, 24}, std::tuple{1, 1, 7},
                                        std::tuple{-1, 1, 24}, std::tuple{1 << 20, 1, 24}}) {
        info.header.biWidth = width;
        info.header.biHeight = height;
        info.header.biBitCount = std::uint16_t(count);
        EXPECT_EQ(StretchDIBits(c.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, bits,
                                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
                  0);
    }
}

} // namespace
} // namespace vq

namespace vq {
namespace {

TEST(Gdi, BitmapResourceLoadsFromItsPackedDib) {
    HBITMAP bitmap = LoadBitmap(300);
    // An ASSERT, because the lines below read through the pointer.
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bits.Width(), 2);
    EXPECT_EQ(bitmap->bits.ColourOf(bitmap->bits.Pixel(0, 1)), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->bits.ColourOf(bitmap->bits.Pixel(1, 1)), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->bits.ColourOf(bitmap->bits.Pixel(0, 0)), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->bits.ColourOf(bitmap->bits.Pixel(1, 0)), RGB(255, 255, 255));
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmap(301), nullptr);
}

TEST(Gdi, TruncatedPackedDibIsRefused) {
    const auto dib = FindResource(RT_BITMAP, 300);
    // Without data, dib.size() - 1 below would wrap round to a huge length.
    ASSERT_FALSE(dib.empty());
    // The cuts leave nothing, one byte less than the 40-byte header, the header alone, and all but
    // the last byte. The pointer still leads to the whole data, so a refusal has to come from the
    // length passed in.
    for (std::size_t cut : {std::size_t(0), std::size_t(39), std::size_t(40), dib.size() - 1})
        EXPECT_EQ(CreateBitmapFromPackedDib(dib.data(), cut), nullptr) << cut;
    // The same bytes at full length must load, which shows that the refusals above are due to the
    // cut.
    HBITMAP whole = CreateBitmapFromPackedDib(dib.data(), dib.size());
    EXPECT_NE(whole, nullptr);
    DeleteObject(whole);
}

} // namespace
} // namespace vq

namespace vq::test {
namespace {

struct Probe {
    std::int32_t x, y;
    bool set;
};

// A probe that is set must be exactly black and one that is not exactly white, so any other colour
// fails both ways.
void ExpectPixels(const MemoryCanvas& canvas, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.At(p.x, p.y), p.set ? kBlack : kWhite) << p.x << "," << p.y;
}

TEST(GdiCurves, EllipsesFitTheBoxLessItsLastColumnAndRow) {
    MemoryCanvas canvas(30, 30);
    SelectObject(canvas.Dc(), GetStockObject(NULL_BRUSH));
    // A box of 11 gives columns and rows 0 to 10 with the centre at 5. The four probes that are
    // set are the outermost points of the curve.
    Ellipse(canvas.Dc(), 0, 0, 11, 11);
    ExpectPixels(canvas, {{5, 0, true},
                          {0, 5, true},
                          {10, 5, true},
                          {5, 10, true},
                          {11, 5, false},
                          {5, 11, false},
                          {0, 0, false},
                          {5, 5, false}});
    SelectObject(canvas.Dc(), GetStockObject(BLACK_BRUSH));
    Ellipse(canvas.Dc(), 12, 0, 23, 11);
    ExpectPixels(canvas, {{17, 5, true}, {12, 0, false}, {23, 5, false}});
}

TEST(GdiCurves, PiesChordsAndArcsRunCounterClockwiseBetweenTheirRadials) {
    MemoryCanvas canvas(70, 30);
    SelectObject(canvas.Dc(), GetStockObject(BLACK_BRUSH));
    // From the right-hand radial to the top one: the upper right quarter.
    Pie(canvas.Dc(), 0, 0, 21, 21, 20, 10, 10, 0);
    ExpectPixels(canvas, {{14, 6, true}, {10, 10, true}, {6, 14, false}, {6, 6, false}, {14, 14, false}});
    // The chord cuts the quarter along the line between the radials' ends.
    Chord(canvas.Dc(), 22, 0, 43, 21, 42, 10, 32, 0);
    ExpectPixels(canvas, {{38, 4, true}, {34, 8, false}});
    // An arc is outline alone: (58, 6) inside the curve stays white although a black brush is
    // selected.
    Arc(canvas.Dc(), 44, 0, 65, 21, 64, 10, 54, 0);
    ExpectPixels(canvas, {{61, 3, true}, {58, 6, false}, {47, 17, false}});
}

TEST(GdiCurves, RoundedRectanglesCutTheirCorners) {
    MemoryCanvas canvas(30, 20);
    SelectObject(canvas.Dc(), GetStockObject(NULL_BRUSH));
    // The last two arguments are the full width and height of the corner ellipse, so each corner
    // is rounded over 3 pixels. The outline lies on columns 0 and 19 and rows 0 and 11.
    RoundRect(canvas.Dc(), 0, 0, 20, 12, 6, 6);
    ExpectPixels(canvas, {{0, 0, false},
                          {19, 11, false},
                          {10, 0, true},
                          {0, 6, true},
                          {19, 6, true},
                          {10, 11, true},
                          {20, 6, false},
                          {10, 6, false}});
}

} // namespace
} // namespace vq::test
