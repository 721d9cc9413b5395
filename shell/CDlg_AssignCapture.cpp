/*
 * Lists the configured networks with their capture flag as a word, and that word is the working
 * state. Toggling swaps the words without touching the model; OK reads them back into the
 * networks, saves them in one transaction and restores the old flags if that fails. The rows point
 * to the model's own objects, which must stay alive while the dialog is open.
 */
#include "shell/CDlg_AssignCapture.h"

#include "config/CCfgNet.h"
#include "config/CConfig.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <vector>

namespace vq {
namespace {

// List column indexes, matching the order of the InsertColumn calls.
enum Column { kInterface = 0, kCapture = 1 };

} // namespace

CDlg_AssignCapture::CDlg_AssignCapture(COstrelixApp& app, CWnd* parent)
    : HelpDialog(UINT(IDD_ASSIGN_CAPTURE), parent), m_App(app) {}

BOOL CDlg_AssignCapture::OnInitDialog() {
    HelpDialog::OnInitDialog();
    if (!m_List.SubclassDlgItem(IDC_CAPTURE_LIST, this)) return TRUE;
    RECT client{};
    GetClientRect(m_List.m_hWnd, &client);
    const int width = client.right - client.left;
    m_List.InsertColumn(kInterface, ResourceString(IDS_CAPTURE_COLUMN_INTERFACE).c_str(), LVCFMT_LEFT,
                        width * 60 / 100);
    m_List.InsertColumn(kCapture, ResourceString(IDS_PACKET_CAPTURE).c_str(), LVCFMT_LEFT, width * 40 / 100);
    const std::string enabled = ResourceString(IDS_CAPTURE_ENABLED);
    const std::string disabled = ResourceString(IDS_CAPTURE_DISABLED);
    for (const auto& [name, object] : m_App.GetSystemDoc().GetNetworkMap()) {
        const CCfgNet* network = object->GetNetwork();
        // Objects without a network record get no row, which is why OnOK can use GetNetwork
        // without a null test.
        if (!network || name.starts_with(COstrelixSystemDoc::kCutPrefix)) continue;
        const int row = m_List.InsertItem(m_List.GetItemCount(), name.c_str());
        m_List.SetItemText(row, kCapture, network->GetCaptureEnabled() ? enabled.c_str() : disabled.c_str());
        m_List.SetItemData(row, reinterpret_cast<LPARAM>(object));
    }
    return TRUE;
}

void CDlg_AssignCapture::OnToggle() {
    const std::string enabled = ResourceString(IDS_CAPTURE_ENABLED);
    const std::string disabled = ResourceString(IDS_CAPTURE_DISABLED);
    // The search starts after the given row, so -1 begins at the top. Each selected row flips by
    // itself: one enabled and one disabled row swap their words.
    for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED)) {
        // Compares with the same resource string that filled the cell; any other text counts as
        // disabled.
        const bool on = m_List.GetItemText(row, kCapture) == enabled;
        m_List.SetItemText(row, kCapture, on ? disabled.c_str() : enabled.c_str());
    }
}

void CDlg_AssignCapture::OnOK() {
    const std::string enabled = ResourceString(IDS_CAPTURE_ENABLED);
    struct Change {
        CCfgNet* network;
        bool before;
    };
    std::vector<Change> changes;
    // Without the list control there are no rows, and OK then commits an empty transaction.
    for (int row = 0; m_List.m_hWnd && row < m_List.GetItemCount(); ++row) {
        CCfgNet* network = reinterpret_cast<ExplorerInfo*>(m_List.GetItemData(row))->GetNetwork();
        // The old flag must be noted before the next statement overwrites it, or a failed save
        // could not be undone.
        changes.push_back({network, network->GetCaptureEnabled()});
        network->SetCaptureEnabled(m_List.GetItemText(row, kCapture) == enabled);
    }
    CConfig& store = m_App.GetSystemDoc().GetStore();
    CConfig::Transaction scope(store);
    bool stored = scope.IsOpen();
    // Each listed network is saved, changed or not. The first refusal stops further saves and the
    // commit.
    for (const Change& change : changes) stored = stored && store.SaveNetwork(*change.network);
    stored = stored && scope.Commit();
    if (!stored) {
        // Memory keeps what the database keeps; the rows stay as chosen for another try.
        for (const Change& change : changes) change.network->SetCaptureEnabled(change.before);
        m_App.ShowDatabaseError("AssignCapture", store.TakeLastError());
        return;
    }
    HelpDialog::OnOK();
}

BOOL CDlg_AssignCapture::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_CAPTURE_TOGGLE) {
        OnToggle();
        return TRUE;
    }
    return HelpDialog::OnCommand(wParam, lParam);
}

} // namespace vq
