/*
 * Fits a rebar control into the control bar layout: Create makes the window, AddBar appends a bar
 * as a band, and CalcFixedLayout reads the bands back to work out the room they take. The size a
 * bar has when it is added becomes its band's minimum, so both windows must exist by then.
 */
#include "platform/classlib/ReBar.h"

#include "platform/gui/StandardControls.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CReBar, CControlBar)

VQ_BEGIN_MESSAGE_MAP(CReBar, CControlBar)
VQ_ON_MESSAGE(WM_PAINT, OnPaintMessage)
VQ_END_MESSAGE_MAP()

CReBar::CReBar() {
    // The bands draw their own edges.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

BOOL CReBar::Create(CWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    RegisterStandardControls();
    // The CBRS bits are kept here for the layout and masked out of the window style, where the
    // control could read the same bits as styles of its own.
    m_dwStyle = style & CBRS_ALL;
    return CWnd::CreateEx(0, REBARCLASSNAME, "", (style & ~DWORD(CBRS_ALL)) | controlStyle | WS_CHILD, RECT{},
                          parent, id);
}

BOOL CReBar::AddBar(CWnd* bar, const char* text, DWORD bandStyle) {
    if (!m_hWnd || !bar || !bar->m_hWnd) return FALSE;
    SIZE size;
    if (auto* controlBar = dynamic_cast<CControlBar*>(bar)) {
        size = controlBar->CalcFixedLayout(FALSE, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    } else {
        RECT r;
        ::vq::GetWindowRect(bar->m_hWnd, &r);
        size = {r.Width(), r.Height()};
    }
    REBARBANDINFO band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | (text ? UINT(RBBIM_TEXT) : 0u);
    band.fStyle = bandStyle;
    band.lpText = text;
    band.hwndChild = bar->m_hWnd;
    // Clamped before the cast, since -1 would turn into 4294967295 as a UINT.
    band.cxMinChild = UINT(std::max(0, int(size.cx)));
    band.cyMinChild = UINT(std::max(0, int(size.cy)));
    // Index -1 appends the band after the existing ones.
    return SendMessage(RB_INSERTBAND, WPARAM(-1), reinterpret_cast<LPARAM>(&band)) != 0;
}

SIZE CReBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    SIZE size = CControlBar::CalcFixedLayout(stretch, horz);
    if (!m_hWnd) return size;
    size.cy += std::int32_t(SendMessage(RB_GETBARHEIGHT));
    if (stretch && horz) return size;
    std::int32_t widest = 0;
    const int count = int(SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFO band;
        band.fMask = RBBIM_CHILDSIZE;
        if (SendMessage(RB_GETBANDINFO, WPARAM(i), reinterpret_cast<LPARAM>(&band)))
            widest = std::max(widest, std::int32_t(band.cxMinChild));
    }
    // Bands with minimum widths of 120 and 200 add 200, not 320.
    size.cx += widest;
    return size;
}

LRESULT CReBar::OnPaintMessage(WPARAM, LPARAM) {
    return Default();
}

} // namespace vq
