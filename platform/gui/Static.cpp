/*
 * Window procedure for static controls, which show either a text label or a bitmap. The style
 * decides which painter WM_PAINT calls after filling the background. Bitmap handles live in a map
 * keyed by window, set by STM_SETIMAGE, read when painting and removed when the window goes away.
 */
#include "platform/gui/Static.h"

#include "platform/gui/ControlFont.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"

#include <string>
#include <unordered_map>

namespace vq {

namespace {

// The bitmaps of picture statics, by window; windows live on the main thread.
std::unordered_map<HWND, HBITMAP>& Pictures() {
    static std::unordered_map<HWND, HBITMAP> pictures;
    return pictures;
}

// Uses find rather than indexing, so a query doesn't add an empty entry for a window without a
// picture.
HBITMAP PictureOf(HWND window) {
    const auto found = Pictures().find(window);
    return found == Pictures().end() ? nullptr : found->second;
}

void PaintPicture(HWND window, HDC dc, const RECT& client) {
    const HBITMAP bitmap = PictureOf(window);
    BITMAP size{};
    if (!bitmap || !GetObject(bitmap, int(sizeof size), &size)) return;
    int x = 0;
    int y = 0;
    if (GetWindowLongPtr(window, GWL_STYLE) & SS_CENTERIMAGE) {
        // A 40-pixel bitmap in a 100-pixel client starts at 30. One 140 wide starts at -20, losing
        // the same amount on both sides.
        x = (client.right - client.left - size.bmWidth) / 2;
        y = (client.bottom - client.top - size.bmHeight) / 2;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    // The bitmap belongs to the caller and can be selected into only one device context at a time,
    // so it is released before the context is deleted.
    SelectObject(source, old);
    DeleteDC(source);
}

void PaintLabel(HWND window, HDC dc, RECT client) {
    // The extra byte holds the terminator GetWindowText writes; the resize then trims to the count
    // it returned.
    std::string text(std::size_t(GetWindowTextLength(window)) + 1, '\0');
    text.resize(std::size_t(GetWindowText(window, text.data(), int(text.size()))));
    const DWORD style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
    UINT format = DT_WORDBREAK | (style & SS_NOPREFIX ? UINT(DT_NOPREFIX) : 0u);
    if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
    if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
    HGDIOBJ old = SelectObject(dc, DrawingFont(window));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), -1, &client, format);
    SelectObject(dc, old);
}

bool IsPicture(HWND window) {
    // SS_BITMAP is a value within the type field, not a flag: SS_RIGHT (0x2) shares a bit with
    // 0xE, so the whole masked field must be compared.
    return (GetWindowLongPtr(window, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
}

} // namespace

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        if (GetWindowLongPtr(window, GWL_STYLE) & SS_SUNKEN) {
            SetWindowLongPtr(window, GWL_EXSTYLE, GetWindowLongPtr(window, GWL_EXSTYLE) | WS_EX_STATICEDGE);
            // SWP_FRAMECHANGED makes the new edge style take effect by recalculating the frame;
            // the zero position and size are ignored.
            SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        if (IsPicture(window))
            PaintPicture(window, dc, client);
        else
            PaintLabel(window, dc, client);
        EndPaint(window, &ps);
        return 0;
    }
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) return 0;
        const HBITMAP earlier = PictureOf(window);
        if (lParam)
            Pictures()[window] = reinterpret_cast<HBITMAP>(lParam);
        else
            Pictures().erase(window);
        InvalidateRect(window, nullptr, TRUE);
        // Handing back the earlier bitmap lets the caller dispose of it, as the control never
        // deletes one.
        return reinterpret_cast<LRESULT>(earlier);
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(PictureOf(window)) : 0;
    case WM_NCDESTROY:
        // Window handles can be reused, so a leftover entry could give a new control an old
        // picture.
        Pictures().erase(window);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_SETFONT:
        return SetDrawnControlFont(window, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(window));
    case WM_ENABLE:
    case WM_SETTEXT: {
        // Default handling goes first so that the repaint sees the new text or enabled state.
        const LRESULT result = DefWindowProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace vq
