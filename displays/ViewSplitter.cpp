/*
 * Keeps the position of a horizontal bar and runs its drag with the mouse. The owning view passes
 * in its window, client rectangle and mouse points: ButtonDown starts a drag, MouseMove shifts the
 * rectangle and asks for a repaint, and ButtonUp ends it. Place and Percent convert between a
 * share of the height and the rectangle, while Draw and DrawGuide paint from it. LoadCursors must
 * run before the mouse methods, which set the cursors it stores.
 */
#include "displays/ViewSplitter.h"

#include "platform/gui/Gdi.h"

namespace vq {

namespace {

constexpr COLORREF kBarColour = RGB(192, 192, 192);
constexpr COLORREF kLightEdge = RGB(255, 255, 255);
constexpr COLORREF kDarkEdge = RGB(0, 0, 0);

// FillRect leaves out the right and bottom edges, so y to y + 1 is exactly one row.
void FillLine(HDC dc, int left, int right, int y, COLORREF colour) {
    const RECT line{left, y, right, y + 1};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &line, brush);
    DeleteObject(brush);
}

// Inverts only while the device context is in R2_NOT mode, which DrawGuide sets around its calls.
void InvertLine(HDC dc, int left, int right, int y) {
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
}

} // namespace

void ViewSplitter::LoadCursors() {
    m_SizeCursor = LoadCursor(IDC_SIZENS);
    // Takes whatever cursor is showing at the time of the call.
    m_NormalCursor = GetCursor();
}

// A client from 0 to 400 at 60 percent puts the bar at 240 to 250. The margins are not applied
// here but in KeepInside.
void ViewSplitter::Place(const RECT& client, int percent) {
    const int height = client.bottom - client.top;
    m_Rect = {client.left, client.top + height * percent / 100, client.right, 0};
    m_Rect.bottom = m_Rect.top + kHeight;
}

void ViewSplitter::KeepInside(const RECT& client) {
    // A bar never placed, or placed above the client, goes to the bottom margin.
    if (m_Rect.bottom <= 0 || m_Rect.bottom > client.bottom - kBottomMargin) {
        m_Rect.bottom = client.bottom - kBottomMargin;
        m_Rect.top = m_Rect.bottom - kHeight;
    } else if (m_Rect.top < client.top + kTopMargin) {
        m_Rect.top = client.top + kTopMargin;
        m_Rect.bottom = m_Rect.top + kHeight;
    }
    m_Rect.left = client.left;
    m_Rect.right = client.right;
}

void ViewSplitter::ButtonDown(HWND view, HWND below, POINT at) {
    // The bottom row counts as part of the bar, since Draw puts a dark line on it.
    if (at.y < m_Rect.top || at.y > m_Rect.bottom) return;
    m_Dragging = true;
    // Forgets the guide of an earlier drag, so that DrawGuide does not invert a line that is no
    // longer there.
    m_GuideY = -1;
    if (below) {
        ShowWindow(below, SW_HIDE);
        EnableWindow(below, FALSE);
    }
    // With the capture held, moves and the release reach the view even when the pointer leaves it.
    SetCapture(view);
    SetCursor(m_SizeCursor);
    InvalidateRect(view, nullptr, FALSE);
}

void ViewSplitter::MouseMove(HWND view, const RECT& client, POINT at) {
    if (m_Dragging) {
        // Beyond the margins the bar waits at its last place and the drag goes on. Inside them the
        // pointer marks the bar's bottom: 200 gives 190 to 200.
        if (at.y > client.top + kTopMargin && at.y < client.bottom - kBottomMargin) {
            m_Rect.bottom = at.y;
            m_Rect.top = at.y - kHeight;
            InvalidateRect(view, nullptr, FALSE);
        }
        SetCursor(m_SizeCursor);
        return;
    }
    SetCursor(at.y >= m_Rect.top && at.y <= m_Rect.bottom ? m_SizeCursor : m_NormalCursor);
}

bool ViewSplitter::ButtonUp(HWND below) {
    if (!m_Dragging) return false;
    m_Dragging = false;
    ReleaseCapture();
    if (below) {
        ShowWindow(below, SW_SHOW);
        EnableWindow(below, TRUE);
    }
    return true;
}

std::optional<int> ViewSplitter::Percent(const RECT& client) const {
    const int height = client.bottom - client.top;
    if (height <= 0) return std::nullopt;
    // Rounds down, as Place does: in a client from 0 to 333, 50 percent puts the top at 166, which
    // reads back as 49.
    return m_Rect.top * 100 / height;
}

void ViewSplitter::Draw(HDC dc) const {
    HBRUSH grey = CreateSolidBrush(kBarColour);
    FillRect(dc, &m_Rect, grey);
    DeleteObject(grey);
    FillLine(dc, m_Rect.left, m_Rect.right, m_Rect.top + 2, kLightEdge);
    FillLine(dc, m_Rect.left, m_Rect.right, m_Rect.bottom - 1, kDarkEdge);
    FillLine(dc, m_Rect.left, m_Rect.right, m_Rect.bottom, kDarkEdge);
}

void ViewSplitter::DrawGuide(HDC dc, const RECT& client) {
    SetROP2(dc, R2_NOT);
    // Inverting the same pixels twice restores them, so the old guide vanishes as long as its row
    // has not been repainted in between.
    if (m_GuideY >= 0) InvertLine(dc, client.left, client.right, m_GuideY);
    m_GuideY = m_Rect.bottom;
    InvertLine(dc, client.left, client.right, m_GuideY);
    SetROP2(dc, R2_COPYPEN);
}

} // namespace vq
