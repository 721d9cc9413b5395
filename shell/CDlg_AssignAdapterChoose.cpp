/*
 * Offers the model's networks that have no adapter and hands back the chosen one by name. The name
 * stays empty unless OK finds a selection.
 */
#include "shell/CDlg_AssignAdapterChoose.h"

#include "config/CCfgNet.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

namespace vq {

CDlg_AssignAdapterChoose::CDlg_AssignAdapterChoose(const COstrelixSystemDoc& doc, CWnd* parent)
    : HelpDialog(UINT(IDD_ASSIGN_ADAPTER_CHOOSE), parent), m_Doc(doc) {}

BOOL CDlg_AssignAdapterChoose::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const HWND combo = ::vq::GetDlgItem(m_hWnd, IDC_ADAPTER_CHOOSE_LIST);
    if (!combo) return TRUE;
    int position = 0;
    for (const auto& network : m_Doc.GetNetworks()) {
        if (network->GetAdapterIndex() == -1 && !network->GetName().starts_with(COstrelixSystemDoc::kCutPrefix)) {
            const auto at = ::vq::SendMessage(combo, CB_ADDSTRING, 0, LPARAM(network->GetName().c_str()));
            ::vq::SendMessage(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(position));
        }
        // Skipped networks are counted too, so the item data is the place in the model's list, not
        // in the combo box.
        ++position;
    }
    ::vq::SendMessage(combo, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void CDlg_AssignAdapterChoose::OnOK() {
    const HWND combo = ::vq::GetDlgItem(m_hWnd, IDC_ADAPTER_CHOOSE_LIST);
    const auto selected = combo ? ::vq::SendMessage(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    // With nothing to choose, OK does nothing and the dialog stays open.
    if (selected == CB_ERR) return;
    const auto length = ::vq::SendMessage(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0);
    // CB_GETLBTEXT also writes a closing zero, so a name of 5 characters needs 6; the resize drops
    // the extra one again.
    std::string name(std::size_t(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) ::vq::SendMessage(combo, CB_GETLBTEXT, WPARAM(selected), LPARAM(name.data()));
    name.resize(name.size() - 1);
    m_Name = name;
    EndDialog(IDOK);
}

} // namespace vq
