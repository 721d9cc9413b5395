/*
 * Stacks bands one to a row and fits each visible band's child window into its row. A window has
 * state from WM_CREATE to WM_NCDESTROY, and inserting, deleting or changing a band, like a new
 * size, runs Layout. Layout moves the children, shows or hides them, and tells the parent when the
 * total height differs from the last one. Row positions aren't stored: layout, painting and the
 * height query all work them out through Rows, so a change of geometry belongs there.
 */
#include "platform/gui/ReBar.h"

#include "platform/gui/Gdi.h"
#include "platform/gui/SystemColours.h"
#include "platform/gui/WindowStates.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vq {

namespace {

// Room round a band's child, the gripper before it and the etched line between rows.
constexpr int kBandPadding = 2;
// With a gripper the child starts 10 pixels in; the gripper itself covers pixels 3 to 5, which
// leaves 4 free before the child.
constexpr int kGripperRoom = 10;
constexpr int kGripperInset = 3;
constexpr int kGripperLine = 3;
constexpr int kRowBorder = 2;

// Layout works from the style, the child and its minimum size; cx and id are only kept for
// RB_GETBANDINFO to answer.
struct Band {
    UINT style = 0;
    std::string text;
    HWND child = 0;
    UINT cxMinChild = 0;
    UINT cyMinChild = 0;
    UINT cx = 0;
    UINT id = 0;
};

struct ReBarState {
    std::vector<Band> bands;
    // The total height at the last layout, against which Layout decides whether the parent must be
    // told. It starts at 0, so the first visible band with any height sends a notification.
    int height = 0;
};

ReBarState* StateOf(HWND window) {
    return FindWindowState<ReBarState>(window);
}

bool Bordered(HWND window) {
    return (DWORD(GetWindowLongPtr(window, GWL_STYLE)) & RBS_BANDBORDERS) != 0;
}

// A child 24 high makes a row of 28.
int BandHeight(const Band& band) {
    return int(band.cyMinChild) + 2 * kBandPadding;
}

int ChildLeft(const Band& band) {
    return (band.style & RBBS_GRIPPERALWAYS) ? kGripperRoom : kBandPadding;
}

// The rows the visible bands take, top down, in the rebar's client coordinates.
std::vector<std::pair<const Band*, RECT>> Rows(HWND window, const ReBarState& s) {
    RECT client;
    GetClientRect(window, &client);
    std::vector<std::pair<const Band*, RECT>> rows;
    int top = 0;
    for (const Band& band : s.bands) {
        if (band.style & RBBS_HIDDEN) continue;
        // The gap goes between visible rows only, so hidden bands before the first visible one add
        // nothing. Two children 24 high with borders take rows 0 to 28 and 30 to 58.
        if (!rows.empty() && Bordered(window)) top += kRowBorder;
        // The pointer leads into s.bands, so the list must be used up before bands are inserted or
        // erased.
        rows.push_back({&band, RECT{client.left, top, client.right, top + BandHeight(band)}});
        top += BandHeight(band);
    }
    return rows;
}

int TotalHeight(HWND window, const ReBarState& s) {
    const auto rows = Rows(window, s);
    return rows.empty() ? 0 : rows.back().second.bottom;
}

void Layout(HWND window, ReBarState& s) {
    for (const auto& [band, row] : Rows(window, s)) {
        if (!band->child) continue;
        const int left = row.left + ChildLeft(*band);
        // A rebar 300 wide gives a child after a gripper 300 - 2 - 10 = 288 pixels. In a narrower
        // one the child keeps its minimum width and may reach past the right edge.
        const int width = std::max<int>(row.right - kBandPadding - left, int(band->cxMinChild));
        MoveWindow(band->child, left, row.top + kBandPadding, width, int(band->cyMinChild), TRUE);
    }
    // Rows leaves hidden bands out, so a second pass over all the bands is needed to hide their
    // children. SW_SHOWNA shows the others without activating them.
    for (const Band& band : s.bands)
        if (band.child) ShowWindow(band.child, (band.style & RBBS_HIDDEN) ? SW_HIDE : SW_SHOWNA);
    InvalidateRect(window, nullptr, TRUE);
    const int height = TotalHeight(window, s);
    if (height == s.height) return;
    // Stored before the parent is told, because the parent may resize the rebar in answer. The
    // WM_SIZE this causes runs Layout again, which then finds the height unchanged and returns
    // instead of notifying without end.
    s.height = height;
    NMHDR note;
    note.hwndFrom = window;
    note.idFrom = std::uintptr_t(GetDlgCtrlID(window));
    note.code = RBN_HEIGHTCHANGE;
    SendMessage(GetParent(window), WM_NOTIFY, WPARAM(note.idFrom), reinterpret_cast<LPARAM>(&note));
}

// Answers null for a null pointer or a size that doesn't match exactly, and the callers turn that
// into FALSE before they read or write any other field.
const REBARBANDINFO* Record(LPARAM lParam) {
    const auto* record = reinterpret_cast<const REBARBANDINFO*>(lParam);
    return record && record->cbSize == sizeof(REBARBANDINFO) ? record : nullptr;
}

// Fields the mask doesn't name keep their values: the defaults for a band being inserted, the
// present ones for a band being changed.
void Apply(Band& band, const REBARBANDINFO& in) {
    if (in.fMask & RBBIM_STYLE) band.style = in.fStyle;
    // The band keeps its own copy of the text, so the caller's buffer need not outlive the call; a
    // null pointer clears the text.
    if (in.fMask & RBBIM_TEXT) band.text = in.lpText ? in.lpText : "";
    if (in.fMask & RBBIM_CHILD) band.child = in.hwndChild;
    if (in.fMask & RBBIM_CHILDSIZE) {
        band.cxMinChild = in.cxMinChild;
        band.cyMinChild = in.cyMinChild;
    }
    if (in.fMask & RBBIM_SIZE) band.cx = in.cx;
    if (in.fMask & RBBIM_ID) band.id = in.wID;
}

void Fill(const Band& band, REBARBANDINFO& out) {
    if (out.fMask & RBBIM_STYLE) out.fStyle = band.style;
    if (out.fMask & RBBIM_CHILD) out.hwndChild = band.child;
    if (out.fMask & RBBIM_CHILDSIZE) {
        out.cxMinChild = band.cxMinChild;
        out.cyMinChild = band.cyMinChild;
    }
    if (out.fMask & RBBIM_SIZE) out.cx = band.cx;
    if (out.fMask & RBBIM_ID) out.wID = band.id;
}

LRESULT Insert(HWND window, ReBarState& s, WPARAM wParam, LPARAM lParam) {
    const REBARBANDINFO* record = Record(lParam);
    const auto at = std::intptr_t(wParam);
    // An index equal to the number of bands is allowed and appends, just as -1 does.
    if (!record || at < -1 || at > std::intptr_t(s.bands.size())) return FALSE;
    Band band;
    Apply(band, *record);
    // Layout places the child in the rebar's client coordinates, which holds only once the rebar
    // is its parent.
    if (band.child) SetParent(band.child, window);
    s.bands.insert(at == -1 ? s.bands.end() : s.bands.begin() + at, std::move(band));
    Layout(window, s);
    return TRUE;
}

void PaintGripper(HDC dc, const RECT& row) {
    // In a row from 0 to 28 the gripper covers x 3 to 6 and y 2 to 26, as high as the child beside
    // it.
    const RECT line{row.left + kGripperInset, row.top + kBandPadding, row.left + kGripperInset + kGripperLine,
                    row.bottom - kBandPadding};
    RECT raised = line;
    DrawEdge(dc, &raised, BDR_RAISEDINNER, BF_RECT);
}

void Paint(HWND window, HDC dc, const ReBarState& s) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const bool bordered = Bordered(window);
    bool first = true;
    for (const auto& [band, row] : Rows(window, s)) {
        if (!first && bordered) {
            // The line lies in the gap that Rows left above this row, so it covers no part of
            // either band.
            RECT line{row.left, row.top - kRowBorder, row.right, row.top};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        }
        first = false;
        if (band->style & RBBS_GRIPPERALWAYS) PaintGripper(dc, row);
    }
}

} // namespace

LRESULT ReBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Messages sent before WM_CREATE find no state and get the default handling below.
        WindowStates<ReBarState>()[window];
        return 0;
    }
    if (message == WM_NCDESTROY) {
        WindowStates<ReBarState>().erase(window);
        return DefWindowProc(window, message, wParam, lParam);
    }
    ReBarState* s = StateOf(window);
    if (!s) return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, dc, *s);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SIZE:
        Layout(window, *s);
        return 0;
    case RB_INSERTBAND:
        return Insert(window, *s, wParam, lParam);
    case RB_DELETEBAND:
        // wParam is unsigned, so a caller's -1 is a huge index and is refused here too.
        if (wParam >= s->bands.size()) return FALSE;
        s->bands.erase(s->bands.begin() + std::ptrdiff_t(wParam));
        Layout(window, *s);
        return TRUE;
    case RB_GETBANDCOUNT:
        return LRESULT(s->bands.size());
    case RB_GETBANDINFO: {
        auto* out = reinterpret_cast<REBARBANDINFO*>(lParam);
        if (wParam >= s->bands.size() || !Record(lParam)) return FALSE;
        Fill(s->bands[wParam], *out);
        return TRUE;
    }
    case RB_SETBANDINFO: {
        const REBARBANDINFO* record = Record(lParam);
        if (wParam >= s->bands.size() || !record) return FALSE;
        Band& band = s->bands[wParam];
        // Read before Apply overwrites it, so that a child that stays the same isn't given its
        // parent again.
        const HWND oldChild = band.child;
        Apply(band, *record);
        if (band.child && band.child != oldChild) SetParent(band.child, window);
        Layout(window, *s);
        return TRUE;
    }
    case RB_GETBARHEIGHT:
        return TotalHeight(window, *s);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace vq
