/*
 * Implements the window procedure behind a button control: it keeps a small record of state per
 * window, turns mouse, keyboard and BM_ messages into changes of that record, and repaints from
 * it. Input goes through SetPushed for the pushed look and, when a press counts, through Click,
 * which updates the check and sends BN_CLICKED to the parent. Painting gathers what it needs into
 * a ButtonPaint and then picks a painter by type, except for owner-drawn buttons, whose parent
 * draws them on WM_DRAWITEM. The record appears with a window's first message and is erased at
 * WM_NCDESTROY.
 */
#include "platform/gui/Button.h"

#include "platform/gui/ControlFont.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/FrameControl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"
#include "platform/gui/WindowStates.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace vq {

namespace {

// A press in progress is either the mouse's (tracking, until the release or the loss of the
// capture) or the space bar's (spaceDown, until the key-up or the loss of focus). Both show
// through the one BST_PUSHED bit.
struct ButtonState {
    UINT state = 0; // BST_* bits
    bool tracking = false;
    bool spaceDown = false;
};

// The state of every button window; a button lives on the GUI thread only.
std::unordered_map<HWND, ButtonState>& States() {
    return WindowStates<ButtonState>();
}

// Read from the window's style each time, so a BM_SETSTYLE takes effect at once. The type is a
// number within the mask, not a set of flags, and has to be compared with ==.
DWORD TypeOf(HWND window) {
    return DWORD(GetWindowLongPtr(window, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsPush(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// The coordinates are signed: while the mouse is captured the pointer may be left of or above the
// window, and x comes out as -3, not 65533.
bool Inside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    return client.Contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// The control's id travels in the low word and the code in the high word. The send returns only
// after the parent has handled it, and the parent may destroy the button meanwhile, so callers
// touch neither the window nor its state afterwards.
void Notify(HWND window, UINT code) {
    const int id = GetDlgCtrlID(window);
    SendMessage(GetParent(window), WM_COMMAND, WPARAM(MAKELPARAM(id, int(code))), LPARAM(window));
}

// Does nothing when the look is already right, so mouse moves and repeated key-downs cause no
// repaint.
void SetPushed(HWND window, ButtonState& s, bool pushed) {
    if (((s.state & BST_PUSHED) != 0) == pushed) return;
    s.state = pushed ? s.state | BST_PUSHED : s.state & ~BST_PUSHED;
    InvalidateRect(window, nullptr, FALSE);
}

// The radio buttons of the window's group lose their check: the group runs from the nearest
// sibling at or before the window that starts one (WS_GROUP) to the next one that does.
void UncheckOthersOfGroup(HWND window) {
    HWND first = window;
    // With A (WS_GROUP), B, C and then D (WS_GROUP), a click on C walks back over B to A; the loop
    // below then clears A and B and stops at D. With no WS_GROUP before the window, the group
    // starts at the first sibling.
    while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP))
        if (HWND previous = GetWindow(first, GW_HWNDPREV))
            first = previous;
        else
            break;
    for (HWND other = first; other; other = GetWindow(other, GW_HWNDNEXT)) {
        // The first window usually carries WS_GROUP itself, so it must not end the walk it starts.
        if (other != first && (GetWindowLongPtr(other, GWL_STYLE) & WS_GROUP)) break;
        // Asking for the dialog code leaves labels, check boxes and other controls within the
        // group alone. BM_SETCHECK only changes the look, so the parent gets no BN_CLICKED for the
        // buttons that lose their check.
        if (other != window && (SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// What the user's click does before the parent hears of it: auto check boxes toggle, auto radio
// buttons check themselves and uncheck the rest of their group.
void Click(HWND window, ButtonState& s) {
    // The check changes before the parent is told, so a parent that asks with BM_GETCHECK while
    // handling BN_CLICKED reads the new value. Plain BS_CHECKBOX and BS_RADIOBUTTON keep their
    // check here; it changes only through BM_SETCHECK.
    const DWORD type = TypeOf(window);
    if (type == BS_AUTOCHECKBOX) s.state ^= BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        s.state |= BST_CHECKED;
        UncheckOthersOfGroup(window);
    }
    if (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) InvalidateRect(window, nullptr, FALSE);
    Notify(window, BN_CLICKED);
}

// Translates the BST_ bits into the ODS_ bits an owner-drawer expects. The struct lives on this
// stack frame, which is enough because SendMessage returns only after the parent has drawn.
void SendDrawItem(HWND window, HDC dc, UINT action, const ButtonState& s) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(GetDlgCtrlID(window));
    item.itemAction = action;
    if (s.state & BST_PUSHED) item.itemState |= ODS_SELECTED;
    if (s.state & BST_FOCUS) item.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(window)) item.itemState |= ODS_DISABLED;
    item.hwndItem = window;
    item.hDC = dc;
    GetClientRect(window, &item.rcItem);
    SendMessage(GetParent(window), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

std::string TextOf(HWND window) {
    // One character more than the text, for the terminator GetWindowText writes; the resize then
    // drops it. "OK" needs a buffer of 3 and ends up with length 2.
    std::string text(std::size_t(GetWindowTextLength(window)) + 1, '\0');
    text.resize(std::size_t(GetWindowText(window, text.data(), int(text.size()))));
    return text;
}

// The check box's square and the radio button's circle.
constexpr int kIndicatorSide = 13;
// Between the indicator and its label.
constexpr int kLabelGap = 4;
// The group box's line runs through the middle of its title, which starts this far in.
constexpr int kGroupTitleInset = 8;
// Both are measured from the top of the client area: the frame starts 6 down, behind a title strip
// 14 high.
constexpr int kGroupLineTop = 6;
constexpr int kGroupTitleHeight = 14;
constexpr int kFocusInset = 4;

// Everything a button's look depends on, gathered before anything is drawn.
struct ButtonPaint {
    DWORD type = 0;
    UINT state = 0;
    bool enabled = true;
    std::string text;
    RECT client{};
    HFONT font = nullptr;
};

// The state is copied, so the painters work from this record and the device context alone.
ButtonPaint PreparePaint(HWND window, const ButtonState& s) {
    ButtonPaint p;
    p.type = TypeOf(window);
    p.state = s.state;
    p.enabled = IsWindowEnabled(window) != FALSE;
    p.text = TextOf(window);
    GetClientRect(window, &p.client);
    p.font = DrawingFont(window);
    return p;
}

// A disabled label is embossed: its highlight one pixel down and right, the shadow over it.
void PaintLabel(HDC dc, const ButtonPaint& p, RECT r, UINT format) {
    if (p.enabled) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawText(dc, p.text.c_str(), -1, &r, format);
        return;
    }
    RECT raised{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(dc, p.text.c_str(), -1, &raised, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawText(dc, p.text.c_str(), -1, &r, format);
}

void PaintPush(HDC dc, const ButtonPaint& p) {
    RECT edge = p.client;
    if (p.type == BS_DEFPUSHBUTTON) {
        FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The edge moves inside the dark frame of a default button instead of covering it.
        edge = {edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
    const bool pushed = (p.state & BST_PUSHED) != 0;
    // BF_ADJUST shrinks the rectangle to what lies inside the edge. A default button of 75 by 23
    // goes from (1,1,74,22) to (3,3,72,20); when pushed, the label's rectangle moves to
    // (4,4,73,21) and is cut back to (4,4,72,20).
    DrawEdge(dc, &edge, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The label stays on the face: a long one is cut at the edge, not drawn over it.
    RECT face = edge;
    if (pushed) face = {face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
    face = IntersectRects(face, edge);
    PaintLabel(dc, p, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (p.state & BST_FOCUS) {
        // Taken from the client area and not from the face, so the focus rectangle stays put while
        // the label moves with a press.
        RECT focus{p.client.left + kFocusInset, p.client.top + kFocusInset, p.client.right - kFocusInset,
                   p.client.bottom - kFocusInset};
        DrawFocusRect(dc, &focus);
    }
}

void PaintGroupBox(HDC dc, const ButtonPaint& p) {
    RECT frame{p.client.left, p.client.top + kGroupLineTop, p.client.right, p.client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    RECT title{p.client.left + kGroupTitleInset, p.client.top, p.client.right, p.client.top + kGroupTitleHeight};
    // The title's own width of face hides the line behind it.
    RECT behind = title;
    // DT_CALCRECT only measures: it sets the rectangle's right and bottom and draws nothing.
    DrawText(dc, p.text.c_str(), -1, &behind, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    // A title 40 pixels wide spans 8 to 48 and clears 7 to 49, one pixel of air on each side, but
    // never past the title's own right limit.
    behind = {behind.left - 1, title.top, std::min(behind.right + 1, title.right), title.bottom};
    // Without the test an empty title would still cut the two margin pixels out of the line.
    if (!p.text.empty()) FillRect(dc, &behind, GetSysColorBrush(COLOR_BTNFACE));
    PaintLabel(dc, p, title, DT_LEFT | DT_SINGLELINE);
}

// Types that are not radio buttons get the square of a check box.
UINT IndicatorState(const ButtonPaint& p) {
    const bool radio = p.type == BS_RADIOBUTTON || p.type == BS_AUTORADIOBUTTON;
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (p.state & BST_CHECKED) state |= DFCS_CHECKED;
    if (p.state & BST_PUSHED) state |= DFCS_PUSHED;
    if (!p.enabled) state |= DFCS_INACTIVE;
    return state;
}

void PaintCheck(HDC dc, const ButtonPaint& p) {
    // Centres the indicator vertically: in a client area 20 high it starts at (20 - 13) / 2 = 3
    // and ends at 16.
    const int top = p.client.top + (p.client.Height() - kIndicatorSide) / 2;
    RECT box{p.client.left, top, p.client.left + kIndicatorSide, top + kIndicatorSide};
    DrawFrameControl(dc, &box, DFC_BUTTON, IndicatorState(p));
    RECT label = p.client;
    label.left = box.right + kLabelGap;
    PaintLabel(dc, p, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (p.state & BST_FOCUS) {
        RECT focus = label;
        // The focus rectangle takes its width from the measured text and its height from the
        // label's area, so it hugs a short label.
        DrawText(dc, p.text.c_str(), -1, &focus, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
        focus = {focus.left - 1, label.top + 1, focus.right + 1, label.bottom - 1};
        DrawFocusRect(dc, &focus);
    }
}

void PaintOwn(HDC dc, const ButtonPaint& p) {
    HGDIOBJ oldFont = SelectObject(dc, p.font);
    SetBkMode(dc, TRANSPARENT);
    // WM_ERASEBKGND erases nothing, so the whole client area has to be filled here before the
    // painters run.
    FillRect(dc, &p.client, GetSysColorBrush(COLOR_BTNFACE));
    if (IsPush(p.type))
        PaintPush(dc, p);
    else if (p.type == BS_GROUPBOX)
        PaintGroupBox(dc, p);
    else
        PaintCheck(dc, p);
    SelectObject(dc, oldFont);
}

// UncheckOthersOfGroup finds radio buttons by this answer, and a dialog moves the default look by
// the DEFPUSHBUTTON and UNDEFPUSHBUTTON flags. An owner-drawn button answers with neither, so its
// type is not overwritten when the default changes.
LRESULT DialogCode(HWND window) {
    switch (TypeOf(window)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

} // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creates the record if there is none. A reference into an unordered_map survives insertions,
    // so s stays good while nested messages add other buttons; only erasing this window's own
    // entry ends it.
    ButtonState& s = States()[window];
    switch (message) {
    case WM_NCCREATE:
        // A group box surrounds sibling controls, so it is made transparent whatever extended
        // style its creator passed. This happens at creation only; BM_SETSTYLE does not touch the
        // extended style.
        if (TypeOf(window) == BS_GROUPBOX)
            SetWindowLongPtr(window, GWL_EXSTYLE, GetWindowLongPtr(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_NCDESTROY:
        // From here on s refers to nothing, so only the window handle may be used.
        States().erase(window);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(window);
    case WM_ERASEBKGND:
        // Claims the background as erased, which avoids a flash before WM_PAINT fills it. For an
        // owner-drawn button the parent's drawing has to cover the whole rectangle.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (TypeOf(window) == BS_OWNERDRAW)
            SendDrawItem(window, dc, ODA_DRAWENTIRE, s);
        else
            PaintOwn(dc, PreparePaint(window, s));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so quick clicks are not
    // lost.
    case WM_LBUTTONDBLCLK:
        if (TypeOf(window) == BS_GROUPBOX) return 0;
        SetCapture(window);
        if (GetFocus() != window) SetFocus(window);
        s.tracking = true;
        SetPushed(window, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking && GetCapture() == window) SetPushed(window, s, Inside(window, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s.tracking || GetCapture() != window) return 0;
        // Read before SetPushed clears the bit it depends on.
        const bool clicked = (s.state & BST_PUSHED) && Inside(window, lParam);
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it brings finds no press to
        // cancel. Click comes last, when the button is at rest and the mouse is free for whatever
        // the parent does.
        s.tracking = false;
        SetPushed(window, s, false);
        ReleaseCapture();
        if (clicked) Click(window, s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the press is dropped without a click.
        if (s.tracking && HWND(lParam) != window) {
            s.tracking = false;
            SetPushed(window, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        // A space during a mouse press is ignored, so the two presses do not share the pushed
        // look.
        if (wParam == VK_SPACE && !s.tracking) {
            s.spaceDown = true;
            SetPushed(window, s, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.spaceDown) {
            s.spaceDown = false;
            SetPushed(window, s, false);
            Click(window, s);
        }
        return 0;
    case WM_SETFOCUS:
        s.state |= BST_FOCUS;
        if (TypeOf(window) == BS_OWNERDRAW) {
            HDC dc = GetDC(window);
            SendDrawItem(window, dc, ODA_FOCUS, s);
            ReleaseDC(window, dc);
        } else {
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_KILLFOCUS:
        s.state &= ~BST_FOCUS;
        // The key-up will go to another window, so the press is cancelled here without a click.
        if (s.spaceDown) {
            s.spaceDown = false;
            SetPushed(window, s, false);
        }
        if (TypeOf(window) == BS_OWNERDRAW) {
            // Drawers that XOR their focus rectangle only draw it with ODS_FOCUS, so the full
            // redraw that follows is what takes it away.
            HDC dc = GetDC(window);
            SendDrawItem(window, dc, ODA_FOCUS, s);
            ReleaseDC(window, dc);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
    case WM_SETTEXT: {
        // The default handling runs first, so the repaint already finds the new text or enabled
        // state.
        const LRESULT result = DefWindowProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    case WM_SETFONT:
        return SetDrawnControlFont(window, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(window));
    case BM_GETSTATE:
        return LRESULT(s.state);
    case BM_SETSTATE:
        SetPushed(window, s, wParam != 0);
        return 0;
    case BM_GETCHECK:
        return LRESULT(s.state & BST_CHECKED);
    case BM_SETCHECK:
        // Any value other than BST_CHECKED clears the check. The rest of a radio group is left as
        // it is and the parent is not told; both belong to Click.
        s.state = (s.state & ~BST_CHECKED) | (wParam == BST_CHECKED ? BST_CHECKED : 0);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        // Only the type bits are replaced: 0x50010000 with a wParam of 1 becomes 0x50010001,
        // keeping the child, visible and tab stop bits.
        const DWORD style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
        SetWindowLongPtr(window, GWL_STYLE,
                         std::intptr_t((style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK)));
        if (lParam) InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Acts like a finished click, including the toggle of the automatic types, but without
        // focus, capture or a pushed look.
        Click(window, s);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace vq
