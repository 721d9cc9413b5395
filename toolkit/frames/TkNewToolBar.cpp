/*
 * Runs the dialog that asks for a tool bar name, checking the edit field once at the start and
 * again after each change.
 */
#include "toolkit/frames/TkNewToolBar.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/ControlTypes.h"
#include "toolkit/frames/TkToolBarsBase.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkNewToolBar, CDialog)

TkNewToolBar::TkNewToolBar(CWnd* parent) : CDialog(IDD_TK_NEW_TOOLBAR, parent) {}

BOOL TkNewToolBar::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    // No change message has to arrive first: an empty field disables OK from the start.
    OnNameChange();
    return result;
}

void TkNewToolBar::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_TK_NEW_NAME, m_strName);
}

BOOL TkNewToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_TK_NEW_NAME && HIWORD(wParam) == EN_CHANGE) {
        OnNameChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void TkNewToolBar::OnNameChange() {
    const HWND edit = ::vq::GetDlgItem(m_hWnd, int(IDC_TK_NEW_NAME));
    char text[1024];
    const int length = ::vq::GetWindowText(edit, text, int(sizeof text));
    // Setting the text may report another change; that nested call finds the length at the limit
    // and stops there.
    if (length > kMaxBarNameLength) {
        text[kMaxBarNameLength] = '\0';
        ::vq::SetWindowText(edit, text);
    }
    EnableWindow(::vq::GetDlgItem(m_hWnd, IDOK), length > 0);
}

} // namespace vq
