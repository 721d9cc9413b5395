#include "platform/classlib/PrintPreview.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/StandardControls.h"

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

} // namespace

std::unique_ptr<ImagePrintContext> CPrintPreviewWnd::Shrink(HDC page) {
    const int width = GetDeviceCaps(page, HORZRES), height = GetDeviceCaps(page, VERTRES);
    if (width <= 0 || height <= 0) return nullptr;
    // Scaled to fit, keeping the page's proportions.
    int w = kPageWidth, h = int(std::int64_t(height) * kPageWidth / width);
    if (h > kPageHeight) {
        h = kPageHeight;
        w = int(std::int64_t(width) * kPageHeight / height);
    }
    auto copy = std::make_unique<ImagePrintContext>(std::max(1, w), std::max(1, h), 96);
    SetStretchBltMode(copy->Dc(), HALFTONE);
    // The whole page in its own pixels, whatever mapping the view printed it with.
    const int saved = SaveDC(page);
    SetMapMode(page, MM_TEXT);
    SetWindowOrgEx(page, 0, 0, nullptr);
    SetViewportOrgEx(page, 0, 0, nullptr);
    StretchBlt(copy->Dc(), 0, 0, w, h, page, 0, 0, width, height, SRCCOPY);
    RestoreDC(page, saved);
    return copy;
}

CPrintPreviewWnd::CPrintPreviewWnd(std::vector<std::unique_ptr<ImagePrintContext>> pages)
    : m_pages(std::move(pages)) {}

CPrintPreviewWnd* CPrintPreviewWnd::Open(HWND owner, std::vector<std::unique_ptr<ImagePrintContext>> pages) {
    if (pages.empty()) return nullptr;
    RegisterStandardControls();
    auto* preview = new CPrintPreviewWnd(std::move(pages));
    RECT frame{0, 0, kPageWidth + 2 * kMargin, kBarHeight + kPageHeight + kMargin};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    RECT place{60, 40, 60 + frame.right - frame.left, 40 + frame.bottom - frame.top};
    if (!preview->CreateEx(0, nullptr, "Print Preview", WS_POPUP | WS_CAPTION | WS_SYSMENU, place,
                           CWnd::FromHandlePermanent(owner), 0)) {
        delete preview;
        return nullptr;
    }
    const struct {
        const char* text;
        UINT id;
    } buttons[] = {{"&Next Page", kNext}, {"&Prev Page", kPrev}, {"&Close", kClose}};
    int x = kMargin;
    for (const auto& b : buttons) {
        CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, kMargin,
                       kButtonWidth, kButtonHeight, preview->m_hWnd, b.id, nullptr);
        x += kButtonWidth + kMargin;
    }
    preview->ShowPage(0);
    ShowWindow(preview->m_hWnd, SW_SHOW);
    return preview;
}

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
    BitBlt(dc, kMargin + (kPageWidth - w) / 2, kBarHeight, w, h, page, 0, 0, SRCCOPY);
    ::vq::EndPaint(m_hWnd, &ps);
}

BOOL CPrintPreviewWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *result = 1;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kNext:
            if (m_current + 1 < m_pages.size()) ShowPage(m_current + 1);
            break;
        case kPrev:
            if (m_current > 0) ShowPage(m_current - 1);
            break;
        case kClose:
            ::vq::DestroyWindow(m_hWnd);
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
