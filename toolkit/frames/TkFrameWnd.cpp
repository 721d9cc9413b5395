#include "toolkit/frames/TkFrameWnd.h"

#include "platform/classlib/DocManager.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Redraw.h"
#include "platform/res/Resources.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkDockState.h"
#include "toolkit/frames/TkFrameDocking.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkMiniDockFrameWnd.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(TkFrameWnd, CFrameWnd)

VQ_BEGIN_MESSAGE_MAP(TkFrameWnd, CFrameWnd)
VQ_ON_COMMAND(ID_WORKSPACE_NEW, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_OPEN, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_SAVE, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_CLOSE, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_SAVEAS, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_DELETE, NoWorkspaceCommand)
VQ_ON_COMMAND_RANGE(ID_WORKSPACE_MRU_FIRST, ID_WORKSPACE_MRU_LAST, NoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_NEW, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_OPEN, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_SAVE, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_CLOSE, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_SAVEAS, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_DELETE, OnUpdateNoWorkspaceCommand)
VQ_END_MESSAGE_MAP()

TkFrameWnd::TkFrameWnd() {
    m_caption.m_bNewShell = (GetVersion() & 0xFF) >= 4;
    m_caption.m_bPostRedraw = TRUE;
}

TkFrameWnd::~TkFrameWnd() {
    if (m_hMenuBarFrameMenu) DestroyMenu(m_hMenuBarFrameMenu);
    if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
    m_listOwnedObjects.clear();
    m_pFramePlugIn.reset();
    m_pWorkspaceManager.reset();
}

// Docking.

void TkFrameWnd::EnableDocking(DWORD dockStyle, DWORD extraStyle) {
    m_pFloatingFrameClass = &TkMiniDockFrameWnd::Class();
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
    CDockBar* dockBar = dockBarId ? dynamic_cast<CDockBar*>(GetControlBar(dockBarId)) : nullptr;
    if (!dockBar) dockBar = TkFrameDocking::DockBarForAlignment(*this, bar->m_dwStyle);
    DWORD mode = LM_VERTDOCK;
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
    if (!state.CaptureFrame(this)) return;
    state.CleanBarIdLists();
    state.SaveStateToProfile(profile);
}

// The painted title bar.

BOOL TkFrameWnd::EnableGradientCaption(BOOL enable, BOOL redraw) {
    return m_caption.Enable(m_hWnd, enable, redraw);
}

void TkFrameWnd::SetCaptionAlignment(int alignment, BOOL redraw) {
    m_caption.SetAlignment(m_hWnd, alignment, redraw);
}

HFONT TkFrameWnd::CreateCaptionTitleFont() {
    return TkGradientCaption::CaptionFont(true);
}

HFONT TkFrameWnd::CreateCaptionTextFont() {
    return TkGradientCaption::CaptionFont(false);
}

void TkFrameWnd::DrawGradientCaption() {
    HFONT title = CreateCaptionTitleFont();
    HFONT text = CreateCaptionTextFont();
    m_caption.Draw(m_hWnd, title, text);
    DeleteObject(title);
    DeleteObject(text);
}

LRESULT TkFrameWnd::OnGradientMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCACTIVATE:
        return OnGradientNcActivate(BOOL(wParam));
    case WM_NCPAINT:
        if (TkGradientCaption::PaintFrameAround(m_hWnd, wParam)) DrawGradientCaption();
        return 0;
    default:
        TkGradientCaption::DefaultWithoutFrame(m_hWnd,
                                               [&] { return CFrameWnd::WindowProc(message, wParam, lParam); });
        DrawGradientCaption();
        return TRUE;
    }
}

LRESULT TkFrameWnd::OnGradientNcActivate(BOOL active) {
    BOOL state = active;
    if (!IsWindowEnabled(m_hWnd)) state = FALSE;
    else if (IsStayActive() && !IsCustomizing()) state = TRUE;
    m_caption.m_bActive = state;
    const LRESULT result = TkGradientCaption::DefaultWithoutFrame(
        m_hWnd, [&] { return ::vq::DefWindowProc(m_hWnd, WM_NCACTIVATE, WPARAM(state), 0); });
    ::vq::SendMessage(m_hWnd, WM_NCPAINT, 1, 0);
    return result;
}

// Menus.

BOOL TkFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    if (m_hWnd) return FALSE;
    m_nMenuId = resourceId;
    // Without a menu bar the frame shows its own menu, when there is one; with a bar it has none.
    if (!m_pMenuBar && !m_hMenuDefault && !FindResource(RT_MENU, resourceId).empty())
        m_hMenuDefault = LoadMenu(resourceId);
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context)) return FALSE;
    SetWindowContextHelpId(m_hWnd, resourceId);
    if (m_hMenuDefault) SetMenu(m_hWnd, m_hMenuDefault);
    if (m_pMenuBar) {
        m_hMenuBarFrameMenu = LoadMenu(resourceId);
        m_pMenuBar->SelectMenu(resourceId);
    }
    if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

HMENU TkFrameWnd::GetMenuById(UINT menuId) const {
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
    RecalcLayout(TRUE);
    InvalidateRect(m_pMenuBar->GetBarWindow(), nullptr, TRUE);
}

// Plug-ins and routing.

void TkFrameWnd::EnableBitmapMenus(BOOL enable, BOOL second) {
    m_bBitmapMenus = enable;
    m_bBitmapMenusSecond = second;
}

TkWorkspaceManagerPlugIn* TkFrameWnd::CreateWorkspaceManager(const char* locationKey, int storageMode,
                                                             const RuntimeClass* managerClass, BOOL recentList) {
    if (!managerClass) return nullptr;
    std::unique_ptr<Object> object = managerClass->CreateObject();
    auto* manager = dynamic_cast<TkWorkspaceManagerPlugIn*>(object.get());
    if (!manager) return nullptr;
    object.release();
    std::unique_ptr<TkWorkspaceManagerPlugIn> owned(manager);
    owned->SetLocation(locationKey, storageMode, kRegistryCurrentUser, recentList);
    if (!owned->AttachToHost(this)) return nullptr;
    m_pWorkspaceManager = std::move(owned);
    return m_pWorkspaceManager.get();
}

BOOL TkFrameWnd::IsCustomizing() const {
    const auto* manager = dynamic_cast<const TkToolBarManager*>(m_pControlBarManager);
    return manager && manager->GetCustomizeMode();
}

TkWorkspaceManagerPlugIn* TkFrameWnd::RoutingWorkspaceManager() const {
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
    CPushRoutingFrame saved(AfxGetRoutingFrame());
    if (TkWorkspaceManagerPlugIn* manager = RoutingWorkspaceManager()) {
        manager->m_bHandled = FALSE;
        const BOOL found = manager->OnCmdMsg(id, code, extra, info);
        // A query for a handler runs none: the manager's answer tells.
        const BOOL handled = info ? found : manager->m_bHandled;
        manager->m_bHandled = FALSE;
        if (handled) return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT TkFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The plug-in may be gone already (OnClose deletes it) while the window's last messages come.
    if (TkWndPlugIn* plugIn = m_pFramePlugIn.get()) {
        LRESULT result = 0;
        plugIn->OnWndMsg(message, wParam, lParam, &result);
        const BOOL handled = plugIn->m_bHandled;
        plugIn->m_bHandled = FALSE;
        if (handled) return result;
    }
    if (m_caption.IsOn() && (message == WM_NCACTIVATE || message == WM_NCPAINT || message == WM_SETTEXT))
        return OnGradientMessage(message, wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL TkFrameWnd::PreTranslateMessage(MSG* msg) {
    if (m_pFramePlugIn && m_pFramePlugIn->PreTranslateMessage(msg)) return TRUE;
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE && IsCustomizing()) return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

BOOL TkFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == TkMDIFrameWnd::GetMenuMessage()) {
        HMENU menu = GetMenuById(UINT(wParam));
        *result = LRESULT(menu ? GetSubMenu(menu, int(lParam)) : nullptr);
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        if (CFrameWnd::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
        TkFramePlugInFactory& factory = m_pPlugInFactory ? *m_pPlugInFactory : TkDefaultPlugInFactory::Instance();
        m_pFramePlugIn = factory.CreateFramePlugIn(*this, m_pMenuBar, m_bBitmapMenus);
        if (m_pFramePlugIn) m_pFramePlugIn->AttachToHost(this);
        *result = 0;
        return TRUE;
    }
    case WM_CLOSE:
        m_bClosing = TRUE;
        break;
    case WM_SYSCOLORCHANGE:
        tkSysMetrics.UpdateSysColors();
        CFrameWnd::OnWndMsg(message, wParam, lParam, result);
        *result = 0;
        return TRUE;
    case WM_ENTERIDLE:
        if (wParam == 0 && IsCustomizing() && IsLayoutPending()) {
            RecalcLayout((m_nIdleFlags & idleNotify) != 0);
            UpdateWindow(m_hWnd);
        }
        break;
    case WM_NCHITTEST:
        if (IsCustomizing()) {
            *result = HTERROR;
            return TRUE;
        }
        break;
    case WM_ENABLE:
    case WM_NCACTIVATE:
        if (IsCustomizing()) m_bStayActive = FALSE;
        break;
    default:
        break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

void TkFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    const bool mainWindow = app && app->m_pMainWnd == this;
    if (mainWindow && app->m_pDocManager) {
        if (!app->m_pDocManager->SaveAllModified()) return;
    } else if (CDocument* document = GetActiveDocument(); document && !document->CanCloseFrame(this)) {
        return;
    }
    if (mainWindow && app->m_pDocManager) app->m_pDocManager->CloseAllDocuments(FALSE);
    // The plug-in goes before the window; the messages of the window's end find none.
    m_pFramePlugIn.reset();
    DestroyWindow();
}

} // namespace vq
