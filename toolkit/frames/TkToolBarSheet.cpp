/*
 * Keeps a dialog's caption in step with the frame's floating windows, both ways: an incoming
 * status message repaints the caption, and the dialog's own activation is passed to the topmost
 * frame.
 */
#include "toolkit/frames/TkToolBarSheet.h"

#include "platform/classlib/ControlBar.h"
#include "platform/classlib/FrameWnd.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkToolBarSheet, CPropertySheet)

BOOL TkOnFloatStatus(CWnd& dialog, WPARAM flags, LRESULT* result) {
    // Requests without an activation flag return FALSE, so the caller hands them to its base
    // class.
    if (!(flags & (FS_ACTIVATE | FS_DEACTIVATE))) return FALSE;
    dialog.SendMessage(WM_NCACTIVATE, (flags & FS_ACTIVATE) ? TRUE : FALSE, 0);
    *result = TRUE;
    return TRUE;
}

void TkTellFloatingWindows(CWnd& dialog, WPARAM activation) {
    // The climb ends at the window without a parent; nothing is told unless that is a frame other
    // than the dialog.
    HWND top = dialog.m_hWnd;
    while (HWND above = ::vq::GetParent(top))
        top = above;
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(top));
    if (frame && frame != &dialog)
        frame->NotifyFloatingWindows(LOWORD(activation) != WA_INACTIVE ? FS_ACTIVATE : FS_DEACTIVATE);
}

TkToolBarSheet::TkToolBarSheet(const char* caption, CWnd* parent) : CPropertySheet(caption, parent) {}

BOOL TkToolBarSheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_FLOATSTATUS && TkOnFloatStatus(*this, wParam, result)) return TRUE;
    if (message == WM_ACTIVATE) {
        *result = Default();
        TkTellFloatingWindows(*this, wParam);
        return TRUE;
    }
    return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
