/*
 * Lets the user change a proposed interface name and closes with OK only once the field holds
 * text.
 */
#include "shell/CDlg_AssignAdapterNew.h"

#include "platform/classlib/DataExchange.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

constexpr int kNameLength = 32;

} // namespace

CDlg_AssignAdapterNew::CDlg_AssignAdapterNew(std::string name, CWnd* parent)
    : HelpDialog(UINT(IDD_ASSIGN_ADAPTER_NEW), parent), m_Name(std::move(name)) {}

BOOL CDlg_AssignAdapterNew::OnInitDialog() {
    HelpDialog::OnInitDialog();
    // EM_LIMITTEXT restricts typing, not text set by code, so a longer proposal would not be cut
    // here.
    if (const HWND edit = ::vq::GetDlgItem(m_hWnd, IDC_ADAPTER_NEW_NAME))
        ::vq::SendMessage(edit, EM_LIMITTEXT, kNameLength, 0);
    return TRUE;
}

void CDlg_AssignAdapterNew::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_ADAPTER_NEW_NAME, m_Name);
}

void CDlg_AssignAdapterNew::OnOK() {
    // UpdateData must come first: it brings the field into m_Name, which the empty test then
    // reads.
    if (!UpdateData(TRUE) || m_Name.empty()) return;
    EndDialog(IDOK);
}

} // namespace vq
