/*
 * Lays out and draws single lines of text on a printed page. The constructor measures the device
 * context and selects a font whose line height then serves as the unit for every vertical
 * position, so the context must outlive the object. For a table, the title widths are measured
 * first, turned into column widths together with the percentages, and passed to the cell drawing
 * for each row. The width and proportion calculations are static and need no page.
 */
#include "events/PrintedPage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace vq {

namespace {

constexpr const char* kFace = "Ariel";
constexpr int kWeight = 400;
constexpr std::uint8_t kOutputPrecision = 2;
constexpr std::uint8_t kClipPrecision = 1;
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

} // namespace

HFONT PrintedPage::CreateViewFont(int height, std::uint8_t charset) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = kWeight;
    font.lfCharSet = charset;
    font.lfOutPrecision = kOutputPrecision;
    font.lfClipPrecision = kClipPrecision;
    // The structure starts zeroed and the copy stops one byte short, so the face name stays
    // terminated.
    std::strncpy(font.lfFaceName, kFace, sizeof font.lfFaceName - 1);
    return CreateFontIndirect(font);
}

// A negative height asks for the letters' own height instead of the cell's: at 600 dots per inch,
// 9 points give -(600 * 9 / 72) = -75. The font must be created before it is selected, which
// relies on the declaration order of the members.
PrintedPage::PrintedPage(HDC dc)
    : m_Dc(dc), m_Font(CreateViewFont(-(GetDeviceCaps(dc, LOGPIXELSY) * kPoints / 72))), m_OldFont(SelectObject(dc, m_Font)), m_Width(GetDeviceCaps(dc, HORZRES)),
      m_Height(GetDeviceCaps(dc, VERTRES)) {
    // The point size is the letters' own height; a line also holds their accents and descenders.
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    // At least 1, because LinesFrom divides by it.
    m_Line = std::max(metrics.tmHeight + metrics.tmExternalLeading, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
}

PrintedPage::~PrintedPage() {
    // The former font goes back first, since a font must not be deleted while a context has it
    // selected.
    SelectObject(m_Dc, m_OldFont);
    DeleteObject(m_Font);
}

int PrintedPage::LinesFrom(int top) const {
    // With a height of 6000, a top of 180 and lines of 90, 5820 / 90 gives 64 lines. The minimum
    // of one lets a caller that pages by this count move forward even when no room is left.
    return std::max((m_Height - top) / m_Line, 1);
}

void PrintedPage::Header(const std::string& text) const {
    Text({0, 0, m_Width, m_Line}, text, DT_CENTER);
}

void PrintedPage::Text(const RECT& box, const std::string& text, UINT format) const {
    RECT cell = box;
    DrawText(m_Dc, text.c_str(), int(text.size()), &cell, format | kOneLine);
}

void PrintedPage::Cells(int y, int left, const std::vector<int>& widths, int indent,
                        const std::function<std::string(int)>& text) const {
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int right = left + widths[column];
        // The indent moves only the first cell's left edge; its right edge stays, so later columns
        // keep their places.
        Text({left + (column == 0 ? indent : 0), y, right, y + m_Line}, text(int(column)),
             column == 0 ? DT_LEFT : DT_RIGHT);
        left = right;
    }
}

std::vector<int> PrintedPage::FitColumns(const std::vector<int>& percents, int width,
                                         const std::vector<int>& minima) {
    std::vector<int> widths;
    const std::int64_t total = std::accumulate(percents.begin(), percents.end(), std::int64_t(0),
                                               [](std::int64_t sum, int percent) { return sum + std::max(percent, 0); });
    // Shares adding up to less than 100 leave the rest of the width empty. Beyond 100 they are
    // scaled down: 60 and 60 across 1200 become 1200 * 60 / 120 = 600 each.
    const std::int64_t whole = std::max<std::int64_t>(total, 100);
    for (int percent : percents)
        widths.push_back(int(std::int64_t(width) * std::max(percent, 0) / whole));
    const auto minimum = [&minima](std::size_t column) { return column < minima.size() ? minima[column] : 0; };
    std::int64_t lacking = 0, spare = 0;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        lacking += std::max(minimum(column) - widths[column], 0);
        spare += std::max(widths[column] - minimum(column), 0);
    }
    if (lacking == 0 || spare == 0) return widths;
    // Only what the wider columns can spare is moved. Widths 100 and 300 with minima 150 and 100
    // lack 50 and spare 200, so 50 moves and the result is 150 and 250.
    const std::int64_t taken = std::min(lacking, spare);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int need = minimum(column) - widths[column];
        if (need > 0)
            widths[column] += int(need * taken / lacking);
        else
            widths[column] -= int(std::int64_t(-need) * taken / spare);
    }
    // What the shares lost to rounding comes off the widest column.
    const std::int64_t over = std::accumulate(widths.begin(), widths.end(), std::int64_t(0)) - width;
    if (over > 0) *std::max_element(widths.begin(), widths.end()) -= int(over);
    return widths;
}

std::vector<int> PrintedPage::TitleWidths(const std::function<std::string(int)>& title, int columns) const {
    std::vector<int> widths;
    for (int column = 0; column < columns; ++column) {
        const std::string text = title(column) + " ";
        SIZE size{};
        GetTextExtentPoint32(m_Dc, text.c_str(), int(text.size()), &size);
        widths.push_back(size.cx);
    }
    return widths;
}

RECT PrintedPage::FitProportions(const RECT& room, int width, int height) {
    const int roomWidth = room.right - room.left, roomHeight = room.bottom - room.top;
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0) return room;
    // The full width is tried first. In a room of 1000 by 500, proportions 4 to 3 give a height of
    // 750, which is too high, so the height becomes 500, the width 666 and the left margin 167.
    int w = roomWidth;
    int h = int(std::int64_t(roomWidth) * height / width);
    if (h > roomHeight) {
        h = roomHeight;
        w = int(std::int64_t(roomHeight) * width / height);
    }
    const int left = room.left + (roomWidth - w) / 2;
    return {left, room.top, left + w, room.top + h};
}

} // namespace vq
