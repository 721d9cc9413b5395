/*
 * Arranges docked control bars in rows, sizes them by their shares of the row, and paints the
 * splitters and edge lines between them. A size-parent message leaves its parameters in
 * m_pSizeParent; CalcFixedLayout takes the available room from them and LayoutRows evens out the
 * shares and places everything in one pass. Rows are runs of entries in m_arrBars closed by a
 * row-end entry, and the first row starts at index 1. Bars that need repainting are queued during
 * layout and docking changes, and wait until RedrawNow forces a paint in which DoPaint empties the
 * queue.
 */
#include "toolkit/frames/TkDockBar.h"

#include "platform/classlib/FrameWnd.h"
#include "platform/gui/Gdi.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/frames/TkDockContext.h"
#include "toolkit/frames/TkDrawing.h"

#include <algorithm>
#include <optional>

namespace vq {

namespace {

// Thickness of a splitter in pixels, which Splitter::Draw fills as one highlight line, three face
// lines, one shadow line and one frame line.
constexpr std::int32_t kSplitter = 6;

// Null for a bar that is not a TkControlBar; such bars may be docked here too, so callers test the
// result.
TkControlBar* Tk(CControlBar* bar) {
    return dynamic_cast<TkControlBar*>(bar);
}

bool IsCustomToolBar(CControlBar* bar) {
    TkControlBar* tk = Tk(bar);
    return tk && tk->IsCustomToolBar();
}

bool HasExStyle(CControlBar* bar, DWORD bits) {
    TkControlBar* tk = Tk(bar);
    return tk && (tk->m_dwExStyle & bits);
}

// The size mode of a docked bar: a dynamic floating-style bar by its most recent width, else by
// the side it is docked on.
DWORD BarMode(CControlBar* bar) {
    // This test comes first, so a dynamic floating-style bar is measured horizontally even in a
    // vertical dock bar.
    if ((bar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (bar->m_dwStyle & CBRS_FLOATING))
        return LM_HORZ | LM_MRUWIDTH;
    if (bar->m_dwStyle & CBRS_ORIENT_HORZ) return LM_HORZ | LM_HORZDOCK;
    return LM_VERTDOCK;
}

// Gives the window's rectangle in its parent's client coordinates, the same system LayoutRows
// computes in, so the two can be compared directly. With the parent's client area starting at
// screen x 100, a window at screen x 110 gets left 10; width and height stay as they are.
RECT RectInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(window), &p);
    return OffsetRectBy(r, p.x - r.left, p.y - r.top);
}

} // namespace

// Returns the place of the share, so callers change the bar through it; null means the bar has no
// share and takes no part in the sums.
float* ShareOf(CControlBar* bar) {
    TkControlBar* tk = Tk(bar);
    return tk ? &tk->m_fPctWidth : nullptr;
}

VQ_IMPLEMENT_RUNTIME_CLASS(TkDockBar::Splitter, Object)
VQ_IMPLEMENT_RUNTIME_CLASS(TkDockBar::ClientEdge, Object)

void TkDockBar::Splitter::Draw(HDC dc) const {
    // The parts are measured from the rectangle's two long sides, so only the face grows if the
    // splitter is thicker.
    const TkSysMetrics& m = tkSysMetrics;
    const RECT& r = m_rect;
    if (m_nOrientation == 0) {
        FillSolid(dc, r.left, r.top + 1, r.Width(), r.Height() - 3, m.m_crButtonFace);
        FillSolid(dc, r.left, r.top, r.Width(), 1, m.m_crButtonHighlight);
        FillSolid(dc, r.left, r.bottom - 2, r.Width(), 1, m.m_crButtonShadow);
        FillSolid(dc, r.left, r.bottom - 1, r.Width(), 1, m.m_crWindowFrame);
    } else {
        FillSolid(dc, r.left + 1, r.top, r.Width() - 3, r.Height(), m.m_crButtonFace);
        FillSolid(dc, r.left, r.top, 1, r.Height(), m.m_crButtonHighlight);
        FillSolid(dc, r.right - 2, r.top, 1, r.Height(), m.m_crButtonShadow);
        FillSolid(dc, r.right - 1, r.top, 1, r.Height(), m.m_crWindowFrame);
    }
}

void TkDockBar::ClientEdge::Draw(HDC dc) const {
    const TkSysMetrics& m = tkSysMetrics;
    const RECT& r = m_rect;
    // Two lines fill the two-pixel rectangles that LayoutRows passes to AddClientEdge.
    if (m_nOrientation == 0) {
        FillSolid(dc, r.left, r.top, r.Width(), 1, m.m_crButtonShadow);
        FillSolid(dc, r.left, r.top + 1, r.Width(), 1, m.m_crButtonHighlight);
    } else {
        FillSolid(dc, r.left, r.top, 1, r.Height(), m.m_crButtonShadow);
        FillSolid(dc, r.left + 1, r.top, 1, r.Height(), m.m_crButtonHighlight);
    }
}

VQ_IMPLEMENT_DYNCREATE(TkDockBar, CDockBar)

VQ_BEGIN_MESSAGE_MAP(TkDockBar, CDockBar)
VQ_ON_MESSAGE(WM_CREATE, OnCreateDockBar)
VQ_ON_MESSAGE(WM_DESTROY, OnDestroyDockBar)
VQ_ON_MESSAGE(WM_SETCURSOR, OnSetCursorMessage)
VQ_ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
VQ_ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMessage)
VQ_ON_MESSAGE(WM_SIZEPARENT, OnSizeParentDockBar)
VQ_END_MESSAGE_MAP()

TkDockBar::TkDockBar() : TkDockBar(FALSE, FALSE) {}

TkDockBar::TkDockBar(BOOL floating, BOOL inMDIChild) : CDockBar(floating), m_bInMDIChild(inMDIChild) {
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

TkDockBar::~TkDockBar() {
    // Done here rather than in the base destructor so that WM_DESTROY still reaches
    // OnDestroyDockBar.
    DestroyWindow();
}

LRESULT TkDockBar::OnCreateDockBar(WPARAM wParam, LPARAM lParam) {
    if (OnCreateMessage(wParam, lParam) == -1) return -1;
    // The cursors live in the shared metrics, so the first dock bar created loads them for the
    // others.
    if (!tkSysMetrics.m_hResizeCursor1) {
        tkSysMetrics.m_hResizeCursor1 = LoadCursor(AFX_IDC_HSPLITBAR);
        tkSysMetrics.m_hResizeCursor2 = LoadCursor(AFX_IDC_VSPLITBAR);
    }
    return 0;
}

LRESULT TkDockBar::OnDestroyDockBar(WPARAM, LPARAM) {
    m_arrSplitters.clear();
    m_arrClientEdges.clear();
    return Default();
}

BOOL TkDockBar::PreTranslateMessage(MSG* msg) {
    // Alt with a letter typed in a docked bar is posted to the frame as a menu key, so that the
    // frame's menu answers it; the message then goes on to the base class as well.
    if (msg->message == WM_SYSCHAR)
        if (CFrameWnd* frame = GetDockingFrame()) frame->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, msg->wParam);
    return CWnd::PreTranslateMessage(msg);
}

int TkDockBar::GetDockedVisibleCount() const {
    int count = 0;
    for (const DockEntry& e : m_arrBars)
        if (e.bar && e.bar->m_hWnd && e.bar->IsVisible()) ++count;
    return count;
}

CControlBar* TkDockBar::GetFirstDockedBar() const {
    // Entry 0 is not part of a row, so the first bar, if there is one, sits at index 1.
    return m_arrBars.size() < 2 ? nullptr : m_arrBars[1].bar;
}

// Walks back to the entry after the previous row end. With the entries end, A, B, end, C, end at 0
// to 5, B at 2 gives 1 and C at 4 gives 4. The result is never below 1.
int TkDockBar::RowStart(int index) const {
    while (index > 1 && !m_arrBars[std::size_t(index - 1)].IsRowEnd())
        --index;
    return std::max(index, 1);
}

// Gives the index of the row-end entry itself, so loops run from RowStart up to but not including
// it; B at 2 in the same example gives 3. Without a closing entry the result is the size of the
// array.
int TkDockBar::RowEnd(int index) const {
    const int size = int(m_arrBars.size());
    while (index < size && !m_arrBars[std::size_t(index)].IsRowEnd())
        ++index;
    return index;
}

// The length in the direction the rows run, which is what the shares are fractions of.
std::int32_t TkDockBar::ClientLength() const {
    RECT client;
    GetClientRect(m_hWnd, &client);
    return IsHorz() ? client.Width() : client.Height();
}

void TkDockBar::Queue(CControlBar* bar) {
    // Null is dropped here so that DoPaint can use the entries without a test. The queue may name
    // a bar more than once.
    if (bar) m_arrRedraw.push_back(bar);
}

// A bar is expanded when it is the only visible one in its row whose share exceeds m_fMinShare.
// With a minimum of 0.03, shares of 0.03, 1 and 0.03 make the middle bar expanded. The minimum is
// the one last set by UpdateMinShare or NormalizeRow, and the comparison is strict because
// squeezed bars sit exactly on it.
BOOL TkDockBar::IsBarExpanded(CControlBar* bar) {
    const int index = FindBar(bar);
    if (index < 0) return FALSE;
    int above = 0;
    bool barAbove = false;
    for (int i = RowStart(index), end = RowEnd(index); i < end; ++i) {
        CControlBar* b = m_arrBars[std::size_t(i)].bar;
        const float* share = b && b->IsVisible() ? ShareOf(b) : nullptr;
        if (share && *share > m_fMinShare) {
            ++above;
            barAbove = barAbove || b == bar;
        }
    }
    return above <= 1 && barAbove;
}

BOOL TkDockBar::IsBarAloneInRow(CControlBar* bar) {
    const int index = FindBar(bar);
    if (index < 0) return FALSE;
    for (int i = RowStart(index), end = RowEnd(index); i < end; ++i) {
        CControlBar* b = m_arrBars[std::size_t(i)].bar;
        // Hidden neighbours do not count, as they take no room in the layout.
        if (b && b != bar && b->IsVisible()) return FALSE;
    }
    return TRUE;
}

// FALSE means only that bar is null. A bar that is not docked here gives TRUE with an empty list,
// so callers have to look at the list too. Hidden bars are included.
BOOL TkDockBar::GetRowBars(std::vector<CControlBar*>& list, CControlBar* bar) {
    list.clear();
    if (!bar) return FALSE;
    const int index = FindBar(bar);
    if (index < 0) return TRUE;
    for (int i = RowStart(index), end = RowEnd(index); i < end; ++i)
        if (CControlBar* b = m_arrBars[std::size_t(i)].bar;
            b && std::find(list.begin(), list.end(), b) == list.end())
            list.push_back(b);
    return TRUE;
}

void TkDockBar::UpdateMinShare() {
    const std::int32_t length = ClientLength();
    // The smallest share corresponds to 18 pixels: a length of 600 gives 0.03, and anything
    // shorter than 18 gives 1. Before the window has a length, 0.05 stands in and avoids a
    // division by zero.
    m_fMinShare = length > 0 ? std::clamp(18.0f / float(length), 0.0f, 1.0f) : 0.05f;
}

// Scales the shares of a row's visible bars towards a sum of 1, with none below the minimum, while
// trying to let keep retain its share. It also refreshes m_fMinShare and counts the two kinds of
// bar for LayoutRows. Lifting small shares to the minimum can leave the sum a little above 1.
void TkDockBar::NormalizeRow(int first, CControlBar* keep, int* sizing, int* toolBarLike) {
    const std::int32_t length = ClientLength();
    const float m = length > 0 ? std::min(18.0f / float(length), 1.0f) : 0.05f;
    m_fMinShare = m;
    // A share this large is summed like the others, so an expanded bar is not cut back to 0.95.
    if (keep && keep->IsVisible() && Tk(keep) && Tk(keep)->m_fPctWidth > 0.95f) keep = nullptr;
    float K = 0, S = 0;
    float* kept = nullptr;
    int nSizing = 0, nTool = 0;
    const int end = RowEnd(first);
    for (int i = first; i < end; ++i) {
        CControlBar* bar = m_arrBars[std::size_t(i)].bar;
        if (!bar || !bar->IsVisible()) continue;
        // Counted before the share is looked up, so bars without a share still count towards the
        // splitters between bars.
        if (HasExStyle(bar, CBX_TOOLBARLIKE) || !Tk(bar))
            ++nTool;
        else
            ++nSizing;
        float* share = ShareOf(bar);
        if (!share) continue;
        if (bar == keep) {
            *share = std::clamp(*share, m, 0.95f);
            K += *share;
            kept = share;
        } else {
            S += *share;
        }
    }
    // The kept share is enlarged first so that the division below brings it back. With others of
    // 0.5 and 0.5 and a kept 0.25, the factor is 1 / 0.75, the kept share becomes 0.333 and the
    // sum 1.333; dividing gives 0.25 again and 0.375 for each of the others.
    if (K > 0 && kept) {
        float factor;
        if (S > 0) {
            K = std::min(K, 0.95f);
            // Others summing to less than the kept share would give a negative factor.
            factor = S > K ? S / (S - K) : 1.0f;
        } else {
            // With nothing to share the row with, the kept bar is brought to 1.
            factor = 1.0f / K;
        }
        *kept = std::max(*kept * factor, m);
        S += *kept;
    }
    // When the shares are all zero there is nothing to scale, and they stay as they are.
    if (S > 0)
        for (int i = first; i < end; ++i)
            if (CControlBar* bar = m_arrBars[std::size_t(i)].bar; bar && bar->IsVisible())
                if (float* share = ShareOf(bar)) *share = std::max(*share / S, m);
    if (sizing) *sizing = nSizing;
    if (toolBarLike) *toolBarLike = nTool;
}

// Changes a bar's share and returns the part it could not take, as a negative number, for the
// caller to pass on. With a minimum of 0.03, a share of 0.10 and a delta of -0.09, the share stops
// at 0.03 and -0.02 comes back. A bar without a share is left alone and gives 0.
float TkDockBar::AddShare(float delta, CControlBar* bar) {
    float* share = ShareOf(bar);
    if (!share) return 0;
    *share += delta;
    if (*share < m_fMinShare) {
        const float shortfall = *share - m_fMinShare;
        *share = m_fMinShare;
        return shortfall;
    }
    return 0;
}

// Reuses an unmarked splitter that already lies at rect, so an unchanged layout keeps its objects.
// A placing pass in LayoutRows first clears every m_bUsed, the calls here set it again for what is
// still wanted, and whatever stays unmarked is erased at the end.
void TkDockBar::AddSplitter(int kind, int orientation, const RECT& rect, int index) {
    for (auto& s : m_arrSplitters)
        if (!s->m_bUsed && s->m_rect == rect) {
            s->m_nKind = kind;
            s->m_nOrientation = orientation;
            s->m_nIndex = index;
            s->m_bUsed = TRUE;
            return;
        }
    auto s = std::make_unique<Splitter>();
    s->m_nKind = kind;
    s->m_nOrientation = orientation;
    s->m_rect = rect;
    s->m_nIndex = index;
    s->m_bUsed = TRUE;
    m_arrSplitters.push_back(std::move(s));
}

// Works as AddSplitter does, with the same marks.
void TkDockBar::AddClientEdge(int orientation, const RECT& rect) {
    for (auto& e : m_arrClientEdges)
        if (!e->m_bUsed && e->m_rect == rect) {
            e->m_nOrientation = orientation;
            e->m_bUsed = TRUE;
            return;
        }
    auto e = std::make_unique<ClientEdge>();
    e->m_nOrientation = orientation;
    e->m_rect = rect;
    e->m_bUsed = TRUE;
    m_arrClientEdges.push_back(std::move(e));
}

LRESULT TkDockBar::OnSizeParentDockBar(WPARAM wParam, LPARAM lParam) {
    // The earlier pointer is put back afterwards: lParam is good only during the message, and an
    // inner call must not lose the outer one's parameters.
    SizeParentParams* const saved = m_pSizeParent;
    m_pSizeParent = reinterpret_cast<SizeParentParams*>(lParam);
    const BOOL noRedraw = TkControlBar::GetNoRedrawMoves();
    // While moves without redrawing are switched on, this dock bar uses them only if its layout
    // has changed; the setting is restored for the other bars below.
    if (noRedraw) TkControlBar::SetNoRedrawMoves(m_bLayoutChanged);
    const LRESULT result = OnSizeParentMessage(wParam, lParam);
    TkControlBar::SetNoRedrawMoves(noRedraw);
    m_pSizeParent = saved;
    return result;
}

SIZE TkDockBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    SIZE result = CControlBar::CalcFixedLayout(stretch, horz);
    std::int32_t W, H;
    // During a size-parent message the room is what the frame still has to give; otherwise it is
    // the parent's whole client area.
    if (m_pSizeParent) {
        W = m_pSizeParent->rect.Width();
        H = m_pSizeParent->rect.Height();
    } else {
        RECT client;
        GetClientRect(::vq::GetParent(m_hWnd), &client);
        W = client.Width();
        H = client.Height();
    }
    // Without a deferral handle the frame is only asking for the size, so LayoutRows must not move
    // windows.
    const BOOL query = m_pSizeParent && !m_pSizeParent->hDWP;
    LayoutRows(result, query, W, H);
    // The bar docked last keeps its share for a single pass; after that it is scaled like its
    // neighbours.
    m_pLastDocked = nullptr;
    return result;
}

// One pass over the rows: every visible bar gets its place, the splitters and edges theirs.
void TkDockBar::LayoutRows(SIZE& result, BOOL query, std::int32_t W, std::int32_t H) {
    const bool horzBar = IsHorz();
    const bool floating = m_bFloating != FALSE;
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // Neighbouring tool bars and successive rows overlap by this many pixels, since it is
    // subtracted from each step forward.
    const std::int32_t g = tkSysMetrics.m_bNewShell ? 2 : 1;
    HDWP batch = query ? nullptr : BeginDeferWindowPos(int(m_arrBars.size()));
    // DeferWindowPos may return a different handle, so batch is captured by reference and replaced
    // at each call. In a query batch is null and nothing moves.
    auto defer = [&batch](HWND window, const RECT& r, UINT flags) {
        if (batch) batch = DeferWindowPos(batch, window, 0, r.left, r.top, r.Width(), r.Height(), flags);
    };
    if (!query) {
        for (auto& s : m_arrSplitters)
            s->m_bUsed = FALSE;
        for (auto& e : m_arrClientEdges)
            e->m_bUsed = FALSE;
        // A bar waiting to be hidden takes no room below, so its hiding happens here.
        for (const DockEntry& e : m_arrBars)
            if (e.bar && e.bar->m_hWnd && !e.bar->IsVisible()) {
                SizeParentParams hide;
                hide.hDWP = batch;
                e.bar->RecalcDelayShow(&hide);
            }
    }
    const UINT noRedraw = TkControlBar::GetNoRedrawMoves() ? UINT(SWP_NOREDRAW) : 0u;
    // Hidden bars count here. The index tells the left-side case below whether a row is the last
    // one that holds a bar.
    int lastBar = -1;
    for (int i = 0; i < int(m_arrBars.size()); ++i)
        if (m_arrBars[std::size_t(i)].bar) lastBar = i;

    std::int32_t x = 0, y = 0;
    std::int32_t resultLength = horzBar ? result.cx : result.cy;
    std::int32_t firstRowOffset = 0;
    std::int32_t maxGap = 0;
    bool firstRow = true;
    bool anyVisible = false;
    bool previousSizing = false;
    int thicknessChanged = -1;

    for (int start = 1; start < int(m_arrBars.size()); start = RowEnd(start) + 1) {
        const int end = RowEnd(start);
        std::vector<int> visible;
        for (int i = start; i < end; ++i)
            if (CControlBar* b = m_arrBars[std::size_t(i)].bar; b && b->m_hWnd && b->IsVisible())
                visible.push_back(i);
        // A row whose bars are all hidden takes no room and leaves the state for the next row
        // untouched.
        if (visible.empty()) continue;
        int nSizing = 0, nTool = 0;
        NormalizeRow(start, m_pLastDocked, &nSizing, &nTool);
        const int n = nSizing + nTool;
        const bool sizingRow = nSizing > 0;
        anyVisible = true;

        // The row's origin offsets, by the kind of its first bar.
        CControlBar* lead = m_arrBars[std::size_t(visible.front())].bar;
        // Negative offsets start the bars outside the dock bar's client area, where their outer
        // borders are clipped.
        std::int32_t gap, alongOffset, acrossOffset;
        if (IsCustomToolBar(lead)) {
            const bool flat = HasExStyle(lead, CBX_FLATBORDERS);
            gap = flat ? 0 : g;
            alongOffset = flat ? -1 : -2;
            acrossOffset = sizingRow ? -3 : alongOffset;
        } else {
            gap = floating ? 0 : g;
            alongOffset = acrossOffset = floating ? 0 : -2;
        }
        // These are references to x and y, so a step in either name moves the same position; the
        // code below uses both.
        std::int32_t& along = horzBar ? x : y;
        std::int32_t& across = horzBar ? y : x;
        along = alongOffset;
        if (firstRow) {
            across = acrossOffset;
            firstRowOffset = acrossOffset;
        } else if (IsCustomToolBar(lead) && previousSizing) {
            across += 2;
        }
        maxGap = std::max(maxGap, gap);
        const std::int32_t available = horzBar ? W : H;

        // Each bar's length along the row; sizing bars take their shares of the room.
        std::int32_t rowLength = 0, thickness = 0;
        for (int i : visible) {
            CControlBar* bar = m_arrBars[std::size_t(i)].bar;
            DWORD mode = BarMode(bar) | (horzBar ? 0 : DWORD(LM_LENGTHY));
            SIZE size;
            if (floating) {
                // A bar just floated has no size yet: it keeps the size it has for floating.
                size = bar->CalcDynamicLayout(-1, mode);
            } else {
                // n bars need n - 1 splitters, and the bars share what those leave: three bars in
                // 612 pixels are offered 612 - 18 + 6 = 600. Only a row with sizing bars is asked
                // to stretch.
                size = bar->CalcDynamicLayout(available - kSplitter * n + kSplitter,
                                              mode | LM_COMMIT | (sizingRow ? DWORD(LM_STRETCH) : 0));
            }
            rowLength += horzBar ? size.cx : size.cy;
            thickness = std::max(thickness, horzBar ? size.cy : size.cx);
        }
        rowLength += kSplitter * n - kSplitter - gap;
        resultLength = std::max(resultLength, rowLength + alongOffset);

        // Tool bars keep their natural size and may leave empty space between them.
        if (!sizingRow) {
            // The thickness of the line of bars being placed, and whether it holds one yet.
            std::int32_t lineThickness = 0;
            bool lineStarted = false, wrapped = false;
            // Where the bar before ended before this layout: a bar dragged away from it keeps its
            // distance, and follows it when it grows or shrinks (larger or smaller buttons).
            std::optional<std::int32_t> previousEnd;
            for (int i : visible) {
                CControlBar* bar = m_arrBars[std::size_t(i)].bar;
                if (TkControlBar* tk = Tk(bar)) tk->m_dwExStyle |= CBX_DARKLINES;
                const SIZE size =
                    bar->CalcDynamicLayout(-1, BarMode(bar) | (horzBar ? 0 : DWORD(LM_LENGTHY)));
                // A bar that would run past the dock bar's end behind others starts a line of its
                // own beyond them, so that every button stays in the window.
                if (!floating && lineStarted && (horzBar ? x + size.cx : y + size.cy) > available) {
                    // The new line overlaps the one above it by gap, as rows do.
                    across += lineThickness - gap;
                    along = alongOffset;
                    lineThickness = 0;
                    wrapped = true;
                }
                lineThickness = std::max(lineThickness, horzBar ? size.cy : size.cx);
                lineStarted = true;
                RECT r{x, y, x + size.cx, y + size.cy};
                if (!horzBar && HasExStyle(bar, CBX_ROWOWNER)) {
                    // The bar fills the column and overshoots the end by as much as it starts
                    // before the top: from -2 in a height of 400 it reaches 402.
                    r.bottom = H - r.top;
                } else {
                    const RECT current = RectInParent(bar->m_hWnd);
                    std::int32_t shift = 0;
                    // A bar keeps a place further along that it was dragged to; lines that the
                    // row wrapped into start from their beginning.
                    const std::int32_t currentStart = horzBar ? current.left : current.top;
                    const std::int32_t naturalStart = previousEnd ? *previousEnd - gap : (horzBar ? r.left : r.top);
                    // Suppose the bar before ended at 100 and this one was dragged to 130. With a
                    // gap of 2 the shift is 130 - 98 = 32; if the bar before now ends at 120, this
                    // one starts at 118 + 32 = 150 and the distance is kept.
                    if (!floating && !wrapped) shift = std::max(0, currentStart - naturalStart);
                    previousEnd = horzBar ? current.right : current.bottom;
                    const std::int32_t limit = horzBar ? W : H;
                    const std::int32_t far = (horzBar ? r.right : r.bottom) + shift;
                    // A bar pushed past the end is pulled back, though not ahead of its natural
                    // place. With a limit of 300, a right side of 280 and a shift of 32 the bar
                    // would reach 312, so the shift drops to 20.
                    if (far > limit) shift -= far - limit;
                    shift = std::max(shift, 0);
                    r = horzBar ? OffsetRectBy(r, shift, 0) : OffsetRectBy(r, 0, shift);
                }
                const RECT current = RectInParent(bar->m_hWnd);
                if (r != current) {
                    // The docked place is remembered only when the windows are really being
                    // placed, not while a size is being asked for.
                    if (!query && bar->m_pDockContext && !(bar->m_dwStyle & CBRS_FLOATING))
                        bar->m_pDockContext->m_rectMRUDockPos = r;
                    defer(bar->m_hWnd, r, SWP_NOZORDER | SWP_NOACTIVATE | noRedraw);
                }
                along = (horzBar ? r.right : r.bottom) - gap;
                SizeParentParams show;
                show.hDWP = batch;
                // A pending show joins the same batch, so that the bar appears together with the
                // moves.
                bar->RecalcDelayShow(&show);
            }
            // The row ends with its last line.
            thickness = lineThickness;
        } else {
            if (!floating) {
                // Takes back the negative start, so that the sizing bars begin at 0 or 1: -2 + 1 +
                // 1 = 0, or -2 + 2 + 1 = 1.
                if (horzBar) x += gap + 1;
                if (firstRow && align == CBRS_ALIGN_BOTTOM) y += 1;
                if (firstRow && align == CBRS_ALIGN_RIGHT) x += 1;
                // The splitter lies on the side that faces the middle of the frame. Bottom and
                // right dock bars therefore get it before their bars, while top and left ones get
                // an edge line here and their splitter in the matching switch after the bars.
                switch (align) {
                case CBRS_ALIGN_TOP:
                    AddClientEdge(0, {0, y, W, y + 2});
                    y += 2;
                    break;
                case CBRS_ALIGN_BOTTOM:
                    AddSplitter(Splitter::Row, 0, {0, y, W, y + kSplitter}, start);
                    y += kSplitter;
                    break;
                case CBRS_ALIGN_LEFT:
                    AddClientEdge(1, {x, 0, x + 2, H + y});
                    x += 2;
                    break;
                default:
                    AddSplitter(Splitter::Row, 1, {x, 0, x + kSplitter, H - gap}, start);
                    x += kSplitter;
                    break;
                }
            }
            for (std::size_t k = 0; k < visible.size(); ++k) {
                const int i = visible[k];
                CControlBar* bar = m_arrBars[std::size_t(i)].bar;
                if (TkControlBar* tk = Tk(bar)) tk->m_dwExStyle &= ~DWORD(CBX_DARKLINES);
                const DWORD mode = BarMode(bar) | (horzBar ? 0 : DWORD(LM_LENGTHY));
                // The row's common thickness is committed first, because the length asked for next
                // may depend on it. LM_LENGTHY says the number is a height, so it is set for a
                // horizontal dock bar and cleared for a vertical one.
                if (!query && !(!horzBar && floating))
                    bar->CalcDynamicLayout(
                        thickness, (horzBar ? mode | LM_LENGTHY : mode & ~DWORD(LM_LENGTHY)) | LM_COMMIT);
                SIZE size = bar->CalcDynamicLayout(-1, mode);
                std::int32_t length = horzBar ? size.cx : size.cy;
                const bool last = k + 1 == visible.size();
                const bool floatingStyle = (bar->m_dwStyle & CBRS_FLOATING) != 0;
                // The last bar takes whatever is left, which absorbs rounding and shares that do
                // not sum to exactly 1. With 600 pixels and x at 403 its length becomes 197.
                if (last && !HasExStyle(bar, CBX_TOOLBARLIKE) && (!horzBar || !floatingStyle)) {
                    const std::int32_t remaining = horzBar ? W - x : H - y;
                    if (remaining != length) {
                        bar->CalcDynamicLayout(remaining, mode | LM_COMMIT);
                        length = remaining;
                    }
                }
                // Built before along moves on, since along is x or y itself.
                const RECT r =
                    horzBar ? RECT{x, y, x + length, y + thickness} : RECT{x, y, x + thickness, y + length};
                along += length;
                if (!last) {
                    const RECT s = horzBar ? RECT{r.right, r.top, r.right + kSplitter, r.top + thickness}
                                           : RECT{r.left, r.bottom, r.left + thickness, r.bottom + kSplitter};
                    // The splitter carries the index of the bar in front of it.
                    AddSplitter(Splitter::Bar, horzBar ? 1 : 0, s, i);
                    along += kSplitter;
                }
                const RECT current = RectInParent(bar->m_hWnd);
                if (r != current) {
                    if (bar->m_pDockContext && !floatingStyle) bar->m_pDockContext->m_rectMRUDockPos = r;
                    const bool sameSize = r.Width() == current.Width() && r.Height() == current.Height();
                    defer(bar->m_hWnd, r,
                          SWP_NOZORDER | SWP_NOACTIVATE | noRedraw | (sameSize ? UINT(SWP_NOSIZE) : 0u));
                    // A bar that only moved is not queued; one whose size changed has to draw its
                    // frame and contents anew.
                    if (!sameSize) Queue(bar);
                    if ((horzBar ? r.Height() : r.Width()) != (horzBar ? current.Height() : current.Width()))
                        thicknessChanged = i;
                }
                SizeParentParams show;
                show.hDWP = batch;
                bar->RecalcDelayShow(&show);
            }
            if (!floating) {
                switch (align) {
                case CBRS_ALIGN_TOP:
                    AddSplitter(Splitter::Row, 0, {0, y + thickness, W, y + thickness + kSplitter}, start);
                    y += kSplitter;
                    break;
                case CBRS_ALIGN_BOTTOM:
                    AddClientEdge(0, {0, y + thickness, W, y + thickness + 2});
                    y += 2;
                    break;
                case CBRS_ALIGN_LEFT: {
                    // True when this row holds the last bar of the dock bar, so no further row
                    // lies between it and the client area.
                    const bool lastRow = lastBar >= start && lastBar < end;
                    const bool tabs = m_pHost && m_pHost->AreWorkbookTabsShown();
                    const std::int32_t extra = lastRow && !tabs ? 2 : 0;
                    AddSplitter(Splitter::Row, 1,
                                {x + extra + thickness, 0, x + extra + thickness + kSplitter, H - 2 * gap},
                                start);
                    // The dock bar widens with the splitter, which would otherwise lose its
                    // shadow and frame columns past its edge.
                    x += kSplitter + extra;
                    break;
                }
                default:
                    AddClientEdge(1, {x + thickness, 0, x + thickness + 2, H + y});
                    x += 2;
                    break;
                }
            }
        }
        // The next row starts gap pixels inside this one's far side.
        across += thickness - gap;
        firstRow = false;
        previousSizing = sizingRow;
    }

    if (!query) {
        // The deferred moves take effect together here, before the splitters are invalidated at
        // their new places.
        if (batch) EndDeferWindowPos(batch);
        // What this pass did not mark again belongs to the previous layout.
        std::erase_if(m_arrSplitters, [](const auto& s) { return !s->m_bUsed; });
        std::erase_if(m_arrClientEdges, [](const auto& e) { return !e->m_bUsed; });
        // A splitter may now lie where a bar was, which moves without redrawing what it uncovers,
        // and a dragged one already holds its new place: each is drawn again where it now is.
        if (m_hWnd)
            for (const auto& s : m_arrSplitters)
                InvalidateRect(m_hWnd, &s->m_rect, FALSE);
        if (thicknessChanged >= 0) {
            // The rows beyond a row that grew or shrank move, and are redrawn.
            const bool fromEnd = align == CBRS_ALIGN_TOP || align == CBRS_ALIGN_LEFT;
            for (int i = 0; i < int(m_arrBars.size()); ++i)
                if (CControlBar* b = m_arrBars[std::size_t(i)].bar;
                    b && (fromEnd ? i >= thicknessChanged : i < thicknessChanged))
                    Queue(b);
        }
    }

    // With no visible bar the dock bar collapses to 0. For a single row 30 thick that starts at -2
    // with a gap of 2, y ends at 26 and the total is 26 - 2 + 2 + 2 = 28, exactly where the bar
    // itself ends.
    std::int32_t acrossTotal = 0;
    if (anyVisible) acrossTotal = (horzBar ? y : x) + firstRowOffset + maxGap + (floating ? 0 : 2);
    if (horzBar) {
        result.cx = std::max(result.cx, resultLength);
        result.cy = acrossTotal;
    } else {
        result.cy = std::max(result.cy, resultLength);
        result.cx = acrossTotal;
    }
}

void TkDockBar::DoPaint(HDC dc) {
    for (const auto& e : m_arrClientEdges)
        e->Draw(dc);
    for (const auto& s : m_arrSplitters)
        s->Draw(dc);
    // An ordinary paint draws only the splitters and edges. The queue is emptied only in the paint
    // that RedrawNow forces, and m_bLayoutChanged is reset with it.
    if (m_bInRepaint) {
        for (CControlBar* bar : m_arrRedraw)
            if (bar->m_hWnd) RedrawWindowFrame(bar->m_hWnd);
        m_arrRedraw.clear();
        m_bLayoutChanged = FALSE;
    }
}

void TkDockBar::QueueRowRedraw(CControlBar* bar) {
    const int index = FindBar(bar);
    // A bar alone in its row brings or takes the whole row with it, so the rows further in move as
    // well. Those come after it in a top or left dock bar and before it in a bottom or right one.
    if (index >= 0 && IsBarAloneInRow(bar)) {
        const bool fromHere = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) != 0;
        for (int i = 0; i < int(m_arrBars.size()); ++i)
            if (CControlBar* b = m_arrBars[std::size_t(i)].bar; b && (fromHere ? i > index : i < index))
                Queue(b);
    }
    Queue(bar);
    // The next layout passes this bar to NormalizeRow as the one whose share is to be kept.
    m_pLastDocked = bar;
}

void TkDockBar::RedrawNow() {
    if (m_arrRedraw.empty()) return;
    // The flag has to be up while UpdateWindow paints synchronously, because DoPaint leaves the
    // queue alone without it.
    m_bInRepaint = TRUE;
    RedrawWindowFrame(m_hWnd);
    UpdateWindow(m_hWnd);
    m_bInRepaint = FALSE;
}

void TkDockBar::QueueRowToolBars(CControlBar* bar) {
    const int index = FindBar(bar);
    if (index < 0) return;
    for (int i = RowStart(index), end = RowEnd(index); i < end; ++i)
        if (CControlBar* b = m_arrBars[std::size_t(i)].bar; b && IsCustomToolBar(b)) Queue(b);
}

// Mode 1 gives bar the whole row and other modes start each bar from 0.1, after which NormalizeRow
// scales the result. With three visible bars in 600 pixels, mode 1 yields 1 for bar and the
// minimum of 0.03 for the other two, which IsBarExpanded then recognises.
void TkDockBar::ExpandBar(CControlBar* bar, int mode) {
    if (!bar) return;
    std::vector<CControlBar*> row;
    GetRowBars(row, bar);
    if (row.empty()) return;
    for (CControlBar* b : row)
        if (float* share = ShareOf(b)) *share = mode == 1 ? (b == bar ? 1.0f : 0.0f) : 0.1f;
    const int first = FindBar(row.front());
    NormalizeRow(first, bar, nullptr, nullptr);
    // Later rows are queued along with this one, up to the end of the array.
    for (int i = first; i < int(m_arrBars.size()); ++i)
        if (CControlBar* b = m_arrBars[std::size_t(i)].bar) Queue(b);
    // The new shares become window sizes only when the frame carries out this delayed layout.
    if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout(TRUE);
}

} // namespace vq
