#include "editors/SettingsPage.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/classlib/WinApp.h"
#include "shell/COstrelixApp.h"

namespace vq {

void SettingsPage::OnInitialUpdate() {
    // The window sends the first update to every view below it, the tabs made during it included.
    if (m_Loaded) return;
    m_Loaded = true;
    Load();
    CFormView::OnInitialUpdate();
}

COstrelixApp& SettingsPage::App() const {
    return *static_cast<COstrelixApp*>(AfxGetApp());
}

bool SettingsPage::IsChecked(UINT id) const {
    return ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SettingsPage::SetChecked(UINT id, bool checked) const {
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(id)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace vq
