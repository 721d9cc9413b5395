#pragma once

#include "platform/gui/Gdi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vq {

// A page as the views print it: a 9-point "Ariel" font selected for the page's life, lines as
// high as that font's letters need, a header centred on the first line with an empty line under
// it, and tables whose columns share the page's width. Nothing is drawn past the page's edges:
// a text too long for its place ends in an ellipsis there.
class PrintedPage {
public:
    static constexpr int kPoints = 9;
    static constexpr std::uint8_t kDefaultCharset = 1;

    // The views' "Ariel" of that height (points when negative, as LOGFONT has it), the caller's.
    static HFONT CreateViewFont(int height, std::uint8_t charset = kDefaultCharset);

    explicit PrintedPage(HDC dc);
    ~PrintedPage();
    PrintedPage(const PrintedPage&) = delete;
    PrintedPage& operator=(const PrintedPage&) = delete;

    int Line() const { return m_Line; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Where the page's content starts: under the header and an empty line.
    int Top() const { return 2 * m_Line; }
    // How many whole lines fit between `top` and the page's foot; at least one.
    int LinesFrom(int top) const;

    void Header(const std::string& text) const;
    // One text in a box of one line, aligned by `format` (DT_LEFT, DT_CENTER or DT_RIGHT).
    void Text(const RECT& box, const std::string& text, UINT format) const;
    // One line of cells in columns of those widths from `left`: the first cell left-aligned after
    // `indent`, the others right-aligned.
    void Cells(int y, int left, const std::vector<int>& widths, int indent,
               const std::function<std::string(int)>& text) const;

    // Each column its percentage of the width; when together they would pass the width, all
    // shrink alike so that the last one still ends inside it. A column narrower than its minimum
    // (its title's width) takes what it lacks from the columns wider than theirs, as far as they
    // have it.
    static std::vector<int> FitColumns(const std::vector<int>& percents, int width,
                                       const std::vector<int>& minima = {});
    // The width each title needs in the page's font, with a space's room to the next column.
    std::vector<int> TitleWidths(const std::function<std::string(int)>& title, int columns) const;
    // The largest rectangle of the proportions width to height inside the room, at its top and
    // centred across it; the room itself when the proportions are not usable.
    static RECT FitProportions(const RECT& room, int width, int height);

private:
    HDC m_Dc;
    HFONT m_Font;
    HGDIOBJ m_OldFont;
    int m_Line = 1;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace vq
