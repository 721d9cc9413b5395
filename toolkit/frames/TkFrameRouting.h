#pragma once

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/registry/Registry.h"
#include "toolkit/frames/TkDockBar.h"
#include "toolkit/frames/TkGradientCaption.h"
#include "toolkit/frames/TkWndPlugIn.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vq {

class TkBmpMenuPlugIn;
class TkBmpMgr;
class TkControlBarManager;

// Commands of the workspace manager, handled by it when there is one.
enum : UINT {
    ID_WORKSPACE_NEW = 43007,
    ID_WORKSPACE_OPEN = 43008,
    ID_WORKSPACE_SAVE = 43009,
    ID_WORKSPACE_CLOSE = 43012,
    ID_WORKSPACE_SAVEAS = 43013,
    ID_WORKSPACE_DELETE = 43014,
    ID_WORKSPACE_MRU_FIRST = 43031,
    ID_WORKSPACE_MRU_LAST = 43039,
};
inline constexpr UINT WM_ENTERIDLE = 0x0121;

// What the frame asks of its menu bar and of the feature that drives it.
class TkMenuBarLink {
public:
    virtual ~TkMenuBarLink() = default;
    // The bar shows the menu of that id (a main frame's or a document type's).
    virtual void SelectMenu(UINT menuId) = 0;
    virtual UINT GetMenuId() const = 0;
    // The feature's switch: the bar's menu, then the frame's layout.
    virtual void SwitchMenu(UINT menuId) = 0;
    // An MDI menu bar shows the maximised child's system menu and caption buttons; TRUE when
    // something changed. Other bars answer FALSE.
    virtual BOOL UpdateCaptionButtons(BOOL force) = 0;
    virtual void SetHiddenForInPlace(BOOL hidden) = 0;
    virtual HWND GetBarWindow() const = 0;
};

// Makes the frame plug-in: the menu bar's feature when a menu bar is set, else the bitmap-menu
// plug-in when bitmap menus are on; null for none.
class TkFramePlugInFactory {
public:
    virtual ~TkFramePlugInFactory() = default;
    virtual std::unique_ptr<TkWndPlugIn> CreateFramePlugIn(CFrameWnd& frame, TkMenuBarLink* menuBar,
                                                           BOOL bitmapMenus) = 0;
};

// A workspace manager: a plug-in that learns where its workspaces are kept.
class TkWorkspaceManagerPlugIn : public TkWndPlugIn {
public:
    virtual void SetLocation(const char* locationKey, int storageMode, RegistryKey root, BOOL recentList) = 0;
};

// What the toolkit's two main frames (single-document over CFrameWnd, MDI over CMDIFrameWnd) share:
// the frame plug-in and the workspace manager see messages and commands first, the painted caption
// takes its own messages, the tool bar manager's customising mode holds the frame still, and the
// frame ends through the document manager. Each frame adds only what its kind does differently.
template <class Base> class TkFrameRouting : public Base, public TkDockingFrameHost {
    VQ_DECLARE_MESSAGE_MAP()
public:
    TkGradientCaption m_caption;
    TkControlBarManager* m_pControlBarManager = nullptr;
    TkMenuBarLink* m_pMenuBar = nullptr;
    std::unique_ptr<TkWndPlugIn> m_pFramePlugIn;
    BOOL m_bBitmapMenus = FALSE;
    BOOL m_bBitmapMenusSecond = FALSE;
    std::unique_ptr<TkWorkspaceManagerPlugIn> m_pWorkspaceManager;
    // Seam filled by the program (and by tests).
    TkFramePlugInFactory* m_pPlugInFactory = nullptr;

    TkControlBarManager* GetControlBarManager() const override { return m_pControlBarManager; }
    virtual void SetControlBarManager(TkControlBarManager* manager) { m_pControlBarManager = manager; }
    TkMenuBarLink* GetMenuBar() const override { return m_pMenuBar; }
    virtual HMENU GetMenuById(UINT menuId) const = 0;
    // The registered message that asks for a popup of a menu by id (wParam) and index (lParam).
    static UINT GetMenuMessage();

    // Plug-ins and routing.
    void EnableBitmapMenus(BOOL enable, BOOL second = FALSE);
    // The frame plug-in when it draws bitmap menus (the bitmap-menu plug-in, or the menu-bar feature
    // built on it), else null; the pass-throughs below answer FALSE without one.
    TkBmpMenuPlugIn* GetBitmapMenuPlugIn() const;
    BOOL LoadToolBarImages(std::uint32_t toolBar);
    BOOL AddBitmapImages(std::uint32_t bitmap, const std::uint32_t* ids, std::int32_t count);
    // The bitmap stays the caller's.
    BOOL AddBitmapHandleImages(HBITMAP bitmap, const std::uint32_t* ids, std::int32_t count);
    BOOL SetBitmapManager(TkBmpMgr* manager);
    BOOL ExcludeCommand(UINT id);
    TkWorkspaceManagerPlugIn* CreateWorkspaceManager(const char* locationKey, int storageMode,
                                                     const RuntimeClass* managerClass, BOOL recentList);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The painted title bar.
    BOOL EnableGradientCaption(BOOL enable, BOOL redraw = TRUE);
    void SetCaptionAlignment(int alignment, BOOL redraw = TRUE);
    // The fonts of the title part and of the rest; the caller deletes them.
    virtual HFONT CreateCaptionTitleFont();
    virtual HFONT CreateCaptionTextFont();
    virtual void DrawGradientCaption();

protected:
    // Saves or asks about the documents of the main window, or of the active frame's document.
    void OnClose() override;
    BOOL IsCustomizing() const;
    // The manager's answer to a command; TRUE when it took it.
    static BOOL RouteToWorkspaceManager(TkWorkspaceManagerPlugIn* manager, UINT id, int code, void* extra,
                                        CmdHandlerInfo* info);
    LRESULT OnGradientNcActivate(BOOL active);
    LRESULT OnGradientMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void NoWorkspaceCommand() {}
    void OnUpdateNoWorkspaceCommand(CCmdUI*) {}
};

extern template class TkFrameRouting<CFrameWnd>;
extern template class TkFrameRouting<CMDIFrameWnd>;

} // namespace vq
