/*
 * Lets one frame window outside the MDI client act as the active child of an MDI main frame. While
 * m_pActiveFloatingChild is set, that frame takes the place of the active MDI child in command
 * routing, the window title and help requests. ActivateFloatingChild and DeactivateFloatingChild
 * hand over focus and caption state, and OnWndMsg catches the activation, menu tracking and help
 * messages ahead of the inherited routing.
 */
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Menu.h"
#include "toolkit/frames/TkMDIFrameWnd.h"

namespace vq {

namespace {

bool FocusIn(const CView* view) {
    const HWND focus = GetFocus();
    return view && view->m_hWnd && focus && (focus == view->m_hWnd || IsChild(view->m_hWnd, focus));
}

// The command of a menu selection; 0 for a popup, a separator, or the menu's end.
UINT TrackedCommand(UINT item, UINT flags, LPARAM menu) {
    // Windows reports a closed menu as flags 0xFFFF together with a null menu handle, so both are
    // tested.
    constexpr UINT kMenuClosed = 0xFFFF;
    if ((flags == kMenuClosed && !menu) || (flags & (MF_POPUP | MF_SEPARATOR))) return 0;
    return item;
}

} // namespace

VQ_BEGIN_MESSAGE_MAP(TkMDIFrameWnd, TkFrameRouting<CMDIFrameWnd>)
VQ_ON_MESSAGE(WM_EXTENDBARMENU, OnExtendBarMenu)
VQ_END_MESSAGE_MAP()

CFrameWnd* TkMDIFrameWnd::ActiveChildFrame() const {
    // The floating child wins even if the MDI client has an active child of its own. The result is
    // null when there is neither.
    if (m_pActiveFloatingChild) return m_pActiveFloatingChild;
    return MDIGetActive();
}

CFrameWnd* TkMDIFrameWnd::GetActiveFrame() {
    return m_pActiveFloatingChild ? m_pActiveFloatingChild : CMDIFrameWnd::GetActiveFrame();
}

BOOL TkMDIFrameWnd::RouteToActiveChild(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    CFrameWnd* child = ActiveChildFrame();
    if (!child) return FALSE;
    // The child routes as itself; this frame's routing takes over again after it.
    CPushRoutingFrame saved(AfxGetRoutingFrame());
    return child->OnCmdMsg(id, code, extra, info);
}

// Asks in a fixed order, and the first TRUE ends the search: the active child, the workspace
// manager, this frame's plain CFrameWnd routing, then the arrange commands.
BOOL TkMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (RouteToActiveChild(id, code, extra, info)) return TRUE;
    if (RouteToWorkspaceManager(m_pWorkspaceManager.get(), id, code, extra, info)) return TRUE;
    // The active child was asked already: the MDI frame's own routing would ask it again.
    if (CFrameWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return OnArrangeCommand(id, code, extra, info);
}

// A command the floating child leaves unhandled still reaches the MDI frame.
BOOL TkMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_pActiveFloatingChild && m_pActiveFloatingChild->OnCommand(wParam, lParam)) return TRUE;
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void TkMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CFrameWnd* active = GetActiveFrame();
    const bool child = active && active != this;
    // Only a child that is not maximised gives its document's title here. For a maximised one, or
    // one without a document, the child's window text below is used instead.
    if (addToTitle && child && !IsZoomed(active->m_hWnd)) {
        CDocument* document = GetActiveDocument();
        if (!document) document = active->GetActiveDocument();
        if (document) {
            UpdateFrameTitleForDocument(document->GetTitle().c_str());
            return;
        }
    }
    const std::string own = child ? active->GetWindowText() : std::string();
    UpdateFrameTitleForDocument(own.empty() ? nullptr : own.c_str());
}

void TkMDIFrameWnd::ActivateFloatingChild(CFrameWnd* frame) {
    if (frame == m_pActiveFloatingChild) return;
    // The old floating child must be let go first, so that GetActiveFrame on the next line no
    // longer returns it. The client is told only when frame is null, because otherwise another
    // floating child takes over at once.
    DeactivateFloatingChild(frame == nullptr);
    if (CView* old = GetActiveFrame()->GetActiveView(); old && FocusIn(old)) old->OnActivateView(FALSE, old, old);
    if (frame) frame->SendMessage(WM_NCACTIVATE, TRUE);
    // From here GetActiveFrame returns the new frame, so the view, title and menu handled below
    // are the new frame's.
    m_pActiveFloatingChild = frame;
    if (frame) {
        // No MDI child is shown active while a frame outside the client stands in for it.
        ::vq::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
        ::vq::SendMessage(m_hWndMDIClient, WM_NCACTIVATE, FALSE, 0);
    }
    // A view that already holds the focus, itself or through a child window, is not activated a
    // second time.
    if (CView* view = GetActiveFrame()->GetActiveView(); view && !FocusIn(view)) {
        SetFocus(view->m_hWnd);
        view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
    OnUpdateFrameMenu(nullptr);
}

// May be called with no floating child: then only the client is told, and only if tellClient asks
// for it.
void TkMDIFrameWnd::DeactivateFloatingChild(BOOL tellClient) {
    if (CFrameWnd* frame = m_pActiveFloatingChild) {
        if (CView* view = frame->GetActiveView()) view->OnActivateView(FALSE, view, view);
        frame->SendMessage(WM_NCACTIVATE, FALSE);
        // Cleared before the focus goes, so that handlers run by the focus change no longer find
        // this frame as the active child.
        m_pActiveFloatingChild = nullptr;
        SetFocus(0);
    }
    if (tellClient) {
        ::vq::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
        ::vq::SendMessage(m_hWndMDIClient, WM_NCACTIVATE, TRUE, 0);
    }
}

void TkMDIFrameWnd::OnFrameActivate(UINT state, CWnd*, BOOL) {
    // SetActiveWindow below can bring WM_ACTIVATE back into this method; the guard turns that
    // nested call away.
    if (m_bActivationGuard) return;
    const HWND front = GetForegroundWindow();
    CView* view = GetActiveView();
    if (!view) view = GetActiveFrame()->GetActiveView();
    if (!view) return;
    if (GetForegroundWindow() != front) {
        // Finding the view brought another window forward: the one that was in front stays there.
        const HWND keep = front ? front : (IsWindow(m_hWnd) ? m_hWnd : 0);
        m_bActivationGuard = TRUE;
        SetActiveWindow(keep);
        if (keep) SetForegroundWindow(keep);
        m_bActivationGuard = FALSE;
    }
    view->OnActivateFrame(state, this);
}

BOOL TkMDIFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_ACTIVATEAPP:
        if (m_pActiveFloatingChild) {
            PostMessage(WM_MDIACTIVATE, 0, 0);
            PostMessage(WM_NCACTIVATE, 0, 0);
        }
        break;
    case WM_ACTIVATE:
        // The base goes first and fills in the result. Returning TRUE afterwards keeps the message
        // from being routed a second time.
        CMDIFrameWnd::OnWndMsg(message, wParam, lParam, result);
        OnFrameActivate(LOWORD(wParam), FromHandlePermanent(HWND(lParam)), HIWORD(wParam));
        return TRUE;
    case WM_MENUSELECT:
        // Kept for OnCommandHelp, which turns it into a help context. The message itself still
        // goes on to the inherited routing.
        m_nIDTracking = TrackedCommand(LOWORD(wParam), HIWORD(wParam), lParam);
        break;
    case WM_COMMANDHELP:
        *result = OnCommandHelp(wParam, lParam);
        return TRUE;
    default:
        break;
    }
    return TkFrameRouting::OnWndMsg(message, wParam, lParam, result);
}

LRESULT TkMDIFrameWnd::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
    // Without a context, F1 asked for the menu item being tracked.
    if (lParam == 0 && m_nIDTracking) lParam = LPARAM(HID_BASE_COMMAND + m_nIDTracking);
    // The child receives the context worked out above, and a nonzero answer from it ends the
    // request.
    if (CFrameWnd* child = ActiveChildFrame(); child && child->SendMessage(WM_COMMANDHELP, wParam, lParam))
        return TRUE;
    // Without a context there is nothing to look up, and without a launcher nothing to show it
    // with, so the request is reported as unhandled.
    if (lParam == 0 || !m_pHelpLauncher) return FALSE;
    m_pHelpLauncher(DWORD(lParam));
    return TRUE;
}

} // namespace vq
