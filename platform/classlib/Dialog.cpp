/*
 * Runs dialogs made from a template: Create makes one and returns, while DoModal pumps messages
 * itself until EndDialog sets m_ended or the window is gone. OnCmdMsg turns the OK and Cancel
 * commands into OnOK and OnCancel unless a handler took them first, and OnOK ends the dialog only
 * if UpdateData could save the controls. OnWndMsg also keeps the default button's id and hands
 * activation to OnActivate.
 */
#include "platform/classlib/Dialog.h"

#include "platform/classlib/DataExchange.h"
#include "platform/classlib/DialogResource.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/StandardControls.h"

#include <utility>

namespace vq {

namespace {

inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr WPARAM MSGF_DIALOGBOX = 0;

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(CDialog, CWnd)

HFONT DialogFontTemplate::Create() const {
    return CreateDialogFont(points, face.c_str(), weight, italic, charSet);
}

CDialog::CDialog(DialogTemplate dialogTemplate, CWnd* parent)
    : m_template(std::move(dialogTemplate)), m_pParentWnd(parent) {}

// A template that fails to load is not reported here: m_hasTemplate turns false, and DoModal then
// returns -1.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent) {
    auto loaded = LoadDialogTemplate(templateId);
    m_hasTemplate = loaded.has_value();
    if (loaded) m_template = std::move(*loaded);
}

// A zero id or a null parent keeps what the constructor was given.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (templateId) {
        auto loaded = LoadDialogTemplate(templateId);
        m_hasTemplate = loaded.has_value();
        if (loaded) m_template = std::move(*loaded);
    }
    if (parent) m_pParentWnd = parent;
    return m_hasTemplate ? CreateDlgIndirect(m_template, m_pParentWnd) : FALSE;
}

int CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
    // Climbs to the top of the parent chain, so that disabling one window blocks everything inside
    // it.
    while (owner && ::vq::GetParent(owner))
        owner = ::vq::GetParent(owner);
    // An owner that was already disabled, say by another modal dialog, must stay so afterwards.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    // Reset before the window is created, since OnInitDialog may already call EndDialog; the loop
    // is then never entered.
    m_ended = false;
    m_result = -1;
    BOOL focusFirst = FALSE;
    if (m_hasTemplate && CreateFromTemplate(m_template, owner, false, &focusFirst)) {
        ShowWindow(m_hWnd, SW_SHOW);
        // The first tab stop gets the focus unless OnInitDialog placed it itself.
        if (focusFirst)
            if (HWND first = GetNextDlgTabItem(m_hWnd, 0, FALSE)) SetFocus(first);
        // Asked to end from outside (the program is stopped), it ends as its Cancel would.
        const ModalLoop loop([window = m_hWnd] { ::vq::PostMessage(window, WM_COMMAND, IDCANCEL, 0); });
        bool idle = true;
        MSG msg;
        // The dialog also ends when its window goes without EndDialog, as it does with its owner.
        while (!m_ended && m_hWnd) {
            // The owner hears of idleness once each time the queue runs empty; after that
            // GetMessage may block. Its handler may end the dialog, so the loop condition is
            // tested again first.
            if (idle && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
                if (owner) ::vq::SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(m_hWnd));
                idle = false;
                continue;
            }
            if (!GetMessage(&msg, 0, 0, 0)) {
                // The program is ending: the quit message stays for the loop outside.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            // The dialog's windows see their own messages first, as they do under the
            // application's loop; the dialog's keyboard handling comes last.
            const bool inside = msg.hwnd == m_hWnd || ::vq::IsChild(m_hWnd, msg.hwnd);
            if (!(inside ? WalkPreTranslateTree(m_hWnd, &msg) : PreTranslateMessage(&msg))) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            idle = !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        }
    }
    // The owner comes back before the dialog goes, so the focus can return to it.
    if (disableOwner) EnableWindow(owner, TRUE);
    if (m_hWnd) DestroyWindow();
    if (owner) SetActiveWindow(owner);
    return m_result;
}

// Only records the outcome. DoModal destroys the window once the current message is done, so the
// calling handler can still use the controls.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Keys alone go to the dialog's keyboard handling; other messages are left to normal dispatch.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return IsDialogMessage(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    if (code != CN_COMMAND || (id != UINT(IDOK) && id != UINT(IDCANCEL))) return FALSE;
    // With info set the caller only asks whether a handler exists, so nothing may run.
    if (info) return TRUE;
    id == UINT(IDOK) ? OnOK() : OnCancel();
    return TRUE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case DM_GETDEFID:
        *result = LRESULT(MAKELPARAM(int(m_defaultId), int(DC_HASDEFID)));
        return TRUE;
    case DM_SETDEFID:
        m_defaultId = UINT(wParam);
        *result = TRUE;
        return TRUE;
    case WM_INITDIALOG:
        *result = OnInitDialog();
        return TRUE;
    case WM_NEXTDLGCTL:
        NextDlgCtl(m_hWnd, wParam, lParam);
        *result = 0;
        return TRUE;
    // Closing the window counts as Cancel, so an override of OnCancel covers both.
    case WM_CLOSE:
        OnCancel();
        *result = 0;
        return TRUE;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != WA_INACTIVE);
        *result = 0;
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

// Remembers the focused control when the dialog is deactivated and gives it the focus again on
// activation. A control that has since gone, been hidden or been disabled is replaced by the first
// tab stop, or by the dialog itself if there is none.
void CDialog::OnActivate(bool active) {
    const HWND focus = ::vq::GetFocus();
    const bool inside = focus && ::vq::IsChild(m_hWnd, focus);
    if (!active) {
        if (inside) m_focusControl = focus;
        return;
    }
    if (inside) return;
    HWND control = m_focusControl && ::vq::IsChild(m_hWnd, m_focusControl) && IsWindowVisible(m_focusControl) &&
                           IsWindowEnabled(m_focusControl)
                       ? m_focusControl
                       : GetNextDlgTabItem(m_hWnd, 0, FALSE);
    ::vq::SetFocus(control ? control : m_hWnd);
}

} // namespace vq
