#include "editors/ConfigFrm.h"

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/MdiClient.h"

#include <algorithm>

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
    KeepInsideClient(*frame);
    ::vq::InvalidateRect(frame->m_hWnd, nullptr, TRUE);
}

// A frame grown where it was placed may reach past the program's client area, under the docked
// log output or the status bar: it moves up and left until it fits, or to the corner when it
// cannot.
void KeepInsideClient(CFrameWnd& frame) {
    const HWND client = ::vq::GetParent(frame.m_hWnd);
    if (!client) return;
    RECT area{};
    RECT window{};
    ::vq::GetClientRect(client, &area);
    ::vq::GetWindowRect(frame.m_hWnd, &window);
    POINT corner{window.left, window.top};
    ::vq::ScreenToClient(client, &corner);
    const int left = std::max(0, std::min<int>(corner.x, area.right - (window.right - window.left)));
    const int top = std::max(0, std::min<int>(corner.y, area.bottom - (window.bottom - window.top)));
    if (left != corner.x || top != corner.y)
        ::vq::SetWindowPos(frame.m_hWnd, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace vq
