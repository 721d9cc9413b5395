#include "editors/ConfigFrm.h"

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/MdiClient.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ConfigFrm, TkWorksheet)

void SizeEditorFrame(CView& view, SIZE dialogUnits, SIZE allowance) {
    CFrameWnd* frame = view.GetParentFrame();
    if (!frame) return;
    // A maximised child keeps the client's size whatever it is given: the editor has a size of its own.
    if (IsZoomed(frame->m_hWnd)) ::vq::SendMessage(::vq::GetParent(frame->m_hWnd), WM_MDIRESTORE, WPARAM(frame->m_hWnd), 0);
    RECT window{};
    RECT client{};
    ::vq::GetWindowRect(frame->m_hWnd, &window);
    ::vq::GetClientRect(frame->m_hWnd, &client);
    RECT mapped{0, 0, dialogUnits.cx, dialogUnits.cy};
    view.MapDialogRect(&mapped);
    const int nonClientWidth = (window.right - window.left) - (client.right - client.left);
    const int nonClientHeight = (window.bottom - window.top) - (client.bottom - client.top);
    ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, mapped.right + nonClientWidth + allowance.cx,
                       mapped.bottom + nonClientHeight + allowance.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::vq::InvalidateRect(frame->m_hWnd, nullptr, TRUE);
}

} // namespace vq
