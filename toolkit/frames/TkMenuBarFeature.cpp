/*
 * Makes tool bar buttons act as a menu bar by joining frame messages, hook procedures and a loop
 * that shows popups one after another. The plug-in's OnWndMsg and PreTranslateMessage pass frame
 * input to TkMenuBarMessages, and a drop notification from the bar ends in HandleDropRequest,
 * which blocks while the popup is open. During that time, and in keyboard menu mode, the hooks
 * find the current object through one shared TrackingState. Moves to a neighbouring menu are
 * posted to the host rather than made inside a hook, so the menu loop handles the key first.
 */
#include "toolkit/frames/TkMenuBarFeature.h"

#include "platform/gui/Menu.h"
#include "platform/gui/RegisteredMessage.h"
#include "platform/gui/SystemColours.h"
#include "toolkit/frames/TkMenuBar.h"

#include <cwctype>
#include <utility>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkMenuBarFeature, TkBmpMenuPlugIn)

namespace {

// What the hooks need, shared by every menu bar of the program.
struct TrackingState {
    // Last screen position seen by either mouse path. Windows can send WM_MOUSEMOVE without any
    // motion, for instance when a popup appears under the pointer, and comparing with this drops
    // such messages.
    POINT lastMouse{0, 0};
    // Window of the bar whose popup is being tracked, 0 otherwise. A nonzero value tells
    // HandleDropRequest that it has been entered from inside its own tracking loop.
    HWND openBar = 0;
    // Not owned. It is set when keyboard menu mode begins and around each popup; the hooks pass
    // everything on while it is null.
    TkMenuBarMessages* active = nullptr;
    HHOOK filterHook = nullptr;
    HHOOK keyboardHook = nullptr;
    HHOOK mouseHook = nullptr;
    // TRUE just while TrackSystemMenu has its popup up, so that a click on the frame's icon counts
    // as a click on the open menu's owner.
    BOOL systemMenu = FALSE;
    // A single slot for the request that came while a popup was open. A later request replaces an
    // earlier one that has not been taken up.
    std::optional<TkMenuDropRequest> pending;
};

TrackingState& State() {
    static TrackingState state;
    return state;
}

// Bit 31 of a keyboard hook's lParam is the transition state, set when the key goes up.
constexpr LPARAM kKeyReleased = LPARAM(1u << 31);

// Ten consecutive messages, from WM_NCMOUSEMOVE (0x00A0) to WM_NCMBUTTONDBLCLK (0x00A9).
bool IsNonClientMouse(UINT message) {
    return message >= WM_NCMOUSEMOVE && message <= WM_NCMOUSEMOVE + 9;
}

// The screen point of a mouse message: non-client messages carry it, client ones carry the
// window's own coordinates.
POINT ScreenPointOf(const MSG& msg) {
    // The signed macros matter here: monitors to the left of or above the primary one have
    // negative coordinates.
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (!IsNonClientMouse(msg.message) && msg.hwnd) ClientToScreen(msg.hwnd, &p);
    return p;
}

// Serves keyboard menu mode: real motion may change the hot button, and a button press ends the
// mode. The event is passed on in either case, so the click still reaches its target.
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    TrackingState& s = State();
    // Copied first, because closing the menus below can remove this hook and clear the shared
    // field before CallNextHookEx needs it.
    const HHOOK self = s.mouseHook;
    if (code == HC_ACTION && s.active) {
        const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        const UINT message = UINT(wParam);
        if (message == WM_MOUSEMOVE && info && (info->pt.x != s.lastMouse.x || info->pt.y != s.lastMouse.y)) {
            s.lastMouse = info->pt;
            s.active->TrackMouse(info->pt);
        } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                   message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN) {
            s.active->CloseMenus();
        }
    }
    return CallNextHookEx(self, code, wParam, lParam);
}

// Keeps the keyboard to the menu bar during keyboard menu mode. Returning TRUE swallows a key, so
// the focused window receives nothing that is typed, even when no menu matches it.
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    TrackingState& s = State();
    const HHOOK self = s.keyboardHook;
    if (code != HC_ACTION || !s.active) return CallNextHookEx(self, code, wParam, lParam);
    const int key = int(wParam & 0xFF);
    // Alt has to pass, as its release is what PreTranslateKey uses to leave the mode again.
    if (key == VK_MENU) return CallNextHookEx(self, code, wParam, lParam);
    // Releases are swallowed without acting, so that one keystroke acts on the press alone.
    if (lParam & kKeyReleased) return TRUE;
    TkMenuBarMessages* active = s.active;
    switch (key) {
    case VK_ESCAPE:
        active->CloseMenus();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        active->PostMenuMove(key == VK_RIGHT ? 1 : 0);
        break;
    case VK_DOWN:
        active->OpenHotMenu();
        break;
    default: {
        // Other keys are dressed up as the SC_KEYMENU command, the form in which PreTranslateKey
        // accepts a mnemonic without Alt being held.
        MSG msg{};
        msg.message = WM_SYSCOMMAND;
        msg.wParam = SC_KEYMENU;
        msg.lParam = LPARAM(key);
        active->PreTranslateKey(msg);
        break;
    }
    }
    return TRUE;
}

// Sees messages inside the modal loop of a popup, which fetches them itself and so bypasses
// PreTranslateMessage. TRUE withholds the message from the menu loop.
LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    TrackingState& s = State();
    const HHOOK self = s.filterHook;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code != MSGF_MENU || !msg || !s.active) return CallNextHookEx(self, code, wParam, lParam);
    TkMenuBarMessages* active = s.active;
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (s.systemMenu && active->OnSystemIconClick(*msg)) return TRUE;
        break;
    case WM_KEYDOWN:
        // The arrow key is not swallowed. The menu loop gets it first, and if it uses the key
        // itself, for example to open a submenu, the resulting WM_MENUSELECT makes OnMenuMove drop
        // the posted move.
        if (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT) active->PostMenuMove(msg->wParam == VK_RIGHT ? 1 : 0);
        break;
    case WM_SYSKEYDOWN:
        // Alt pressed inside a popup counts as used, so releasing it does not start keyboard menu
        // mode.
        if (msg->wParam == VK_MENU) active->NoteAltUsed();
        break;
    default:
        break;
    }
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN) {
        const POINT p = ScreenPointOf(*msg);
        if (msg->message == WM_MOUSEMOVE && p.x == s.lastMouse.x && p.y == s.lastMouse.y) return TRUE;
        s.lastMouse = p;
        // Compares the topmost window at the point, so a popup that covers part of the bar keeps
        // its own mouse input.
        if (s.openBar && WindowFromPoint(p) == s.openBar) {
            if (auto* bar = dynamic_cast<TkCustomToolBar*>(CWnd::FromHandlePermanent(s.openBar))) {
                // The bar gets a copy in screen coordinates whatever kind of message came in; the
                // original stays unchanged for the next hook and the menu loop.
                MSG screen = *msg;
                screen.lParam = MAKELPARAM(p.x, p.y);
                if (bar->FilterMenuModeMessage(screen)) return TRUE;
            }
        }
    }
    return CallNextHookEx(self, code, wParam, lParam);
}

} // namespace

UINT TkMenuBarMessages::GetMenuProdMessage() {
    static const UINT message = RegisterWindowMessage("WM_TK_MENUPROD");
    return message;
}

BOOL TkMenuBarMessages::IsPopupOpen() {
    return State().openBar != 0;
}

BOOL TkMenuBarMessages::AreKeyboardAndMouseHooked() {
    return State().keyboardHook && State().mouseHook;
}

BOOL TkMenuBarMessages::IsMessageFilterHooked() {
    return State().filterHook != nullptr;
}

TkMenuBarMessages* TkMenuBarMessages::GetActiveObject() {
    return State().active;
}

TkMenuBarMessages::~TkMenuBarMessages() {
    TrackingState& s = State();
    // Hooks and records belong to the active object, so the end of any other frame must leave them
    // running.
    if (s.active != this) return;
    // The frame went in keyboard menu mode or with a popup open: nothing may report to it now.
    if (s.keyboardHook) UnhookWindowsHookEx(std::exchange(s.keyboardHook, nullptr));
    if (s.mouseHook) UnhookWindowsHookEx(std::exchange(s.mouseHook, nullptr));
    if (s.filterHook) UnhookWindowsHookEx(std::exchange(s.filterHook, nullptr));
    s.active = nullptr;
    s.openBar = 0;
    s.systemMenu = FALSE;
    s.pending.reset();
}

HWND TkMenuBarMessages::HostHandle() {
    CWnd* host = GetHostWindow();
    return host ? host->m_hWnd : 0;
}

// The flag is cleared before posting, so that only a selection made between now and the arrival of
// the message can cancel the move.
void TkMenuBarMessages::PostMenuMove(int direction) {
    m_bItemSelected = FALSE;
    m_nMoveDirection = direction;
    PostMessage(HostHandle(), GetMenuProdMessage(), 0, 0);
}

// Ends keyboard mode and an open popup independently. The popup is closed through WM_CANCELMODE to
// the host, which makes the menu loop return.
LRESULT TkMenuBarMessages::CloseMenus() {
    if (m_pMenuBar && m_pMenuBar->IsMenuMode()) m_pMenuBar->EndMenuMode();
    if (State().openBar) return SendMessage(HostHandle(), WM_CANCELMODE, 0, 0);
    return 0;
}

void TkMenuBarMessages::SwitchMenu(UINT menuId) {
    if (m_pMenuBar) m_pMenuBar->SwitchMenu(menuId);
}

void TkMenuBarMessages::OpenHotMenu() {
    if (!m_pMenuBar || !m_pMenuBar->IsMenuMode()) return;
    // Read before the mode ends, since ending it may change the selection. A negative index stands
    // for the system menu.
    const int index = m_pMenuBar->m_nMenuSel;
    m_pMenuBar->EndMenuMode();
    if (index < 0)
        OpenSystemMenu();
    else
        m_pMenuBar->PressMenuButton(index);
}

void TkMenuBarMessages::TrackMouse(POINT screen) {
    if (!m_pMenuBar || !m_pMenuBar->m_hWnd) return;
    ScreenToClient(m_pMenuBar->m_hWnd, &screen);
    // In keyboard menu mode the pointer over a menu button makes it the hot one.
    const int index = m_pMenuBar->ButtonFromPoint(screen.x, screen.y, nullptr);
    const TkStdBtn* button = m_pMenuBar->GetButtonAt(index);
    // Comparing with the current selection avoids beginning the mode again for each small motion
    // over the same button.
    if (button && (button->m_nKind == TKBK_MENU || button->m_nKind == TKBK_SYSMENU) &&
        index != m_pMenuBar->m_nMenuSel && m_pMenuBar->IsMenuMode())
        m_pMenuBar->BeginMenuMode(index);
}

BOOL TkMenuBarMessages::OnSystemIconClick(const MSG& msg) {
    HWND host = HostHandle();
    RECT r;
    if (!host || !GetWindowRect(host, &r)) return FALSE;
    // A sizing border lies outside the icon, so the rectangle is shrunk by it first. With a window
    // left of 100, a border of 4 and SM_CXSIZE of 18, the icon spans 104 to 121.
    if (GetWindowLongPtr(host, GWL_STYLE) & WS_THICKFRAME)
        r = RECT{r.left + GetSystemMetrics(SM_CXFRAME), r.top + GetSystemMetrics(SM_CYFRAME),
                 r.right - GetSystemMetrics(SM_CXFRAME), r.bottom - GetSystemMetrics(SM_CYFRAME)};
    const RECT icon{r.left, r.top, r.left + GetSystemMetrics(SM_CXSIZE) - 1, r.top + GetSystemMetrics(SM_CYSIZE)};
    const POINT p = ScreenPointOf(msg);
    if (!icon.Contains(p.x, p.y)) return FALSE;
    // Posted, not sent, because this runs inside the filter hook of the very menu that is to
    // close.
    PostMessage(host, WM_CANCELMODE, 0, 0);
    if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK) {
        HMENU menu = GetSystemMenu(host, FALSE);
        // A double click runs the system menu's default command. It is posted behind the cancel
        // message, so the menu is told to close before the command arrives.
        UINT command = GetMenuDefaultItem(menu, FALSE, 0);
        if (command == UINT(-1)) command = SC_CLOSE;
        PostMessage(host, WM_SYSCOMMAND, command, 0);
    }
    return TRUE;
}

// Opens the popup at the button's lower left corner in screen coordinates and returns when it has
// closed, so the message filter lives just as long as the popup. Without TPM_RETURNCMD the chosen
// item reaches the host as WM_COMMAND.
void TkMenuBarMessages::TrackButtonMenu(TkMenuBar* bar, HMENU menu, const TkMenuDropRequest& request) {
    if (!menu || !bar) return;
    RECT r = bar->GetButtonRect(request.buttonIndex);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ClientToScreen(bar->m_hWnd, &topLeft);
    ClientToScreen(bar->m_hWnd, &bottomRight);
    TPMPARAMS params;
    params.rcExclude = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    HookMessageFilter(TRUE);
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, topLeft.x, bottomRight.y, HostHandle(), &params);
    HookMessageFilter(FALSE);
}

void TkMenuBarMessages::TrackSystemMenu(CWnd* window, HMENU menu, const TkMenuDropRequest&) {
    if (!menu || !window) return;
    RECT w;
    GetWindowRect(window->m_hWnd, &w);
    TPMPARAMS params;
    params.rcExclude.left = w.left + GetSystemMetrics(SM_CXFRAME);
    params.rcExclude.right = params.rcExclude.left + GetSystemMetrics(SM_CXSIZE);
    params.rcExclude.top = w.top + GetSystemMetrics(SM_CYFRAME);
    params.rcExclude.bottom = params.rcExclude.top + GetSystemMetrics(SM_CYSIZE);
    HookMessageFilter(TRUE);
    State().systemMenu = TRUE;
    // TPM_RETURNCMD hands the choice back instead of sending WM_COMMAND, because system menu
    // commands must travel as WM_SYSCOMMAND. Zero means that nothing was chosen.
    const UINT command = UINT(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RETURNCMD, params.rcExclude.left,
                                               params.rcExclude.bottom, window->m_hWnd, &params));
    State().systemMenu = FALSE;
    if (command) PostMessage(window->m_hWnd, WM_SYSCOMMAND, command, 0);
    HookMessageFilter(FALSE);
}

void TkMenuBarMessages::HookMessageFilter(BOOL on) {
    TrackingState& s = State();
    if (on && !s.filterHook)
        s.filterHook = SetWindowsHookEx(WH_MSGFILTER, FilterHook, nullptr, 0);
    else if (!on && s.filterHook)
        UnhookWindowsHookEx(std::exchange(s.filterHook, nullptr));
}

void TkMenuBarMessages::HookKeyboardAndMouse(BOOL on) {
    TrackingState& s = State();
    if (on) {
        // Just the empty slots are filled, so a repeated begin notification does not install a
        // second hook and lose the first handle.
        if (!s.keyboardHook) s.keyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
        if (!s.mouseHook) s.mouseHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
    } else if (s.keyboardHook && s.mouseHook) {
        UnhookWindowsHookEx(std::exchange(s.keyboardHook, nullptr));
        UnhookWindowsHookEx(std::exchange(s.mouseHook, nullptr));
    }
}

// Must accept exactly the characters on which MnemonicOrSystemMenu acts, since PreTranslateKey
// removes a queued character on this answer. The caller has checked m_pMenuBar.
bool TkMenuBarMessages::OpensMenu(char32_t character) const {
    return character == U' ' || character == U'-' ||
           m_pMenuBar->FindMnemonic(char32_t(std::towlower(wint_t(character)))) >= 0;
}

// Writes to used only when something opens, so the caller must set it to FALSE beforehand.
void TkMenuBarMessages::MnemonicOrSystemMenu(char32_t character, BOOL* used) {
    if (character == U' ' || character == U'-') {
        if (m_pMenuBar->IsMenuMode()) m_pMenuBar->EndMenuMode();
        m_bSelectFirst = TRUE;
        OpenSystemMenu();
        *used = TRUE;
        return;
    }
    const int index = m_pMenuBar->FindMnemonic(char32_t(std::towlower(wint_t(character))));
    if (index < 0) return;
    // Set before the button is pressed, because WM_INITMENUPOPUP, which reads it, arrives while
    // the popup opens.
    m_bSelectFirst = TRUE;
    m_pMenuBar->PressMenuButton(index);
    *used = TRUE;
}

// Returns TRUE when the key is consumed. Besides Alt itself it takes Alt with another key and the
// SC_KEYMENU command, which also carries keys from KeyboardHook.
BOOL TkMenuBarMessages::PreTranslateKey(const MSG& msg) {
    if (!m_pMenuBar || !m_pMenuBar->m_hWnd) return FALSE;
    if (msg.message == WM_SYSKEYUP && msg.wParam == VK_MENU) {
        if (!m_bAltUsed) {
            if (m_pMenuBar->IsMenuMode())
                m_pMenuBar->EndMenuMode();
            else
                m_pMenuBar->BeginMenuMode(m_pMenuBar->GetFirstMenuButton());
        }
        m_bAltUsed = FALSE;
        // Consumed even when Alt was used, as default processing would otherwise start the
        // system's own menu mode.
        return TRUE;
    }
    // Bit 30 tells that the key was down already; auto-repeat of a held Alt must not clear
    // m_bAltUsed.
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU && !(msg.lParam & (1 << 30))) {
        // A fresh Alt press: nothing has used it yet.
        m_bAltUsed = FALSE;
        return FALSE;
    }
    // The system uses the low four bits of the command itself, hence the mask: 0xF102 becomes
    // 0xF100, SC_KEYMENU. A zero lParam means that no character came with it.
    if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_KEYMENU && msg.lParam) {
        BOOL used = FALSE;
        MnemonicOrSystemMenu(char32_t(msg.lParam), &used);
        return TRUE;
    }
    // F10 also arrives as WM_SYSKEYDOWN without Alt, so the state of Alt is asked for; a negative
    // value means down.
    if (msg.message == WM_SYSKEYDOWN && msg.wParam != VK_MENU && GetKeyState(VK_MENU) < 0) {
        // Alt served another key: its release opens nothing.
        m_bAltUsed = TRUE;
        const int key = int(msg.wParam & 0xFF);
        // Letter and digit key codes equal their upper-case characters: Alt+F gives 0x46, 'F',
        // which is lowered to 'f' for the mnemonic search.
        const char32_t character = key == VK_SPACE ? U' ' : key == 0xBD ? U'-' : char32_t(key);
        // The key's character is queued behind it already; a key that opens a menu must not
        // reach that menu's loop a second time as the mnemonic of one of its items.
        if (OpensMenu(character)) {
            MSG queued;
            PeekMessage(&queued, 0, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE);
        }
        BOOL used = FALSE;
        MnemonicOrSystemMenu(character, &used);
        return used;
    }
    return FALSE;
}

void TkMenuBarMessages::OpenSystemMenu() {
    if (!m_pMenuBar || !m_pMenuBar->m_hWnd) return;
    m_pMenuBar->CancelMenuButton();
    // The 0 and -1 are what HandleDropRequest recognises as the system menu, so this path shares
    // the handover from an open popup.
    m_pMenuBar->SendNotify(TKN_DROPMENU, nullptr, 0, -1);
}

LRESULT TkMenuBarMessages::OnMenuSelect() {
    if (m_pMenuBar) m_bItemSelected = TRUE;
    return 0;
}

// Handles the posted move. In keyboard mode just the hot button changes; with a popup open,
// pressing the next button makes HandleDropRequest swap popups. Having no next button leads to the
// system menu.
LRESULT TkMenuBarMessages::OnMenuMove() {
    if (!m_pMenuBar || m_bItemSelected) return 0;
    m_bSelectFirst = TRUE;
    const int next = m_pMenuBar->GetNextMenuButton(m_nMoveDirection == 1);
    if (m_pMenuBar->IsMenuMode()) {
        if (next >= 0) m_pMenuBar->BeginMenuMode(next);
        // No popup opens in this mode, so the flag must not linger for a later one.
        m_bSelectFirst = FALSE;
    } else if (next < 0) {
        OpenSystemMenu();
    } else {
        m_pMenuBar->PressMenuButton(next);
    }
    return 0;
}

LRESULT TkMenuBarMessages::OnInitMenuPopup() {
    if (m_pMenuBar && m_bSelectFirst) {
        // The posted Down key is read by the menu loop once the popup is up and selects its first
        // item. Clearing the flag keeps submenus from getting one too.
        PostMessage(HostHandle(), WM_KEYDOWN, VK_DOWN, 0);
        m_bSelectFirst = FALSE;
    }
    return 0;
}

LRESULT TkMenuBarMessages::OnSysCommand(UINT command, LPARAM) {
    // The low bits hold the hit-test code, so the whole value is compared: 0xF090 with HTSYSMENU
    // (3) gives 0xF093.
    if (!m_pMenuBar || command != (SC_MOUSEMENU | UINT(HTSYSMENU))) return 0;
    OpenSystemMenu();
    return TRUE;
}

LRESULT TkMenuBarMessages::OnNcActivate(BOOL active) {
    if (m_pMenuBar && !active) CloseMenus();
    return 0;
}

LRESULT TkMenuBarMessages::OnBarNotify(UINT, const NMHDR* header, LRESULT* result) {
    if (!m_pMenuBar || !header || header->hwndFrom != m_pMenuBar->m_hWnd) return FALSE;
    // The larger structure is read just for the drop codes below.
    const auto* notify = reinterpret_cast<const TkToolBarNotify*>(header);
    switch (header->code) {
    case TKN_MENUMODEBEGIN:
        // Set before the hooks go in, since they ignore input without an active object.
        State().active = this;
        HookKeyboardAndMouse(TRUE);
        *result = TRUE;
        return TRUE;
    case TKN_MENUMODEEND:
        HookKeyboardAndMouse(FALSE);
        *result = TRUE;
        return TRUE;
    case TKN_DROPMENU:
    case TKN_DROPNOMENU: {
        TkMenuDropRequest request;
        request.code = header->code;
        request.buttonIndex = notify->nIndex;
        // TKN_DROPNOMENU leaves the menu at 0, and HandleDropRequest then closes an open popup
        // without opening another.
        if (header->code == TKN_DROPMENU) {
            request.menu = notify->lParam1;
            request.item = notify->lParam2;
        }
        *result = HandleDropRequest(request);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Shows popups in a loop rather than nested. If Right is pressed in one popup, the next button's
// request re-enters here, finds openBar set, cancels the popup, stores itself and returns. The
// outer call's tracking then ends, and its loop takes up the stored request.
LRESULT TkMenuBarMessages::HandleDropRequest(TkMenuDropRequest request) {
    TrackingState& s = State();
    HWND host = HostHandle();
    while (true) {
        HMENU menu = nullptr;
        bool system = false;
        if (request.code == TKN_DROPMENU) {
            if (request.menu && request.item >= 0) {
                menu = reinterpret_cast<HMENU>(
                    SendMessage(host, TkMDIFrameWnd::GetMenuMessage(), WPARAM(request.menu), request.item));
            } else if (request.menu) {
                menu = reinterpret_cast<HMENU>(request.menu);
            } else {
                menu = GetSystemMenu(host, FALSE);
                // GMDI_USEDISABLED also counts a disabled default item, so SC_CLOSE is set just
                // where no default exists at all.
                if (menu && GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED) == UINT(-1))
                    SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
                system = true;
            }
            if (menu && !IsMenu(menu)) menu = nullptr;
        }
        if (s.openBar) {
            // The open popup closes first and hands over to this request once it has.
            SendMessage(host, WM_CANCELMODE, 0, 0);
            // The request is kept, not the handle; the outer loop looks the menu up again.
            if (menu) s.pending = request;
            return TRUE;
        }
        s.active = this;
        s.openBar = m_pMenuBar->m_hWnd;
        if (system)
            TrackSystemMenu(GetHostWindow(), menu, request);
        else
            TrackButtonMenu(m_pMenuBar, menu, request);
        s.openBar = 0;
        s.active = nullptr;
        if (!s.pending) break;
        // Taken out by value: a request made while its popup is open fills the slot again.
        request = *std::exchange(s.pending, std::nullopt);
    }
    // Checked again because the bar may have lost its window while the popup ran.
    if (m_pMenuBar && m_pMenuBar->m_hWnd) m_pMenuBar->CancelMenuButton();
    return TRUE;
}

// The plug-in.

TkMenuBarFeature::~TkMenuBarFeature() = default;

BOOL TkMenuBarFeature::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_bAttached) return FALSE;
    if (message == GetMenuProdMessage()) {
        *result = OnMenuMove();
        return TRUE;
    }
    switch (message) {
    case WM_MENUSELECT:
        if (OnMenuSelect()) m_bHandled = TRUE;
        break;
    case WM_INITMENUPOPUP:
        if (TkMenuBarMessages::OnInitMenuPopup()) m_bHandled = TRUE;
        break;
    case WM_SYSCOMMAND:
        if (OnSysCommand(UINT(wParam), lParam)) {
            m_bHandled = TRUE;
            *result = 0;
            return TRUE;
        }
        break;
    case WM_NCACTIVATE:
        if (OnNcActivate(BOOL(wParam))) {
            m_bHandled = TRUE;
            *result = TRUE;
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        if (OnBarNotify(UINT(wParam), reinterpret_cast<const NMHDR*>(lParam), result)) {
            m_bHandled = TRUE;
            return TRUE;
        }
        break;
    default:
        break;
    }
    // The base class may overwrite m_bHandled, so the earlier value is kept and merged in
    // afterwards.
    const BOOL handledBefore = m_bHandled;
    const BOOL answer = TkBmpMenuPlugIn::OnWndMsg(message, wParam, lParam, result);
    m_bHandled = m_bHandled || handledBefore;
    return answer;
}

BOOL TkMenuBarFeature::PreTranslateMessage(MSG* msg) {
    if (msg && PreTranslateKey(*msg)) return TRUE;
    return TkBmpMenuPlugIn::PreTranslateMessage(msg);
}

TkDefaultPlugInFactory& TkDefaultPlugInFactory::Instance() {
    static TkDefaultPlugInFactory factory;
    return factory;
}

// The caller owns the result, while the feature merely points to the bar. A null or different
// menuBar fails the cast and falls through to the bitmap choice, which may yield null.
std::unique_ptr<TkWndPlugIn> TkDefaultPlugInFactory::CreateFramePlugIn(CFrameWnd&, TkMenuBarLink* menuBar,
                                                                       BOOL bitmapMenus) {
    if (auto* bar = dynamic_cast<TkMenuBar*>(menuBar)) {
        auto feature = std::make_unique<TkMenuBarFeature>();
        feature->SetMenuBar(bar);
        return feature;
    }
    if (bitmapMenus) return std::make_unique<TkBmpMenuPlugIn>(TRUE);
    return nullptr;
}

} // namespace vq
