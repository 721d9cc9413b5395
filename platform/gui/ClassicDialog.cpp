/*
 * Runs modal dialogs on the window layer: Run disables the owner, Create makes the window and lets
 * the subclass fill it through Build, and RunLoop handles messages until End is called or the
 * window goes. Run then enables the owner, destroys the window and returns the result. The window
 * finds its object through GWLP_USERDATA, set at WM_NCCREATE and cleared at WM_NCDESTROY together
 * with m_window. Messages pass from Procedure to Handle, which offers them to the subclass's
 * Message first and then calls hooks such as Command, Notify and Paint.
 */
#include "platform/gui/ClassicDialog.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/SystemColours.h"

#include <algorithm>
#include <vector>

namespace vq {

namespace {

inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr WPARAM MSGF_DIALOGBOX = 0;
// The style of the program's own dialog templates: a modal frame with a caption and a close box.
inline constexpr DWORD DS_MODALFRAME = 0x80;
// Used both to create the window and to work out its outer size in ResizeClient; if the two
// differed, the client area would come out wrong.
inline constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The font every dialog template of the program names.
inline constexpr int kFontPoints = 8;
inline constexpr const char* kFontFace = "MS Sans Serif";

constexpr const char* kPaneClass = "VqDialogPane";

bool IsKeyMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// A dialog is placed over the window that owns it at the top: a child's frame or dialog.
HWND TopLevel(HWND window) {
    // Disabling just a child would leave the rest of its frame open to input while the dialog
    // runs. Zero stays zero.
    while (window && (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

RECT Screen() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace

void CentreOver(HWND window, HWND around) {
    RECT own;
    GetWindowRect(window, &own);
    const RECT screen = Screen();
    RECT centre = screen;
    // A hidden window gives no useful place, so the screen stands in for it.
    if (around && IsWindowVisible(around)) GetWindowRect(around, &centre);
    // Over an owner from 100 to 500, a dialog 200 wide goes to (100 + 500 - 200) / 2 = 200. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires:
    // a dialog wider than the screen starts at the left edge.
    const std::int32_t x = std::clamp<std::int32_t>((centre.left + centre.right - own.Width()) / 2, screen.left,
                                                    std::max(screen.left, screen.right - own.Width()));
    const std::int32_t y = std::clamp<std::int32_t>((centre.top + centre.bottom - own.Height()) / 2, screen.top,
                                                    std::max(screen.top, screen.bottom - own.Height()));
    SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ClassicDialog::ClassicDialog(std::string caption, SIZE size) : m_caption(std::move(caption)), m_size(size) {}

ClassicDialog::~ClassicDialog() {
    // Run has normally destroyed the window already. At this point the subclass is gone, so
    // messages sent during the destruction reach only this class's own hooks. The font goes last
    // because the controls were given it.
    if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
    if (m_font) DeleteObject(m_font);
}

const char* ClassicDialog::ClassName() {
    // Both classes are registered once, at the first call, and the outcome is remembered: after a
    // failure every later call answers null.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &ClassicDialog::Procedure;
        wc.hCursor = LoadCursor(IDC_ARROW);
        // A class background may be a system colour's index plus one in place of a brush; the one
        // keeps index 0 apart from "no brush".
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
        wc.lpszClassName = "VqClassicDialog";
        WNDCLASS pane;
        pane.lpfnWndProc = &ClassicDialog::PaneProcedure;
        pane.hCursor = LoadCursor(IDC_ARROW);
        pane.lpszClassName = kPaneClass;
        return RegisterClass(wc) && RegisterClass(pane);
    }();
    return registered ? "VqClassicDialog" : nullptr;
}

int ClassicDialog::Run(HWND owner) {
    m_owner = TopLevel(owner);
    m_ended = false;
    // The answer when the window cannot be made or goes away without End.
    m_result = IDCANCEL;
    const HWND focus = GetFocus();
    // An owner that was already disabled, say by an outer dialog, is not enabled again afterwards.
    const bool disableOwner = m_owner && IsWindowEnabled(m_owner);
    if (disableOwner) EnableWindow(m_owner, FALSE);
    if (Create(m_owner)) RunLoop(m_owner);
    // The owner comes back before the dialog goes, so the focus can return to it.
    if (disableOwner) EnableWindow(m_owner, TRUE);
    // Zero when the window has already gone, for instance together with its owner.
    if (m_window) DestroyWindow(m_window);
    if (m_owner && IsWindow(m_owner)) SetActiveWindow(m_owner);
    // After the activation, so the control that had the focus gets it back whatever activating the
    // owner chose.
    if (focus && IsWindow(focus)) SetFocus(focus);
    return m_result;
}

bool ClassicDialog::Create(HWND owner) {
    RegisterStandardControls();
    if (!ClassName()) return false;
    // The font is kept until the destructor, so a second Run reuses it. The base units below come
    // from it and have to be known before Pixels is called.
    if (!m_font) m_font = CreateDialogFont(kFontPoints, kFontFace);
    m_baseUnits = GetFontBaseUnits(m_font);
    // Made with no size and not yet visible. Passing this lets WM_NCCREATE set m_window, so the
    // calls below can rely on it.
    const HWND window = CreateWindowEx(0, ClassName(), m_caption.c_str(), kStyle, 0, 0, 0, 0, owner, 0, this);
    if (!window) return false;
    const RECT client = Pixels({0, 0, m_size.cx, m_size.cy});
    ResizeClient({client.Width(), client.Height()});
    const HWND first = Build();
    // The window may be destroyed while Build runs. It is shown only once the controls exist, so
    // it never appears half made.
    if (!m_window) return false;
    ShowWindow(m_window, SW_SHOW);
    if (const HWND focus = first ? first : GetNextDlgTabItem(m_window, 0, FALSE)) FocusDlgControl(m_window, focus);
    return true;
}

void ClassicDialog::RunLoop(HWND owner) {
    // Asked to end from outside (the program is stopped), it ends as its Cancel would; the posted
    // message wakes a loop that waits.
    const ModalLoop loop([this] {
        m_result = IDCANCEL;
        m_ended = true;
        if (m_window) PostMessage(m_window, WM_NULL, 0, 0);
    });
    bool idle = true;
    MSG msg;
    // The dialog also ends when its window goes without End, as it does with its owner.
    while (!m_ended && m_window) {
        // Tells the owner once each time the queue runs empty: idle turns false, the next pass
        // goes straight to GetMessage and waits there, and the peek at the end of the loop sets
        // idle again when nothing is left.
        if (idle && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (owner) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(m_window));
            idle = false;
            continue;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The program is ending: the quit message stays for the loop outside.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // Only keys meant for the dialog or its children get the dialog keys; everything else,
        // including messages for other windows of the thread, is dispatched as usual.
        const bool inside = m_window && (msg.hwnd == m_window || IsChild(m_window, msg.hwnd));
        if (inside && IsKeyMessage(msg.message)) {
            // The key goes to one of these two and is not dispatched here as well, which would
            // deliver it twice.
            if (!PreTranslate(msg)) IsDialogMessage(m_window, &msg);
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        idle = !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
    }
}

// Only marks the end, so it may be called from inside any handler: the window still exists until
// the loop has returned to Run.
void ClassicDialog::End(int code) {
    m_result = code;
    m_ended = true;
}

// An override that does not pass IDCANCEL on here takes over what the Cancel button does.
void ClassicDialog::Command(int id, int, HWND) {
    if (id == IDCANCEL) Cancel();
}

LRESULT ClassicDialog::Notify(const NMHDR&) {
    return 0;
}

void ClassicDialog::Paint(HDC) {}

void ClassicDialog::PaintPane(int, HDC, const RECT&) {}

bool ClassicDialog::PreTranslate(const MSG& msg) {
    // A letter typed on a button is its mnemonic, as Alt with it is anywhere in the dialog.
    if (msg.message != WM_CHAR || msg.wParam <= ' ') return false;
    const LRESULT code = SendMessage(msg.hwnd, WM_GETDLGCODE, 0, 0);
    // Controls that want characters, such as edit fields, keep their letters.
    if (!(code & DLGC_BUTTON) || (code & DLGC_WANTCHARS)) return false;
    // The letter counts as taken even when no control has it as its mnemonic.
    HandleDlgMnemonic(m_window, msg.hwnd, char(msg.wParam));
    return true;
}

void ClassicDialog::Cancel() {
    End(IDCANCEL);
}

bool ClassicDialog::Message(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

HWND ClassicDialog::Add(const char* className, const char* text, int id, DWORD style, RECT units, DWORD exStyle) {
    return AddAt(className, text, id, style, Pixels(units), exStyle);
}

HWND ClassicDialog::AddAt(const char* className, const char* text, int id, DWORD style, RECT r, DWORD exStyle) {
    // The id takes the place of the menu handle, as is usual for child windows. The control is
    // handed the dialog's font but does not own it.
    const HWND control = CreateWindowEx(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                        r.Width(), r.Height(), m_window, std::uintptr_t(id), nullptr);
    if (control) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
}

HWND ClassicDialog::AddPane(int id, RECT pixels, DWORD style) {
    return AddAt(kPaneClass, "", id, style, pixels);
}

HWND ClassicDialog::Item(int id) const {
    return GetDlgItem(m_window, id);
}

RECT ClassicDialog::Pixels(RECT units) const {
    return DialogUnitsToPixels(m_baseUnits, units);
}

void ClassicDialog::SetDefault(int id) {
    // The id is remembered even if no such button exists yet, but the look goes only to buttons
    // already made, so Build should call this after adding them.
    m_default = id;
    for (HWND child = GetWindow(m_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LRESULT code = SendMessage(child, WM_GETDLGCODE, 0, 0);
        const bool wanted = GetDlgCtrlID(child) == id;
        // Only push buttons whose look has to change get a new style, which leaves at most one of
        // them default.
        if (wanted && (code & DLGC_UNDEFPUSHBUTTON)) SendMessage(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        if (!wanted && (code & DLGC_DEFPUSHBUTTON)) SendMessage(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

void ClassicDialog::ResizeClient(SIZE pixels) {
    RECT outer{0, 0, pixels.cx, pixels.cy};
    // The rectangle's left and top turn negative as the frame is added around the client area, so
    // only its width and height are used.
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    SetWindowPos(m_window, 0, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Centre();
}

void ClassicDialog::Centre() {
    CentreOver(m_window, m_owner);
}

std::string ClassicDialog::Text(int id) const {
    const HWND control = Item(id);
    // The zeroed buffer, one longer than the text, yields an empty string when nothing is copied
    // into it.
    std::vector<char> text(std::size_t(GetWindowTextLength(control)) + 1, '\0');
    GetWindowText(control, text.data(), int(text.size()));
    return text.data();
}

void ClassicDialog::SetText(int id, const std::string& text) {
    SetWindowText(Item(id), text.c_str());
}

LRESULT ClassicDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* dialog = static_cast<ClassicDialog*>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
        dialog->m_window = window;
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(dialog));
    }
    auto* dialog = reinterpret_cast<ClassicDialog*>(GetWindowLongPtr(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no object and get the
    // default handling.
    if (!dialog) return DefWindowProc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(window, GWLP_USERDATA, 0);
        // This ends RunLoop when the window goes without End and keeps Run from destroying it a
        // second time. The subclass's Message does not see WM_NCDESTROY.
        dialog->m_window = 0;
        return DefWindowProc(window, message, wParam, lParam);
    }
    return dialog->Handle(message, wParam, lParam);
}

LRESULT ClassicDialog::PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing is erased, so PaintPane has to cover the pane's whole client area.
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // A pane is a direct child of the dialog's window, whose user data holds the object.
    // BeginPaint and EndPaint run even without one, or the area would stay invalid and WM_PAINT
    // would keep coming.
    auto* dialog = reinterpret_cast<ClassicDialog*>(GetWindowLongPtr(GetParent(window), GWLP_USERDATA));
    if (dialog) {
        RECT client;
        GetClientRect(window, &client);
        HGDIOBJ oldFont = SelectObject(dc, dialog->m_font);
        dialog->PaintPane(GetDlgCtrlID(window), dc, client);
        SelectObject(dc, oldFont);
    }
    EndPaint(window, &ps);
    return 0;
}

LRESULT ClassicDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (Message(message, wParam, lParam, result)) return result;
    switch (message) {
    case DM_GETDEFID:
        // The id goes in the low word, the flag that there is one in the high word.
        return LRESULT(MAKELPARAM(m_default, int(DC_HASDEFID)));
    case DM_SETDEFID:
        SetDefault(int(wParam));
        return TRUE;
    case WM_NEXTDLGCTL:
        NextDlgCtl(m_window, wParam, lParam);
        return 0;
    case WM_COMMAND:
        Command(LOWORD(std::uintptr_t(wParam)), HIWORD(std::uintptr_t(wParam)), HWND(lParam));
        return 0;
    case WM_NOTIFY:
        return Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE:
        // The default handling would destroy the window at once; Cancel ends the loop and lets a
        // subclass refuse.
        Cancel();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_window, &ps);
        HGDIOBJ oldFont = SelectObject(dc, m_font);
        Paint(dc);
        SelectObject(dc, oldFont);
        EndPaint(m_window, &ps);
        return 0;
    }
    default:
        return DefWindowProc(m_window, message, wParam, lParam);
    }
}

} // namespace vq
