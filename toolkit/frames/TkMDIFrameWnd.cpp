/*
 * Docks, floats and shows the main frame's control bars, and loads and saves their arrangement.
 * Much of the work is forwarded to TkFrameDocking; floating a bar inside the main window is done
 * here, where FloatControlBarAsChild picks a place in the MDI client area and
 * CreateChildFloatingFrame makes the MDI child that holds the bar. Moves into and out of the main
 * window run under m_bFloatInMainTransition, which makes SwitchMenu put off the change of menu.
 * EnableDocking fills in the classes that dock bars and child frames are created from, so it has
 * to come first unless they were set by hand.
 */
#include "toolkit/frames/TkMDIFrameWnd.h"

#include "platform/core/Exceptions.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/frames/TkControlBarManager.h"
#include "toolkit/frames/TkDockState.h"
#include "toolkit/frames/TkFrameDocking.h"
#include "toolkit/frames/TkMiniDockFrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Redraw.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <new>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(TkMDIFrameWnd, CMDIFrameWnd)

TkMDIFrameWnd::TkMDIFrameWnd() {
    // The low byte of GetVersion is the major version: a low word of 0x0206 gives 6, which passes
    // the test.
    m_caption.m_bNewShell = (GetVersion() & 0xFF) >= 4;
}

TkMDIFrameWnd::~TkMDIFrameWnd() {
    // The frame owns this menu and the registered ones, so their handles from GetMenuById die with
    // it. The plug-in, the workspace manager and the owned bars are released in that order, while
    // the base class part of the frame still exists.
    if (m_hMenuBarFrameMenu) DestroyMenu(m_hMenuBarFrameMenu);
    m_pFramePlugIn.reset();
    m_pWorkspaceManager.reset();
    m_listOwnedObjects.clear();
    for (auto& [id, menu] : m_mapExtraMenus)
        DestroyMenu(menu);
}

// Classes chosen before the call are kept; only null ones get a default. The lambda goes through
// the virtual CreateDockBar, so an override decides which dock bars are made.
void TkMDIFrameWnd::EnableDocking(DWORD dockStyle, DWORD extraStyle) {
    if (!m_pFloatingFrameClass) m_pFloatingFrameClass = &TkMiniDockFrameWnd::Class();
    if (!m_pDockBarClass) m_pDockBarClass = &TkDockBar::Class();
    if (!m_pChildFloatClass) m_pChildFloatClass = &TkControlBarMDIChildWnd::Class();
    TkFrameDocking::EnableDocking(*this, dockStyle, extraStyle, this, [this] { return CreateDockBar(); });
}

// The caller owns the result. An object that is no CDockBar is deleted on return, and the result
// is then null.
CDockBar* TkMDIFrameWnd::CreateDockBar() {
    std::unique_ptr<Object> object = m_pDockBarClass ? m_pDockBarClass->CreateObject() : nullptr;
    auto* dockBar = dynamic_cast<CDockBar*>(object.get());
    if (dockBar) object.release();
    return dockBar;
}

CDockBar* TkMDIFrameWnd::DockBarForAlignment(DWORD barStyle) const {
    return TkFrameDocking::DockBarForAlignment(*this, barStyle);
}

void TkMDIFrameWnd::Notify(CControlBar* bar, void (TkControlBar::*step)()) {
    TkFrameDocking::Notify(bar, step);
}

void TkMDIFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect) {
    DockControlBar(bar, dockBarId ? dynamic_cast<CDockBar*>(GetControlBar(dockBarId)) : nullptr, rect);
}

void TkMDIFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    TkFrameDocking::DockControlBar(*this, bar, dockBar, rect);
}

void TkMDIFrameWnd::ReDockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    TkFrameDocking::ReDockControlBar(*this, bar, dockBar, rect);
}

void TkMDIFrameWnd::DockControlBarPlaced(CControlBar* bar, const TkDockPosition& placement, UINT dockBarId,
                                         float share, int length) {
    if (!bar) return;
    Notify(bar, &TkControlBar::PreDock);
    CDockBar* dockBar = dockBarId ? dynamic_cast<CDockBar*>(GetControlBar(dockBarId)) : nullptr;
    if (!dockBar) dockBar = DockBarForAlignment(bar->m_dwStyle);
    const UINT id = dockBar ? dockBar->GetDlgCtrlID() : 0;
    // The layout mode follows the side the bar goes to: horizontal docked at top or bottom,
    // vertical at left or right, and the most recently used width for another dock bar or none.
    DWORD mode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY;
    if (id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM)
        mode = LM_HORZ | LM_HORZDOCK | LM_LENGTHY;
    else if (id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT)
        mode = LM_VERTDOCK;
    TkFrameDocking::DockPlaced(bar, dockBar, placement, share, length, mode);
    Notify(bar, &TkControlBar::OnDocked);
}

void TkMDIFrameWnd::DockControlBarPlacedAt(CControlBar* bar, UINT dockBarId, int row, int column, int share,
                                           int length) {
    TkDockPosition placement;
    placement.row = row;
    placement.column = column;
    // The share comes in percent of the row.
    DockControlBarPlaced(bar, placement, dockBarId, float(share) / 100.0f, length);
}

void TkMDIFrameWnd::FloatControlBar(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style) {
    if (!bar || TkFrameDocking::MoveAloneFloatingFrame(bar, x, y, style)) return;
    FloatControlBar(bar, POINT{x, y}, style);
}

void TkMDIFrameWnd::FloatControlBar(CControlBar* bar, POINT screen, DWORD style) {
    TkFrameDocking::FloatControlBar(*this, bar, screen, style);
}

void TkMDIFrameWnd::FloatControlBarAsChild(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style) {
    if (!bar || !m_hWndMDIClient) return;
    Notify(bar, &TkControlBar::PreFloatAsMDIChild);
    RECT client;
    GetClientRect(m_hWndMDIClient, &client);
    POINT at{x, y};
    // A negative coordinate asks for the next cascade place, already in client coordinates,
    // whereas a given point is in screen coordinates. In a client area 800 wide, x runs 30, 50 and
    // so on up to 770; the next step, 790, is over 800 - 30 and starts again at 30.
    if (x < 0 || y < 0) {
        at = {m_nNextChildFloatX, m_nNextChildFloatY};
        m_nNextChildFloatX += 20;
        m_nNextChildFloatY += 23;
        if (m_nNextChildFloatX > client.Width() - 30) m_nNextChildFloatX = 30;
        if (m_nNextChildFloatY > client.Height() - 30) m_nNextChildFloatY = 30;
    } else {
        ScreenToClient(m_hWndMDIClient, &at);
    }
    // A frame may sit at the right edge; the window menu's cascade brings it back.
    at.x = std::min(at.x, client.Width());
    if (at.x < 1) at.x = 0;
    // Keeps 30 pixels of the frame in view at the bottom: with a height of 600, y = 590 becomes
    // 570. In a client area less than 30 high the bound turns negative, and the next test makes it
    // 0.
    at.y = std::min(at.y, client.Height() - 30);
    if (at.y < 1) at.y = 0;
    CFrameWnd* existing = TkFrameDocking::AloneInFloatingFrame(bar, style);
    // WS_CHILD marks a frame already inside the main window, which is moved and keeps its size. A
    // bar in another kind of floating frame, or in none, gets a new MDI child.
    if (existing && (existing->GetStyle() & WS_CHILD)) {
        SetWindowPos(existing->m_hWnd, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        existing->RecalcLayout(TRUE);
        TkFrameDocking::Repaint(existing->m_hWnd);
    } else if (CFrameWnd* frame = CreateChildFloatingFrame(TkFrameDocking::FloatingStyle(bar, style), bar)) {
        auto* child = dynamic_cast<TkChildFloatSite*>(frame);
        if (child) child->m_wndDockBar.DockControlBar(bar, nullptr);
        // The frame starts at the size the bar floats with.
        const SIZE size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
        RECT outer{0, 0, size.cx, size.cy};
        // Grows the bar's size to the outer size of the frame, so that the client area fits the
        // bar.
        AdjustWindowRectEx(&outer, frame->GetStyle(), FALSE, DWORD(GetWindowLongPtr(frame->m_hWnd, GWL_EXSTYLE)));
        SetWindowPos(frame->m_hWnd, 0, at.x, at.y, outer.Width(), outer.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout(TRUE);
        ShowWindow(frame->m_hWnd, SW_SHOWNA);
        TkFrameDocking::Repaint(frame->m_hWnd);
        if (const LRESULT icon = bar->SendMessage(WM_GETICON, ICON_SMALL, 0))
            frame->SendMessage(WM_SETICON, ICON_SMALL, icon);
    }
    Notify(bar, &TkControlBar::OnFloatedAsMDIChild);
}

CFrameWnd* TkMDIFrameWnd::CreateChildFloatingFrame(DWORD, CControlBar*) {
    std::unique_ptr<Object> object = m_pChildFloatClass ? m_pChildFloatClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<TkMDIChildWnd*>(object.get());
    // Throws when the class is unset or makes something other than a TkMDIChildWnd. When LoadFrame
    // fails instead, the result is null and the smart pointer deletes the frame.
    if (!frame) throw std::bad_alloc();
    const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | FWS_SNAPTOBARS;
    if (!frame->LoadFrame(IDR_TK_CHILDFLOAT, style, this, nullptr)) return nullptr;
    // The window owns its frame from here on.
    frame->m_bAutoDelete = TRUE;
    object.release();
    return frame;
}

CFrameWnd* TkMDIFrameWnd::CreateFloatingFrameAsMDIChild(DWORD style) {
    return CreateChildFloatingFrame(style, nullptr);
}

void TkMDIFrameWnd::FloatControlBarAsMDIChild(CControlBar* bar, POINT point, DWORD style) {
    m_bFloatInMainTransition = TRUE;
    FloatControlBarAsChild(bar, point.x, point.y, style);
    m_bFloatInMainTransition = FALSE;
}

void TkMDIFrameWnd::FloatControlBarBack(CControlBar* bar, POINT point, DWORD style) {
    m_bFloatInMainTransition = TRUE;
    FloatControlBar(bar, point, style);
    m_bFloatInMainTransition = FALSE;
}

void TkMDIFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    TkFrameDocking::ShowControlBar(*this, bar, show, delay);
}

TkControlBar* TkMDIFrameWnd::FindControlBar(UINT controlId) const {
    return TkFrameDocking::FindControlBar(*this, controlId);
}

void TkMDIFrameWnd::SetBarsHideInPlace() {
    for (CControlBar* bar : m_listControlBars)
        bar->m_dwStyle |= CBRS_HIDE_INPLACE;
}

void TkMDIFrameWnd::LoadBarState(const char* profile) {
    TkDockState state(m_pControlBarManager, &m_listOwnedObjects);
    // The lookups in TkMDIChildWnd fall back on m_pMainWnd, which may still be unset when a state
    // is loaded during startup, so it is filled in before the state is applied.
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = this;
    if (state.LoadStateFromProfile(profile)) state.ApplyToFrame(this);
}

void TkMDIFrameWnd::SaveBarState(const char* profile) {
    TkDockState state(m_pControlBarManager, &m_listOwnedObjects);
    // A failed capture writes nothing. The lists are cleaned before the save so that the cleaned
    // ones reach the profile.
    if (!state.CaptureFrame(this)) return;
    state.CleanBarIdLists();
    state.SaveStateToProfile(profile);
}

void TkMDIFrameWnd::RecalcLayout(BOOL notify) {
    // A layout asked for during a layout leaves at once, and the redraw follows the outer one
    // only.
    if (m_bInRecalcLayout) return;
    CMDIFrameWnd::RecalcLayout(notify);
    TkFrameDocking::RedrawAfterLayout(*this, m_rectLastLayout);
}

LRESULT TkMDIFrameWnd::OnExtendBarMenu(WPARAM wParam, LPARAM lParam) {
    auto* bar = reinterpret_cast<TkControlBar*>(wParam);
    auto* menu = reinterpret_cast<HMENU>(lParam);
    if (!bar || !menu) return 0;
    const BOOL inChild = bar->IsFloatingInMainWindow();
    // Docking cannot be allowed from the menu while the bar floats inside the main window.
    if (inChild) EnableMenuItem(menu, ID_BAR_ALLOWDOCKING, MF_BYCOMMAND | MF_GRAYED);
    if (bar->m_dwExStyle & CBX_MDIFLOAT) {
        char text[128] = "Float In Main Window";
        LoadString(IDS_TK_FLOATINMAIN, text, int(sizeof text));
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING | (inChild ? UINT(MF_CHECKED) : 0u), ID_BAR_FLOATINMAIN, text);
    }
    return 0;
}

} // namespace vq
