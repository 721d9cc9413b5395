/*
 * Draws the message-box icons and the small file-chooser icons from plain shapes, with no bitmaps.
 * The two public functions turn the icon's corner into a POINT and switch to one drawing function,
 * whose coordinates count from that corner; Fill, Shape and Round add it just before they draw.
 * Later shapes cover earlier ones, so shadows come first and details last. Pens, brushes and the
 * font live only for one drawing step, and the device context gets its former objects back before
 * they are deleted.
 */
#include "platform/gui/SystemIcon.h"

#include "platform/gui/Gdi.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace vq {

namespace {

// The 16 colours the icons are drawn in.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kOlive = RGB(128, 128, 0);

// How far a shape's shadow falls to the right and down.
constexpr int kShadow = 2;

// Selects a solid pen and brush for as long as it lives.
class Tools {
public:
    Tools(HDC dc, COLORREF pen, COLORREF brush, int penWidth = 1)
        : m_dc(dc), m_pen(CreatePen(PS_SOLID, penWidth, pen)), m_brush(CreateSolidBrush(brush)) {
        m_oldPen = SelectObject(dc, m_pen);
        m_oldBrush = SelectObject(dc, m_brush);
    }
    // The former objects go back first, since a pen or brush must not be deleted while it is
    // selected. The device context therefore has to outlive this object.
    ~Tools() {
        SelectObject(m_dc, m_oldPen);
        SelectObject(m_dc, m_oldBrush);
        DeleteObject(m_pen);
        DeleteObject(m_brush);
    }
    // A copy would put back and delete the same pen and brush a second time.
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};

// The right and bottom edges are left out: {14, 19, 16, 20} with the corner at (100, 50) fills
// just the pixels 114 and 115 of row 69.
void Fill(HDC dc, POINT at, RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT placed = OffsetRectBy(r, at.x, at.y);
    FillRect(dc, &placed, brush);
    DeleteObject(brush);
}

// Polygon joins the last point to the first itself, so the lists don't repeat their starting
// point.
void Shape(HDC dc, POINT at, std::initializer_list<POINT> points, COLORREF pen, COLORREF brush) {
    std::vector<POINT> placed;
    for (POINT p : points)
        placed.push_back({p.x + at.x, p.y + at.y});
    const Tools tools(dc, pen, brush);
    Polygon(dc, placed.data(), int(placed.size()));
}

void Round(HDC dc, POINT at, RECT r, COLORREF pen, COLORREF brush) {
    const Tools tools(dc, pen, brush);
    Ellipse(dc, at.x + r.left, at.y + r.top, at.x + r.right, at.y + r.bottom);
}

void DrawError(HDC dc, POINT at) {
    Round(dc, at, {1 + kShadow, 1 + kShadow, 31, 31}, kGrey, kGrey);
    Round(dc, at, {0, 0, 29, 29}, kDarkRed, kRed);
    // Made after both circles, whose own Tools have already put the former objects back, so the
    // lifetimes don't overlap.
    const Tools tools(dc, kWhite, kWhite, 3);
    MoveToEx(dc, at.x + 9, at.y + 9, nullptr);
    LineTo(dc, at.x + 20, at.y + 20);
    MoveToEx(dc, at.x + 20, at.y + 9, nullptr);
    LineTo(dc, at.x + 9, at.y + 20);
}

void DrawWarning(HDC dc, POINT at) {
    Shape(dc, at, {{15 + kShadow, 1 + kShadow}, {30, 29}, {1 + kShadow, 29}}, kGrey, kGrey);
    Shape(dc, at, {{15, 0}, {29, 27}, {1, 27}}, kBlack, kYellow);
    // The exclamation mark: a bar over rows 8 to 18, a narrower tip in row 19, and a dot in rows
    // 21 to 24. Row 20 stays yellow and parts them.
    Fill(dc, at, {13, 8, 17, 19}, kBlack);
    Fill(dc, at, {14, 19, 16, 20}, kBlack);
    Fill(dc, at, {13, 21, 17, 25}, kBlack);
}

// The speech balloon of the information and question icons: white, outlined, its tail at the
// lower left.
void DrawBalloon(HDC dc, POINT at) {
    Round(dc, at, {kShadow, kShadow, 30 + kShadow, 25 + kShadow}, kGrey, kGrey);
    Shape(dc, at, {{8 + kShadow, 20}, {6 + kShadow, 30}, {16 + kShadow, 22}}, kGrey, kGrey);
    // The tail is drawn before the ellipse, which hides its upper end but runs its outline across
    // the root. The last shape paints that stretch white.
    Shape(dc, at, {{7, 19}, {5, 29}, {15, 21}}, kBlack, kWhite);
    Round(dc, at, {0, 0, 30, 25}, kBlack, kWhite);
    // The balloon and its tail are one shape: no outline between them.
    Shape(dc, at, {{8, 20}, {7, 25}, {13, 21}}, kWhite, kWhite);
}

void DrawInformation(HDC dc, POINT at) {
    DrawBalloon(dc, at);
    // The letter i: dot, serif, stem and foot. Rows 8 and 9 stay white between dot and serif.
    Fill(dc, at, {13, 4, 17, 8}, kBlue);
    Fill(dc, at, {11, 10, 17, 12}, kBlue);
    Fill(dc, at, {13, 12, 17, 19}, kBlue);
    Fill(dc, at, {11, 19, 19, 21}, kBlue);
}

void DrawQuestion(HDC dc, POINT at) {
    DrawBalloon(dc, at);
    LOGFONT lf;
    // A negative height asks for the height of the characters themselves, without the internal
    // leading.
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirect(lf);
    HGDIOBJ old = SelectObject(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, kBlue);
    RECT box{at.x, at.y + 1, at.x + 30, at.y + 24};
    DrawText(dc, "?", 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The caller's text colour, background mode and font are put back; the font must be deselected
    // before it is deleted.
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawFolder(HDC dc, POINT at) {
    Shape(dc, at, {{0, 3}, {5, 3}, {6, 4}, {13, 4}, {13, 13}, {0, 13}}, kOlive, kYellow);
    Fill(dc, at, {1, 5, 13, 6}, kWhite);
}

void DrawDocument(HDC dc, POINT at) {
    Shape(dc, at, {{2, 0}, {10, 0}, {13, 3}, {13, 15}, {2, 15}}, kBlack, kWhite);
    Shape(dc, at, {{10, 0}, {10, 3}, {13, 3}}, kBlack, kWhite);
    // Lines of text at y = 5, 7, 9 and 11, each one pixel high with a white row between them.
    for (int y = 5; y <= 12; y += 2)
        Fill(dc, at, {4, y, 11, y + 1}, kGrey);
}

void DrawFolderUp(HDC dc, POINT at) {
    DrawFolder(dc, at);
    // Drawn over the finished folder: the tip is at (9, 6) and the shaft ends on the folder's
    // bottom edge at 13.
    Shape(dc, at, {{9, 6}, {12, 9}, {10, 9}, {10, 13}, {8, 13}, {8, 9}, {6, 9}}, kBlack, kBlack);
}

} // namespace

void DrawShellIcon(HDC dc, std::int32_t x, std::int32_t y, ShellIcon icon) {
    const POINT at{x, y};
    switch (icon) {
    case ShellIcon::kFolder:
        DrawFolder(dc, at);
        break;
    case ShellIcon::kDocument:
        DrawDocument(dc, at);
        break;
    case ShellIcon::kFolderUp:
        DrawFolderUp(dc, at);
        break;
    }
}

void DrawSystemIcon(HDC dc, std::int32_t x, std::int32_t y, SystemIcon icon) {
    const POINT at{x, y};
    switch (icon) {
    case SystemIcon::kError:
        DrawError(dc, at);
        break;
    case SystemIcon::kWarning:
        DrawWarning(dc, at);
        break;
    case SystemIcon::kInformation:
        DrawInformation(dc, at);
        break;
    case SystemIcon::kQuestion:
        DrawQuestion(dc, at);
        break;
    }
}

} // namespace vq
