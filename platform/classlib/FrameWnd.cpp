/*
 * Runs a frame window: it creates the view, routes commands, lays out and docks control bars, and
 * shares its active look with the floating windows it owns. Messages enter through OnWndMsg, which
 * calls the matching handler and mostly lets the message map see the message as well. Commands go
 * to the active view, then the frame, then the application. Layout requests are either carried out
 * at once or gathered in m_nIdleFlags until the idle update. Bars are listed by plain pointer, so
 * the destructor clears their link back to the frame.
 */
#include "platform/classlib/FrameWnd.h"

#include "platform/classlib/ControlBar.h"
#include "platform/classlib/DockState.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Accelerators.h"
#include "platform/gui/Menu.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vq {

namespace {

// The view borrows the resource's bytes and takes its length from their count, so the text needs
// no terminator.
std::string_view ResourceText(std::uint32_t id) {
    const auto bytes = FindResource(RT_STRING, id);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Only windows with objects take part: a form's plain controls have nothing to initialise.
void SendToObjectsBelow(HWND window, UINT message) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (CWnd::FromHandlePermanent(child)) ::vq::SendMessage(child, message, 0, 0);
        SendToObjectsBelow(child, message);
    }
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::~CFrameWnd() {
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
    // Bars that outlive the frame's object, or go with its window after it, find no frame.
    for (CControlBar* bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
}

std::string CFrameWnd::ResourceTitle(UINT resourceId) {
    const std::string_view text = ResourceText(resourceId);
    // "Draw\nDrawing" gives "Draw". Without a line break find returns npos, and substr then takes
    // the whole text.
    return std::string(text.substr(0, text.find('\n')));
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    if (m_hWnd) return FALSE;
    m_nIDResource = resourceId;
    m_strTitle = ResourceTitle(resourceId);
    if (!m_hAccelTable) m_hAccelTable = LoadAccelerators(resourceId);
    // WM_CREATE arrives while CreateEx is still running, and its handler reads the context from
    // this member. It must be set before the call and cleared after it, since the context belongs
    // to the caller.
    m_pCreatingContext = context;
    const RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // A frame that deletes itself is gone once its window failed to be created.
    const bool deletesItself = m_bAutoDelete;
    if (!CreateEx(0, IconWindowClassName(resourceId), m_strTitle.c_str(), style, rect, parent, 0)) {
        if (!deletesItself) m_pCreatingContext = nullptr;
        return FALSE;
    }
    m_pCreatingContext = nullptr;
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context) {
    if (!context || !context->m_pNewViewClass) return TRUE;
    return CreateView(*context, AFX_IDW_PANE_FIRST) != nullptr;
}

CView* CFrameWnd::CreateView(const CCreateContext& context, UINT id) {
    if (!context.m_pNewViewClass) return nullptr;
    // Until release below, the unique_ptr owns the object, so an early return deletes it.
    std::unique_ptr<Object> object = context.m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(object.get());
    if (!view) return nullptr;
    RECT client;
    GetClientRect(m_hWnd, &client);
    view->m_bCreatingInFrame = true;
    const BOOL created = view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id);
    view->m_bCreatingInFrame = false;
    if (!created) return nullptr;
    // From here on the window owns its view.
    object.release();
    if (context.m_pCurrentDoc) context.m_pCurrentDoc->AddView(view);
    return view;
}

// The remembered pointer is compared with the object now registered for the remembered handle and
// is not dereferenced. A view whose window has gone is therefore reported as null instead of being
// handed out dangling.
CView* CFrameWnd::GetActiveView() const {
    if (m_pViewActive && m_hViewActive && CWnd::FromHandlePermanent(m_hViewActive) != m_pViewActive) return nullptr;
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* const old = GetActiveView();
    if (view == old) return;
    // While the old view hears of its deactivation the frame has no active view. The new one is
    // stored before it is notified, so a handler that asks for the active view then gets the right
    // answer.
    m_pViewActive = nullptr;
    m_hViewActive = 0;
    if (notify && old) old->OnActivateView(FALSE, view, old);
    m_pViewActive = view;
    m_hViewActive = view ? view->m_hWnd : 0;
    if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    const CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

// The first pane becomes active silently, so that views already find an active view during
// WM_INITIALUPDATE. Its activation notice comes after the frame is shown, with the view itself
// named as both the new and the old one.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    if (!GetActiveView())
        if (auto* first = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST))) SetActiveView(first, FALSE);
    SendToObjectsBelow(m_hWnd, WM_INITIALUPDATE);
    if (makeVisible) {
        ActivateFrame();
        if (CView* view = GetActiveView()) view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(m_hWnd, cmdShow == -1 ? SW_SHOW : cmdShow);
    // A child frame is shown but not made the active window, which is a role for top-level
    // windows.
    if (!IsChildStyle(GetStyle())) SetActiveWindow(m_hWnd);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE)) return;
    if (const CDocument* document = GetActiveDocument())
        UpdateFrameTitleForDocument(document->GetTitle().c_str());
}

// With the frame title "Draw" and the document "a.txt", FWS_PREFIXTITLE gives "a.txt - Draw" and
// its absence gives "Draw - a.txt". If either part is empty the other stands alone, without the
// dash.
void CFrameWnd::UpdateFrameTitleForDocument(const char* documentName) {
    const std::string name = documentName ? documentName : "";
    std::string caption;
    if (name.empty())
        caption = m_strTitle;
    else if (m_strTitle.empty())
        caption = name;
    else if (GetStyle() & FWS_PREFIXTITLE)
        caption = name + " - " + m_strTitle;
    else
        caption = m_strTitle + " - " + name;
    // An unchanged caption is not set again, which spares the window a needless redraw.
    if (caption != GetWindowText()) SetWindowText(caption.c_str());
}

// The document may refuse first. If this is the last frame showing a document that deletes itself,
// the document does the closing; otherwise just this window goes.
void CFrameWnd::OnClose() {
    CDocument* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this)) return;
    if (document && document->m_bAutoDelete && !document->IsShownByOtherFrame(this)) {
        // Closing the document takes this frame and the document's other windows with it.
        document->OnCloseDocument();
        // The frame and the document may both be deleted by now, so no member may be touched here.
        return;
    }
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    // This is the window's last message, so the object can go; callers of DestroyWindow must not
    // use a frame that deletes itself afterwards.
    if (m_bAutoDelete) delete this;
}

namespace {
// Each thread has its own routing frame, null while no command is being routed there.
thread_local CFrameWnd* routingFrame = nullptr;
} // namespace

CFrameWnd* AfxGetRoutingFrame() {
    return routingFrame;
}

// The previous frame is kept and put back by the destructor, so nested routing unwinds correctly
// and early returns need no cleanup.
CPushRoutingFrame::CPushRoutingFrame(CFrameWnd* frame) : m_pOld(std::exchange(routingFrame, frame)) {}

CPushRoutingFrame::~CPushRoutingFrame() {
    routingFrame = m_pOld;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    CPushRoutingFrame push(this);
    // The first target that handles the command ends the search, so a view can override its frame,
    // and the frame the application.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, info)) return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, code, extra, info) : FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (CWnd::PreTranslateMessage(msg)) return TRUE;
    // Accelerators are tried for keyboard messages alone, after the base has declined the message.
    return msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
           TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

void CFrameWnd::OnInitMenuPopup(HMENU menu) {
    CCmdUI ui;
    ui.m_pMenu = menu;
    // GetMenuItemCount answers -1 on failure. Raising that to 0 keeps the conversion to UINT from
    // producing a huge count.
    ui.m_nIndexMax = UINT(std::max(GetMenuItemCount(menu), 0));
    for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
        const UINT id = GetMenuItemID(menu, int(ui.m_nIndex));
        // From 0xF000 up the ids are the default procedure's (system commands, the window list),
        // which no handler enables: updating them would grey them out.
        if (id == 0 || id == UINT(-1) || id >= 0xF000) continue;
        ui.m_nID = id;
        ui.DoUpdate(this, TRUE);
    }
}

void CFrameWnd::OnToolTipText(NMTTDISPINFO* info) {
    // With TTF_IDISHWND, idFrom holds a window handle, and the control's id has to be asked for.
    const std::uintptr_t id = (info->uFlags & TTF_IDISHWND)
                                  ? std::uintptr_t(::vq::GetDlgCtrlID(HWND(info->hdr.idFrom)))
                                  : info->hdr.idFrom;
    const std::string_view full = id <= 0xFFFFFFFF ? ResourceText(std::uint32_t(id)) : std::string_view{};
    const std::size_t lineBreak = full.find('\n');
    // "Save the file\nSave" gives the tip "Save"; a text without a line break gives an empty tip.
    // The tip is kept in a member because info receives just a pointer, which must stay valid
    // after the return. The next request overwrites it.
    m_toolTipText = lineBreak == std::string_view::npos ? "" : full.substr(lineBreak + 1);
    info->lpszText = m_toolTipText.c_str();
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving bars can send messages that ask for layout again, and the flag stops that recursion.
    if (m_bInRecalcLayout) return;
    m_bInRecalcLayout = TRUE;
    // Pending requests are cleared before the work, so one made by DelayRecalcLayout during the
    // layout survives until the next idle update.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL notify) {
    // Requests add up: a later call without notify does not withdraw an earlier one that had it.
    m_nIdleFlags |= idleLayout | (notify ? UINT(idleNotify) : 0u);
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
    // A bar added twice is listed once, so that walks over the list meet it once.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
        m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    std::erase(m_listControlBars, bar);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    // Bars without a window are passed over, since their id is read from the window.
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && bar->GetDlgCtrlID() == id) return bar;
    return nullptr;
}

namespace {

struct DockSide {
    DWORD align;
    UINT id;
};
// The order matters: where several sides would do, the searches below take the first match, so top
// comes before bottom, left and right.
constexpr DockSide kDockSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                   {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                   {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                   {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};

} // namespace

void CFrameWnd::EnableDocking(DWORD dockStyle, const RuntimeClass* dockBarClass) {
    for (const DockSide& side : kDockSides) {
        // Sides that already have a dock bar are skipped, so a second call can add sides without
        // doubling the existing ones.
        if (!(dockStyle & side.align) || GetControlBar(side.id)) continue;
        std::unique_ptr<Object> object = dockBarClass->CreateObject();
        auto* dockBar = dynamic_cast<CDockBar*>(object.get());
        if (!dockBar || !dockBar->Create(this, WS_CHILD | WS_VISIBLE | side.align, side.id)) continue;
        // The frame's window owns its dock bars from here on; they delete themselves.
        dockBar->m_bAutoDelete = TRUE;
        object.release();
    }
}

// Returns the alignment found, or 0 when nothing takes the rectangle; *dockBar is written just on
// success. The frame's own sides are tried before floating dock bars.
DWORD CFrameWnd::CanDock(RECT rect, DWORD style, CDockBar** dockBar) const {
    auto takes = [&rect](const CDockBar* bar, DWORD align) {
        if (!bar || !IsWindowVisible(bar->m_hWnd)) return false;
        RECT window;
        GetWindowRect(bar->m_hWnd, &window);
        // An empty dock bar still takes bars along its edge.
        if (align & CBRS_ORIENT_HORZ) {
            // A dock bar of no height at y = 50 is tested as 49 to 51. Left empty, it would
            // intersect nothing and could not receive its first bar.
            if (window.Height() == 0) window.top -= 1, window.bottom += 1;
        } else if (window.Width() == 0) {
            window.left -= 1, window.right += 1;
        }
        return !IntersectRects(window, rect).IsEmpty();
    };
    for (const DockSide& side : kDockSides) {
        if (!(style & side.align)) continue;
        auto* bar = dynamic_cast<CDockBar*>(GetControlBar(side.id));
        if (!takes(bar, side.align)) continue;
        if (dockBar) *dockBar = bar;
        return side.align;
    }
    // Floating dock bars that several bars share take bars that may share one too.
    if (!(style & CBRS_FLOAT_MULTI)) return 0;
    for (CControlBar* each : m_listControlBars) {
        auto* bar = dynamic_cast<CDockBar*>(each);
        if (!bar || !bar->m_bFloating || !bar->m_hWnd || !(bar->m_dwStyle & CBRS_FLOAT_MULTI)) continue;
        // The dock bar and the moving bar must share an alignment, and that shared part decides
        // which direction is widened in the test.
        const DWORD align = bar->m_dwStyle & style & CBRS_ALIGN_ANY;
        if (!align || !takes(bar, align)) continue;
        if (dockBar) *dockBar = bar;
        return bar->m_dwStyle & CBRS_ALIGN_ANY;
    }
    return 0;
}

void CFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    if (!bar) return;
    if (!dockBar) {
        // Without a given dock bar, the first side that the bar allows and the frame has is used.
        // The assignment inside the condition is intended: it keeps the dock bar found, or null
        // when the search fails.
        for (const DockSide& side : kDockSides)
            if ((bar->m_dwDockStyle & side.align) &&
                (dockBar = dynamic_cast<CDockBar*>(GetControlBar(side.id))))
                break;
        if (!dockBar) return;
    }
    dockBar->DockControlBar(bar, rect);
}

void CFrameWnd::ReDockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    if (!bar) return;
    // The default side is chosen as in DockControlBar; with no side available the bar stays where
    // it is.
    if (!dockBar)
        for (const DockSide& side : kDockSides)
            if ((bar->m_dwDockStyle & side.align) &&
                (dockBar = dynamic_cast<CDockBar*>(GetControlBar(side.id))))
                break;
    if (dockBar) dockBar->ReDockControlBar(bar, rect);
}

CFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD style) {
    if (!m_pFloatingFrameClass) return nullptr;
    std::unique_ptr<Object> object = m_pFloatingFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object.get());
    if (!frame || !frame->CreateFloating(this, style)) return nullptr;
    // The frame is given up by the unique_ptr once its window exists; a failed creation leaves it
    // there to be deleted.
    object.release();
    return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT screen, DWORD style) {
    if (!bar) return;
    CFrameWnd* floating = nullptr;
    // A bar alone in its floating frame moves with the frame.
    if (bar->m_pDockBar && bar->m_pDockBar->m_bFloating && bar->m_pDockBar->GetDockedCount() == 1)
        floating = dynamic_cast<CFrameWnd*>(bar->m_pDockBar->GetParent());
    if (!floating) {
        floating = CreateFloatingFrame(style);
        if (!floating) return;
        auto* dockBar = dynamic_cast<CDockBar*>(floating->GetDlgItem(AFX_IDW_DOCKBAR_FLOAT));
        if (!dockBar) return;
        dockBar->DockControlBar(bar, nullptr);
    }
    floating->PlaceFloating(screen);
    // SW_SHOWNA shows the frame without activating it, so the user's window keeps the activation.
    ShowWindow(floating->m_hWnd, SW_SHOWNA);
    UpdateWindow(floating->m_hWnd);
    DelayRecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (!bar) return;
    if (delay) {
        // A delayed change waits for the idle layout, so several bars can change with one layout
        // pass.
        bar->DelayShow(show);
        DelayRecalcLayout();
    } else {
        ShowWindow(bar->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
        bar->DelayShow(show);
        if (bar->IsFloating()) {
            // A floating frame is shown while it shows a bar.
            if (CDockBar* dockBar = bar->m_pDockBar) {
                if (CWnd* frame = dockBar->GetParent()) {
                    // The visible bars are counted after this bar's own window has changed, so
                    // hiding the last one hides the frame too.
                    ShowWindow(frame->m_hWnd, dockBar->GetDockedVisibleCount() ? SW_SHOWNA : SW_HIDE);
                    if (auto* f = dynamic_cast<CFrameWnd*>(frame)) f->RecalcLayout();
                }
            }
        } else {
            RecalcLayout();
        }
    }
}

// The base refuses, so a class named in m_pFloatingFrameClass must override this, or
// CreateFloatingFrame returns null.
BOOL CFrameWnd::CreateFloating(CFrameWnd*, DWORD) {
    return FALSE;
}

void CFrameWnd::PlaceFloating(POINT screen) {
    // Position alone changes: size, stacking order and activation stay as they are.
    SetWindowPos(m_hWnd, 0, screen.x, screen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (m_nShowDelay != -1) {
        const int show = m_nShowDelay;
        // The request is reset before ShowWindow, whose messages could lead back here. The idle
        // value is -1 because 0 is SW_HIDE, a real request.
        m_nShowDelay = -1;
        ShowWindow(m_hWnd, show);
    }
    if (m_nIdleFlags & idleLayout) RecalcLayout((m_nIdleFlags & idleNotify) != 0);
}

void CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    HWND statusBar = ::vq::GetDlgItem(m_hWnd, int(AFX_IDW_STATUS_BAR));
    if (!statusBar) return;
    std::string text;
    // A text in lParam wins over a string id in wParam; with both zero the status bar is emptied.
    if (lParam) {
        text = reinterpret_cast<const char*>(lParam);
    } else if (wParam) {
        char buffer[256];
        const int length = LoadString(std::uint32_t(wParam), buffer, int(sizeof buffer));
        text.assign(buffer, std::size_t(std::max(length, 0)));
        // A command's string is its prompt, then after a line break its tip.
        text.resize(std::min(text.size(), text.find('\n')));
    }
    ::vq::SetWindowText(statusBar, text.c_str());
}

namespace {

// Climbs while the window has WS_CHILD, so it stops at the first popup or overlapped window, and
// answers 0 for 0.
HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

} // namespace

void CFrameWnd::NotifyFloatingWindows(DWORD flags) {
    // The windows are gathered before any message is sent, because a handler may change the
    // stacking order that the walk follows.
    std::vector<HWND> floating;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == m_hWnd) floating.push_back(w);
    // A window may go while it hears the news; the rest still hear it.
    for (HWND w : floating)
        if (IsWindow(w)) ::vq::SendMessage(w, WM_FLOATSTATUS, flags, 0);
}

// Decides whether the frame should look active although another window took the activation. It
// does when that window is the frame's own top-level window, or when it hangs below that one and
// answers FS_SYNCACTIVE with a nonzero result, as a floating tool window can.
void CFrameWnd::UpdateStayActive(BOOL active, HWND other) {
    const HWND keep = (GetStyle() & WS_CHILD) ? m_hWnd : TopLevelOf(m_hWnd);
    if (!active && other && IsWindow(other))
        active = other == keep || (TopLevelOf(::vq::GetParent(other)) == keep &&
                                   ::vq::SendMessage(other, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0);
    if (active == m_bStayActive) return;
    // The new state is stored before WM_NCACTIVATE is sent, since that message's handler reads it
    // to choose the caption's look.
    m_bStayActive = active;
    ::vq::SendMessage(m_hWnd, WM_NCACTIVATE, active, 0);
    NotifyFloatingWindows(active ? FS_ACTIVATE : FS_DEACTIVATE);
}

// Cases that return have settled the message. Those that break do the frame's part first and then
// leave the message to the base and its message map.
BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE:
        // A handler that answers -1 stops the creation. After any other answer the client area is
        // still made, and its failure also ends the creation with -1.
        if (CWnd::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
        *result = OnCreateClient(m_pCreatingContext) ? 0 : -1;
        return TRUE;
    case WM_CLOSE:
        if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
        OnClose();
        *result = 0;
        return TRUE;
    case WM_SETFOCUS:
        // The frame passes the focus on to the view it shows.
        if (const CView* view = GetActiveView(); view && view->m_hWnd) {
            SetFocus(view->m_hWnd);
            *result = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // The view must not be reachable through the frame while the windows are being torn down.
        m_pViewActive = nullptr;
        m_hViewActive = 0;
        break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        break;
    case WM_SETMESSAGESTRING:
        OnSetMessageString(wParam, lParam);
        *result = 0;
        return TRUE;
    case WM_SIZE:
        // A minimized frame has no useful client area, so its bars keep their places until it is
        // restored.
        if (wParam != SIZE_MINIMIZED) RecalcLayout();
        break;
    case WM_ACTIVATE:
        *result = Default();
        // The default handling runs first, then the frame compares its look with the window named
        // in lParam, the one gaining or losing activation.
        UpdateStayActive(LOWORD(wParam) != WA_INACTIVE, HWND(lParam));
        return TRUE;
    case WM_NCACTIVATE:
        // A disabled frame never looks active; one whose floating window is active still does.
        *result = DefWindowProc(WM_NCACTIVATE,
                                IsWindowEnabled(m_hWnd) && (m_bStayActive || wParam != 0) ? TRUE : FALSE,
                                lParam);
        return TRUE;
    case WM_ENABLE:
        NotifyFloatingWindows(wParam ? FS_ENABLE : FS_DISABLE);
        // Under a modal window no tool is pointed at, whatever the pointer did on the way there.
        if (!wParam) OnSetMessageString(AFX_IDS_IDLEMESSAGE, 0);
        break;
    case WM_MENUSELECT:
        // A menu that closes takes the prompt of whatever was pointed at before it with it.
        if (HIWORD(wParam) == 0xFFFF && lParam == 0) OnSetMessageString(AFX_IDS_IDLEMESSAGE, 0);
        break;
    case WM_EXITMENULOOP:
        OnSetMessageString(AFX_IDS_IDLEMESSAGE, 0);
        break;
    default:
        break;
    }
    if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    // This comes after the message map, so a handler there can supply its own tip text.
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == TTN_NEEDTEXT) {
        OnToolTipText(reinterpret_cast<NMTTDISPINFO*>(lParam));
        *result = 0;
        return TRUE;
    }
    return FALSE;
}

void CFrameWnd::GetDockState(CDockState& state) {
    state.m_arrBarInfo.clear();
    for (CControlBar* bar : m_listControlBars) {
        // Dock bars are recorded, and so are bars with a dock context; other bars, such as fixed
        // ones, have no docking place to save.
        if (!bar->m_hWnd || (!bar->IsDockBar() && !bar->m_pDockContext)) continue;
        auto info = std::make_unique<CControlBarInfo>();
        bar->GetBarInfo(info.get());
        state.m_arrBarInfo.push_back(std::move(info));
    }
}

// Works in passes, because the records refer to each other's bars. Dock bars are found or made
// first, then repeated bar ids are settled across the whole set, and the records are applied after
// that. Floating frames are placed once filled, since whether they show depends on their bars.
void CFrameWnd::SetDockState(const CDockState& state) {
    std::vector<CControlBarInfo*> records;
    for (const auto& info : state.m_arrBarInfo) {
        info->m_pBar = info->m_bFloating
                           ? EmptyFloatingDockBar(CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT))
                           : GetControlBar(info->m_nBarID);
        // A record whose bar cannot be found or made is left out, and the rest of the layout is
        // still applied.
        if (info->m_pBar) records.push_back(info.get());
    }
    KeepFirstListOfEachBar(records);
    for (CControlBarInfo* info : records)
        info->m_pBar->SetBarInfo(info, this);
    for (CControlBarInfo* info : records)
        if (info->m_bFloating) PlaceFloatingFrameAt(dynamic_cast<CFrameWnd*>(info->m_pBar->GetParent()), info->m_pointPos);
    // One layout at the end serves the whole restored state.
    RecalcLayout();
    // The state may be kept longer than the bars, so its records must not go on pointing at them.
    for (CControlBarInfo* info : records)
        info->m_pBar = nullptr;
}

} // namespace vq
