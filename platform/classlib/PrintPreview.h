#pragma once

#include "platform/classlib/Wnd.h"
#include "platform/gui/ImagePrintContext.h"

#include <memory>
#include <vector>

namespace vq {

// A window of its own showing a print loop's pages scaled to fit, one at a time, with Next page,
// Prev page and Close (Escape too), centred over its owner and no larger than it. It holds copies
// of the pages, so it needs nothing of the view that made them; it deletes itself when closed.
class CPrintPreviewWnd : public CWnd {
public:
    static constexpr UINT kNext = 0xE160;
    static constexpr UINT kPrev = 0xE161;
    static constexpr UINT kClose = 0xE162;

    // The page on a printer's context at the preview's scale.
    static std::unique_ptr<ImagePrintContext> Shrink(HDC page);
    // Null when there are no pages or the window cannot be made.
    static CPrintPreviewWnd* Open(HWND owner, std::vector<std::unique_ptr<ImagePrintContext>> pages);

    std::size_t CurrentPage() const { return m_current; }
    std::size_t PageCount() const { return m_pages.size(); }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PostNcDestroy() override { delete this; }

private:
    explicit CPrintPreviewWnd(std::vector<std::unique_ptr<ImagePrintContext>> pages);
    // The window's place: centred over the owner's window and no larger than it.
    static RECT PlaceOver(HWND owner);
    void ShowPage(std::size_t page);
    void Paint();

    std::vector<std::unique_ptr<ImagePrintContext>> m_pages;
    std::size_t m_current = 0;
};

} // namespace vq
