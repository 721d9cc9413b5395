/*
 * Draws and measures text on a device context, from single runs to wrapped paragraphs and tabbed
 * lines. Bytes are first decoded to 32-bit characters. ExtTextOut and DrawText work out positions,
 * DrawText with the help of Layout, and hand each run to PaintTextRun, which writes the ink
 * straight to the surface inside the clip. The tabbed functions and GrayString are built on the
 * public calls instead. The font face measures in device pixels, which ExtTextOut and
 * GetTextExtentPoint32 convert to logical units.
 */
#include "platform/gui/DeviceContext.h"
#include "platform/gui/FontFace.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiJournal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq {

namespace {

// A negative length means the text is zero-terminated; null text is empty whatever the length
// says. The view borrows the caller's bytes.
std::string_view Bytes(const char* text, int length) {
    if (!text) return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, std::size_t(length));
}

// A line as laid out: its characters, where each piece between tabs starts, and which character
// (if any) the prefix underlines.
struct Line {
    std::u32string text;
    std::int32_t width = 0;
    // An index into the text after prefixes are removed, or -1 for none.
    std::ptrdiff_t underline = -1;
};

// Splits text into measured lines for one face, format and width. It keeps a reference to the
// face, which must outlive it.
class Layout {
public:
    Layout(const FontFace& face, UINT format, std::int32_t width)
        : face_(face), format_(format), width_(width), tabWidth_(8 * face.GetMetrics().averageCharWidth) {}

    // Works paragraph by paragraph: prefixes are removed first, so that they count neither in the
    // widths nor in the wrapping, and lines are shortened last, once their widths are known.
    std::vector<Line> Lay(std::u32string_view text) const {
        std::vector<Line> lines;
        if (format_ & DT_SINGLELINE) {
            // Line breaks are not looked for here and the text is not wrapped, even when
            // DT_WORDBREAK is also set.
            lines.push_back(Measure(Unprefix(text)));
        } else {
            std::size_t start = 0;
            while (true) {
                std::size_t end = text.find_first_of(U"\r\n", start);
                const auto paragraph =
                    text.substr(start, end == std::u32string_view::npos ? end : end - start);
                Wrap(Unprefix(paragraph), lines);
                if (end == std::u32string_view::npos) break;
                // CR LF counts as one break, a lone CR or LF as one too. Text that ends in a break
                // gets a further empty line, which adds to the height.
                if (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ++end;
                start = end + 1;
            }
        }
        if (format_ & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
            for (auto& line : lines)
                Ellipsise(line);
        return lines;
    }

    // Where each character starts, tabs expanded.
    std::int32_t Advance(char32_t c, std::int32_t x) const {
        // The distance to the next stop strictly after x: with stops every 48 pixels, a tab at 50
        // advances 46 and one at 48 advances 48.
        if (c == U'\t' && (format_ & DT_EXPANDTABS))
            return tabWidth_ > 0 ? (x / tabWidth_ + 1) * tabWidth_ - x : 0;
        return face_.Advance(c);
    }

private:
    Line Unprefix(std::u32string_view text) const {
        Line line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (!(format_ & DT_NOPREFIX) && c == U'&') {
                // A lone prefix at the very end is dropped. A doubled one leaves a single '&'
                // without an underline, and of several prefixed characters the last is underlined.
                if (i + 1 >= text.size()) break;
                c = text[++i];
                if (c != U'&') line.underline = std::ptrdiff_t(line.text.size());
            }
            line.text.push_back(c);
        }
        return line;
    }

    Line Measure(Line line) const {
        line.width = Width(line.text);
        return line;
    }

    // Adds up from zero because a tab's width depends on where it falls; the text passed must
    // therefore begin at the line's start.
    std::int32_t Width(std::u32string_view text) const {
        std::int32_t x = 0;
        for (char32_t c : text)
            x += Advance(c, x);
        return x;
    }

    // Breaks at spaces so that each line fits; a word wider than the rectangle keeps a line of its own.
    void Wrap(Line paragraph, std::vector<Line>& lines) const {
        if (!(format_ & DT_WORDBREAK)) {
            lines.push_back(Measure(std::move(paragraph)));
            return;
        }
        const std::u32string& t = paragraph.text;
        std::size_t start = 0;
        // Runs at least once, so an empty paragraph still gives a line. Each round moves forward:
        // either characters are taken, or the space at the break is skipped.
        do {
            std::size_t end = t.size();
            if (Width(std::u32string_view(t).substr(start)) > width_) {
                std::size_t fit = std::u32string::npos;
                // Keeps the last space whose preceding text fits. If every character is 10 wide
                // and the limit is 60, "aa bb cc" (80) breaks at index 5, because "aa bb" takes
                // 50, and "cc" goes on the next line.
                for (std::size_t i = start; i < t.size(); ++i)
                    if (t[i] == U' ' && Width(std::u32string_view(t).substr(start, i - start)) <= width_)
                        fit = i;
                if (fit == std::u32string::npos) {
                    // Not even the first word fits, so the line runs to the next space or to the
                    // end of the paragraph.
                    fit = t.find(U' ', start);
                    if (fit == std::u32string::npos) fit = t.size();
                }
                end = fit;
            }
            Line line;
            line.text = t.substr(start, end - start);
            // The underline moves from a paragraph index to a line index: character 6 becomes 0 on
            // a line that starts at 6. Only the line that holds the character gets it.
            if (paragraph.underline >= std::ptrdiff_t(start) && paragraph.underline < std::ptrdiff_t(end))
                line.underline = paragraph.underline - std::ptrdiff_t(start);
            lines.push_back(Measure(std::move(line)));
            start = end;
            // Spaces at a break belong to neither line, and trailing ones do not open another.
            while (start < t.size() && t[start] == U' ')
                ++start;
        } while (start < t.size());
    }

    // Cuts characters off the end until the rest fits together with the dots. With characters 10
    // wide, dots 15 in total and a limit of 50, a line of six is cut to three, as 30 + 15 fits and
    // 40 + 15 does not. If nothing fits, the dots alone remain, even when they are too wide.
    void Ellipsise(Line& line) const {
        if (line.width <= width_) return;
        static constexpr std::u32string_view dots = U"...";
        while (!line.text.empty()) {
            line.text.pop_back();
            if (Width(line.text) + Width(dots) <= width_) break;
        }
        // If the underlined character was cut off, its index would now point at a dot.
        if (line.underline >= std::ptrdiff_t(line.text.size())) line.underline = -1;
        line.text += dots;
        line.width = Width(line.text);
    }

    const FontFace& face_;
    UINT format_;
    std::int32_t width_;
    std::int32_t tabWidth_;
};

// Fills a logical rectangle, cut to the clip if one is given, with the context's background
// colour. The brush is temporary and is deleted here.
void FillDeviceCell(HDC dc, const RECT& logical, const RECT* clip) {
    RECT cell = logical;
    if (clip) cell = IntersectRects(cell, *clip);
    if (cell.IsEmpty()) return;
    HBRUSH background = CreateSolidBrush(dc->state.bkColour);
    FillRect(dc, &cell, background);
    DeleteObject(background);
}

// Draws one run with its cell's top-left corner at a logical point: the cell background when the
// mode is opaque, then the glyphs in the text colour, clipped to an optional logical rectangle.
void PaintTextRun(HDC dc, POINT topLeft, std::u32string_view text, const RECT* clip) {
    const FontFace& face = SelectedFace(dc);
    const auto& m = face.GetMetrics();
    // The cell is an upright rectangle, so a font with an escapement gets no background.
    if (dc->state.bkMode == OPAQUE && face.Escapement() == 0)
        FillDeviceCell(dc, RECT{topLeft.x, topLeft.y, topLeft.x + face.TextWidth(text), topLeft.y + m.height},
                       clip);
    if (text.empty()) return;
    const FontFace::Coverage coverage = face.Render(text);
    // The glyphs bypass the drawing calls and their mapping, so their origin is needed in surface
    // coordinates.
    const POINT origin = dc->ToSurface(dc->ToDevice(topLeft));
    // A printer receives the characters and their box in addition to the pixels drawn below.
    if (dc->Printer())
        dc->Printer()->TextRun(RECT{origin.x, origin.y, origin.x + face.TextWidth(text), origin.y + m.height}, text);
    Region area = dc->Clip();
    // The optional clip is logical while the context's clip is in surface coordinates, so it is
    // mapped and shifted by the origin before the two are intersected.
    if (clip)
        area = Region::Combine(
            area, Region(OffsetRectBy(dc->ToDevice(*clip), dc->Origin().x, dc->Origin().y)), RGN_AND);
    Bitmap& surface = dc->Surface();
    const std::uint32_t ink = dc->DeviceValue(dc->state.textColour);
    for (std::int32_t y = 0; y < coverage.height; ++y) {
        const std::int32_t sy = origin.y + coverage.top + y;
        // Rows without spans in the region are skipped whole.
        const auto* spans = area.RowSpans(sy);
        if (!spans) continue;
        for (std::int32_t x = 0; x < coverage.width; ++x) {
            if (!coverage.At(x, y)) continue;
            const std::int32_t sx = origin.x + coverage.left + x;
            // Spans exclude their right end: one from 10 to 12 covers pixels 10 and 11.
            for (const auto& s : *spans)
                if (sx >= s.x0 && sx < s.x1) surface.SetPixel(sx, sy, ink);
        }
    }
}

} // namespace

BOOL TextOut(HDC dc, std::int32_t x, std::int32_t y, const char* text, int length) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, length, nullptr);
}

// Measures the run, moves the reference point to the top-left corner according to the alignment,
// then paints. If dx is given, it replaces the font's advances and must hold an entry for each
// decoded character, which can differ from the number of bytes.
BOOL ExtTextOut(HDC dc, std::int32_t x, std::int32_t y, UINT options, const RECT* r, const char* text,
                int length, const int* dx) {
    if (!dc) return FALSE;
    const std::u32string chars = DecodeText(Bytes(text, length));
    const FontFace& face = SelectedFace(dc);
    const auto& m = face.GetMetrics();
    std::int32_t width = 0;
    if (dx)
        for (std::size_t i = 0; i < chars.size(); ++i)
            width += dx[i];
    else
        width = dc->ToLogicalWidth(face.TextWidth(chars));
    // Placement runs in logical units; the face measures in device pixels.
    const std::int32_t ascent = dc->ToLogicalHeight(m.ascent);
    const std::int32_t height = dc->ToLogicalHeight(m.height);

    const UINT align = dc->state.textAlign;
    POINT at = (align & TA_UPDATECP) ? dc->state.position : POINT{x, y};
    // TA_CENTER contains the bit of TA_RIGHT, so the whole mask is compared, and before TA_RIGHT
    // is tested.
    if ((align & TA_CENTER) == TA_CENTER)
        at.x -= width / 2;
    else if (align & TA_RIGHT)
        at.x -= width;
    // TA_BASELINE likewise contains the bit of TA_BOTTOM and has to be tested first.
    if ((align & TA_BASELINE) == TA_BASELINE)
        at.y -= ascent;
    else if (align & TA_BOTTOM)
        at.y -= height;
    // Left-aligned text leaves the position at its right end, right-aligned text at its left: from
    // 10 with a width of 30, that is 40 or -20.
    if (align & TA_UPDATECP)
        dc->state.position.x = (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? at.x : at.x + width;

    // Recorded once for the whole run, even when dx makes the characters paint one by one.
    GdiJournal::Record(dc, "ExtTextOut", dc->ToDevice(RECT{at.x, at.y, at.x + width, at.y + height}));
    // Filled before the glyphs, which would otherwise be covered.
    if ((options & ETO_OPAQUE) && r) FillDeviceCell(dc, *r, nullptr);
    const RECT* clip = (options & ETO_CLIPPED) ? r : nullptr;
    if (!dx) {
        PaintTextRun(dc, at, chars, clip);
        return TRUE;
    }
    // Each character is its own run, placed by the sum of the dx entries before it.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        PaintTextRun(dc, at, std::u32string_view(chars).substr(i, 1), clip);
        at.x += dx[i];
    }
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size) {
    if (!dc || !size) return FALSE;
    const FontFace& face = SelectedFace(dc);
    *size = {dc->ToLogicalWidth(face.TextWidth(DecodeText(Bytes(text, length)))),
             dc->ToLogicalHeight(face.GetMetrics().height)};
    return TRUE;
}

// Lays the text out in the rectangle's width, then either reports the size or paints line by line.
// It returns the height of all lines in both cases.
int DrawText(HDC dc, const char* text, int length, RECT* r, UINT format) {
    if (!dc || !r) return 0;
    const FontFace& face = SelectedFace(dc);
    const auto& m = face.GetMetrics();
    const std::int32_t lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const Layout layout(face, format, r->right - r->left);
    const std::vector<Line> lines = layout.Lay(DecodeText(Bytes(text, length)));
    const std::int32_t textHeight = lineHeight * std::int32_t(lines.size());

    if (format & DT_CALCRECT) {
        std::int32_t widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, line.width);
        // Only the right and bottom edges change and nothing is drawn. Three lines of 16 give a
        // bottom 48 below the top.
        r->right = r->left + widest;
        r->bottom = r->top + textHeight;
        return textHeight;
    }

    std::int32_t y = r->top;
    // Vertical alignment applies to single lines only; other text starts at the top. Text taller
    // than the rectangle sticks out on both sides: 16 in a height of 10 starts 3 above it.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r->top + (r->bottom - r->top - textHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r->bottom - textHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : r;
    for (const auto& line : lines) {
        std::int32_t x = r->left;
        if (format & DT_CENTER)
            x = r->left + (r->right - r->left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = r->right - line.width;
        // Pieces between tabs are drawn where the expanded tabs put them.
        std::int32_t at = 0;
        std::size_t start = 0;
        std::int32_t underlineX = -1;
        std::int32_t underlineWidth = 0;
        // Goes one past the last character, so that the final piece is painted by the same branch
        // as those before a tab.
        for (std::size_t i = 0; i <= line.text.size(); ++i) {
            const bool tab = i < line.text.size() && line.text[i] == U'\t' && (format & DT_EXPANDTABS);
            if (i == line.text.size() || tab) {
                const auto piece = std::u32string_view(line.text).substr(start, i - start);
                PaintTextRun(dc, POINT{x + at, y}, piece, clip);
                at += face.TextWidth(piece);
                // The offset counts from the line's start, not from the rectangle, so the tab
                // stops move with a centred or right-aligned line.
                if (tab) at += layout.Advance(U'\t', at);
                start = i + 1;
                continue;
            }
            if (std::ptrdiff_t(i) == line.underline) {
                // The start of the current piece plus the width of the characters before the
                // underlined one; the bar itself is drawn after all pieces.
                underlineX = x + at + face.TextWidth(std::u32string_view(line.text).substr(start, i - start));
                underlineWidth = face.Advance(line.text[i]);
            }
        }
        if (underlineX >= 0 && underlineWidth > 0) {
            // One unit high with a one-unit gap below the ascent: with y 0 and ascent 13 it covers
            // row 14.
            RECT bar{underlineX, y + m.ascent + 1, underlineX + underlineWidth, y + m.ascent + 2};
            // FillRect is given no clip rectangle, so the bar is cut to it here.
            if (clip) bar = IntersectRects(bar, *clip);
            HBRUSH ink = CreateSolidBrush(dc->state.textColour);
            if (!bar.IsEmpty()) FillRect(dc, &bar, ink);
            DeleteObject(ink);
        }
        y += lineHeight;
    }
    return textHeight;
}

// Without a buffer the result is the size needed including the terminator; with one it is the
// number of characters copied without it. For "Courier", null gives 8, and a buffer of 5 receives
// "Cour" and gives 4.
int GetTextFace(HDC dc, int size, char* out) {
    if (!dc) return 0;
    const char* name = dc->state.font->logFont.lfFaceName;
    // Bounded by the array, in case a name fills it without a terminator.
    const int length = int(strnlen(name, sizeof dc->state.font->logFont.lfFaceName));
    if (!out) return length + 1;
    if (size <= 0) return 0;
    const int copied = std::min(length, size - 1);
    std::memcpy(out, name, std::size_t(copied));
    out[copied] = '\0';
    return copied;
}

} // namespace vq

namespace vq {

namespace {

// Lays the pieces between tabs out from x, drawing them when asked; the packed width and height.
LONG LayOutTabbedText(HDC dc, std::int32_t x, std::int32_t y, const char* text, int length, int tabCount,
                      const int* tabStops, std::int32_t tabOrigin, bool draw) {
    if (!dc) return 0;
    const std::string_view all = Bytes(text, length);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // No stops: every 8 average characters; one: every that many pixels; more: at each of them.
    const std::int32_t spacing = tabCount <= 0 || !tabStops ? 8 * tm.tmAveCharWidth : tabStops[0];
    // The next stop lies strictly after the position: with origin 0 and spacing 50, both 50 and 70
    // lead to 100. Past the last of several explicit stops, a tab adds nothing.
    const auto nextStop = [&](std::int32_t at) {
        const std::int32_t offset = at - tabOrigin;
        if (tabCount > 1 && tabStops) {
            for (int i = 0; i < tabCount; ++i)
                if (tabStops[i] > offset) return tabOrigin + tabStops[i];
            return at;
        }
        return spacing > 0 ? tabOrigin + (offset / spacing + 1) * spacing : at;
    };
    std::int32_t at = x;
    std::size_t start = 0;
    while (start <= all.size()) {
        // Without another tab the piece runs to the end of the text, and the loop leaves after it.
        // The piece may be empty, as after a trailing tab.
        const std::size_t tab = std::min(all.find('\t', start), all.size());
        const std::string_view piece = all.substr(start, tab - start);
        SIZE size;
        // The length is passed explicitly, because a piece inside the text has no terminator of
        // its own.
        GetTextExtentPoint32(dc, piece.data(), int(piece.size()), &size);
        if (draw) TextOut(dc, at, y, piece.data(), int(piece.size()));
        at += size.cx;
        if (tab == all.size()) break;
        at = nextStop(at);
        start = tab + 1;
    }
    // Width in the low 16 bits, height in the high 16: 100 by 16 gives 16 * 65536 + 100 = 1048676.
    // Larger values keep only their low 16 bits.
    return LONG(std::uint32_t(std::uint16_t(at - x)) | std::uint32_t(std::uint16_t(tm.tmHeight)) << 16);
}

} // namespace

LONG TabbedTextOut(HDC dc, std::int32_t x, std::int32_t y, const char* text, int length, int tabCount,
                   const int* tabStops, std::int32_t tabOrigin) {
    return LayOutTabbedText(dc, x, y, text, length, tabCount, tabStops, tabOrigin, true);
}

// Runs the same layout without drawing, with both the start and the tab origin at 0.
DWORD GetTabbedTextExtent(HDC dc, const char* text, int length, int tabCount, const int* tabStops) {
    return DWORD(LayOutTabbedText(dc, 0, 0, text, length, tabCount, tabStops, 0, false));
}

// Draws text, or whatever the callback draws, as a dither of one colour. The data is a pointer to
// the text only when there is no callback; otherwise it is handed on untouched.
BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC output, LPARAM data, int count, std::int32_t x,
                std::int32_t y, std::int32_t width, std::int32_t height) {
    if (!dc || (!output && !data)) return FALSE;
    const char* text = reinterpret_cast<const char*>(data);
    if (!output && count <= 0) count = int(std::strlen(text));
    if (width <= 0 || height <= 0) {
        SIZE size{};
        // Only text can be measured. With a callback, a width or height left out stays 0 and
        // nothing is drawn.
        if (!output) GetTextExtentPoint32(dc, text, count, &size);
        if (width <= 0) width = size.cx;
        if (height <= 0) height = size.cy;
    }
    if (width <= 0 || height <= 0) return TRUE;
    // Drawn black on white in a monochrome bitmap with the context's font, then every other pixel
    // of what was drawn is put in the grey colour.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bits = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldBits = SelectObject(memory, bits);
    HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
    // The white ground lets the copy below recognise what was drawn by its black pixels.
    PatBlt(memory, 0, 0, width, height, WHITENESS);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    const BOOL drawn = output ? output(memory, data, count) : TextOut(memory, 0, 0, text, count);
    COLORREF grey = GetTextColor(dc);
    LOGBRUSH lb;
    // The brush's colour takes precedence over the context's text colour.
    if (brush && GetObject(brush, sizeof lb, &lb)) grey = lb.lbColor;
    // The pattern is counted from the bitmap's corner, so it moves with the text. Other pixels are
    // not written, which leaves the destination's background visible.
    for (std::int32_t py = 0; py < height; ++py)
        for (std::int32_t px = 0; px < width; ++px)
            if ((px + py) % 2 == 0 && GetPixel(memory, px, py) == RGB(0, 0, 0))
                SetPixel(dc, x + px, y + py, grey);
    // The old objects go back first, so that the bitmap is no longer selected when it is deleted.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBits);
    DeleteObject(bits);
    DeleteDC(memory);
    return drawn;
}

} // namespace vq
