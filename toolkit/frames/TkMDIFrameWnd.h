#pragma once

#include "toolkit/frames/TkChildFloatSite.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/frames/TkFrameRouting.h"

#include <map>
#include <memory>
#include <vector>

namespace vq {

class TkControlBar;
class TkControlBarManager;
class TkDockState;
class TkMDIFrameWnd;

// The frame resource of bars floated inside the main window: their frames show the main menu.
inline constexpr UINT IDR_TK_CHILDFLOAT = 20514;
// The string of the bar menu's Float In Main Window item.
inline constexpr UINT IDS_TK_FLOATINMAIN = ID_BAR_FLOATINMAIN;

// The help launcher: opens the application's help at a context id.
using TkHelpLauncher = void (*)(DWORD contextId);

// The toolkit's MDI main frame: the toolkit's docking with notifications around every dock and
// float, bars floated as MDI children, bar state through the toolkit's dock state, menus per
// document type on a menu bar, a floating active child, and two window plug-ins that see every
// message and command first (after the active child).
class TkMDIFrameWnd : public TkFrameRouting<CMDIFrameWnd> {
    VQ_DECLARE_RUNTIME_CLASS(TkMDIFrameWnd)
    VQ_DECLARE_MESSAGE_MAP()
public:
    TkMDIFrameWnd();
    ~TkMDIFrameWnd() override;

    RECT m_rectLastLayout{};
    const RuntimeClass* m_pDockBarClass = nullptr;
    const RuntimeClass* m_pChildFloatClass = nullptr;
    std::int32_t m_nNextChildFloatX = 30;
    std::int32_t m_nNextChildFloatY = 30;
    CFrameWnd* m_pActiveFloatingChild = nullptr;
    BOOL m_bActivationGuard = FALSE;
    BOOL m_bFloatInMainTransition = FALSE;
    HMENU m_hMenuBarFrameMenu = nullptr;
    std::map<UINT, HMENU> m_mapExtraMenus;
    UINT m_nDefaultMenuId = 0;
    UINT m_nFrameResourceId = 0;
    std::vector<std::unique_ptr<CControlBar>> m_listOwnedObjects;
    // The command of the menu item under the keyboard or the mouse while a menu is open, else 0.
    UINT m_nIDTracking = 0;
    // Seam filled by the program (and by tests).
    TkHelpLauncher m_pHelpLauncher = nullptr;

    // Docking.
    void EnableDocking(DWORD dockStyle, DWORD extraStyle = 0);
    virtual CDockBar* CreateDockBar();
    virtual void DockControlBarPlaced(CControlBar* bar, const TkDockPosition& placement, UINT dockBarId,
                                      float share, int length);
    virtual void DockControlBarPlacedAt(CControlBar* bar, UINT dockBarId, int row, int column, int share,
                                        int length);
    void DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) override;
    void DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect = nullptr);
    void ReDockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) override;
    // With a bar alone in a floating frame of a fitting style, only that frame moves.
    virtual void FloatControlBar(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style);
    // The dock context's float: always a fresh placement, always shown.
    void FloatControlBar(CControlBar* bar, POINT screen, DWORD style) override;
    virtual void FloatControlBarAsChild(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style);
    virtual CFrameWnd* CreateChildFloatingFrame(DWORD style, CControlBar* bar);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    TkControlBar* FindControlBar(UINT controlId) const;
    void SetBarsHideInPlace();

    // Bar state.
    virtual void LoadBarState(const char* profile);
    virtual void SaveBarState(const char* profile);

    // The host interface of the docking parts.
    void FloatControlBarAsMDIChild(CControlBar* bar, POINT point, DWORD style) override;
    void FloatControlBarBack(CControlBar* bar, POINT point, DWORD style) override;
    CFrameWnd* CreateFloatingFrameAsMDIChild(DWORD style) override;
    BOOL IsToolkitMDIFrame() const override { return TRUE; }

    // Plug-ins, activation and routing.
    virtual void ActivateFloatingChild(CFrameWnd* frame);
    virtual void DeactivateFloatingChild(BOOL tellClient);
    virtual void OnFrameActivate(UINT state, CWnd* other, BOOL minimized);
    CFrameWnd* GetActiveFrame() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void RecalcLayout(BOOL notify = TRUE) override;

    // The frame's title with the active child's document, else with the active child's own title.
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // Menus per document type.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    virtual HMENU GetFrameMenu() const;
    HMENU GetCurrentMenu() const;
    HMENU GetMenuById(UINT menuId) const override;
    BOOL RegisterMenus(std::initializer_list<UINT> menuIds);
    void SetDefaultMenu(UINT menuId);
    virtual void SwitchMenu(UINT menuId);
    virtual void RefreshWindowMenu();
    virtual BOOL UpdateMenuBarButtons();
    void OnUpdateFrameMenu(HMENU alternative) override;

protected:
    BOOL OnCreateClient(CCreateContext* context) override;

private:
    // The dock bar of the table entry whose alignment equals the bar's.
    CDockBar* DockBarForAlignment(DWORD barStyle) const;
    void Notify(CControlBar* bar, void (TkControlBar::*step)());
    LRESULT OnExtendBarMenu(WPARAM wParam, LPARAM lParam);
    // The help of the context, or of the tracked menu item: the active child's first, then the
    // application's; FALSE when neither gave any.
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    BOOL RouteToActiveChild(UINT id, int code, void* extra, CmdHandlerInfo* info);
    CFrameWnd* ActiveChildFrame() const;
};

// An MDI child of a toolkit MDI frame: activation switches the menu bar to its menu id.
class TkMDIChildWnd : public CMDIChildWnd {
    VQ_DECLARE_RUNTIME_CLASS(TkMDIChildWnd)
public:
    UINT m_nMenuId = 0;
    BOOL m_bMenuBarMode = FALSE;
    HMENU m_hLastAlternative = nullptr;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    void OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternative) override;
    virtual void ApplyFrameMenu(CWnd* window) { OnUpdateFrameMenu(TRUE, window, m_hLastAlternative); }
    void SetMenuId(UINT menuId);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The main window when it is a toolkit MDI frame with a menu bar.
    TkMDIFrameWnd* MenuBarFrame() const;
    TkMDIFrameWnd* ToolkitFrame() const;
};

// The MDI child that hosts one bar floated inside the main window.
class TkControlBarMDIChildWnd : public TkChildFloatFrame<TkMDIChildWnd> {
    VQ_DECLARE_RUNTIME_CLASS(TkControlBarMDIChildWnd)
};

} // namespace vq
