/*
 * Shows the adapters of a kept set in a list and writes the link between an adapter and a
 * configured network into the network's record. Each row carries its adapter's position in the
 * set, and the commands go from the selected row through that position to the adapter or to the
 * networks bound to it. Creating runs through the model inside a store transaction, while
 * assigning and clearing collect bindings for one routine that saves them or puts the old ones
 * back. The name column doubles as state: it decides which commands are enabled, so it is brought
 * up to date before the fields are.
 */
#include "shell/CDlg_AssignAdapter.h"

#include "capture/AdapterInfo.h"
#include "config/CCfgNet.h"
#include "config/CConfig.h"
#include "config/CfgName.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/CDlg_AssignAdapterChoose.h"
#include "shell/CDlg_AssignAdapterNew.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <cstdio>

namespace vq {
namespace {

// Limit for names and descriptions taken from an adapter; longer ones are cut, not refused.
constexpr std::size_t kNameLength = 32;
// Zero-based place of the adapter popup in the application's shortcut menu, so it depends on that
// menu's order.
constexpr int kAdapterPopup = 8;
// These are list column indexes and must match the order in which OnInitDialog inserts the
// columns.
enum Column { kNumber = 0, kVorquelName = 1, kServiceName = 2 };

// The static is built on first use, so it exists whenever a caller sets it. One script serves all
// instances of the dialog.
CDlg_AssignAdapter::Script& TheScript() {
    static CDlg_AssignAdapter::Script script;
    return script;
}

// A cut network stays in the model's list under a prefixed name, so the prefix alone tells the two
// apart.
bool IsConfigured(const CCfgNet& network) {
    return !network.GetName().starts_with(COstrelixSystemDoc::kCutPrefix);
}

} // namespace

CDlg_AssignAdapter::CDlg_AssignAdapter(COstrelixApp& app, CWnd* parent)
    : HelpDialog(UINT(IDD_ASSIGN_ADAPTER), parent), m_App(app) {}

// Only the pointer is kept, so the set must outlive its use here. CreateAll can run at this point
// before the dialog has a window, which is why the list is checked for one further down.
bool CDlg_AssignAdapter::SetAdapterList(const AdapterInfoSet& adapters) {
    m_Adapters = &adapters;
    return adapters.GetSize() == 1 && CreateAll(true);
}

// A script replaces the window entirely: OnInitDialog does not run, and the script's return value
// is the modal result.
int CDlg_AssignAdapter::DoModal() {
    if (TheScript()) return TheScript()(*this);
    return HelpDialog::DoModal();
}

// Passing an empty function removes the script, since DoModal tests it before the call.
void CDlg_AssignAdapter::SetScript(Script script) {
    TheScript() = std::move(script);
}

// The order matters: rows need the columns, ShowNames needs the rows, and ShowFields reads the
// names. Without the list control all of this is skipped, including the offer to create
// interfaces.
BOOL CDlg_AssignAdapter::OnInitDialog() {
    HelpDialog::OnInitDialog();
    if (!m_List.SubclassDlgItem(IDC_ADAPTER_LIST, this)) return TRUE;
    RECT client{};
    GetClientRect(m_List.m_hWnd, &client);
    const int width = client.right - client.left;
    // The shares add up to 100 and each division rounds down, so the columns cannot exceed the
    // client width: 333 pixels give 49, 133 and 149, together 331.
    m_List.InsertColumn(kNumber, ResourceString(IDS_ADAPTER_COLUMN_NUMBER).c_str(), LVCFMT_LEFT, width * 15 / 100);
    m_List.InsertColumn(kVorquelName, ResourceString(IDS_ADAPTER_COLUMN_VORQUEL).c_str(), LVCFMT_LEFT,
                        width * 40 / 100);
    m_List.InsertColumn(kServiceName, ResourceString(IDS_ADAPTER_COLUMN_NAME).c_str(), LVCFMT_LEFT, width * 45 / 100);
    FillRows();
    ShowNames();
    ShowFields();
    bool anyInterface = false;
    // Cut networks do not count, so a model holding nothing else still gets the offer to create.
    for (const auto& network : m_App.GetSystemDoc().GetNetworks()) anyInterface = anyInterface || IsConfigured(*network);
    if (!anyInterface && CreateAll(false)) EndDialog(IDOK);
    return TRUE;
}

void CDlg_AssignAdapter::FillRows() {
    if (!m_Adapters) return;
    for (int position = 0; position < m_Adapters->GetSize(); ++position) {
        const AdapterInfo* adapter = m_Adapters->GetAt(position);
        char number[16];
        // The number shown is the adapter's own index, which need not equal its position in the
        // set.
        std::snprintf(number, sizeof number, "%4d", adapter->index);
        // Each row goes in at the top: the set reads bottom up.
        m_List.InsertItem(0, number);
        m_List.SetItemText(0, kServiceName, adapter->GetServiceName().c_str());
        // Rows and positions run in opposite directions: with three adapters, position 0 ends in
        // row 2. Lookups therefore compare this value and do not rely on the row number.
        m_List.SetItemData(0, LPARAM(position));
    }
}

// The column is cleared first so that a network that lost its adapter leaves no old name behind.
// If two networks carry the same index, the later one in the model's order is shown.
void CDlg_AssignAdapter::ShowNames() {
    if (!m_List.m_hWnd) return;
    for (int row = 0; row < m_List.GetItemCount(); ++row) m_List.SetItemText(row, kVorquelName, "");
    for (const auto& network : m_App.GetSystemDoc().GetNetworks()) {
        // A negative index means no adapter. A cut network is left out even if it still carries an
        // index, so its adapter shows as free.
        if (network->GetAdapterIndex() < 0 || !IsConfigured(*network)) continue;
        const int row = RowOfPosition(network->GetAdapterIndex());
        // An index without a row, such as 5 with three adapters, is passed over here and the
        // network keeps it.
        if (row >= 0) m_List.SetItemText(row, kVorquelName, network->GetName().c_str());
    }
}

int CDlg_AssignAdapter::RowOfPosition(int position) const {
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        if (m_List.GetItemData(row) == LPARAM(position)) return row;
    return -1;
}

// Gives a position in the set, not a row, or -1 without a selection or list window. With three
// adapters, selected row 0 gives position 2.
int CDlg_AssignAdapter::SelectedPosition() const {
    return m_Selected >= 0 && m_List.m_hWnd ? int(m_List.GetItemData(m_Selected)) : -1;
}

// Reads the bound state from the name column, not from the model, so that column must be current
// before this call. Without a selection the texts are emptied and all three commands disabled.
void CDlg_AssignAdapter::ShowFields() {
    const int position = SelectedPosition();
    const AdapterInfo* adapter = m_Adapters && position >= 0 ? m_Adapters->GetAt(position) : nullptr;
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_ADAPTER_MAC), adapter ? adapter->FormatCurrentAddress().c_str() : "");
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_ADAPTER_VENDOR), adapter ? adapter->GetVendorDescription().c_str() : "");
    // The adapter is tested first because it is null when no row is selected, and the cell of row
    // -1 is then not asked for.
    const bool bound = adapter && !m_List.GetItemText(m_Selected, kVorquelName).empty();
    EnableWindow(::vq::GetDlgItem(m_hWnd, ID_ADAPTER_CREATE), adapter && !bound);
    EnableWindow(::vq::GetDlgItem(m_hWnd, ID_ADAPTER_ASSIGN), adapter && !bound);
    EnableWindow(::vq::GetDlgItem(m_hWnd, ID_ADAPTER_CLEAR), bound);
}

// Quiet mode skips both questions, though CreateForAdapter can still show its messages. Otherwise,
// declining the first question gives false and keeps the dialog open; after a failure, any answer
// but Yes to the second gives true, which lets OnInitDialog close it.
bool CDlg_AssignAdapter::CreateAll(bool quiet) {
    if (!m_Adapters) return false;
    if (!quiet && MessageBox(m_hWnd, ResourceString(IDS_ADAPTER_CREATE_ALL).c_str(),
                             ResourceString(IDS_APP_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    bool failed = false;
    // The call stands left of the "or", so each adapter is tried even after an earlier failure.
    // The other way round, the first failure would skip the rest.
    for (int position = 0; position < m_Adapters->GetSize(); ++position)
        failed = !CreateForAdapter(position, false, quiet) || failed;
    ShowNames();
    ShowFields();
    if (!failed || quiet) return !failed;
    return MessageBox(m_hWnd, ResourceString(IDS_ADAPTER_REVIEW).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES;
}

// Settles the name, refuses a duplicate, then creates and places the network within one
// transaction; true means it was committed. With `ask` the service name is only a proposal,
// otherwise it is used directly.
bool CDlg_AssignAdapter::CreateForAdapter(int position, bool ask, bool bySet) {
    const AdapterInfo* adapter = m_Adapters ? m_Adapters->GetAt(position) : nullptr;
    if (!adapter) return false;
    std::string name = adapter->GetServiceName().substr(0, kNameLength);
    if (ask) {
        CDlg_AssignAdapterNew dialog(name, this);
        if (dialog.DoModal() != IDOK || dialog.m_Name.empty()) {
            Say(IDS_ADAPTER_NAME_HOW);
            return false;
        }
        name = dialog.m_Name;
    }
    // Records store "/" as "-": the name is compared as it will be kept.
    name = CfgObjectName(name);
    COstrelixSystemDoc& doc = m_App.GetSystemDoc();
    // Checked before the transaction opens, so a clash changes nothing. Two adapters whose service
    // names share their first 32 characters meet here, and the second is refused.
    if (doc.FindNetwork(name)) {
        Say(IDS_ADAPTER_NAME_USED);
        return false;
    }
    CConfig& store = doc.GetStore();
    CConfig::Transaction scope(store);
    // The model has not been touched yet, so there is nothing to take back when the transaction
    // does not open.
    if (!scope.IsOpen()) {
        m_App.ShowDatabaseError("CreateAdapterNetwork", store.TakeLastError());
        return false;
    }
    // A temporary record that only hands the address and index to the model.
    CCfgNet bound;
    bound.SetAdapterAddress(adapter->FormatCurrentAddress());
    // Over the set itself the adapter's own number binds it, from a row its place in the set.
    bound.SetAdapterIndex(bySet ? adapter->index : position);
    const std::string description = adapter->GetVendorDescription().substr(0, kNameLength);
    ExplorerInfo* object = doc.CreateNewNetworkQuiet(name, &bound, &description);
    if (!object) {
        Say(IDS_ADAPTER_CREATE_FAILED);
        return false;
    }
    doc.AddNetwork(*object, true);
    // A failed write was shown by the model, which then placed nothing.
    if (doc.FindNetwork(name) != object) return false;
    // AddNetwork has already placed the object, so a failed commit must remove it again. The
    // documents are told first because that call still uses the object.
    if (!scope.Commit()) {
        m_App.ShowDatabaseError("CreateAdapterNetwork", store.TakeLastError());
        m_App.UpdateNetworkDocuments(object, nullptr);
        doc.DeleteNetwork(object->GetNetwork());
        return false;
    }
    // Writing the cell lets a following ShowFields see the row as bound. Having no row is no
    // failure, as the list may not be filled yet.
    if (const int row = RowOfPosition(position); row >= 0 && m_List.m_hWnd)
        m_List.SetItemText(row, kVorquelName, name.c_str());
    return true;
}

// The new values go into the networks first because SaveNetwork takes the network itself. On
// failure the copies taken beforehand are written back, so memory does not run ahead of the store.
bool CDlg_AssignAdapter::StoreBindings(const std::vector<Binding>& bindings, const char* label) {
    std::vector<Binding> before;
    for (const Binding& binding : bindings)
        before.push_back({binding.network, binding.network->GetAdapterAddress(), binding.network->GetAdapterIndex()});
    const auto apply = [](const std::vector<Binding>& values) {
        for (const Binding& value : values) {
            value.network->SetAdapterAddress(value.address);
            value.network->SetAdapterIndex(value.index);
        }
    };
    CConfig& store = m_App.GetSystemDoc().GetStore();
    CConfig::Transaction scope(store);
    bool stored = scope.IsOpen();
    if (stored) {
        apply(bindings);
        // After the first refused save no further network is written, and the commit is skipped.
        for (const Binding& binding : bindings) stored = stored && store.SaveNetwork(*binding.network);
        stored = stored && scope.Commit();
    }
    if (stored) return true;
    // This also runs when the transaction never opened; it then rewrites values that are still in
    // place.
    apply(before);
    m_App.ShowDatabaseError(label, store.TakeLastError());
    return false;
}

void CDlg_AssignAdapter::OnCreate() {
    if (m_Selected < 0) {
        Say(IDS_ADAPTER_SELECT_FIRST);
        return;
    }
    // The result can be ignored: on success the name cell is already written, and ShowFields works
    // from that cell.
    CreateForAdapter(SelectedPosition(), true, false);
    ShowFields();
}

void CDlg_AssignAdapter::OnAssign() {
    const int position = SelectedPosition();
    const AdapterInfo* adapter = m_Adapters && position >= 0 ? m_Adapters->GetAt(position) : nullptr;
    if (!adapter) {
        Say(IDS_ADAPTER_ASSIGN_HOW);
        return;
    }
    COstrelixSystemDoc& doc = m_App.GetSystemDoc();
    CDlg_AssignAdapterChoose dialog(doc, this);
    if (dialog.DoModal() != IDOK || dialog.m_Name.empty()) return;
    // One pass collects both halves of the move so they are stored together. If A holds position 2
    // and B is chosen, B gets 2 and A gets an empty address and -1.
    std::vector<Binding> bindings;
    for (const auto& network : doc.GetNetworks()) {
        if (network->GetName() == dialog.m_Name)
            bindings.push_back({network.get(), adapter->FormatCurrentAddress(), position});
        else if (network->GetAdapterIndex() == position)
            bindings.push_back({network.get(), "", -1});
    }
    // No check is needed, since ShowNames reads the model, which has its old bindings back after a
    // failure.
    StoreBindings(bindings, "AssignAdapter");
    ShowNames();
    ShowFields();
}

void CDlg_AssignAdapter::OnClear() {
    const int position = SelectedPosition();
    if (position < 0) {
        Say(IDS_ADAPTER_SELECT_FIRST);
        return;
    }
    // Releases each network holding this position, including cut ones that the row does not show.
    std::vector<Binding> bindings;
    for (const auto& network : m_App.GetSystemDoc().GetNetworks())
        if (network->GetAdapterIndex() == position) bindings.push_back({network.get(), "", -1});
    StoreBindings(bindings, "ClearAdapter");
    ShowNames();
    ShowFields();
}

// Only the hit test needs list coordinates; the menu is placed with the original screen point.
void CDlg_AssignAdapter::OnContextMenu(POINT screen) {
    POINT at = screen;
    ScreenToClient(m_List.m_hWnd, &at);
    UINT flags = 0;
    const int row = m_List.HitTest(at, &flags);
    if (row < 0 || !(flags & LVHT_ONITEM)) return;
    // Selecting by code sends no change notice: the fields follow here.
    m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_Selected = row;
    ShowFields();
    const HMENU popup = GetSubMenu(m_App.GetShortcutMenu(), kAdapterPopup);
    if (!popup) return;
    const bool bound = !m_List.GetItemText(row, kVorquelName).empty();
    // The popup is taken from the application's menu and keeps its item states between uses, so
    // all three are set each time.
    const UINT createAndAssign = MF_BYCOMMAND | (bound ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(popup, ID_ADAPTER_CREATE, createAndAssign);
    EnableMenuItem(popup, ID_ADAPTER_ASSIGN, createAndAssign);
    EnableMenuItem(popup, ID_ADAPTER_CLEAR, MF_BYCOMMAND | (bound ? MF_ENABLED : MF_GRAYED));
    // The dialog is the owner, so the choice comes back through OnCommand like a button click.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
}

BOOL CDlg_AssignAdapter::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_ADAPTER_CREATE:
        OnCreate();
        return TRUE;
    case ID_ADAPTER_ASSIGN:
        OnAssign();
        return TRUE;
    case ID_ADAPTER_CLEAR:
        OnClear();
        return TRUE;
    case ID_ADAPTER_DETAILS:
        return TRUE;
    default:
        return HelpDialog::OnCommand(wParam, lParam);
    }
}

BOOL CDlg_AssignAdapter::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only for WM_NOTIFY does lParam point to a notice header; for other messages the cast must
    // not be used.
    const auto* header = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
    if (header && header->idFrom == IDC_ADAPTER_LIST) {
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NM_LISTVIEW*>(lParam);
            // The exclusive or keeps the bits that changed. With focused as 1 and selected as 2,
            // going from 1 to 3 leaves 2 and counts, while 3 to 2 leaves 1 and is ignored.
            if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
                // The list is asked because moving the selection reports the row losing it as well
                // as the one gaining it. With none selected this is -1, and the fields are
                // emptied.
                m_Selected = m_List.GetNextItem(-1, LVNI_SELECTED);
                ShowFields();
            }
        } else if (header->code == NM_RCLICK) {
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            // The click point is relative to the list, while OnContextMenu expects screen
            // coordinates.
            POINT screen = click->ptAction;
            ClientToScreen(m_List.m_hWnd, &screen);
            OnContextMenu(screen);
        }
        *result = 0;
        return TRUE;
    }
    return HelpDialog::OnWndMsg(message, wParam, lParam, result);
}

void CDlg_AssignAdapter::Say(UINT textId) const {
    MessageBox(m_hWnd, ResourceString(textId).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
}

} // namespace vq
