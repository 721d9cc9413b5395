/*
 * Runs a multiple document frame: a main frame holds an MDI client window, and the client creates,
 * activates and arranges the child frames. The main frame offers commands to the active child
 * first, then to itself and the application. When activation changes, the client sends
 * WM_MDIACTIVATE to the children, which put their menu and title on the main frame and notify
 * their view. The client must exist before a child can load, and it is asked for the active child
 * each time, so no copy of that state can go stale.
 */
#include "platform/classlib/MDIFrameWnd.h"

#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/res/Resources.h"

namespace vq {

namespace {

bool IsWindowCommand(UINT id) {
    // Relies on the six window commands having consecutive values, 0xE130 to 0xE135. The id of an
    // item that opens a submenu, UINT(-1), falls outside.
    return id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT;
}

bool IsArrangeCommand(UINT id) {
    // Leaves out ID_WINDOW_NEW and ID_WINDOW_SPLIT at the two ends of the range, which the client
    // cannot carry out.
    return id >= ID_WINDOW_ARRANGE && id <= ID_WINDOW_TILE_VERT;
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
VQ_IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

CMDIFrameWnd::~CMDIFrameWnd() {
    if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
}

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    // A frame that already has a window is not loaded a second time.
    if (m_hWnd) return FALSE;
    // The client needs the window menu while the frame is being created.
    if (!m_hMenuDefault) m_hMenuDefault = LoadMenu(resourceId);
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context)) return FALSE;
    if (m_hMenuDefault) SetMenu(m_hWnd, m_hMenuDefault);
    return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(CCreateContext*) {
    // With no default menu the popup is null, and the client is made without a window list.
    return CreateClient(GetWindowMenuPopup(m_hMenuDefault));
}

BOOL CMDIFrameWnd::CreateClient(HMENU windowMenu) {
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = windowMenu;
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_hWndMDIClient = CreateWindowEx(WS_EX_CLIENTEDGE, MdiClientClassName(), "",
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                     client.Width(), client.Height(), m_hWnd, AFX_IDW_PANE_FIRST, &ccs);
    return m_hWndMDIClient != 0;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
    if (!menuBar) return nullptr;
    // Searches from the right end, so the rightmost match wins. For File, View, Window, Help it
    // looks at Help, then returns Window. Only the direct items of each popup are examined, not
    // nested submenus.
    for (int i = GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
        HMENU popup = GetSubMenu(menuBar, i);
        if (!popup) continue;
        for (int j = 0; j < GetMenuItemCount(popup); ++j)
            if (IsWindowCommand(GetMenuItemID(popup, j))) return popup;
    }
    return nullptr;
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternative) {
    // An active child chooses between the alternative and its own shared menu; the default menu is
    // for a frame without one.
    if (CMDIChildWnd* child = MDIGetActive()) {
        child->OnUpdateFrameMenu(TRUE, child, alternative);
        return;
    }
    HMENU menu = alternative ? alternative : m_hMenuDefault;
    MDISetMenu(menu, GetWindowMenuPopup(menu));
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    // Without a client `maximized` is left unwritten, so a caller should set it beforehand.
    if (!m_hWndMDIClient) return nullptr;
    const HWND active = HWND(::vq::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    // Gives null as well when the active window's object is not a CMDIChildWnd.
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (child) ::vq::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext() {
    ::vq::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

HMENU CMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu) {
    const LRESULT old = ::vq::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu),
                                          reinterpret_cast<LPARAM>(windowMenu));
    // WM_MDISETMENU does not repaint the menu bar, so the new menu would not show without this.
    DrawMenuBar(m_hWnd);
    return reinterpret_cast<HMENU>(old);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    const CMDIChildWnd* child = addToTitle ? MDIGetActive() : nullptr;
    const CDocument* document = child ? child->GetActiveDocument() : nullptr;
    UpdateFrameTitleForDocument(document ? document->GetTitle().c_str() : nullptr);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // The child's handlers get the first chance, which lets a document's window override a command
    // of the frame.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, extra, info)) return TRUE;
    // The frame's own handlers and its application's come first: a program may arrange otherwise.
    if (CFrameWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return OnArrangeCommand(id, code, extra, info);
}

BOOL CMDIFrameWnd::OnArrangeCommand(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (!IsArrangeCommand(id) || !m_hWndMDIClient) return FALSE;
    if (code == CN_UPDATE_COMMAND_UI) {
        static_cast<CCmdUI*>(extra)->Enable(MDIGetActive() != nullptr);
        return TRUE;
    }
    if (code != CN_COMMAND) return FALSE;
    // With `info` the caller only asks whether the command has a handler, so nothing is arranged.
    if (info) return TRUE;
    switch (id) {
    case ID_WINDOW_ARRANGE:
        ::vq::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
        break;
    case ID_WINDOW_CASCADE:
        ::vq::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
        break;
    // Only the two tile commands can get here, as IsArrangeCommand has let just four ids through.
    default:
        ::vq::SendMessage(m_hWndMDIClient, WM_MDITILE,
                          id == ID_WINDOW_TILE_HORZ ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
        break;
    }
    return TRUE;
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCommand(wParam, lParam)) return TRUE;
    if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
    // Window-list entries and system commands from a menu belong to the default procedure.
    const UINT id = LOWORD(wParam);
    // A zero lParam rules out notifications from controls. SC_CLOSE, 0xF060, passes the mask test,
    // while ID_WINDOW_CASCADE, 0xE132, gives 0xE000 and is reported as unhandled.
    if (lParam == 0 && (id & 0xF000) == 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // The child's accelerators come before the MDI system keys and the frame's own table. They are
    // translated for the frame's window, so the command arrives in OnCommand above, which offers
    // it to the child first.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->m_hWnd != msg->hwnd) {
        if (child->GetAccelerators() && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
            TranslateAccelerator(m_hWnd, child->GetAccelerators(), msg))
            return TRUE;
    }
    if (TranslateMDISysAccel(m_hWndMDIClient, msg)) return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // An MDI frame needs DefFrameProc in place of the plain default procedure: it handles the
    // window-list commands and passes the focus on to the client.
    return DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    // A parent that is not an MDI frame is passed over for the application's main window. Loading
    // fails if that is no MDI frame either, or has no client yet.
    auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!mdiFrame)
        if (CWinApp* app = AfxGetApp()) mdiFrame = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
    if (!mdiFrame || !mdiFrame->m_hWndMDIClient || m_hWnd) return FALSE;
    if (auto* tmpl = context ? dynamic_cast<CMultiDocTemplate*>(context->m_pNewDocTemplate) : nullptr)
        m_hMenuShared = tmpl->m_hMenuShared;
    // The title has to be set before CreateInClient, which passes it to the new window.
    m_nIDResource = resourceId;
    m_strTitle = ResourceTitle(resourceId);
    if (!m_hAccelTable) m_hAccelTable = LoadAccelerators(resourceId);
    return CreateInClient(mdiFrame, resourceId, style, context);
}

BOOL CMDIChildWnd::CreateInClient(CMDIFrameWnd* mdiFrame, UINT resourceId, DWORD style, CCreateContext* context) {
    CREATESTRUCT cs;
    cs.lpszClass = IconWindowClassName(resourceId);
    cs.lpszName = m_strTitle.c_str();
    cs.style = style | WS_CHILD;
    cs.hwndParent = mdiFrame->m_hWndMDIClient;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    // PreCreateWindow may change the structure or refuse. Only class, name, position, size and
    // style are copied on to the client; a change to another field, such as hwndParent, has no
    // effect.
    if (!PreCreateWindow(cs) || !cs.lpszClass) return FALSE;
    MDICREATESTRUCT mcs;
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    mcs.style = cs.style;
    // The context is set just while the client creates the window, since messages sent during
    // creation may need it. It belongs to the caller, so the pointer is cleared afterwards,
    // whether or not creation succeeded.
    m_pCreatingContext = context;
    const HWND client = mdiFrame->m_hWndMDIClient;
    const BOOL created = CreateThrough([&] {
        return HWND(::vq::SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    });
    m_pCreatingContext = nullptr;
    return created;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The direct parent of a child is the client, and the frame is one step further up.
    const HWND client = ::vq::GetParent(m_hWnd);
    return client ? dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::vq::GetParent(client))) : nullptr;
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
    ShowWindow(m_hWnd, cmdShow == -1 ? SW_SHOW : cmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternative) {
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame) return;
    // When another child takes over, this one leaves the menu alone, because the other installs
    // its own. With no successor, the frame's default menu returns.
    if (!activate && activateWnd) return;
    HMENU menu = activate ? (alternative ? alternative : m_hMenuShared) : frame->m_hMenuDefault;
    // A child without a shared menu shows the frame's default one.
    if (!menu) menu = frame->m_hMenuDefault;
    frame->MDISetMenu(menu, frame->GetWindowMenuPopup(menu));
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CFrameWnd::OnUpdateFrameTitle(addToTitle);
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(addToTitle);
}

void CMDIChildWnd::MDIDestroy() {
    // Destruction goes through the client, which has to choose the next active child and update
    // its window list.
    if (CMDIFrameWnd* frame = GetMDIFrame()) ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {
    if (CMDIFrameWnd* frame = GetMDIFrame())
        ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore() {
    if (CMDIFrameWnd* frame = GetMDIFrame()) ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIRESTORE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, HWND activated, HWND) {
    // A child gaining activation sets menu and title before its view is told; one losing it tells
    // the view first.
    if (activate) {
        OnUpdateFrameMenu(TRUE, this, nullptr);
        OnUpdateFrameTitle(TRUE);
        if (CView* view = GetActiveView()) view->OnActivateView(TRUE, view, view);
    } else {
        if (CView* view = GetActiveView()) view->OnActivateView(FALSE, view, view);
        OnUpdateFrameMenu(FALSE, FromHandlePermanent(activated), nullptr);
        // The last child went: the frame's caption loses its document.
        if (!activated)
            if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CMDIChildWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_MDIACTIVATE) {
        // The client sends the same message to both children, with the one losing activation in
        // wParam and the one gaining it in lParam. Each compares lParam with its own handle to
        // learn which it is.
        OnMDIActivate(HWND(lParam) == m_hWnd, HWND(lParam), HWND(wParam));
        *result = 0;
        return TRUE;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return CWnd::DefWindowProc(message, wParam, lParam);
    // DefMDIChildProc does the child's part of maximizing, sizing and menu keys, which the plain
    // default procedure lacks.
    return DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

} // namespace vq
