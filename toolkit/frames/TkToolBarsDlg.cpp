/*
 * Runs the tool bar dialog over the shared base and holds the frame in customise mode while it is
 * open. OnInitDialog takes the lock, the mode and the registration, and CloseDialog gives them
 * back before ending the dialog, so a new way out has to go through it too. Switch clicks take
 * effect at once, without waiting for the dialog to close.
 */
#include "toolkit/frames/TkToolBarsDlg.h"

#include "platform/classlib/ControlBar.h"
#include "platform/gui/ControlTypes.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarSheet.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkToolBarsDlg, CDialog)

TkToolBarsDlg::TkToolBarsDlg(CWnd* parent) : CDialog(IDD_TK_TOOLBARS, parent) {}

BOOL TkToolBarsDlg::OnInitDialog() {
    // Sets m_pDialog and subclasses the list, both of which FillBarList needs.
    AttachDialog(this);
    const BOOL result = CDialog::OnInitDialog();
    CenterWindow();
    FillBarList();
    if (m_pManager) {
        m_pManager->LockFrameForCustomize();
        m_pManager->SetCustomizeMode(TRUE);
        m_pManager->SetCustomizeWindow(this);
        m_pManager->RegisterDialog(this);
    }
    return result;
}

void TkToolBarsDlg::DoDataExchange(CDataExchange* exchange) {
    ExchangeSwitches(exchange);
}

void TkToolBarsDlg::CloseDialog(int code) {
    if (m_pManager) {
        m_pManager->UnlockFrameAfterCustomize();
        m_pManager->SetCustomizeMode(FALSE);
        m_pManager->UnregisterDialog(this);
        m_pManager->SetCustomizeWindow(nullptr);
        if (code != IDCANCEL) ApplySettings();
    }
    EndDialog(code);
}

BOOL TkToolBarsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (OnBarListCommand(id, code)) return TRUE;
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TK_NEW_BAR:
            // Making a bar ends the dialog with the Customize result; a cancelled or failed
            // attempt keeps it open.
            if (NewUserBar()) CloseDialog(IDC_TK_CUSTOMIZE);
            return TRUE;
        case IDC_TK_CUSTOMIZE:
            CloseDialog(IDC_TK_CUSTOMIZE);
            return TRUE;
        case IDC_TK_TOOLTIPS:
        case IDC_TK_COOL_LOOK:
        case IDC_TK_LARGE_BUTTONS:
            // ApplySettings reads the members, so the check boxes must be copied into them first.
            UpdateData(TRUE);
            ApplySettings();
            if (m_pManager)
                m_pManager->SetToolTips(
                    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(IDC_TK_TOOLTIPS)), BM_GETCHECK, 0, 0) ==
                    BST_CHECKED);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL TkToolBarsDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_BARNOTIFY) {
        *result = OnBarListNotify(wParam, lParam);
        return TRUE;
    }
    if (message == WM_FLOATSTATUS && TkOnFloatStatus(*this, wParam, result)) return TRUE;
    // The default handling comes first, then the floating windows hear of the new state.
    if (message == WM_ACTIVATE) {
        *result = Default();
        TkTellFloatingWindows(*this, wParam);
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void TkToolBarsDlg::OnOK() {
    // CloseDialog applies the members, so the check boxes have to be read before it runs.
    UpdateData(TRUE);
    CloseDialog(IDOK);
}

void TkToolBarsDlg::OnCancel() {
    CloseDialog(IDCANCEL);
}

} // namespace vq
