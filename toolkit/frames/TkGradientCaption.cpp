/*
 * Paints a window's title bar in place of the system's: a gradient or flat background, the icon, a
 * two-part title and the caption boxes. The frame first lets Windows paint everything around the
 * bar with PaintFrameAround, then calls Draw, which builds the bar in a bitmap and copies it over
 * in one go. Messages whose default handling would draw the system's caption are run through
 * DefaultWithoutFrame. The active flag and the alignment are read at each drawing, so a change
 * shows only after a redraw. Rectangles are relative to the window's corner unless moved to the
 * screen or into the bitmap.
 */
#include "toolkit/frames/TkGradientCaption.h"

#include "platform/gui/CaptionButtons.h"
#include "platform/gui/FrameControl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Menu.h"
#include "platform/gui/NonClientMetrics.h"
#include "platform/gui/SystemColours.h"

#include <algorithm>

namespace vq {
namespace {

// Shifts of 0, 8 and 16 pick red, green and blue: 0x00804020 with a shift of 8 gives 0x40.
int Component(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

SIZE Extent(HDC dc, HFONT font, const std::string& text) {
    // The old font is put back, because the measured one is deleted later by its owner and must
    // not stay selected.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    return size;
}

// The close item of the window's system menu can be chosen.
bool CanClose(HWND window) {
    if (!(GetWindowLongPtr(window, GWL_STYLE) & WS_SYSMENU)) return false;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return false;
    const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
    // UINT(-1) means that the menu has no close item, which counts the same as a greyed one.
    return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

// Moves a window-relative rectangle to the screen: in a window at (100, 50), left 4 and top 4
// become 104 and 54.
RECT InScreen(HWND window, RECT r) {
    RECT w{};
    GetWindowRect(window, &w);
    return {r.left + w.left, r.top + w.top, r.right + w.left, r.bottom + w.top};
}

} // namespace

HFONT TkGradientCaption::CaptionFont(bool italic) {
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONT lf = metrics.lfCaptionFont;
    if (italic) lf.lfItalic = 1;
    return CreateFontIndirect(lf);
}

BOOL TkGradientCaption::PaintFrameAround(HWND window, WPARAM region) {
    auto* given = reinterpret_cast<HRGN>(region);
    // A wParam of 1 stands for the whole frame. Anything that is not a region is treated the same
    // way, so null below means no limit.
    if (region == 1 || !IsGdiObject(given) || given->ObjectType() != GdiObject::Type::Region) given = nullptr;
    // The region of WM_NCPAINT is in screen coordinates, so the caption has to be as well before
    // the two are combined.
    const RECT caption = InScreen(window, TitleBarRect(window));
    HRGN captionRegion = CreateRectRgnIndirect(caption);
    HRGN rest = CreateRectRgn(0, 0, 0, 0);
    BOOL paintCaption = TRUE;
    // The region misses the caption, so Windows gets it unchanged and FALSE tells the caller that
    // there is nothing to draw.
    if (given && CombineRgn(rest, given, captionRegion, RGN_AND) == NULLREGION) {
        ::vq::DefWindowProc(window, WM_NCPAINT, region, 0);
        paintCaption = FALSE;
    } else {
        RECT w{};
        GetWindowRect(window, &w);
        SetRectRgn(rest, w.left, w.top, w.right, w.bottom);
        // Windows is given the window less the caption, cut down to the given region if there is
        // one. It therefore does not paint its own caption first, which would flicker under ours.
        CombineRgn(rest, rest, captionRegion, RGN_DIFF);
        if (given) CombineRgn(rest, rest, given, RGN_AND);
        ::vq::DefWindowProc(window, WM_NCPAINT, WPARAM(rest), 0);
    }
    DeleteObject(rest);
    DeleteObject(captionRegion);
    return paintCaption;
}

LRESULT TkGradientCaption::DefaultWithoutFrame(HWND window, const std::function<LRESULT()>& handle) {
    const auto style = GetWindowLongPtr(window, GWL_STYLE);
    // Default handling draws no caption for a window that is not marked visible. The whole saved
    // style is written back afterwards, so the handler must not change the style itself: such a
    // change would be lost.
    SetWindowLongPtr(window, GWL_STYLE, style & ~std::intptr_t(WS_VISIBLE));
    const LRESULT result = handle();
    SetWindowLongPtr(window, GWL_STYLE, style);
    return result;
}

void TkGradientCaption::FillGradient(HDC dc, const RECT& r, int steps, COLORREF start, COLORREF end) {
    const int width = r.right - r.left;
    steps = std::min(steps, width);
    // No width, no bands: dividing by the step count would fail.
    if (steps <= 0 || r.bottom <= r.top) return;
    int value[3], delta[3], last[3];
    for (int i = 0; i < 3; ++i) {
        // The components are kept times 256 so that small steps are not lost to rounding. From 0
        // to 128 in 64 steps the delta is 512, and step 10 gives 5120 >> 8, which is 20.
        value[i] = Component(start, 8 * i) * 256;
        last[i] = Component(end, 8 * i);
        delta[i] = (last[i] - Component(start, 8 * i)) * 256 / steps;
    }
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The last band takes the remainder: a width of 200 in 64 steps gives bands of 3, and the last
    // runs from 189 to 200.
    const int band = width / steps;
    for (int step = 0; step < steps; ++step) {
        int c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = value[i] >> 8;
            // Keeps a component from passing the end colour, whichever way it moves.
            c[i] = delta[i] >= 0 ? std::min(c[i], last[i]) : std::max(c[i], last[i]);
            value[i] += delta[i];
        }
        HBRUSH brush = CreateSolidBrush(COLORREF(c[0] | (c[1] << 8) | (c[2] << 16)));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        const int left = r.left + step * band;
        const int right = step == steps - 1 ? r.right : left + band;
        // The null pen leaves the right and bottom edges out; one pixel more covers them.
        Rectangle(dc, left, r.top, right + 1, r.bottom + 1);
        // A brush has to be out of the device context before it can be deleted.
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    SelectObject(dc, oldPen);
}

RECT TkGradientCaption::CaptionRect(HWND window) {
    RECT w{};
    GetWindowRect(window, &w);
    const DWORD style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
    RECT r{};
    r.left = GetSystemMetrics(SM_CXFRAME);
    // A frame that cannot be sized starts its caption one pixel higher.
    r.top = GetSystemMetrics(SM_CYFRAME) - ((style & WS_THICKFRAME) ? 0 : 1);
    r.bottom = r.top + GetSystemMetrics(SM_CYSIZE);
    const int box = GetSystemMetrics(SM_CXSIZE);
    const int b = ((style & WS_MINIMIZEBOX) ? 1 : 0) + ((style & WS_MAXIMIZEBOX) ? 1 : 0);
    const int c = CanClose(window) ? 1 : 0;
    // Leaves out one box width for each button. With a width of 300, boxes of 18, a border of 1
    // and three buttons, the result is 300 - 18 - 1 + 1 - 36 - 1 = 245. With no buttons the
    // product is negative and gives the first box width back, so the right edge is 300.
    r.right = w.Width() - box - 1 + GetSystemMetrics(SM_CXBORDER) - (b + c - 1) * box - (b > 0 ? 1 : 0);
    return r;
}

RECT TkGradientCaption::TitleBarRect(HWND window) {
    RECT w{};
    GetWindowRect(window, &w);
    RECT r = CaptionRect(window);
    // The right margin equals the left: 300 wide with a left of 4 gives 296. In a window 6 wide
    // the edge would be 2, so it is held at 4 and the bar has no width.
    r.right = std::max(r.left, std::int32_t(w.Width() - r.left));
    return r;
}

BOOL TkGradientCaption::Enable(HWND window, BOOL enable, BOOL redraw) {
    // The painted caption cannot have been on in this case, so FALSE is also the true previous
    // setting.
    if (!m_bNewShell) return FALSE;
    const BOOL old = m_bGradient;
    m_bGradient = enable;
    if (window && IsWindow(window)) {
        if (redraw) Redraw(window);
        // The handler decides the real state itself.
        PostMessage(window, WM_NCACTIVATE, 0, 0);
    }
    return old;
}

void TkGradientCaption::SetAlignment(HWND window, int alignment, BOOL redraw) {
    m_nAlignment = alignment;
    if (redraw && window && IsWindow(window)) Redraw(window);
}

void TkGradientCaption::Redraw(HWND window) const {
    // Posting lets the current message finish before the caption is painted; sending paints before
    // returning.
    if (m_bPostRedraw)
        PostMessage(window, WM_NCPAINT, 1, 0);
    else
        SendMessage(window, WM_NCPAINT, 1, 0);
}

void TkGradientCaption::Draw(HWND window, HFONT titleFont, HFONT textFont) {
    const RECT caption = TitleBarRect(window);
    const int width = caption.right - caption.left;
    const int height = caption.bottom - caption.top;
    // A frame narrowed to nothing has no title bar to draw; the gradient stays on for later.
    if (width <= 0 || height <= 0) return;
    HDC windowDc = GetWindowDC(window);
    HDC dc = CreateCompatibleDC(windowDc);
    // Made to match the window's context, since a fresh memory context holds a monochrome bitmap
    // and would give one without colours.
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        ReleaseDC(window, windowDc);
        // Without a bitmap to draw in, the painted caption turns itself off and stays off until it
        // is enabled again.
        Enable(window, FALSE, TRUE);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT area{0, 0, width, height};
    // Moves area.left past the icon, so the background and the title below start to the right of
    // it.
    DrawIconSquare(window, dc, area);
    if (m_bActive) {
        FillGradient(dc, RECT{area.left, area.top, area.right, area.bottom + 1}, kSteps, RGB(0, 0, 0),
                     GetSysColor(COLOR_ACTIVECAPTION));
    } else {
        FillRect(dc, &area, GetSysColorBrush(COLOR_INACTIVECAPTION));
    }
    const int length = GetWindowTextLength(window);
    // GetWindowText writes a closing zero, so the buffer has one character more, which is cut off
    // again below.
    std::string text(std::size_t(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(std::size_t(length));
    // The title keeps to its part, left of the boxes.
    RECT title = area;
    // Subtracting caption.left turns window positions into bitmap positions. A limit of 245 with a
    // left of 4 gives 241, and a box starting at 240 lowers it to 234, two pixels short of the
    // box.
    title.right = std::min(title.right, std::int32_t(CaptionRect(window).right - caption.left));
    for (const CaptionButton& box : GetCaptionButtons(window))
        title.right = std::min(title.right, std::int32_t(box.rect.left - caption.left - 2));
    if (title.right > title.left) DrawText(dc, title, text, titleFont, textFont);
    DrawCaptionBoxes(window, dc, caption);
    BitBlt(windowDc, caption.left, caption.top, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, windowDc);
}

void TkGradientCaption::DrawCaptionBoxes(HWND window, HDC dc, const RECT& bar) {
    for (CaptionButton box : GetCaptionButtons(window)) {
        // The loop works on a copy of each button, so moving its rectangle into the bitmap changes
        // nothing else.
        box.rect = {box.rect.left - bar.left, box.rect.top - bar.top, box.rect.right - bar.left,
                    box.rect.bottom - bar.top};
        // A close item the system menu greys out greys the close box too.
        const UINT inactive = box.hit == HTCLOSE && !CanClose(window) ? UINT(DFCS_INACTIVE) : 0u;
        DrawFrameControl(dc, &box.rect, DFC_CAPTION, box.kind | inactive);
    }
}

void TkGradientCaption::DrawIconSquare(HWND window, HDC dc, RECT& area) const {
    // Without a system menu there is no icon, and the area keeps its full width.
    if (!(GetWindowLongPtr(window, GWL_STYLE) & WS_SYSMENU)) return;
    const int box = GetSystemMetrics(SM_CXSIZE);
    RECT square{0, 0, box, GetSystemMetrics(SM_CYSIZE)};
    HBRUSH brush = CreateSolidBrush(m_bActive ? RGB(0, 0, 0) : GetSysColor(COLOR_INACTIVECAPTION));
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    // Leaves a small margin: a square of 18 by 18 leaves 16 by 16 for the icon.
    square = {square.left + 2, square.top + 1, square.right, square.bottom - 1};
    // Narrow caption buttons take the small icon; the window's own icons stand for its class's, and
    // the class's are drawn when it has none.
    const bool small = box <= 29;
    auto icon = reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, small ? ICON_SMALL : ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, small ? ICON_BIG : ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtr(window, small ? GCLP_HICONSM : GCLP_HICON));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtr(window, small ? GCLP_HICON : GCLP_HICONSM));
    if (icon)
        DrawIconEx(dc, square.left, square.top, icon, square.right - square.left, square.bottom - square.top,
                   0, nullptr, DI_NORMAL);
    // The square is taken from the area even when no icon was found, so the title starts at the
    // same place.
    area.left += box;
}

void TkGradientCaption::DrawText(HDC dc, const RECT& area, const std::string& text, HFONT italic,
                                 HFONT plain) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // The text is split at its first dash: "Report - Viewer" becomes "Report " and "- Viewer".
    // Without a dash the whole text is the title.
    const std::size_t dash = text.find('-');
    const std::string title = text.substr(0, dash);
    const std::string rest = dash == std::string::npos ? std::string() : text.substr(dash);
    const int titleWidth = Extent(dc, italic, title).cx;
    int x = area.left + 3;
    // The rest is drawn only if the title and about one more letter with dots fit. With a title of
    // 80 and 20 for "W...", an area of 99 drops the rest and one of 100 shows it.
    const bool drawRest = !rest.empty() && area.right - area.left >= titleWidth + Extent(dc, italic, "W...").cx;
    if (m_nAlignment != 0) {
        const int total = titleWidth + (drawRest ? Extent(dc, plain, rest).cx : 0);
        // For an area from 22 to 234 and a text of 100, the centred start is 25 + 109 / 2 = 79 and
        // the right-aligned one is 134.
        x = m_nAlignment == 1 ? x + (area.right - total - x) / 2 : area.right - total;
        // Text wider than the area starts at its left edge, so it is the end that gets the dots.
        x = std::max(x, int(area.left));
    }
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    HGDIOBJ old = SelectObject(dc, italic);
    RECT r{x, area.top, area.right, area.bottom};
    ::vq::DrawText(dc, title.c_str(), int(title.size()), &r, flags);
    r.left += titleWidth;
    // Set after the title is drawn, so the inactive text colour applies to the rest alone.
    if (!m_bActive) SetTextColor(dc, GetSysColor(COLOR_INACTIVECAPTIONTEXT));
    if (drawRest) {
        SelectObject(dc, plain);
        ::vq::DrawText(dc, rest.c_str(), int(rest.size()), &r, flags);
    }
    // The caller deletes both fonts after drawing, so neither may stay selected.
    SelectObject(dc, old);
}

} // namespace vq
