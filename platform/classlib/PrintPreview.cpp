/*
 * Turns printed pages into small images and shows them one at a time in a popup window. Shrink
 * copies a page, with room for its sheet's margins, into an ImagePrintContext; Open takes a list
 * of such copies and makes the window and its buttons. Button presses and Escape reach OnWndMsg as
 * WM_COMMAND, ShowPage moves m_current and invalidates the window, and Paint draws the page at
 * m_current. That index must stay inside m_pages, which is why Open refuses an empty list.
 */
#include "platform/classlib/PrintPreview.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/StandardControls.h"

#include <algorithm>
#include <string>

namespace vq {

namespace {

// The page's room in the window, and the row of buttons above it.
constexpr int kPageWidth = 420;
constexpr int kPageHeight = 594;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kBarHeight = kButtonHeight + 2 * kMargin;
constexpr COLORREF kBackground = RGB(128, 128, 128);
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

} // namespace

namespace {

// The sheet a printer's page lies on, in the page's coordinates: the page sits in its middle, its
// margins alike on both sides. A context that is no printer's is a sheet of its own.
RECT SheetOf(HDC page, int width, int height) {
    const int sheetWidth = GetDeviceCaps(page, PHYSICALWIDTH), sheetHeight = GetDeviceCaps(page, PHYSICALHEIGHT);
    // A sheet smaller than the page, or a size reported as 0, means there are no margins to add.
    if (sheetWidth < width || sheetHeight < height) return {0, 0, width, height};
    const int left = (sheetWidth - width) / 2, top = (sheetHeight - height) / 2;
    // The page's corner is the origin, so the sheet starts at negative coordinates: a 4800 by 6800
    // page on a 5000 by 7000 sheet gives {-100, -100, 4900, 6900}.
    return {-left, -top, sheetWidth - left, sheetHeight - top};
}

} // namespace

std::unique_ptr<ImagePrintContext> CPrintPreviewWnd::Shrink(HDC page) {
    const int width = GetDeviceCaps(page, HORZRES), height = GetDeviceCaps(page, VERTRES);
    if (width <= 0 || height <= 0) return nullptr;
    // The whole sheet, margins included, scaled to fit and keeping its proportions.
    const RECT sheet = SheetOf(page, width, height);
    const int sheetWidth = sheet.right - sheet.left, sheetHeight = sheet.bottom - sheet.top;
    // Fits the width first, then the height if that is still too tall. A 5000 by 7000 sheet
    // becomes 420 by 588 at once; a 1000 by 2000 sheet would be 840 high, so it becomes 297 by
    // 594.
    int w = kPageWidth, h = int(std::int64_t(sheetHeight) * kPageWidth / sheetWidth);
    if (h > kPageHeight) {
        h = kPageHeight;
        w = int(std::int64_t(sheetWidth) * kPageHeight / sheetHeight);
    }
    // Maps a length on the sheet to the copy, multiplying in 64 bits before dividing so that large
    // device sizes do not overflow. A margin of 100 on a sheet 5000 wide, shown 420 wide, becomes
    // 8.
    const auto scaled = [](int length, int sheetLength, int shown) {
        return int(std::int64_t(length) * shown / sheetLength);
    };
    // A very narrow or flat sheet can round down to 0, so each side is at least 1 pixel.
    auto copy = std::make_unique<ImagePrintContext>(std::max(1, w), std::max(1, h), 96);
    SetStretchBltMode(copy->Dc(), HALFTONE);
    // The whole page in its own pixels, whatever mapping the view printed it with.
    const int saved = SaveDC(page);
    // MM_TEXT makes one unit one pixel but leaves the origins alone, so both are reset as well;
    // otherwise the copy would start at an offset the view had set.
    SetMapMode(page, MM_TEXT);
    SetWindowOrgEx(page, 0, 0, nullptr);
    SetViewportOrgEx(page, 0, 0, nullptr);
    StretchBlt(copy->Dc(), scaled(-sheet.left, sheetWidth, w), scaled(-sheet.top, sheetHeight, h),
               scaled(width, sheetWidth, w), scaled(height, sheetHeight, h), page, 0, 0, width, height, SRCCOPY);
    RestoreDC(page, saved);
    return copy;
}

CPrintPreviewWnd::CPrintPreviewWnd(std::vector<std::unique_ptr<ImagePrintContext>> pages)
    : m_pages(std::move(pages)) {}

// The caller must not delete the returned window, and the pointer is no longer valid once the
// preview has closed.
CPrintPreviewWnd* CPrintPreviewWnd::Open(HWND owner, std::vector<std::unique_ptr<ImagePrintContext>> pages) {
    if (pages.empty()) return nullptr;
    RegisterStandardControls();
    // The preview belongs to the top-level window of the view that printed it, and stands over it.
    while (owner && (GetWindowLongPtr(owner, GWL_STYLE) & WS_CHILD))
        owner = ::vq::GetParent(owner);
    auto* preview = new CPrintPreviewWnd(std::move(pages));
    if (!preview->CreateEx(0, nullptr, "Print Preview", kStyle, PlaceOver(owner), CWnd::FromHandlePermanent(owner),
                           0)) {
        delete preview;
        return nullptr;
    }
    const struct {
        const char* text;
        UINT id;
    } buttons[] = {{"&Next Page", kNext}, {"&Prev Page", kPrev}, {"&Close", kClose}};
    // The buttons' left edges come out at 10, 100 and 190.
    int x = kMargin;
    for (const auto& b : buttons) {
        CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, kMargin,
                       kButtonWidth, kButtonHeight, preview->m_hWnd, b.id, nullptr);
        x += kButtonWidth + kMargin;
    }
    // kStyle has no WS_VISIBLE, so the title and the button states are set before the window is
    // first seen.
    preview->ShowPage(0);
    ShowWindow(preview->m_hWnd, SW_SHOW);
    ::vq::SetFocus(::vq::GetDlgItem(preview->m_hWnd, int(kClose)));
    return preview;
}

RECT CPrintPreviewWnd::PlaceOver(HWND owner) {
    // The client area wanted is 440 by 648, which leaves Paint exactly 420 by 594 for the page.
    RECT frame{0, 0, kPageWidth + 2 * kMargin, kBarHeight + kPageHeight + kMargin};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT over = screen;
    if (owner && ::vq::IsWindowVisible(owner)) ::vq::GetWindowRect(owner, &over);
    // Within the owner's window, and on the screen; the page shrinks to the room that is left.
    const int width = std::min({frame.Width(), over.Width(), screen.Width()});
    const int height = std::min({frame.Height(), over.Height(), screen.Height()});
    // Centred over the owner, then pushed back onto the screen: a width of 450 over an owner from
    // 100 to 900 gives x = 275. The inner max keeps the upper bound from falling below 0, which
    // std::clamp requires.
    const int x = std::clamp<int>(over.left + (over.Width() - width) / 2, 0, std::max(0, int(screen.right) - width));
    const int y = std::clamp<int>(over.top + (over.Height() - height) / 2, 0, std::max(0, int(screen.bottom) - height));
    return RECT{x, y, x + width, y + height};
}

BOOL CPrintPreviewWnd::PreTranslateMessage(MSG* msg) {
    // Escape closes the preview wherever its keyboard focus is, as its Close button does.
    const bool inside = msg->hwnd == m_hWnd || ::vq::IsChild(m_hWnd, msg->hwnd);
    // The command is posted, not carried out here, because closing deletes this object while the
    // method would still be running.
    if (inside && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        ::vq::PostMessage(m_hWnd, WM_COMMAND, kClose, 0);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

// The index counts from 0 and must be below m_pages.size(); the title counts from 1.
void CPrintPreviewWnd::ShowPage(std::size_t page) {
    m_current = page;
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(kNext)), page + 1 < m_pages.size());
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(kPrev)), page > 0);
    const std::string title = "Print Preview - Page " + std::to_string(page + 1) + " of " +
                              std::to_string(m_pages.size());
    ::vq::SetWindowText(m_hWnd, title.c_str());
    ::vq::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPrintPreviewWnd::Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::vq::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::vq::GetClientRect(m_hWnd, &client);
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    HDC page = m_pages[m_current]->Dc();
    const int w = GetDeviceCaps(page, HORZRES), h = GetDeviceCaps(page, VERTRES);
    // The page at its own scale where there is room for it, else smaller, keeping its proportions.
    const int roomWidth = std::max(1, int(client.Width()) - 2 * kMargin);
    const int roomHeight = std::max(1, int(client.Height()) - kBarHeight - kMargin);
    int shownWidth = w, shownHeight = h;
    if (shownWidth > roomWidth) {
        // For a 420 by 594 page in a room of 280 by 346, the width step gives 280 by 396 and the
        // height step below then gives 244 by 346.
        shownHeight = std::max(1, int(std::int64_t(shownHeight) * roomWidth / shownWidth));
        shownWidth = roomWidth;
    }
    if (shownHeight > roomHeight) {
        shownWidth = std::max(1, int(std::int64_t(shownWidth) * roomHeight / shownHeight));
        shownHeight = roomHeight;
    }
    const int left = (int(client.Width()) - shownWidth) / 2;
    if (shownWidth == w && shownHeight == h) {
        BitBlt(dc, left, kBarHeight, w, h, page, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, left, kBarHeight, shownWidth, shownHeight, page, 0, 0, w, h, SRCCOPY);
    }
    ::vq::EndPaint(m_hWnd, &ps);
}

BOOL CPrintPreviewWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    // Paint fills the whole client area, so erasing it first would only add flicker.
    case WM_ERASEBKGND:
        *result = 1;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kNext:
            // The bounds are checked here too, since the command need not come from an enabled
            // button; below, the test also keeps the unsigned index from wrapping under 0.
            if (m_current + 1 < m_pages.size()) ShowPage(m_current + 1);
            break;
        case kPrev:
            if (m_current > 0) ShowPage(m_current - 1);
            break;
        case kClose:
            ::vq::DestroyWindow(m_hWnd);
            // The object may be gone by now, so nothing from here to the return may use a member.
            break;
        default:
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        }
        *result = 0;
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

} // namespace vq
