#pragma once

#include "toolkit/frames/TkFrameRouting.h"

#include <memory>
#include <vector>

namespace vq {

// The toolkit's single-document main frame: the MDI frame's docking, bar state, plug-ins, menu
// bar and painted caption, without an MDI client (no bars floated inside the frame, no floating
// active child, no menus per document type).
class TkFrameWnd : public TkFrameRouting<CFrameWnd> {
    VQ_DECLARE_RUNTIME_CLASS(TkFrameWnd)
public:
    TkFrameWnd();
    ~TkFrameWnd() override;

    BOOL m_bClosing = FALSE;
    RECT m_rectLastLayout{};
    HMENU m_hMenuBarFrameMenu = nullptr;
    UINT m_nMenuId = 0;
    std::vector<std::unique_ptr<CControlBar>> m_listOwnedObjects;

    // Docking.
    void EnableDocking(DWORD dockStyle, DWORD extraStyle = 0);
    virtual CDockBar* CreateDockBar();
    // With a bar alone in a floating frame of a fitting style, only that frame moves.
    virtual void FloatControlBar(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style);
    void FloatControlBar(CControlBar* bar, POINT screen, DWORD style) override;
    // The layout mode follows the bar's own style, not the dock bar it goes to.
    virtual void DockControlBarPlaced(CControlBar* bar, const TkDockPosition& placement, UINT dockBarId,
                                      float share, int length);
    void DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) override;
    void DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect = nullptr);
    void ReDockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) override;
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    TkControlBar* FindControlBar(UINT controlId) const;

    // Bar state.
    virtual void LoadBarState(const char* profile);
    virtual void SaveBarState(const char* profile);

    // The host interface of the docking parts: nothing floats inside this frame.
    void FloatControlBarAsMDIChild(CControlBar*, POINT, DWORD) override {}
    void FloatControlBarBack(CControlBar* bar, POINT point, DWORD style) override {
        FloatControlBar(bar, point, style);
    }

    // Menus.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    HMENU GetMenuById(UINT menuId) const override;
    virtual HMENU GetFrameMenu() const { return m_pMenuBar ? m_hMenuBarFrameMenu : m_hMenuDefault; }
    HMENU GetCurrentMenu() const;
    void SetMenuId(UINT menuId);

    // Routing.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void RecalcLayout(BOOL notify = TRUE) override;

private:
    HMENU m_hMenuDefault = nullptr;

    // This frame's workspace manager, else that of the toolkit main frame above it.
    TkWorkspaceManagerPlugIn* RoutingWorkspaceManager() const;
};

} // namespace vq
