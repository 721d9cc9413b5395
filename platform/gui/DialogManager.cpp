/*
 * Gives a dialog its keyboard behaviour and the sizes its layout is measured in. IsDialogMessage
 * is the entry for messages: it asks the focused control which keys it wants, then moves the
 * focus, sends the dialog a WM_COMMAND or passes the message on to be dispatched. The searches for
 * a tab stop, a group member or a mnemonic list the windows afresh on each call and share one
 * wrapping search, so no state is kept here between calls. Focus changes go through one helper
 * that also keeps the default-button look in step.
 */
#include "platform/gui/DialogManager.h"

#include "platform/gui/Gdi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace vq {

namespace {

std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> out;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

DWORD StyleOf(HWND window) {
    return DWORD(GetWindowLongPtr(window, GWL_STYLE));
}

bool IsControlParent(HWND window) {
    return (DWORD(GetWindowLongPtr(window, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT) != 0;
}

bool Usable(HWND window) {
    return IsWindowVisible(window) && IsWindowEnabled(window);
}

// The dialog's controls in Tab order: a usable child dialog is replaced by its own controls.
void AppendControls(HWND parent, std::vector<HWND>& out) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // A hidden or disabled child dialog stays in the list as a single entry, which keeps its
        // own controls out of the order.
        if (IsControlParent(child) && Usable(child))
            AppendControls(child, out);
        else
            out.push_back(child);
    }
}

std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    AppendControls(dialog, out);
    return out;
}

// The window that holds the control's group: the dialog, or the child dialog nearest the control.
HWND Container(HWND dialog, HWND window) {
    // The walk goes upwards, so with nested child dialogs the innermost one is found first.
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent))
        if (parent == dialog || IsControlParent(parent)) return parent;
    return dialog;
}

// The control of the order that holds the window (the window itself, or one of its ancestors).
HWND ControlOf(const std::vector<HWND>& order, HWND window) {
    for (; window; window = GetParent(window))
        if (std::find(order.begin(), order.end(), window) != order.end()) return window;
    return 0;
}

// The direct child of the container that holds the window.
HWND DialogChild(HWND container, HWND window) {
    // Ends as null when the window does not lie below the container.
    while (window && GetParent(window) != container)
        window = GetParent(window);
    return window;
}

// The next window after `from` (in the direction) that qualifies, wrapping round once.
template <typename Pred> HWND Step(const std::vector<HWND>& order, HWND from, BOOL previous, Pred qualifies) {
    const int n = int(order.size());
    if (n == 0) return 0;
    // A start that is not in the list leaves this at -1; the search then begins at the first entry
    // going forward, or at the last going back.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[std::size_t(i)] == from) at = i;
    // Running k up to n tests the start itself last, so a lone qualifying window is its own
    // successor.
    for (int k = 1; k <= n; ++k) {
        const int base = at < 0 ? (previous ? n : -1) : at;
        // The remainder of a negative number is negative in C++, hence the added n: from 0
        // backwards among 3, -1 % 3 is -1, plus 3 gives index 2.
        const int i = ((base + (previous ? -k : k)) % n + n) % n;
        if (qualifies(order[std::size_t(i)])) return order[std::size_t(i)];
    }
    return 0;
}

// The message goes along so that the control can answer for this very key; no control means no
// special wishes.
LRESULT DialogCode(HWND control, MSG* msg) {
    return control ? SendMessage(control, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
}

// Looks to the dialog like a click on the control: the id is in the low word and BN_CLICKED in the
// high word.
void Command(HWND dialog, int id, HWND control) {
    SendMessage(dialog, WM_COMMAND, WPARAM(MAKELPARAM(id, BN_CLICKED)), LPARAM(control));
}

int DefaultId(HWND dialog) {
    // The high word tells a real answer from a dialog that ignores the message: 0x534B0005 means
    // id 5, while 0 falls back to IDOK.
    const LRESULT result = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(std::uintptr_t(result)) == DC_HASDEFID ? int(LOWORD(std::uintptr_t(result))) : IDOK;
}

// The character after a single "&" in the text, lower-cased; 0 when there is none.
char Mnemonic(HWND window) {
    char text[256] = {};
    GetWindowText(window, text, int(sizeof text));
    for (const char* p = text; *p; ++p)
        if (*p == '&') {
            // A doubled "&" is a literal one, so both characters are skipped: "Cut && &Paste"
            // yields 'p'.
            if (p[1] == '&') {
                ++p;
                continue;
            }
            // The cast keeps characters above 127 from reaching tolower as negative values, which
            // it does not accept.
            return char(std::tolower(static_cast<unsigned char>(p[1])));
        }
    return 0;
}

// Moves the focus; a push button that takes it takes the default look, which goes back to the
// dialog's default button when the focus moves to anything else.
void FocusControl(HWND dialog, HWND control) {
    SetFocus(control);
    const bool push =
        (SendMessage(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    // When the dialog has no control with the default id this is null, and the loop below only
    // takes the default look away.
    const HWND chosen = push ? control : GetDlgItem(dialog, DefaultId(dialog));
    for (HWND child : Children(dialog)) {
        // Each button's present look is read first, so BM_SETSTYLE goes only to buttons whose look
        // has to change.
        const LRESULT code = SendMessage(child, WM_GETDLGCODE, 0, 0);
        if (child == chosen && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        if (child != chosen && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

bool HandleMnemonic(HWND dialog, HWND focus, char key) {
    const std::vector<HWND> order = Controls(dialog);
    const char wanted = char(std::tolower(static_cast<unsigned char>(key)));
    // The search starts after the focused control, so pressing a key shared by several controls
    // steps through them in turn.
    const HWND hit = Step(order, ControlOf(order, focus), FALSE,
                          [&](HWND w) { return IsWindowVisible(w) && Mnemonic(w) == wanted; });
    if (!hit) return false;
    if (SendMessage(hit, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
        // A label gives the focus to the control that follows it.
        const HWND next =
            Step(order, hit, FALSE, [](HWND w) { return Usable(w) && (StyleOf(w) & WS_TABSTOP); });
        if (next) FocusControl(dialog, next);
        return true;
    }
    // A greyed control still uses up the key: it gets neither focus nor click, and no later
    // control with the same letter is tried.
    if (!IsWindowEnabled(hit)) return true;
    FocusControl(dialog, hit);
    if (SendMessage(hit, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) SendMessage(hit, BM_CLICK, 0, 0);
    return true;
}

} // namespace

void FocusDlgControl(HWND dialog, HWND control) {
    if (control && (control == dialog || IsChild(dialog, control))) FocusControl(dialog, control);
}

DWORD GetDialogBaseUnits() {
    return DWORD(MAKELPARAM(8, 16));
}

SIZE GetFontBaseUnits(HFONT font) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    GetTextExtentPoint32(dc, letters, 52, &extent);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The old font goes back before the context is released, so the caller's font does not stay
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    // Width over 52 letters, rounded to the nearest in two steps: 390 / 26 is 15, and (15 + 1) / 2
    // gives 8 for an average of 7.5.
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

HFONT CreateDialogFont(int points, const char* face, int weight, bool italic, std::uint8_t charSet) {
    HDC screen = GetDC(0);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    // The height is negative because GDI reads that as character height rather than cell height.
    // For 8 points at 96 dpi, (768 + 36) / 72 gives 11, stored as -11.
    LOGFONT lf;
    // Points to a character height in pixels, rounded to the nearest.
    lf.lfHeight = -(points * pixelsPerInch + 36) / 72;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charSet;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(lf);
}

RECT DialogUnitsToPixels(SIZE baseUnits, const RECT& units) {
    // Adding half the divisor rounds to the nearest: 5 units at a base width of 7 are (35 + 2) / 4
    // = 9 pixels. The four numbers are converted independently.
    const auto h = [&](int u) { return (u * baseUnits.cx + 2) / 4; };
    const auto v = [&](int u) { return (u * baseUnits.cy + 4) / 8; };
    return {h(units.left), v(units.top), h(units.right), v(units.bottom)};
}

BOOL HandleDlgMnemonic(HWND dialog, HWND focus, char key) {
    return HandleMnemonic(dialog, focus, key);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> order = Controls(dialog);
    // The focus may be in a window inside a control, so the control that holds it is looked up
    // first. Without one, the first tab stop is returned, or the last going back.
    return Step(order, ControlOf(order, control), previous,
                [](HWND w) { return Usable(w) && (StyleOf(w) & WS_TABSTOP); });
}

void NextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target = 0;
    // The low word of lParam decides how wParam is read: as a window handle, or as the direction
    // flag.
    if (LOWORD(std::uintptr_t(lParam)))
        target = HWND(wParam);
    else
        target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    if (target && (target == dialog || IsChild(dialog, target))) FocusControl(dialog, target);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const HWND container = Container(dialog, control);
    const std::vector<HWND> all = Children(container);
    const HWND from = DialogChild(container, control);
    std::size_t at = 0;
    while (at < all.size() && all[at] != from)
        ++at;
    // Nothing in the container holds the window, so there is no group to move in.
    if (at == all.size()) return 0;
    // Widens from the control to its group. With children A, B, C, D and WS_GROUP on A and D,
    // starting at B gives first 0 and last 3: the group is A, B, C, and the step after C returns
    // to A.
    std::size_t first = at;
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP))
        --first;
    // Starts one past the control, since its own WS_GROUP opens this group rather than ending it.
    std::size_t last = at + 1;
    while (last < all.size() && !(StyleOf(all[last]) & WS_GROUP))
        ++last;
    const std::vector<HWND> group(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last));
    return Step(group, from, previous, Usable);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    const HWND focus = msg->hwnd;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        const LRESULT code = DialogCode(focus, msg);
        const bool all = (code & DLGC_WANTALLKEYS) != 0;
        const auto key = int(msg->wParam);
        const bool down = msg->message == WM_KEYDOWN;
        // Tab, Enter and Escape have the same number as virtual key and as character, so one test
        // covers both messages. Only the key press acts; the character is swallowed.
        if (key == VK_TAB && !all && !(code & DLGC_WANTTAB)) {
            if (down)
                if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0))
                    FocusControl(dialog, next);
            return TRUE;
        }
        // Limited to key presses because the arrow codes are ordinary characters in WM_CHAR:
        // VK_LEFT equals '%' and VK_DOWN equals '('.
        if (down && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && !all &&
            !(code & DLGC_WANTARROWS)) {
            if (HWND next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP)) {
                FocusControl(dialog, next);
                const DWORD type = StyleOf(next) & BS_TYPEMASK;
                // An automatic radio button is clicked as well, so the choice follows the arrows;
                // other controls only get the focus.
                if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) && type == BS_AUTORADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        if (key == VK_RETURN && !all) {
            if (down) {
                const bool pushButton = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
                // A focused push button is pressed by Enter itself; from another control the key
                // goes to the dialog's default id.
                const int id = pushButton ? GetDlgCtrlID(focus) : DefaultId(dialog);
                // If no control has the id, the command is still sent, with a null handle, so a
                // dialog without an OK button can be confirmed.
                const HWND button = GetDlgItem(dialog, id);
                // A greyed default button is not pressed by Enter either.
                if (!button || IsWindowEnabled(button)) Command(dialog, id, button);
            }
            return TRUE;
        }
        if (key == VK_ESCAPE && !all) {
            if (down) Command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return TRUE;
        }
    }
    // A letter that no control claims falls through and is dispatched like other messages.
    if (msg->message == WM_SYSCHAR && HandleMnemonic(dialog, focus, char(msg->wParam))) return TRUE;
    // Keys handled above return before this point, so they are not translated into characters.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

} // namespace vq
