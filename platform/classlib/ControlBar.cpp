/*
 * Lays out, paints and docks bars along the edges of a frame window. A new bar looks up its
 * parents for a frame and registers there; on WM_SIZEPARENT it cuts its strip from the rectangle
 * in the shared layout parameters, so the order in which bars get the message decides who lies
 * outermost. Show and hide requests can wait in m_nStateFlags until such a pass carries them out.
 * A dock bar holds its bars as one flat list in which row-end entries separate the rows, and
 * GetBarInfo and SetBarInfo turn that list into ids and back.
 */
#include "platform/classlib/ControlBar.h"

#include "platform/classlib/DockState.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/ToolTip.h"

#include <algorithm>

namespace vq {

namespace {

// The window's rectangle in its parent's client coordinates. Only the corner is converted and the
// whole is shifted by the difference, which keeps the size: a corner at 110,70 that converts to
// 10,20 moves everything by -100,-50.
RECT ChildRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(GetParent(window), &topLeft);
    return OffsetRectBy(r, topLeft.x - r.left, topLeft.y - r.top);
}

// A bar in a dialog belongs to no frame: the walk ends at the first window that is not a child,
// whose parent is only its owner.
CFrameWnd* FrameAbove(HWND window) {
    for (HWND w = GetParent(window); w; w = GetParent(w)) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(w))) return frame;
        if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD)) return nullptr;
    }
    return nullptr;
}

} // namespace

void RepositionWindow(SizeParentParams* layout, HWND window, const RECT& rect) {
    // Without hDWP the pass only measures: sizes are added up and no window moves. A failed
    // DeferWindowPos stores null here as well, so the later bars of that pass are not moved
    // either.
    if (!layout->hDWP || ChildRect(window) == rect) return;
    layout->hDWP = DeferWindowPos(layout->hDWP, window, 0, rect.left, rect.top, rect.Width(), rect.Height(),
                                  SWP_NOACTIVATE | SWP_NOZORDER);
}

const char* ControlBarClassName() {
    // The registration runs on the first call only, and its outcome is kept: after a failure each
    // later call returns null too.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::WindowProcedure;
        wc.hCursor = LoadCursor(IDC_ARROW);
        // A system colour serves as a class brush when given as its index plus one, which keeps
        // index 0 distinct from no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
        wc.lpszClassName = "AfxControlBar42";
        return RegisterClass(wc) != FALSE;
    }();
    return registered ? "AfxControlBar42" : nullptr;
}

VQ_IMPLEMENT_RUNTIME_CLASS(CControlBar, CWnd)

namespace {

// How often a bar showing a prompt looks whether the pointer left it.
constexpr UINT kFlyByCheckMs = 200;
constexpr std::uintptr_t kFlyByTimer = 0xE000;

} // namespace

VQ_BEGIN_MESSAGE_MAP(CControlBar, CWnd)
VQ_ON_MESSAGE(WM_SIZEPARENT, OnSizeParentMessage)
VQ_ON_MESSAGE(WM_PAINT, OnPaintMessage)
VQ_ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
VQ_ON_MESSAGE(WM_CREATE, OnCreateMessage)
VQ_END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    // The context is moved out first, so that m_pDockContext is already null while the context is
    // being destroyed.
    std::unique_ptr<CDockContext> context = std::move(m_pDockContext);
    context.reset();
    // The frame was handed this pointer in OnCreateMessage and has to drop it before the object is
    // gone.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

void CControlBar::PostNcDestroy() {
    // Nothing may use the object after this call, and a bar with m_bAutoDelete set must have been
    // made with new.
    if (m_bAutoDelete) delete this;
}

LRESULT CControlBar::OnCreateMessage(WPARAM, LPARAM) {
    // The default handling comes first because -1 cancels the creation; a bar refused here is not
    // registered with a frame.
    if (Default() == -1) return -1;
    if (CFrameWnd* frame = FrameAbove(m_hWnd)) {
        m_pDockSite = frame;
        frame->AddControlBar(this);
    }
    return 0;
}

SIZE CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    // A stretched direction gets 32767, which OnSizeParentMessage cuts to the space there is. The
    // other direction is just the borders: for a horizontal bar with top and bottom border styles
    // of 2 each and border fields of 1 each, the inside height is -6 and cy becomes 6.
    SIZE size{stretch && horz ? 32767 : 0, stretch && !horz ? 32767 : 0};
    RECT inside{};
    CalcInsideRect(inside, horz);
    // The inside of an empty rectangle is negative by the borders, which the bar adds back.
    if (!(stretch && horz)) size.cx -= inside.Width();
    if (!(stretch && !horz)) size.cy -= inside.Height();
    return size;
}

SIZE CControlBar::CalcDynamicLayout(int, DWORD mode) {
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::DoPaint(HDC) {}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::SetBarStyle(DWORD style) {
    const DWORD old = m_dwStyle;
    m_dwStyle = style;
    // The new style is already stored when the change is reported, and setting the same style
    // again reports nothing.
    if (old != style) OnBarStyleChange(old, style);
}

BOOL CControlBar::IsFloating() const {
    return (m_dwStyle & CBRS_FLOATING) != 0 || (m_pDockBar && m_pDockBar->m_bFloating);
}

BOOL CControlBar::IsDockBar() const {
    return dynamic_cast<const CDockBar*>(this) != nullptr;
}

BOOL CControlBar::IsVisible() const {
    // Pending requests are answered as if already carried out, so a bar waiting to be hidden
    // counts as hidden.
    if (m_nStateFlags & delayHide) return FALSE;
    // The bar's own style decides: a bar in a frame not yet shown is still a visible bar.
    return (m_nStateFlags & delayShow) || (m_hWnd && (GetStyle() & WS_VISIBLE));
}

CFrameWnd* CControlBar::GetDockingFrame() const {
    return m_pDockSite ? m_pDockSite : FrameAbove(m_hWnd);
}

void CControlBar::DelayShow(BOOL show) {
    const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
    // A new request replaces the waiting one. Asking for the state the window already has leaves
    // nothing pending, so a hide followed by a show on a visible bar cancels out.
    m_nStateFlags &= ~(delayHide | delayShow);
    if (show && !visible) m_nStateFlags |= delayShow;
    if (!show && visible) m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(SizeParentParams* layout) {
    DWORD style = GetStyle();
    if (m_nStateFlags & delayShow) style |= WS_VISIBLE;
    if (m_nStateFlags & delayHide) style &= ~WS_VISIBLE;
    // The returned style includes the pending change in either kind of pass, but only a pass that
    // moves windows carries it out and clears the flags. A measuring pass leaves them for the real
    // one.
    if (layout->hDWP && (m_nStateFlags & (delayShow | delayHide))) {
        const UINT flags = (m_nStateFlags & delayShow) ? UINT(SWP_SHOWWINDOW) : UINT(SWP_HIDEWINDOW);
        SetWindowPos(m_hWnd, 0, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_nStateFlags &= ~(delayHide | delayShow);
    }
    return style;
}

void CControlBar::CalcInsideRect(RECT& rect, BOOL horz) const {
    if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += 2;
    if (m_dwStyle & CBRS_BORDER_TOP) rect.top += 2;
    if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= 2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= 2;
    if (horz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // The border fields are meant for a horizontal bar and turn with it: the top border
        // becomes the left one and the left border the top one. The borders from the style bits
        // above stay on their sides.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

LRESULT CControlBar::OnSizeParentMessage(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<SizeParentParams*>(lParam);
    const DWORD style = RecalcDelayShow(layout);
    // A hidden bar, or one aligned to no edge, leaves the rectangle and the totals untouched, so
    // it takes no space.
    if (!(style & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY)) return 0;
    RECT rect = layout->rect;
    DWORD mode = layout->bStretch ? DWORD(LM_STRETCH) : 0;
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
        mode |= LM_HORZ | LM_MRUWIDTH;
    else if (m_dwStyle & CBRS_ORIENT_HORZ)
        mode |= LM_HORZ | LM_HORZDOCK;
    else
        mode |= LM_VERTDOCK;
    SIZE size = CalcDynamicLayout(-1, mode);
    // Cuts the size to what earlier bars left: a stretched bar's 32767 becomes 800 in a rectangle
    // 800 wide.
    size.cx = std::min(size.cx, rect.Width());
    size.cy = std::min(size.cy, rect.Height());
    if (m_dwStyle & CBRS_ORIENT_HORZ) {
        // Horizontal bars lie on top of each other, so their heights add up while the widest sets
        // the width; vertical bars do the reverse.
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
        if (m_dwStyle & CBRS_ALIGN_TOP) {
            // From 0,0,800,600 a top bar 30 high takes 0 to 30 and leaves a rectangle starting at
            // 30. The local rect is a copy made earlier, so it still starts at 0.
            layout->rect.top += size.cy;
        } else {
            // A bottom bar 20 high in a rectangle ending at 600 gets 580 to 600, and the rest then
            // ends at 580.
            rect.top = rect.bottom - size.cy;
            layout->rect.bottom -= size.cy;
        }
    } else {
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
        if (m_dwStyle & CBRS_ALIGN_LEFT) {
            layout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            layout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    RepositionWindow(layout, m_hWnd, rect);
    return 0;
}

LRESULT CControlBar::OnPaintMessage(WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    DoPaint(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
}

CFrameWnd* CControlBar::CommandFrame() const {
    // An owner that is a frame comes before the frame the bar is docked in, so a bar can send its
    // commands elsewhere.
    if (auto* owner = dynamic_cast<CFrameWnd*>(GetOwner())) return owner;
    return GetDockingFrame();
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // Unlike IsVisible this also looks at the parents, so bars in a hidden frame skip the update
    // work.
    if (!IsWindowVisible(m_hWnd)) return 0;
    if (CFrameWnd* target = CommandFrame()) OnUpdateCmdUI(target, BOOL(wParam));
    return 0;
}

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    // Only a tool tip's request for its text goes on to the frame, and only when the bar's own
    // maps did not handle it.
    if (message != WM_NOTIFY || !lParam || reinterpret_cast<const NMHDR*>(lParam)->code != TTN_NEEDTEXT) return FALSE;
    CFrameWnd* frame = CommandFrame();
    if (!frame || !frame->m_hWnd) return FALSE;
    *result = frame->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}

BOOL CControlBar::PreTranslateMessage(MSG* msg) {
    if (CWnd::PreTranslateMessage(msg)) return TRUE;
    if ((m_dwStyle & CBRS_FLYBY) && msg->message == WM_MOUSEMOVE &&
        (msg->hwnd == m_hWnd || ::vq::IsChild(m_hWnd, msg->hwnd))) {
        POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        // The message's point is relative to the window it was sent to, which may be a child of
        // the bar, so it goes by way of the screen into the bar's own coordinates.
        ClientToScreen(msg->hwnd, &point);
        ScreenToClient(m_hWnd, &point);
        ShowFlyByPrompt(OnToolHitTest(point, nullptr));
    }
    // The move is only observed; FALSE lets it continue to its window.
    return FALSE;
}

void CControlBar::ShowFlyByPrompt(std::intptr_t hit) {
    // Moves within the same tool end here, so the frame gets a message only when the hit changes.
    if (hit == m_nFlyByHit) return;
    CFrameWnd* frame = CommandFrame();
    if (!frame || !frame->m_hWnd) return;
    // The timer starts only on the change from no tool to a tool. Going from one tool to the next
    // keeps it running, and -1 stops it.
    const bool wasShowing = m_nFlyByHit != -1;
    m_nFlyByHit = hit;
    frame->SendMessage(WM_SETMESSAGESTRING, hit != -1 ? WPARAM(hit) : WPARAM(AFX_IDS_IDLEMESSAGE), 0);
    // No message tells the bar that the pointer went elsewhere: it looks while a prompt shows.
    if (hit != -1 && !wasShowing) SetTimer(m_hWnd, kFlyByTimer, kFlyByCheckMs, &CheckFlyByPointer);
    if (hit == -1) KillTimer(m_hWnd, kFlyByTimer);
}

void CControlBar::CheckFlyByPointer(HWND bar, UINT, std::uintptr_t, DWORD) {
    // The callback receives just the window handle, so the object is looked up each time; if no
    // bar object belongs to the window any more, the timer is ended.
    auto* self = dynamic_cast<CControlBar*>(FromHandlePermanent(bar));
    if (!self) {
        KillTimer(bar, kFlyByTimer);
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    if (under != bar && !::vq::IsChild(bar, under)) self->ShowFlyByPrompt(-1);
}

VQ_IMPLEMENT_RUNTIME_CLASS(CDockBar, CControlBar)

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) {
    // The list begins with a row end, so a docked bar has an entry before it; RemoveControlBar
    // relies on that when it looks at index - 1.
    m_arrBars.push_back(DockEntry::RowEnd());
}

CDockBar::~CDockBar() {
    // Bars still docked here outlive it without a dock bar.
    for (const DockEntry& e : m_arrBars)
        if (e.bar && e.bar->m_pDockBar == this) e.bar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CFrameWnd* parent, DWORD style, UINT id) {
    // The CBRS bits are kept in m_dwStyle and taken out of the window style, where the same bits
    // would be read as ordinary window styles.
    m_dwStyle = style & CBRS_ALL;
    // Top-level frames own the windows they float in; a dock bar is always one of their children.
    return CWnd::CreateEx(0, ControlBarClassName(), "", (style & ~DWORD(CBRS_ALL)) | WS_CHILD, RECT{}, parent,
                          id);
}

int CDockBar::GetDockedVisibleCount() const {
    int count = 0;
    // Because IsVisible takes pending requests into account, a bar waiting to be shown counts
    // already. Row ends and placeholders have no bar and are passed over.
    for (const DockEntry& e : m_arrBars)
        if (e.bar && e.bar->m_hWnd && e.bar->IsVisible()) ++count;
    return count;
}

int CDockBar::GetDockedCount() const {
    return int(std::count_if(m_arrBars.begin(), m_arrBars.end(), [](const DockEntry& e) { return e.bar; }));
}

// Leaving out skipIndex allows a search for another entry of the same bar; -1 means there is none.
int CDockBar::FindBar(const CControlBar* bar, int skipIndex) const {
    for (int i = 0; i < int(m_arrBars.size()); ++i)
        if (i != skipIndex && m_arrBars[std::size_t(i)].bar == bar) return i;
    return -1;
}

void CDockBar::DockControlBar(CControlBar* bar, const RECT*) {
    // Docking a bar that is already here changes nothing, which keeps it from getting a second
    // entry.
    if (!bar || FindBar(bar) >= 0) return;
    // The bar gets a row of its own at the end: a list of one row end becomes row end, bar, row
    // end.
    m_arrBars.push_back({bar, 0});
    m_arrBars.push_back(DockEntry::RowEnd());
    if (::vq::GetParent(bar->m_hWnd) != m_hWnd) ::vq::SetParent(bar->m_hWnd, m_hWnd);
    // The old dock bar is reached through m_pDockBar, so that pointer may be changed only after
    // the bar has been taken off its list.
    if (bar->m_pDockBar && bar->m_pDockBar != this) bar->m_pDockBar->RemoveControlBar(bar);
    bar->m_pDockBar = this;
}

void CDockBar::ReDockControlBar(CControlBar* bar, const RECT* rect) {
    DockControlBar(bar, rect);
}

BOOL CDockBar::RemoveControlBar(CControlBar* bar, int skipIndex, int) {
    const int index = FindBar(bar, skipIndex);
    if (index < 0) return FALSE;
    // Taking A from row end, A, row end leaves two row ends side by side, and the second is erased
    // below. With a B after A, the row still has a bar and keeps its end.
    m_arrBars.erase(m_arrBars.begin() + index);
    // A row left empty goes with its end.
    if (m_arrBars[std::size_t(index - 1)].IsRowEnd() && std::size_t(index) < m_arrBars.size() &&
        m_arrBars[std::size_t(index)].IsRowEnd())
        m_arrBars.erase(m_arrBars.begin() + index);
    return FALSE;
}

std::vector<std::uint32_t> CDockBar::GetBarIds() const {
    // A row end becomes 0, a bar its control id, and a placeholder its id plus 0x10000. One row
    // with bar 5 gives 0, 5, 0, and with a placeholder for it 0, 0x10005, 0.
    std::vector<std::uint32_t> ids;
    ids.reserve(m_arrBars.size());
    for (const DockEntry& e : m_arrBars) {
        if (e.bar)
            ids.push_back(e.bar->GetDlgCtrlID());
        else if (e.IsPlaceholder())
            ids.push_back(std::uint32_t(e.placeholder) + 0x10000);
        else
            ids.push_back(0);
    }
    return ids;
}

void CDockBar::SetBarIds(const std::vector<std::uint32_t>& ids, CFrameWnd* frame) {
    m_arrBars.clear();
    m_arrBars.push_back(DockEntry::RowEnd());
    // The opening row end is already in the list, so a leading 0 is skipped; otherwise an empty
    // row would come first.
    for (std::size_t i = ids.empty() ? 0 : (ids.front() == 0 ? 1 : 0); i < ids.size(); ++i) {
        const std::uint32_t id = ids[i];
        if (id == 0) {
            m_arrBars.push_back(DockEntry::RowEnd());
            continue;
        }
        const auto barId = std::uint16_t(id & 0xFFFF);
        // An id marked with 0x10000, or one for which the frame has no bar, becomes a placeholder
        // that keeps the position in the row.
        CControlBar* bar = (id & 0x10000) || !frame ? nullptr : frame->GetControlBar(barId);
        m_arrBars.push_back(bar ? DockEntry{bar, 0} : DockEntry::Placeholder(barId));
    }
    // Closes the last row when the ids did not end in 0.
    if (!m_arrBars.back().IsRowEnd()) m_arrBars.push_back(DockEntry::RowEnd());
}

// Dock site and dock style are copied from the bar as it is now; later changes to the bar do not
// reach the context.
CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar), m_pDockSite(bar->m_pDockSite) {
    m_dwDockStyle = bar->m_dwDockStyle;
}

void CControlBar::GetBarInfo(CControlBarInfo* info) {
    info->m_nBarID = GetDlgCtrlID();
    info->m_bVisible = IsVisible();
    info->m_nMRUWidth = m_nMRUWidth;
    info->m_bFloating = IsFloating();
    info->m_bDocking = m_pDockContext != nullptr;
    if (m_pDockBar) {
        RECT r;
        GetWindowRect(m_hWnd, &r);
        POINT p{r.left, r.top};
        // The position is stored relative to the dock bar's client area, the form SetBarInfo needs
        // to place the bar as a child window.
        ScreenToClient(m_pDockBar->m_hWnd, &p);
        info->m_pointPos = p;
    }
    if (m_pDockContext) {
        info->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
        info->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
        info->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
        info->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
    }
}

void CControlBar::SetBarInfo(CControlBarInfo* info, CFrameWnd*) {
    m_nMRUWidth = info->m_nMRUWidth;
    // The docking history is taken over only if it was recorded and the bar has a context to hold
    // it; otherwise an existing context keeps its own values.
    if (info->m_bDocking && m_pDockContext) {
        m_pDockContext->m_uMRUDockID = info->m_uMRUDockID;
        m_pDockContext->m_rectMRUDockPos = info->m_rectMRUDockPos;
        m_pDockContext->m_dwMRUFloatStyle = info->m_dwMRUFloatStyle;
        m_pDockContext->m_ptMRUFloatPos = info->m_ptMRUFloatPos;
    }
    ShowWindow(m_hWnd, info->m_bVisible ? SW_SHOWNA : SW_HIDE);
    if (m_pDockBar)
        SetWindowPos(m_hWnd, 0, info->m_pointPos.x, info->m_pointPos.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// Takes a bar out of the entries of the dock bar it sits in, leaving nothing in its place.
void DetachFromDockBar(CControlBar* bar) {
    CDockBar* old = bar->m_pDockBar;
    if (!old) return;
    const int index = old->FindBar(bar);
    if (index > 0) {
        auto& entries = old->m_arrBars;
        entries.erase(entries.begin() + index);
        // A row the bar alone held goes with it.
        if (entries[std::size_t(index - 1)].IsRowEnd() && std::size_t(index) < entries.size() &&
            entries[std::size_t(index)].IsRowEnd() && index > 1)
            entries.erase(entries.begin() + index);
    }
    // Cleared even if the old dock bar had no entry for the bar.
    bar->m_pDockBar = nullptr;
}

} // namespace

void CDockBar::GetBarInfo(CControlBarInfo* info) {
    info->m_nBarID = GetDlgCtrlID();
    info->m_bVisible = IsVisible();
    info->m_bFloating = m_bFloating;
    info->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    info->m_bDockBar = TRUE;
    info->m_nMRUWidth = m_nMRUWidth;
    info->m_arrBarID = GetBarIds();
    if (m_bFloating) {
        RECT r;
        GetWindowRect(m_hWnd, &r);
        // A floating dock bar records screen coordinates, whereas a docked bar's position is
        // relative to its dock bar.
        info->m_pointPos = {r.left, r.top};
    }
}

void CDockBar::SetBarInfo(CControlBarInfo* info, CFrameWnd* frame) {
    // Another dock bar is no entry of this one.
    std::vector<std::uint32_t> ids = info->m_arrBarID;
    // The id of another dock bar gets the placeholder mark, 5 becoming 0x10005, so SetBarIds keeps
    // its place without linking the two.
    for (std::uint32_t& id : ids)
        if (id != 0 && !(id & 0x10000) && frame)
            if (CControlBar* bar = frame->GetControlBar(id & 0xFFFF); bar && bar->IsDockBar())
                id = (id & 0xFFFF) | 0x10000;
    // The old links are cut before the list is rebuilt. A bar missing from the new ids ends up
    // without a dock bar, and the others are linked again below.
    for (const DockEntry& e : m_arrBars)
        if (e.bar && e.bar->m_pDockBar == this) e.bar->m_pDockBar = nullptr;
    SetBarIds(ids, frame);
    for (const DockEntry& e : m_arrBars) {
        if (!e.bar) continue;
        // A bar that comes from another dock bar must leave that list first, or both would hold
        // it.
        if (e.bar->m_pDockBar && e.bar->m_pDockBar != this) DetachFromDockBar(e.bar);
        if (vq::GetParent(e.bar->m_hWnd) != m_hWnd) vq::SetParent(e.bar->m_hWnd, m_hWnd);
        e.bar->m_pDockBar = this;
        AdoptBarStyle(e.bar);
    }
    if (!m_bFloating) ShowWindow(m_hWnd, info->m_bVisible ? SW_SHOWNA : SW_HIDE);
}

void CDockBar::AdoptBarStyle(CControlBar* bar) {
    // The bar takes its edge and its floating bit from the dock bar and keeps its other style
    // bits.
    bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                     (m_bFloating ? DWORD(CBRS_FLOATING) : 0);
}

} // namespace vq
