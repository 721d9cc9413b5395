/*
 * Runs a single-document main frame: docking, saved bar layout, menus and command routing. Docking
 * calls go to TkFrameDocking with this frame as the host, and bar layout goes through a
 * short-lived TkDockState. The frame keeps one of two menus, its own when there is no menu bar or
 * a loaded one that the menu bar shows, so the bar has to be set before LoadFrame. Commands go to
 * a workspace manager first and then down the class library's usual route.
 */
#include "toolkit/frames/TkFrameWnd.h"

#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Redraw.h"
#include "platform/res/Resources.h"
#include "toolkit/frames/TkDockState.h"
#include "toolkit/frames/TkFrameDocking.h"
#include "toolkit/frames/TkMDIFrameWnd.h"
#include "toolkit/frames/TkMiniDockFrameWnd.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(TkFrameWnd, CFrameWnd)

TkFrameWnd::TkFrameWnd() {
    // The low byte of GetVersion is the major version, so 4.0 gives 4 and passes while 3.51 gives
    // 3 and does not. When it is FALSE, the painted caption refuses to be enabled.
    m_caption.m_bNewShell = (GetVersion() & 0xFF) >= 4;
    m_caption.m_bPostRedraw = TRUE;
}

TkFrameWnd::~TkFrameWnd() {
    if (m_hMenuBarFrameMenu) DestroyMenu(m_hMenuBarFrameMenu);
    if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
    // The bars, the plug-in and the workspace manager end here, while the object is still a
    // TkFrameWnd. Left to the base's destructor, the last two would go when GetMenuById no longer
    // has a body.
    m_listOwnedObjects.clear();
    m_pFramePlugIn.reset();
    m_pWorkspaceManager.reset();
}

// Docking.

void TkFrameWnd::EnableDocking(DWORD dockStyle, DWORD extraStyle) {
    m_pFloatingFrameClass = &TkMiniDockFrameWnd::Class();
    // The callback goes through the virtual CreateDockBar, so a derived frame changes the kind of
    // dock bar by overriding that method alone.
    TkFrameDocking::EnableDocking(*this, dockStyle, extraStyle, this, [this] { return CreateDockBar(); });
}

CDockBar* TkFrameWnd::CreateDockBar() {
    return new TkDockBar;
}

void TkFrameWnd::FloatControlBar(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style) {
    if (!bar || TkFrameDocking::MoveAloneFloatingFrame(bar, x, y, style)) return;
    FloatControlBar(bar, POINT{x, y}, style);
}

void TkFrameWnd::FloatControlBar(CControlBar* bar, POINT screen, DWORD style) {
    TkFrameDocking::FloatControlBar(*this, bar, screen, style);
}

void TkFrameWnd::DockControlBarPlaced(CControlBar* bar, const TkDockPosition& placement, UINT dockBarId, float share,
                                      int length) {
    if (!bar) return;
    TkFrameDocking::Notify(bar, &TkControlBar::PreDock);
    // An id of 0, or one that names no dock bar, falls back to the side given by the bar's
    // alignment style.
    CDockBar* dockBar = dockBarId ? dynamic_cast<CDockBar*>(GetControlBar(dockBarId)) : nullptr;
    if (!dockBar) dockBar = TkFrameDocking::DockBarForAlignment(*this, bar->m_dwStyle);
    DWORD mode = LM_VERTDOCK;
    // The order of the tests matters: a floating bar of dynamic size takes the most-recently-used
    // width even if it also has a top alignment. A top or bottom bar gets a horizontal docked
    // layout, and what remains, such as a left-aligned bar, keeps the vertical one.
    if ((bar->m_dwStyle & CBRS_FLOATING) && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC))
        mode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY;
    else if (bar->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))
        mode = LM_HORZ | LM_HORZDOCK | LM_LENGTHY;
    TkFrameDocking::DockPlaced(bar, dockBar, placement, share, length, mode);
    TkFrameDocking::Notify(bar, &TkControlBar::OnDocked);
}

void TkFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    TkFrameDocking::DockControlBar(*this, bar, dockBar, rect);
}

void TkFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect) {
    // An id of 0 or of something other than a dock bar becomes null, which the other overload
    // receives as no particular dock bar.
    DockControlBar(bar, dockBarId ? dynamic_cast<CDockBar*>(GetControlBar(dockBarId)) : nullptr, rect);
}

void TkFrameWnd::ReDockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    TkFrameDocking::ReDockControlBar(*this, bar, dockBar, rect);
}

void TkFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    TkFrameDocking::ShowControlBar(*this, bar, show, delay);
}

TkControlBar* TkFrameWnd::FindControlBar(UINT controlId) const {
    return TkFrameDocking::FindControlBar(*this, controlId);
}

void TkFrameWnd::RecalcLayout(BOOL notify) {
    // Laying out bars can ask for a layout again; the nested request is dropped, as the outer one
    // is still at work.
    if (m_bInRecalcLayout) return;
    CFrameWnd::RecalcLayout(notify);
    TkFrameDocking::RedrawAfterLayout(*this, m_rectLastLayout);
}

// Bar state.

void TkFrameWnd::LoadBarState(const char* profile) {
    TkDockState state(m_pControlBarManager, &m_listOwnedObjects);
    // The profile is read first: a frame that is not the main window yet becomes it only after.
    const BOOL loaded = state.LoadStateFromProfile(profile);
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = this;
    if (loaded) state.ApplyToFrame(this);
}

void TkFrameWnd::SaveBarState(const char* profile) {
    TkDockState state(m_pControlBarManager, &m_listOwnedObjects);
    // When the capture fails nothing is written, so the saved profile keeps its earlier contents.
    // The id lists are cleaned before saving, not after loading.
    if (!state.CaptureFrame(this)) return;
    state.CleanBarIdLists();
    state.SaveStateToProfile(profile);
}

// Menus.

BOOL TkFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    // A frame can be loaded once; a second call while the window exists changes nothing.
    if (m_hWnd) return FALSE;
    m_nMenuId = resourceId;
    // Without a menu bar the frame shows its own menu, when there is one; with a bar it has none.
    if (!m_pMenuBar && !m_hMenuDefault && !FindResource(RT_MENU, resourceId).empty())
        m_hMenuDefault = LoadMenu(resourceId);
    // On failure a loaded default menu is kept. The test above then prevents loading it twice on a
    // new attempt, and the destructor frees it.
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context)) return FALSE;
    SetWindowContextHelpId(m_hWnd, resourceId);
    if (m_hMenuDefault) SetMenu(m_hWnd, m_hMenuDefault);
    if (m_pMenuBar) {
        m_hMenuBarFrameMenu = LoadMenu(resourceId);
        m_pMenuBar->SelectMenu(resourceId);
    }
    // With a creation context, the initial update of the views is left to whoever supplied it.
    if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

HMENU TkFrameWnd::GetMenuById(UINT menuId) const {
    // Only the current id is known, and the handle is null without a menu bar, so other requests
    // for a popup answer null.
    return menuId == m_nMenuId ? m_hMenuBarFrameMenu : nullptr;
}

HMENU TkFrameWnd::GetCurrentMenu() const {
    return m_pMenuBar ? GetMenuById(m_pMenuBar->GetMenuId()) : GetMenu(m_hWnd);
}

void TkFrameWnd::SetMenuId(UINT menuId) {
    if (!m_pMenuBar || menuId == m_nMenuId) return;
    m_nMenuId = menuId;
    m_pMenuBar->SelectMenu(menuId);
    if (m_hMenuBarFrameMenu) DestroyMenu(m_hMenuBarFrameMenu);
    m_hMenuBarFrameMenu = LoadMenu(menuId);
    // A different menu may need a different height, so the frame is laid out again; the bar is
    // then repainted even if its size stayed the same.
    RecalcLayout(TRUE);
    InvalidateRect(m_pMenuBar->GetBarWindow(), nullptr, TRUE);
}

// Routing.

TkWorkspaceManagerPlugIn* TkFrameWnd::RoutingWorkspaceManager() const {
    // The frame's own manager wins. Otherwise the climb goes on to the top without stopping at a
    // match, so the outermost toolkit frame decides. Parents that have no window object are passed
    // over.
    if (m_pWorkspaceManager) return m_pWorkspaceManager.get();
    TkWorkspaceManagerPlugIn* found = nullptr;
    for (HWND w = ::vq::GetParent(m_hWnd); w; w = ::vq::GetParent(w)) {
        CWnd* window = FromHandlePermanent(w);
        if (auto* mdi = dynamic_cast<TkMDIFrameWnd*>(window))
            found = mdi->m_pWorkspaceManager.get();
        else if (auto* sdi = dynamic_cast<TkFrameWnd*>(window))
            found = sdi->m_pWorkspaceManager.get();
    }
    return found;
}

BOOL TkFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // Puts the present routing frame back on leaving, whatever a handler does to it in between.
    CPushRoutingFrame saved(AfxGetRoutingFrame());
    if (RouteToWorkspaceManager(RoutingWorkspaceManager(), id, code, extra, info)) return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL TkFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Set before the routing, so it is already TRUE while OnClose asks about the documents.
    if (message == WM_CLOSE) m_bClosing = TRUE;
    return TkFrameRouting::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
