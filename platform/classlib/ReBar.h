#pragma once

#include "platform/classlib/ControlBar.h"
#include "platform/gui/ReBar.h"

namespace vq {

inline constexpr UINT AFX_IDW_REBAR = 0xE804;

// A bar along a side of a frame that holds other bars in bands: the window layer's rebar control
// under the layout protocol. A bar added to it becomes the rebar's child, so the rebar is its owner.
class CReBar : public CControlBar {
    VQ_DECLARE_RUNTIME_CLASS(CReBar)
    VQ_DECLARE_MESSAGE_MAP()
public:
    CReBar();

    virtual BOOL Create(CWnd* parent, DWORD controlStyle = RBS_BANDBORDERS,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_REBAR);
    // A band at the end holding the bar at its height as laid out (a control bar's fixed size,
    // else its window's size).
    BOOL AddBar(CWnd* bar, const char* text = nullptr, DWORD bandStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);

    // As wide as the frame when stretched along it, else as its widest band; as high as its bands.
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;

protected:
    // The rebar control paints itself.
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
};

} // namespace vq
