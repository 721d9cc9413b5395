/*
 * Draws a status bar's panes itself, each with its own colours, alignment, picture and cursor, and
 * can lay child windows or a progress control over them. SetIndicators has to come first, since it
 * sizes the arrays of attributes, windows and flags that run parallel to the panes. SetPaneInfoEx
 * fills the attributes, and DrawItem paints from them. Repainting, hit testing and placing the
 * pane windows share the geometry of GetPaneRect. While the progress control exists, only pane 0
 * is painted and outside text is ignored; HideProgress ends that state and restores the saved
 * pane.
 */
#include "toolkit/frames/TkCustomStatusBar.h"

#include "platform/gui/Gdi.h"

#include <algorithm>
#include <array>

namespace vq {

namespace {

constexpr std::int32_t kRightTextRoom = 3;

struct Borders {
    int horizontal = 0;
    int vertical = 0;
    int spacing = 0;
};

// SB_GETBORDERS fills three integers in this order: the width of the horizontal border, the width
// of the vertical border and the gap between panes. They stay 0 when the window does not answer.
Borders BordersOf(HWND window) {
    std::array<int, 3> values{};
    SendMessage(window, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(values.data()));
    return {values[0], values[1], values[2]};
}

// A null bitmap or a failed query gives a size of 0 by 0.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return {};
    return {bm.bmWidth, bm.bmHeight};
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(TkCustomStatusBar, TkStatusBar)

VQ_BEGIN_MESSAGE_MAP(TkCustomStatusBar, TkStatusBar)
VQ_ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
VQ_ON_MESSAGE(WM_SETFONT, OnSetFont)
VQ_ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
VQ_ON_MESSAGE(WM_SETTEXT, OnCustomSetText)
VQ_END_MESSAGE_MAP()

TkCustomStatusBar::TkCustomStatusBar() = default;

TkCustomStatusBar::~TkCustomStatusBar() = default;

BOOL TkCustomStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= 0x1000;
    return TkStatusBar::PreCreateWindow(cs);
}

// Starts the panes afresh: attributes and pane windows set earlier are forgotten, so they have to
// be set again after this call. When the base class refuses the ids, the arrays stay as they were.
BOOL TkCustomStatusBar::SetIndicators(const UINT* ids, int count) {
    if (!TkStatusBar::SetIndicators(ids, count)) return FALSE;
    m_attributes.assign(size_t(count), PaneAttributes{});
    m_paneWindows.assign(size_t(count), nullptr);
    m_paneWindowFlags.assign(size_t(count), 0);
    // Every pane is drawn by the bar from here on, also after later style changes.
    for (int i = 0; i < count; ++i) {
        m_panes[size_t(i)].style |= SBPS_OWNERDRAW;
        SendPaneText(i);
    }
    return TRUE;
}

// Takes from the record just the fields its mask names and keeps the pane's present id, style and
// width for the others. An index outside the panes is ignored.
void TkCustomStatusBar::SetPaneInfoEx(const TkStatusPaneInfo& info, BOOL fit) {
    const int index = info.index;
    if (!IsValidIndex(index) || size_t(index) >= m_attributes.size()) return;
    UINT id = 0, style = 0;
    std::int32_t width = 0;
    GetPaneInfo(index, id, style, width);
    if (info.mask & TkStatusPaneInfo::maskId) id = info.id;
    if (info.mask & TkStatusPaneInfo::maskStyle) style = info.style;
    std::int32_t bitmapHeight = 0;
    // An explicit width wins over fitting to the picture, and then bitmapHeight stays 0, so the
    // height of the bar is left alone below.
    if (info.mask & TkStatusPaneInfo::maskWidth) {
        width = info.width;
    } else if (fit && (info.mask & TkStatusPaneInfo::maskBitmap) && info.bitmap) {
        const SIZE size = BitmapSize(info.bitmap);
        width = size.cx;
        bitmapHeight = size.cy;
    }
    // The owner-draw style is added again here, because a style passed in by the caller may lack
    // it and DrawItem would then no longer paint the pane.
    SetPaneInfo(index, id, style | SBPS_OWNERDRAW, width);
    if (info.mask & TkStatusPaneInfo::maskText) SetPaneText(index, info.text.c_str(), FALSE);

    PaneAttributes& a = m_attributes[size_t(index)];
    if (info.mask & TkStatusPaneInfo::maskAlignment) a.alignment = info.alignment;
    if (info.mask & TkStatusPaneInfo::maskTextColor) a.textColor = info.textColor;
    if (info.mask & TkStatusPaneInfo::maskBackColor) a.backColor = info.backColor;
    if (info.mask & TkStatusPaneInfo::maskBitmap) a.bitmap = info.bitmap;
    if (info.mask & TkStatusPaneInfo::maskCursor) a.cursor = info.cursor;
    // The flags are replaced, not merged. A colour set by an earlier call but absent from this
    // mask stays stored, yet drawing no longer uses it.
    a.flags = info.mask & TkStatusPaneInfo::maskAttributes;

    // A picture 16 high with vertical borders of 2 asks for a minimum height of 20. The control
    // takes up a new minimum height only with a later size message, hence the new layout of the
    // parent.
    if (fit && bitmapHeight > 0) {
        ::vq::SendMessage(m_hWnd, SB_SETMINHEIGHT, WPARAM(bitmapHeight + 2 * BordersOf(m_hWnd).vertical), 0);
        RecalcParentLayout();
    }
    if (info.mask & TkStatusPaneInfo::maskWidth) RepositionPaneWindows();
    InvalidatePane(index);
}

// The caller sets the index before the call; a bad one leaves the record untouched. The mask comes
// back with attribute flags alone, so a caller that wants to pass the record back to SetPaneInfoEx
// must add the bits for id, style, width and text it needs.
void TkCustomStatusBar::GetPaneInfoEx(TkStatusPaneInfo& info) const {
    if (!IsValidIndex(info.index) || size_t(info.index) >= m_attributes.size()) return;
    GetPaneInfo(info.index, info.id, info.style, info.width);
    info.text = GetPaneText(info.index);
    const PaneAttributes& a = m_attributes[size_t(info.index)];
    info.textColor = a.textColor;
    info.backColor = a.backColor;
    info.bitmap = a.bitmap;
    info.cursor = a.cursor;
    info.alignment = a.alignment;
    info.mask = a.flags;
}

void TkCustomStatusBar::InvalidatePane(int index) {
    RECT r;
    if (m_hWnd && GetPaneRect(index, r)) InvalidateRect(m_hWnd, &r, FALSE);
}

// Without a text colour flag the text keeps the colour the device context already has. With a back
// colour flag the whole rectangle is filled, not just the area behind the letters.
void TkCustomStatusBar::DrawPaneText(HDC dc, const RECT& r, const std::string& text,
                                     const PaneAttributes& attributes) {
    SetBkMode(dc, TRANSPARENT);
    if (attributes.flags & TkStatusPaneInfo::maskTextColor) SetTextColor(dc, attributes.textColor);
    UINT options = ETO_CLIPPED;
    if (attributes.flags & TkStatusPaneInfo::maskBackColor) {
        SetBkColor(dc, attributes.backColor);
        options |= ETO_OPAQUE;
    }
    std::int32_t x = r.left + 1;
    UINT align = TA_LEFT | TA_TOP;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first;
    // otherwise centred text would be taken for right-aligned.
    if ((attributes.alignment & TA_CENTER) == TA_CENTER) {
        x = (r.left + r.right) / 2;
        align = TA_CENTER | TA_TOP;
    } else if (attributes.alignment & TA_RIGHT) {
        // A glyph's ink runs to the end of its advance: right-aligned text keeps its last letter
        // clear of the pane's edge.
        x = r.right - kRightTextRoom;
        align = TA_RIGHT | TA_TOP;
    }
    SetTextAlign(dc, align);
    SIZE extent{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &extent);
    // Centres the text vertically: a pane 20 high with text 14 high starts it 3 below the top.
    // Text taller than the pane begins above it and is clipped.
    const std::int32_t y = r.top + (r.Height() - extent.cy) / 2;
    ExtTextOut(dc, x, y, options, &r, text.c_str(), int(text.size()), nullptr);
}

// Paints one pane on request of the control. Disabled panes stay blank, and so do the panes after
// the first while the progress control lies over them.
void TkCustomStatusBar::DrawItem(DRAWITEMSTRUCT* item) {
    if (!item) return;
    const int index = int(item->itemID);
    if (!IsValidIndex(index) || size_t(index) >= m_attributes.size()) return;
    if ((GetPaneStyle(index) & SBPS_DISABLED) || (m_pProgress && index != 0)) return;
    const PaneAttributes& a = m_attributes[size_t(index)];
    const RECT& r = item->rcItem;
    if ((a.flags & TkStatusPaneInfo::maskBitmap) && a.bitmap) {
        const SIZE size = BitmapSize(a.bitmap);
        HDC memory = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(memory, a.bitmap);
        BitBlt(item->hDC, r.left, r.top, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        // The picture has to be selected out before the memory context is deleted. It is not
        // deleted itself and stays usable for the next paint.
        SelectObject(memory, old);
        DeleteDC(memory);
        // A pane made wider than its picture shows its text beside it.
        RECT beside = r;
        beside.left += size.cx + kBitmapTextGap;
        if (beside.left < beside.right) DrawPaneText(item->hDC, beside, GetPaneText(index), a);
        return;
    }
    DrawPaneText(item->hDC, r, GetPaneText(index), a);
}

// Works out a pane's rectangle in client coordinates from the control's right edges. With edges
// 100, 200 and -1, borders of 0 and 2, a gap of 2 and a client area of 300 by 22, pane 1 spans 102
// to 200 across and 2 to 21 down. On FALSE the rectangle is not set.
BOOL TkCustomStatusBar::GetPaneRect(int index, RECT& rect) const {
    if (!m_hWnd || !IsValidIndex(index)) return FALSE;
    const int parts = int(::vq::SendMessage(m_hWnd, SB_GETPARTS, 0, 0));
    if (index >= parts) return FALSE;
    std::vector<int> edges(static_cast<size_t>(parts));
    ::vq::SendMessage(m_hWnd, SB_GETPARTS, WPARAM(parts), reinterpret_cast<LPARAM>(edges.data()));
    const Borders borders = BordersOf(m_hWnd);
    RECT client;
    GetClientRect(m_hWnd, &client);
    rect.left = index == 0 ? borders.horizontal : edges[size_t(index) - 1] + borders.spacing;
    // An edge of -1 means that the last pane runs to the end of the bar, so its right side comes
    // from the client area: 300 in the example above.
    rect.right = edges[size_t(index)] < 0 ? client.right - borders.horizontal : edges[size_t(index)];
    rect.top = borders.vertical;
    rect.bottom = std::max(0, client.bottom - borders.vertical + 1);
    return TRUE;
}

// Expects client coordinates. A point in the gap between two panes belongs to neither and gives
// -1.
int TkCustomStatusBar::PaneFromPoint(POINT point) const {
    for (int i = 0; i < GetCount(); ++i) {
        RECT r;
        if (GetPaneRect(i, r) && r.Contains(point.x, point.y)) return i;
    }
    return -1;
}

// The bar keeps a plain pointer and uses it in later layouts, so a window object must be taken out
// again with a null window before it is destroyed.
void TkCustomStatusBar::SetPaneWindow(int index, CWnd* window, int fitMode, UINT flags) {
    if (!IsValidIndex(index) || size_t(index) >= m_paneWindows.size()) return;
    m_paneWindows[size_t(index)] = window;
    m_paneWindowFlags[size_t(index)] = window ? flags : 0;
    if (!window || !window->m_hWnd) return;
    // The pane takes the window's width before the windows are placed, since a new width also
    // shifts the panes that follow.
    if (fitMode == 1) {
        RECT r;
        GetWindowRect(window->m_hWnd, &r);
        SetPaneWidth(index, r.Width());
    }
    RepositionPaneWindows();
}

CWnd* TkCustomStatusBar::GetPaneWindow(int index) const {
    // A negative index turns into a huge unsigned number and fails the same test as one past the
    // end.
    return size_t(index) < m_paneWindows.size() ? m_paneWindows[size_t(index)] : nullptr;
}

UINT TkCustomStatusBar::GetPaneWindowFlags(int index) const {
    return size_t(index) < m_paneWindowFlags.size() ? m_paneWindowFlags[size_t(index)] : 0;
}

// Moves the pane windows onto their panes. The positions are client coordinates of the bar, so the
// windows have to be its children.
void TkCustomStatusBar::RepositionPaneWindows() {
    for (size_t i = 0; i < m_paneWindows.size(); ++i) {
        CWnd* window = m_paneWindows[i];
        RECT pane;
        if (!window || !window->m_hWnd || !GetPaneRect(int(i), pane)) continue;
        const UINT flags = m_paneWindowFlags[i];
        RECT own;
        GetWindowRect(window->m_hWnd, &own);
        RECT target = pane;
        // The inset applies only along an axis that is stretched. A pane from 102 to 200 gives an
        // inset window 103 to 199, but one 50 wide that keeps its width gets 102 to 152.
        const std::int32_t inset = (flags & insetWindow) ? 1 : 0;
        if (flags & keepWidth) {
            target.right = target.left + own.Width();
        } else {
            target.left += inset;
            target.right -= inset;
        }
        if (flags & keepHeight) {
            target.bottom = target.top + own.Height();
        } else {
            target.top += inset;
            target.bottom -= inset;
        }
        MoveWindow(window->m_hWnd, target.left, target.top, target.Width(), target.Height(), TRUE);
    }
}

void TkCustomStatusBar::ShowPaneWindows(BOOL show) {
    for (CWnd* window : m_paneWindows)
        if (window && window->m_hWnd) ShowWindow(window->m_hWnd, show ? SW_SHOW : SW_HIDE);
}

// Narrows or widens panes to their picture or text, then gives the pane windows the height of the
// tallest content. Panes that stretch or hold a window keep their width but still count for that
// height. The attributes must already match the pane count, as they do after SetIndicators.
void TkCustomStatusBar::FitPanesToContents() {
    std::int32_t tallest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const PaneAttributes& a = m_attributes[size_t(i)];
        const bool hasBitmap = (a.flags & TkStatusPaneInfo::maskBitmap) && a.bitmap;
        const SIZE size = hasBitmap ? BitmapSize(a.bitmap) : TextExtent(GetPaneText(i));
        tallest = std::max(tallest, size.cy);
        if ((GetPaneStyle(i) & SBPS_STRETCH) || GetPaneWindow(i)) continue;
        SetPaneWidth(i, size.cx);
    }
    bool sized = false;
    for (size_t i = 0; i < m_paneWindows.size(); ++i) {
        CWnd* window = m_paneWindows[i];
        if (!window || !window->m_hWnd || (m_paneWindowFlags[i] & keepHeight)) continue;
        RECT r;
        GetWindowRect(window->m_hWnd, &r);
        // GetWindowRect answers in screen coordinates while MoveWindow wants those of the parent's
        // client area, so the corner is converted to keep the window in place.
        POINT origin{r.left, r.top};
        ScreenToClient(m_hWnd, &origin);
        MoveWindow(window->m_hWnd, origin.x, origin.y, r.Width(), tallest, TRUE);
        sized = true;
    }
    if (sized) RecalcParentLayout();
}

// Sends the parent a size message although its size has not changed, which makes a frame that
// arranges its bars on WM_SIZE do so again. A bar without a parent is left alone.
void TkCustomStatusBar::RecalcParentLayout() {
    const HWND parent = ::vq::GetParent(m_hWnd);
    if (!parent) return;
    RECT r;
    GetWindowRect(parent, &r);
    ::vq::SendMessage(parent, WM_SIZE, 0, MAKELPARAM(r.Width(), r.Height()));
}

// Shows the progress control over the bar, beside the text in pane 0 when one is given, or over
// the full client area without it. Later calls reuse the control with new styles, text and range.
// Returns FALSE when the control could not be created.
BOOL TkCustomStatusBar::ShowProgress(const char* text, int lower, int upper, BOOL reset, DWORD styleFlags) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (m_pProgress) {
        m_pProgress->SetStyleFlags(styleFlags);
    } else {
        auto progress = std::make_unique<TkProgressCtrl>();
        // The pointer is kept only after Create succeeds, so elsewhere a non-null pointer stands
        // for a control that was created.
        if (progress->Create(WS_CHILD, RECT{}, this, kProgressId, styleFlags))
            m_pProgress = std::move(progress);
    }
    ShowPaneWindows(FALSE);
    if (text && GetCount() > 0) {
        // Saved once per run of the progress display: a second call with another text must not
        // replace the original pane with the progress text of the first.
        if (!m_pSavedPane) {
            m_pSavedPane = std::make_unique<TkStatusPaneInfo>();
            GetPaneInfoEx(*m_pSavedPane);
            m_pSavedPane->mask |= 0x1E;
        }
        TkStatusPaneInfo info;
        info.text = std::string(text) + " ";
        info.style = SBPS_NOBORDERS;
        info.textColor = m_pSavedPane->textColor;
        info.backColor = m_pSavedPane->backColor;
        info.width = TextExtent(info.text).cx;
        // The saved colours count only if the pane was using them. The bitmap flag is left out, so
        // a picture in pane 0 is not drawn beside the progress text.
        info.mask =
            TkStatusPaneInfo::maskStyle | TkStatusPaneInfo::maskWidth | TkStatusPaneInfo::maskText |
            TkStatusPaneInfo::maskAlignment |
            (m_pSavedPane->mask & (TkStatusPaneInfo::maskTextColor | TkStatusPaneInfo::maskBackColor));
        SetPaneInfoEx(info, TRUE);
        SendPaneText(0);
        const Borders borders = BordersOf(m_hWnd);
        // Text 80 wide with a horizontal border of 0 and a gap of 2 puts the left edge of the
        // control at 85.
        client.left = info.width + 2 * borders.horizontal + 2 * borders.spacing + 1;
    }
    if (!m_pProgress) return FALSE;
    MoveWindow(m_pProgress->m_hWnd, client.left, client.top, client.Width(), client.Height(), TRUE);
    ShowWindow(m_pProgress->m_hWnd, SW_SHOW);
    m_pProgress->SetRange(lower, upper);
    // Without a reset the control is not moved back to the lower bound, so a caller can change the
    // text in the middle of a run.
    if (reset) m_pProgress->SetPos(lower, TRUE);
    return TRUE;
}

// The control goes first, because its mere existence keeps DrawItem from painting the other panes.
// It may also be called with nothing shown, as each part is tested on its own.
void TkCustomStatusBar::HideProgress() {
    if (m_pProgress) {
        m_pProgress->DestroyWindow();
        m_pProgress.reset();
    }
    if (m_pSavedPane) {
        SetPaneInfoEx(*m_pSavedPane, TRUE);
        SendPaneText(0);
        m_pSavedPane.reset();
    }
    ShowPaneWindows(TRUE);
}

// Does nothing while no progress is shown, so callers need not check first.
void TkCustomStatusBar::SetProgressPos(int position) {
    if (m_pProgress) m_pProgress->SetPos(position, TRUE);
}

void TkCustomStatusBar::StepProgress() {
    if (m_pProgress) m_pProgress->StepIt(TRUE);
}

// Sets the cursor of the pane under the pointer. Returning TRUE ends the handling of the message;
// the default handling would put its own cursor back. Points outside a pane and panes without a
// cursor fall through to it.
LRESULT TkCustomStatusBar::OnSetCursor(WPARAM, LPARAM lParam) {
    if (LOWORD(std::uintptr_t(lParam)) == HTCLIENT) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(m_hWnd, &point);
        const int index = PaneFromPoint(point);
        if (index >= 0 && size_t(index) < m_attributes.size()) {
            const PaneAttributes& a = m_attributes[size_t(index)];
            if ((a.flags & TkStatusPaneInfo::maskCursor) && a.cursor) {
                SetCursor(a.cursor);
                return TRUE;
            }
        }
    }
    return Default();
}

LRESULT TkCustomStatusBar::OnSetFont(WPARAM, LPARAM) {
    // The default handling comes first, so that the new font is in place when the parent lays out
    // its bars again.
    const LRESULT result = Default();
    RecalcParentLayout();
    return result;
}

// After the bar's own part in the layout, stretches the progress control to the new right edge,
// keeping its left, top and height. Pane windows are placed only when no progress is shown, since
// they are hidden otherwise.
LRESULT TkCustomStatusBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = OnSizeParentMessage(wParam, lParam);
    if (m_pProgress) {
        RECT r;
        GetWindowRect(m_pProgress->m_hWnd, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(m_hWnd, &origin);
        RECT window;
        GetWindowRect(m_hWnd, &window);
        RECT client;
        GetClientRect(m_hWnd, &client);
        // The layout has not moved the bar yet: its new width is the one the pass gave it.
        const auto* layout = reinterpret_cast<const SizeParentParams*>(lParam);
        // With an old client width of 300, a new width of 400 and the control starting at 85, the
        // control becomes 315 wide.
        const std::int32_t right =
            layout ? std::max(client.right, layout->rect.right - layout->rect.left) : client.right;
        MoveWindow(m_pProgress->m_hWnd, origin.x, origin.y, right - origin.x, r.Height(), TRUE);
    } else {
        RepositionPaneWindows();
    }
    return result;
}

// Text sent from outside is dropped while the progress control exists, so that it cannot overwrite
// the progress text in pane 0.
LRESULT TkCustomStatusBar::OnCustomSetText(WPARAM wParam, LPARAM lParam) {
    if (m_pProgress) return 0;
    return OnSetText(wParam, lParam);
}

} // namespace vq
