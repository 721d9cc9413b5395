#pragma once

#include "platform/gui/CommonDialogs.h"

namespace vq {

// The standard print commands.
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;

// What one run of a view's print loop knows: where it prints, the pages, and the page being
// printed. A view sets the page range in OnPreparePrinting; without a last page the loop prints
// one page unless OnPrepareDC lets it go on.
struct CPrintInfo {
    static constexpr UINT kUnknownPage = 0xFFFF;

    // The printer dialog's question and answer.
    PRINTDLG m_pd;
    // Print direct: the application's printer, no dialog.
    BOOL m_bDirect = FALSE;
    // The pages are shown in the preview window, not printed.
    BOOL m_bPreview = FALSE;
    // Cleared by OnPrepareDC to end the loop before the current page.
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    // The printable area of the page in device pixels, set before each OnPrint.
    RECT m_rectDraw{};
    void* m_lpUserData = nullptr;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = kUnknownPage;
};

} // namespace vq
