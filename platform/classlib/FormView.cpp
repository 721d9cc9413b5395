/*
 * Builds a scrolling view out of a dialog template and gives it a dialog's handling of focus and
 * keys. Creation adapts the template to a child window and keeps its original size as the scroll
 * range. Deactivation remembers the focused control, and the next WM_SETFOCUS hands the focus back
 * to it.
 */
#include "platform/classlib/FormView.h"

#include "platform/classlib/DialogResource.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/DialogManager.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CFormView, CScrollView)

CFormView::CFormView(UINT templateId) : m_nIDTemplate(templateId) {}

BOOL CFormView::CreateEx(DWORD exStyle, const char*, const char*, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id) {
    auto loaded = LoadDialogTemplate(m_nIDTemplate);
    if (!loaded || !parent) return FALSE;
    DialogTemplate& t = *loaded;
    // The template's own size is read before t.rect is replaced by the view's place, because
    // scrolling needs it below.
    const SIZE content{t.rect.Width(), t.rect.Height()};
    // The template's controls in the view's window: a child at the view's place, without a caption.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) | style | WS_CHILD;
    t.exStyle |= exStyle;
    t.rect = rect;
    t.rectIsClient = false;
    if (!CreateFromTemplate(t, parent->m_hWnd, true, nullptr)) return FALSE;
    // CreateFromTemplate is given no id, so the window gets it here; a frame finds its first pane
    // by that id.
    SetWindowLongPtr(m_hWnd, GWLP_ID, std::intptr_t(id));
    SetScrollSizes(MM_TEXT, content);
    return TRUE;
}

void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (!activate) {
        const HWND focus = GetFocus();
        if (focus && IsChild(m_hWnd, focus)) m_hWndFocus = focus;
    }
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

BOOL CFormView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SETFOCUS) {
        // The remembered control may since have been destroyed, hidden or disabled, so it is
        // checked again before use. With no control to take the focus, the base handles the
        // message.
        const bool kept = m_hWndFocus && IsChild(m_hWnd, m_hWndFocus) && IsWindowVisible(m_hWndFocus) &&
                          IsWindowEnabled(m_hWndFocus);
        if (const HWND control = kept ? m_hWndFocus : GetNextDlgTabItem(m_hWnd, 0, FALSE)) {
            SetFocus(control);
            *result = 0;
            return TRUE;
        }
    }
    return CScrollView::OnWndMsg(message, wParam, lParam, result);
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
    if (CScrollView::PreTranslateMessage(msg)) return TRUE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // Keys meant for windows outside the form must not move the focus among its controls.
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd)) return FALSE;
    // The dialog keys take every key, so the frames around get theirs (accelerators) first.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(msg)) return TRUE;
    return IsDialogMessage(m_hWnd, msg);
}

} // namespace vq
