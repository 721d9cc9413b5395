/*
 * Lays out, paints and hit-tests the parts of a window outside its client area, and turns presses
 * there into system commands. The rectangles of caption, boxes, icon and menu bar are worked out
 * on each call from the window's size, style bits and the system metrics, and DrawFrame and
 * HitTestFrame use the same ones, so what is drawn and what can be pressed stay aligned. These
 * rectangles are in window coordinates, with (0, 0) at the window's top left; screen points are
 * converted through WindowScreenOrigin. StartFrameCommand takes a hit code and sends
 * WM_SYSCOMMAND, and RunSystemCommand carries such commands out.
 */
#include "platform/gui/WindowManagerState.h"

#include "platform/gui/CaptionButtons.h"
#include "platform/gui/FrameControl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Menu.h"
#include "platform/gui/NonClientMetrics.h"
#include "platform/gui/SizeMoveLoop.h"

#include <algorithm>

namespace vq {

using namespace wm;

namespace {

// Tool windows have the small caption.
int CaptionHeight(DWORD exStyle) {
    return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The rectangle is worked out for any style, so whether the window has a caption is a separate
// test. WS_CAPTION includes the WS_DLGFRAME bit, so for a captioned window the frame width here is
// the one ClientArea takes. With a frame of 4 and a caption height of 19 the area runs from 4 to
// 22.
RECT CaptionArea(const WindowRecord& record) {
    const RECT all{0, 0, record.rect.Width(), record.rect.Height()};
    const int frame =
        (record.style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    return {frame, frame, all.right - frame, frame + CaptionHeight(record.exStyle) - 1};
}

// The menu bar's row under the caption of a top-level window that has a menu; empty otherwise.
RECT MenuBarArea(const WindowRecord& record) {
    if (record.IsChild() || !GetMenu(record.handle)) return {};
    // ClientArea leaves no room for a menu, so without a caption its top is where the bar starts,
    // not where it ends.
    const RECT client = ClientArea(record.style, record.exStyle, {0, 0, record.rect.Width(), record.rect.Height()});
    const RECT caption = CaptionArea(record);
    const int top = (record.style & WS_CAPTION) == WS_CAPTION ? caption.bottom : client.top;
    return {client.left, top, client.right, top + GetSystemMetrics(SM_CYMENU)};
}

// The close box of a tool window with a system menu, at the right end of its small caption;
// empty for other windows.
RECT CloseBoxArea(const WindowRecord& record) {
    // WS_CAPTION is two bits, one of them WS_BORDER, so it has to be compared as a whole; a plain
    // bit test would also accept a window with only a border.
    if ((record.style & WS_CAPTION) != WS_CAPTION || !(record.style & WS_SYSMENU) ||
        !(record.exStyle & WS_EX_TOOLWINDOW))
        return {};
    const RECT caption = CaptionArea(record);
    // With a caption ending at 197 and SM_CXSMSIZE at 15, the box is 13 wide and runs from 182 to
    // 195.
    const int width = GetSystemMetrics(SM_CXSMSIZE) - 2;
    return {caption.right - 2 - width, caption.top + 2, caption.right - 2, caption.bottom - 3};
}

// The icon of a window's caption: its own small one, else its large one, else its class's.
HICON CaptionIcon(const WindowRecord& record) {
    for (LPARAM own : {record.icons[ICON_SMALL], record.icons[ICON_BIG]})
        if (own) return reinterpret_cast<HICON>(own);
    return record.windowClass->smallIcon ? record.windowClass->smallIcon : record.windowClass->icon;
}

// The small icon at the left end of a caption with a system menu; a press there drops that menu.
// Tool windows and windows without an icon have none.
RECT IconBoxArea(const WindowRecord& record) {
    if ((record.style & WS_CAPTION) != WS_CAPTION || !(record.style & WS_SYSMENU) ||
        (record.exStyle & WS_EX_TOOLWINDOW) || !CaptionIcon(record))
        return {};
    const RECT caption = CaptionArea(record);
    const int size = GetSystemMetrics(SM_CXSMICON);
    // The caption's last row is left out of the centring because DrawFrame paints a separating
    // line there. A caption 24 high with an icon of 16 puts the icon 3 down; an icon taller than
    // the caption starts at its top instead of above it.
    const int top = caption.top + std::max(0, (caption.Height() - 1 - size) / 2);
    return {caption.left + 1, top, caption.left + 1 + size, top + size};
}

using CaptionBox = CaptionButton;

// The boxes at the right end of the caption of a top-level window or an MDI child with a system
// menu, right to left: close, then maximise or restore and minimise as the style asks; each
// SM_CXSIZE wide. Tool windows have their small close box instead.
std::vector<CaptionBox> CaptionBoxes(const WindowRecord& record) {
    std::vector<CaptionBox> boxes;
    if ((record.style & WS_CAPTION) != WS_CAPTION || !(record.style & WS_SYSMENU) ||
        (record.exStyle & WS_EX_TOOLWINDOW) || (record.IsChild() && !(record.exStyle & WS_EX_MDICHILD)))
        return boxes;
    const RECT caption = CaptionArea(record);
    const int width = GetSystemMetrics(SM_CXSIZE) - 2;
    int right = caption.right - 2;
    // Each call places a box at the current right end and moves that end left past a gap of 2.
    // With the caption ending at 300 and SM_CXSIZE at 18, the first box spans 282 to 298 and the
    // second 264 to 280.
    const auto add = [&](int hit, UINT kind) {
        boxes.push_back({{right - width, caption.top + 2, right, caption.bottom - 3}, hit, kind});
        right -= width + 2;
    };
    add(HTCLOSE, DFCS_CAPTIONCLOSE);
    // The state tests for both boxes match those in StartFrameCommand, so the picture and the
    // command agree. A minimised window shows the restore picture in both.
    if (record.style & WS_MAXIMIZEBOX)
        add(HTMAXBUTTON, (record.style & (WS_MAXIMIZE | WS_MINIMIZE)) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
    if (record.style & WS_MINIMIZEBOX)
        add(HTMINBUTTON, (record.style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN);
    return boxes;
}

// -1 within `band` of the start, 1 within it of the end, else 0; the start wins on a small window.
int Zone(int at, int size, int band) {
    // For a size of 100 and a band of 4, positions 0 to 3 give -1 and 96 to 99 give 1.
    if (at < band) return -1;
    return at >= size - band ? 1 : 0;
}

// The sizing border of a window with a thick frame: its sides, and along each side the stretch
// near a corner, which sizes both ways.
int SizingBorderAt(const WindowRecord& r, POINT w) {
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int corner = frame + GetSystemMetrics(SM_CYCAPTION);
    const int width = r.rect.Width();
    const int height = r.rect.Height();
    int x = Zone(w.x, width, frame);
    int y = Zone(w.y, height, frame);
    // Points off the frame leave before the wider corner band is tried, so the inside of a corner
    // does not size the window.
    if (x == 0 && y == 0) return HTNOWHERE;
    // Only the axis that missed the frame is tried again with the corner's length. In a window 200
    // wide with a frame of 4 and a caption height of 19, the point (10, 1) is on the top side; 10
    // is less than 23, so x becomes -1 and the answer is HTTOPLEFT.
    if (x == 0) x = Zone(w.x, width, corner);
    if (y == 0) y = Zone(w.y, height, corner);
    static constexpr int codes[3][3] = {{HTTOPLEFT, HTLEFT, HTBOTTOMLEFT},
                                        {HTTOP, HTNOWHERE, HTBOTTOM},
                                        {HTTOPRIGHT, HTRIGHT, HTBOTTOMRIGHT}};
    // The table is indexed by x first, so each of its rows is a column of the window, from top to
    // bottom.
    return codes[x + 1][y + 1];
}

// The system menu drops below the caption's icon; the command chosen there comes back as a
// system command.
void TrackSystemMenu(HWND window) {
    const WindowRecord* r = Live(window);
    if (!r) return;
    const RECT icon = IconBoxArea(*r);
    const POINT origin = WindowScreenOrigin(*r);
    // Without an icon box the rectangle is empty and its left is 0, which drops the menu at the
    // window's left edge.
    const POINT at{origin.x + icon.left, origin.y + CaptionArea(*r).bottom};
    const UINT chosen = UINT(TrackPopupMenu(GetSystemMenu(window, FALSE), TPM_RETURNCMD, at.x, at.y, 0, window, nullptr));
    // Zero means nothing was chosen. The window is checked again because messages are handled
    // while the menu is open, and one of them may have destroyed it.
    if (chosen && IsWindow(window)) SendMessage(window, WM_SYSCOMMAND, chosen, MAKELPARAM(at.x, at.y));
}

} // namespace

namespace wm {

// The result is in the coordinates of the rectangle passed in, and neither a menu bar nor scroll
// bars are taken off. A window at 0 that is 1000 wide, with a thick frame of 4, a caption height
// of 19 and a client edge of 2, gets a client area from 6 to 994 across that starts at 24 down.
RECT ClientArea(DWORD style, DWORD exStyle, RECT window) {
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    RECT r{window.left + frame, window.top + frame, window.right - frame, window.bottom - frame};
    // The 1 taken off here matches CaptionArea, so the client area or its edge starts right where
    // the caption ends.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += CaptionHeight(exStyle) - 1;
    const int edge = (exStyle & WS_EX_CLIENTEDGE)   ? GetSystemMetrics(SM_CXEDGE)
                     : (exStyle & WS_EX_STATICEDGE) ? 1
                                                    : 0;
    r = {r.left + edge, r.top + edge, r.right - edge, r.bottom - edge};
    // A window smaller than its frame gets an empty client area, never one of negative size.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Answers the part of the frame to repaint, or nullopt for all of it. A wParam of 1 is the
// message's own code for the whole frame, and a value that is no live region is taken the same
// way. The tests run in this order so that the pointer is followed only once it is known to be a
// GDI object.
std::optional<Region> NcPaintRegion(const WindowRecord& record, WPARAM wParam) {
    auto* region = reinterpret_cast<HRGN>(wParam);
    if (wParam == 1 || !IsGdiObject(region) || region->ObjectType() != GdiObject::Type::Region)
        return std::nullopt;
    // The shift is done on a copy, which leaves the caller's region in screen coordinates. For a
    // window at (100, 50), a region starting at (110, 60) becomes one starting at (10, 10).
    Region inWindow = region->region;
    const POINT origin = WindowScreenOrigin(record);
    inWindow.Offset(-origin.x, -origin.y);
    return inWindow;
}

// Paints from the outside inward: frame, caption, menu bar, scroll bars, then the edge around the
// client area. Without a clip the whole frame is painted.
void DrawFrame(WindowRecord& record, const std::optional<Region>& clip) {
    HDC dc = GetWindowDC(record.handle);
    if (clip) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        region->region = *clip;
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }
    RECT r{0, 0, record.rect.Width(), record.rect.Height()};
    const DWORD style = record.style;
    if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (record.exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge has already used 2 of the frame's width and BF_ADJUST has moved the
        // rectangle inside it, so single rings fill the rest: a frame of 4 needs two more.
        const int rest =
            ((style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME)) - 2;
        for (int i = 0; i < rest; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    } else if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const bool active = record.captionActive;
        RECT caption = CaptionArea(record);
        // The last row is split off for the line below the title: a caption from 4 to 22 is filled
        // to 21, and the line takes row 21.
        caption.bottom -= 1;
        FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{caption.left, caption.bottom, caption.right, caption.bottom + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
        NONCLIENTMETRICS metrics;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HFONT font = CreateFontIndirect((record.exStyle & WS_EX_TOOLWINDOW) ? metrics.lfSmCaptionFont
                                                                            : metrics.lfCaptionFont);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text{caption.left + 2, caption.top, caption.right - 2, caption.bottom};
        // The title ends before the boxes, with an ellipsis when it is cut.
        for (const CaptionBox& box : CaptionBoxes(record))
            text.right = std::min(text.right, box.rect.left - 2);
        if (const RECT close = CloseBoxArea(record); !close.IsEmpty()) text.right = std::min(text.right, close.left - 2);
        if (const RECT icon = IconBoxArea(record); !icon.IsEmpty()) {
            DrawIconEx(dc, icon.left, icon.top, CaptionIcon(record), icon.Width(), icon.Height(), 0, nullptr,
                       DI_NORMAL);
            text.left = icon.right + 2;
        }
        DrawText(dc, record.text.c_str(), -1, &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The font has to be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        if (RECT close = CloseBoxArea(record); !close.IsEmpty())
            DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        for (CaptionBox& box : CaptionBoxes(record))
            DrawFrameControl(dc, &box.rect, DFC_CAPTION, box.kind);
    }
    if (const RECT bar = MenuBarArea(record); !bar.IsEmpty()) PaintMenuBar(record.handle, dc, bar);
    DrawScrollBars(record, dc);
    // The client edge runs around the client area and the window's own scroll bars together.
    RECT client = record.client;
    for (int bar : {SB_HORZ, SB_VERT})
        if (const RECT area = ScrollBarRect(record, bar); !area.IsEmpty()) client = UnionRects(client, area);
    if (record.exStyle & WS_EX_CLIENTEDGE) {
        const int e = GetSystemMetrics(SM_CXEDGE);
        // The edge is grown outward into the width that ClientArea kept free, so it covers no
        // client pixels: a client area from 6 to 994 gets an edge from 4 to 996.
        RECT edge{client.left - e, client.top - e, client.right + e, client.bottom + e};
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    } else if (record.exStyle & WS_EX_STATICEDGE) {
        RECT edge{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1};
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    ReleaseDC(record.handle, dc);
}

// Takes a point in window coordinates. The first match wins, so the order of the tests is part of
// the result.
int HitTestFrame(const WindowRecord& r, POINT w) {
    if (!RECT{0, 0, r.rect.Width(), r.rect.Height()}.Contains(w.x, w.y)) return HTNOWHERE;
    if (r.client.Contains(w.x, w.y)) return HTCLIENT;
    if (r.style & WS_THICKFRAME)
        if (const int border = SizingBorderAt(r, w); border != HTNOWHERE) return border;
    if (CloseBoxArea(r).Contains(w.x, w.y)) return HTCLOSE;
    if (IconBoxArea(r).Contains(w.x, w.y)) return HTSYSMENU;
    for (const CaptionBox& box : CaptionBoxes(r))
        if (box.rect.Contains(w.x, w.y)) return box.hit;
    // The boxes and the icon lie inside the caption, so they have to be tested before it;
    // otherwise a press on them would start a move.
    if ((r.style & WS_CAPTION) == WS_CAPTION && CaptionArea(r).Contains(w.x, w.y)) return HTCAPTION;
    if (MenuBarArea(r).Contains(w.x, w.y)) return HTMENU;
    if (const int bar = HitTestScrollBars(r, w); bar != HTNOWHERE) return bar;
    return HTBORDER;
}

// Opposite sides share a cursor, and so do opposite corners, because they size along the same
// line.
std::uintptr_t FrameCursor(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

// The low four bits of a system command are free for details, and the hit code or sizing side is
// put there. The sizing hit codes and the WMSZ values run in the same order, so one subtraction
// converts them: HTTOPLEFT is 13, and 13 - 10 + 1 gives 4, which is WMSZ_TOPLEFT.
void StartFrameCommand(HWND window, int hit, LPARAM point) {
    const WindowRecord* r = Live(window);
    if (!r) return;
    UINT command = 0;
    if (hit == HTCAPTION)
        command = SC_MOVE | UINT(HTCAPTION);
    else if (hit == HTCLOSE)
        command = SC_CLOSE;
    else if (hit == HTSYSMENU)
        command = SC_MOUSEMENU | UINT(HTSYSMENU);
    else if (hit == HTMINBUTTON)
        command = (r->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE;
    else if (hit == HTMAXBUTTON)
        command = (r->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE;
    else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        command = SC_SIZE | UINT(hit - HTLEFT + WMSZ_LEFT);
    else if (hit == HTGROWBOX && (r->style & WS_THICKFRAME))
        command = UINT(SC_SIZE) | UINT(WMSZ_BOTTOMRIGHT);
    else if (hit == HTVSCROLL)
        command = SC_VSCROLL | UINT(HTVSCROLL);
    else if (hit == HTHSCROLL)
        command = SC_HSCROLL | UINT(HTHSCROLL);
    // A press on the menu bar opens its item directly, with no system command. The point arrives
    // in screen coordinates and is moved into the window's, in which MenuBarArea answers; a
    // negative item starts nothing.
    if (hit == HTMENU) {
        const POINT origin = WindowScreenOrigin(*r);
        const POINT at{GET_X_LPARAM(point) - origin.x, GET_Y_LPARAM(point) - origin.y};
        if (const int item = MenuBarItemAt(window, MenuBarArea(*r), at); item >= 0) TrackMenuBarItem(window, item);
        return;
    }
    // Hit codes without a command, such as HTBORDER, leave it zero and send nothing. Going through
    // a message lets the window's procedure change or refuse the command.
    if (command) SendMessage(window, WM_SYSCOMMAND, command, point);
}

void RunSystemCommand(HWND window, UINT command, LPARAM point) {
    const POINT screen{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // The mask drops the detail in the low bits: 0xF004, sizing by the top left corner, is handled
    // as SC_SIZE, 0xF000. The size and move loop still gets the unmasked command, as it needs the
    // side.
    switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
        RunSizeMoveLoop(window, command, point);
        break;
    case SC_VSCROLL:
        TrackScrollBar(window, SB_VERT, screen);
        break;
    case SC_HSCROLL:
        TrackScrollBar(window, SB_HORZ, screen);
        break;
    case SC_CLOSE:
        // This is a request only; the window's procedure decides whether the window goes.
        SendMessage(window, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_RESTORE:
        // An MDI child is minimised and maximised inside its client by its own handling.
        if (const WindowRecord* r = Live(window); r && !r->IsChild())
            ShowWindow(window, (command & 0xFFF0) == SC_MINIMIZE   ? SW_MINIMIZE
                               : (command & 0xFFF0) == SC_MAXIMIZE ? SW_MAXIMIZE
                                                                   : SW_RESTORE);
        break;
    case SC_MOUSEMENU:
        TrackSystemMenu(window);
        break;
    // Here the last parameter carries the typed character, not a screen position.
    case SC_KEYMENU:
        // A child without a bar of its own leaves the keyboard's menu to the window above it.
        if (const WindowRecord* r = Live(window); r && r->IsChild())
            SendMessage(r->parent, WM_SYSCOMMAND, command, point);
        else if (GetMenu(window))
            TrackMenuBarByKeyboard(window, char(point));
        break;
    default:
        break;
    }
}

} // namespace wm

// The rectangles are in window coordinates and hold only until the window's size or style changes.
// A dead handle gives an empty list.
std::vector<CaptionButton> GetCaptionButtons(HWND window) {
    const WindowRecord* r = Live(window);
    return r ? CaptionBoxes(*r) : std::vector<CaptionButton>{};
}

// Grows a client rectangle to the window around it by running ClientArea on a sample and adding
// the margins found. The sample is large, so the limits for tiny windows do not distort them. With
// a thick frame of 4 and a caption height of 19, {0, 0, 200, 100} becomes {-4, -22, 204, 104}.
BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD exStyle) {
    if (!r) return FALSE;
    const RECT sample{0, 0, 1000, 1000};
    const RECT client = ClientArea(style, exStyle, sample);
    r->left -= client.left;
    // The menu row is added apart because ClientArea does not count it; a menu height of 19 would
    // move that top from -22 to -41.
    r->top -= client.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    r->right += sample.right - client.right;
    r->bottom += sample.bottom - client.bottom;
    return TRUE;
}

// Answers in screen coordinates, unlike MenuBarArea. A window without a bar gives an all-zero
// rectangle, not an empty one shifted to the window's position.
RECT MenuBarRect(HWND window) {
    const WindowRecord* r = Live(window);
    if (!r) return {};
    const RECT bar = MenuBarArea(*r);
    if (bar.IsEmpty()) return {};
    const POINT origin = WindowScreenOrigin(*r);
    return OffsetRectBy(bar, origin.x, origin.y);
}

} // namespace vq
