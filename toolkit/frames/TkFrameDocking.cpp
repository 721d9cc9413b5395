/*
 * Carries out docking, floating and showing of bars for a frame passed in, keeping no state of its
 * own. Toolkit dock bars and control bars are recognised by dynamic cast and get their own methods
 * and notifications, while plain ones fall back to the class library's behaviour. Docking and
 * floating both announce the move to the bar first, put it into a dock bar, then report the
 * result. Floating does the same with the dock bar inside a new floating frame.
 */
#include "toolkit/frames/TkFrameDocking.h"

#include "platform/classlib/View.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Redraw.h"
#include "toolkit/frames/TkMiniDockFrameWnd.h"

#include <algorithm>
#include <memory>

namespace vq::TkFrameDocking {

namespace {

// One side of the frame: the dock bar's control id and its creation style, with the border on the
// edge that faces the frame's inside.
struct DockBarEntry {
    UINT id;
    DWORD style;
};
// Searched in this order: top, bottom, left, right.
constexpr DockBarEntry kDockBars[] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

void DockInto(CDockBar* dockBar, CControlBar* bar, const RECT* rect) {
    if (auto* tk = dynamic_cast<TkDockBar*>(dockBar))
        tk->DockControlBar(bar, rect);
    else
        dockBar->CDockBar::DockControlBar(bar, rect);
}

} // namespace

// Children and frames are included, and the painting is done before this returns.
void Repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
}

void EnableDocking(CFrameWnd& frame, DWORD dockStyle, DWORD extraStyle, TkDockingFrameHost* host,
                   const std::function<CDockBar*()>& create) {
    for (const DockBarEntry& entry : kDockBars) {
        // A side the frame already has is skipped, so a second call with more sides adds only the
        // new ones.
        if (!(entry.style & dockStyle & CBRS_ALIGN_ANY) || frame.GetControlBar(entry.id)) continue;
        std::unique_ptr<CDockBar> dockBar(create());
        // On a throw the failed dock bar is deleted here, while sides made earlier in the loop
        // stay with the frame.
        if (!dockBar ||
            !dockBar->Create(&frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | entry.style | extraStyle,
                             entry.id))
            throw ResourceException();
        if (auto* tk = dynamic_cast<TkDockBar*>(dockBar.get())) tk->SetHost(host);
        // The frame's window owns its dock bars from here on; they delete themselves.
        dockBar->m_bAutoDelete = TRUE;
        dockBar.release();
    }
}

CDockBar* DockBarForAlignment(const CFrameWnd& frame, DWORD barStyle) {
    // The whole alignment must be equal, so a style naming both top and left matches no side and
    // gives null.
    for (const DockBarEntry& entry : kDockBars)
        if ((entry.style & CBRS_ALIGN_ANY) == (barStyle & CBRS_ALIGN_ANY))
            return dynamic_cast<CDockBar*>(frame.GetControlBar(entry.id));
    return nullptr;
}

void Notify(CControlBar* bar, void (TkControlBar::*step)()) {
    // Bars that are not toolkit bars have no such steps and are passed over, as is a null bar.
    if (auto* tk = dynamic_cast<TkControlBar*>(bar)) (tk->*step)();
}

void DockControlBar(CFrameWnd& frame, CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    if (!bar) return;
    Notify(bar, &TkControlBar::PreDock);
    if (!dockBar) dockBar = DockBarForAlignment(frame, bar->m_dwStyle);
    if (dockBar) DockInto(dockBar, bar, rect);
    Notify(bar, &TkControlBar::OnDocked);
}

void ReDockControlBar(CFrameWnd& frame, CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
    if (!bar) return;
    Notify(bar, &TkControlBar::PreDock);
    if (!dockBar) {
        // The placeholder an earlier docking left brings the bar back to its place.
        const UINT id = bar->GetDlgCtrlID();
        for (const DockBarEntry& entry : kDockBars) {
            auto* candidate = dynamic_cast<CDockBar*>(frame.GetControlBar(entry.id));
            if (!candidate) continue;
            const auto& bars = candidate->m_arrBars;
            // The search starts after the first entry, so the array must hold at least one. The
            // first side with a matching placeholder wins, in table order.
            const bool placed = std::any_of(bars.begin() + 1, bars.end(), [id](const DockEntry& e) {
                return e.IsPlaceholder() && e.placeholder == id;
            });
            if (placed) {
                dockBar = candidate;
                break;
            }
        }
    }
    // With no placeholder on any side, the bar's own alignment decides.
    if (!dockBar) dockBar = DockBarForAlignment(frame, bar->m_dwStyle);
    if (auto* tk = dynamic_cast<TkDockBar*>(dockBar))
        tk->ReDockControlBar(bar, rect);
    else if (dockBar)
        dockBar->CDockBar::ReDockControlBar(bar, rect);
    Notify(bar, &TkControlBar::OnDocked);
}

void DockPlaced(CControlBar* bar, CDockBar* dockBar, const TkDockPosition& placement, float share, int length,
                DWORD mode) {
    // The share is set before the layout call, and the committed layout comes before docking.
    if (auto* tk = dynamic_cast<TkControlBar*>(bar)) tk->m_fPctWidth = share;
    bar->CalcDynamicLayout(length, mode | LM_COMMIT);
    if (auto* tk = dynamic_cast<TkDockBar*>(dockBar))
        tk->DockControlBarEx(bar, placement);
    else if (dockBar)
        dockBar->CDockBar::DockControlBar(bar, nullptr);
}

// A bar without dynamic sizing keeps the style as given. For a dynamic one, left or right
// alignment is replaced by top, and top or bottom stays.
DWORD FloatingStyle(const CControlBar* bar, DWORD style) {
    if (!(bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) return style;
    style |= CBRS_SIZE_DYNAMIC;
    if (style & CBRS_ORIENT_VERT) style = (style & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;
    return style;
}

CFrameWnd* AloneInFloatingFrame(const CControlBar* bar, DWORD style) {
    const CDockBar* dockBar = bar->m_pDockBar;
    // The style must share an alignment bit with the dock bar: a bar floating in a top-aligned one
    // does not fit a left style, and the result is null.
    if (!bar->m_pDockSite || !dockBar || !dockBar->m_bFloating || dockBar->GetDockedCount() != 1 ||
        !(dockBar->m_dwStyle & style & CBRS_ALIGN_ANY))
        return nullptr;
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(GetParent(dockBar->m_hWnd)));
}

BOOL MoveAloneFloatingFrame(CControlBar* bar, std::int32_t x, std::int32_t y, DWORD style) {
    // Other kinds of floating frame also give FALSE, and then nothing has moved.
    auto* frame = dynamic_cast<TkMiniDockFrameWnd*>(AloneInFloatingFrame(bar, style));
    if (!frame) return FALSE;
    frame->RecalcLayoutAt(x, y, TRUE);
    Repaint(frame->m_hWnd);
    return TRUE;
}

void FloatControlBar(CFrameWnd& site, CControlBar* bar, POINT screen, DWORD style) {
    if (!bar) return;
    Notify(bar, &TkControlBar::PreFloat);
    style = FloatingStyle(bar, style);
    CFrameWnd* frame = site.CreateFloatingFrame(style);
    if (!frame) return;
    // An owner the frame was created with is left alone.
    if (!GetWindow(frame->m_hWnd, GW_OWNER)) frame->SetOwner(bar);
    auto* floatBar = dynamic_cast<CDockBar*>(frame->GetDlgItem(AFX_IDW_DOCKBAR_FLOAT));
    if (!floatBar) return;
    if (auto* tk = dynamic_cast<TkDockBar*>(floatBar))
        tk->ReDockControlBar(bar, nullptr);
    else
        floatBar->CDockBar::DockControlBar(bar, nullptr);
    auto* tkBar = dynamic_cast<TkControlBar*>(bar);
    // Bars that are not toolbar-like get a thick border, by which the user can size the frame.
    if (tkBar && !(tkBar->m_dwExStyle & CBX_TOOLBARLIKE)) {
        const DWORD frameStyle = DWORD(GetWindowLongPtr(frame->m_hWnd, GWL_STYLE));
        SetWindowLongPtr(frame->m_hWnd, GWL_STYLE, std::intptr_t(frameStyle | WS_THICKFRAME));
        // A changed window style affects the border only after SWP_FRAMECHANGED; the other flags
        // keep size, position, order and activation as they are.
        SetWindowPos(frame->m_hWnd, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The frame is placed before it is shown, so it does not appear elsewhere first, and it is
    // shown without being activated.
    frame->PlaceFloating(screen);
    ShowWindow(frame->m_hWnd, SW_SHOWNA);
    Repaint(frame->m_hWnd);
    Notify(bar, &TkControlBar::OnFloated);
}

void ShowControlBar(CFrameWnd& frame, CControlBar* bar, BOOL show, BOOL delay) {
    if (!bar) return;
    // The site is the frame the bar is docked to, which may differ from the one passed in.
    CFrameWnd* site = bar->GetDockingFrame();
    if (!site) site = &frame;
    if (delay) {
        bar->DelayShow(show);
        site->DelayRecalcLayout(TRUE);
    } else {
        SetWindowPos(bar->m_hWnd, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                         (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        bar->DelayShow(show);
        // Hiding a floating bar frees no room in the site, so its layout is left as it is.
        if (show || !bar->IsFloating()) site->RecalcLayout(FALSE);
    }
    if (bar->IsFloating()) {
        CDockBar* dockBar = bar->m_pDockBar;
        auto* floating = dockBar ? dynamic_cast<CFrameWnd*>(dockBar->GetParent()) : nullptr;
        const int visible = dockBar ? dockBar->GetDockedVisibleCount() : (show ? 1 : 0);
        if (floating) {
            // One visible bar after a show means the floating frame had none before and must
            // appear. With two hidden bars, showing the first shows the frame, and showing the
            // second makes the count 2 and only lays it out again.
            if (visible == 1 && show) {
                if (delay) {
                    floating->DelayShowFrame(SW_SHOWNOACTIVATE);
                    floating->RecalcLayout();
                } else {
                    ShowWindow(floating->m_hWnd, SW_SHOWNOACTIVATE);
                }
            } else if (visible == 0) {
                if (delay)
                    floating->DelayShowFrame(SW_HIDE);
                else
                    ShowWindow(floating->m_hWnd, SW_HIDE);
            } else if (!delay) {
                floating->RecalcLayout();
            }
        }
    }
    if (auto* tk = dynamic_cast<TkDockBar*>(bar->m_pDockBar)) tk->QueueRowRedraw(bar);
}

TkControlBar* FindControlBar(const CFrameWnd& frame, UINT controlId) {
    // The window is tested before its id is asked for, and the first bar with that id is returned.
    for (CControlBar* bar : frame.m_listControlBars)
        if (auto* tk = dynamic_cast<TkControlBar*>(bar); tk && tk->m_hWnd && tk->GetDlgCtrlID() == controlId)
            return tk;
    return nullptr;
}

void RedrawAfterLayout(CFrameWnd& frame, RECT& last) {
    RECT rest{};
    // The query only computes the room the bars leave over; no window is moved.
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rest);
    if (last.IsEmpty() || rest.IsEmpty()) {
        Repaint(frame.m_hWnd);
    } else {
        // Only direct children of the frame are walked, so dock bars inside floating frames are
        // not redrawn here.
        for (HWND child = GetWindow(frame.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (auto* dockBar = dynamic_cast<TkDockBar*>(CWnd::FromHandlePermanent(child))) dockBar->RedrawNow();
    }
    // The room is stored after the comparison, so the next call compares against this layout; a
    // caller starting with an empty rectangle gets a full repaint first.
    last = rest;
}

} // namespace vq::TkFrameDocking
