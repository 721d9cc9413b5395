#include "editors/ConfigNetworkView.h"

#include "config/CCfgClass.h"
#include "config/CCfgNet.h"
#include "config/CfgName.h"
#include "displays/NetworkDoc.h"
#include "editors/ConfigFrm.h"
#include "editors/EventEditorLink.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Help.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "shell/ExplorerWindow.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "shell/model/COstrelixSystemDoc.h"
#include "shell/model/EventInfo.h"
#include "shell/model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

constexpr SIZE kFormSize{322, 210};
constexpr SIZE kFrameAllowance{15, 10};
constexpr int kNetworkEventsPopup = 2;
constexpr int kNetworkEventBase = 1000;
constexpr std::uint32_t kHelpTopic = IDD_CONFIG_NETWORK;

// The commands of the "Network Events" popup that make an event, by the device event type that
// the same command makes in the device editor; "Errors" and "Discovery" make none.
constexpr struct {
    UINT id;
    int type;
} kEventCommands[] = {
    {ID_EVENT_VOLUME_HIGH, 1},        {ID_EVENT_VOLUME_LOW, 2},          {ID_EVENT_RATE_INCREASE, 3},
    {ID_EVENT_RATE_DECREASE, 4},      {ID_EVENT_UTILIZATION_HIGH, 5},    {ID_EVENT_UTILIZATION_LOW, 6},
    {ID_EVENT_BASELINE_HIGH, 7},      {ID_EVENT_BASELINE_LOW, 8},        {ID_EVENT_BASELINE_RATE_UP, 9},
    {ID_EVENT_BASELINE_RATE_DOWN, 10}, {ID_EVENT_BASELINE_UTIL_UP, 11}, {ID_EVENT_BASELINE_UTIL_DOWN, 12},
};

} // namespace

VQ_IMPLEMENT_DYNCREATE(ConfigNetworkView, CFormView)

ConfigNetworkView::ConfigNetworkView() : CFormView(IDD_CONFIG_NETWORK) {}

NetworkDoc& ConfigNetworkView::Doc() const {
    return *static_cast<NetworkDoc*>(GetDocument());
}

void ConfigNetworkView::OnInitialUpdate() {
    if (m_Initialized) return;
    m_Initialized = true;
    CFormView::OnInitialUpdate();
    m_App = static_cast<COstrelixApp*>(AfxGetApp());
    Doc().BeginEdit();

    m_NewButton.AttachButton(IDC_NETWORK_EVENT_NEW, this, GetSubMenu(m_App->GetContextMenu(), kNetworkEventsPopup),
                             0, 0);
    m_Record = Doc().GetCfgNet();
    m_ClassList.SubclassDlgItem(IDC_NETWORK_ASSIGN_CLASS, this);
    m_ClassList.AddString("");
    for (const auto& cfgClass : m_App->GetSystemDoc().GetClasses())
        // A cut class keeps its record, renamed, until it is pasted: it is no longer configured.
        if (!cfgClass->GetName().starts_with(COstrelixSystemDoc::kCutPrefix))
            m_ClassList.AddString(cfgClass->GetName().c_str());
    m_ClassList.SetCurSel(0);
    m_Events.SubclassDlgItem(IDC_NETWORK_EVENTS, this);
    InitEventListColumns(m_Events);
    if (m_Record) Load();
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
    if (CFrameWnd* frame = GetParentFrame()) {
        const std::intptr_t style = ::vq::GetWindowLongPtr(frame->m_hWnd, GWL_STYLE);
        ::vq::SetWindowLongPtr(frame->m_hWnd, GWL_STYLE,
                               style & ~std::intptr_t(WS_MAXIMIZE | WS_THICKFRAME | WS_MAXIMIZEBOX));
        ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void ConfigNetworkView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_NETWORK_NAME, m_Name);
    DDX_Text(exchange, IDC_NETWORK_DESCRIPTION, m_Description);
    DDX_Text(exchange, IDC_NETWORK_ADAPTER_MAC, m_AdapterAddress);
    DDX_Text(exchange, IDC_NETWORK_IN_USE, m_InUse);
    DDX_Check(exchange, IDC_NETWORK_ASSIGN, m_AssignDiscovered);
    DDX_CBIndex(exchange, IDC_NETWORK_ASSIGN_CLASS, m_Class);
    DDX_Check(exchange, IDC_NETWORK_CSV_LOGGING, m_CsvLogging);
}

void ConfigNetworkView::Load() {
    const CCfgNet& record = *m_Record;
    m_Name = record.GetName();
    m_Description = record.GetDescription();
    m_AssignDiscovered = record.GetAssignClass();
    m_CsvLogging = record.GetCsvLogging();
    m_Class = std::max(0, m_ClassList.FindStringExact(-1, record.GetDiscoveryClass().c_str()));
    // FindStringExact ignores case; the class must match exactly.
    if (m_ClassList.GetLBText(m_Class) != record.GetDiscoveryClass()) m_Class = 0;
    if (ExplorerInfo* copy = Doc().GetEditCopy()) FillEventList(*copy, m_Events);
    m_InUse = ResourceString(record.GetAdapterIndex() != -1 ? IDS_RECORD_IN_USE : IDS_RECORD_NOT_IN_USE);
    m_AdapterAddress = record.GetAdapterAddress();
    UpdateData(FALSE);
}

void ConfigNetworkView::NewEvent(int type) {
    ExplorerInfo* copy = Doc().GetEditCopy();
    if (!copy) return;
    EventInfo* event = NewNetworkEvent(*copy, type + kNetworkEventBase);
    if (event) m_App->GetViewAdmin().OpenEventConfig(event, this);
    if (m_Record) Load();
}

EventInfo* ConfigNetworkView::SelectedEvent() const {
    const int row = m_Events.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? nullptr : reinterpret_cast<EventInfo*>(m_Events.GetItemData(row));
}

void ConfigNetworkView::EditEvent() {
    if (EventInfo* event = SelectedEvent()) m_App->GetViewAdmin().OpenEventConfig(event, this);
}

void ConfigNetworkView::DeleteEvent() {
    EventInfo* event = SelectedEvent();
    ExplorerInfo* copy = Doc().GetEditCopy();
    if (!event || !copy) return;
    // The editor of that event writes into its record, which the removal frees.
    if (EventEditorLink* editor = FindEventEditor(this); editor && editor->GetEditedEvent() == event)
        editor->CloseUnstored();
    if (!copy->RemoveEvent(event)) return;
    delete event;
    m_Events.DeleteItem(m_Events.GetNextItem(-1, LVNI_SELECTED));
}

void ConfigNetworkView::CloseEventEditor() {
    if (EventEditorLink* editor = FindEventEditor(this)) editor->CloseUnstored();
}

void ConfigNetworkView::CloseFrame() {
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

bool ConfigNetworkView::Store() {
    if (!m_Record || !UpdateData(TRUE)) return false;
    EventEditorLink* editor = FindEventEditor(this);
    if (editor && !editor->CheckPages()) return false;
    if (editor) editor->StoreAndClose();

    CCfgNet& record = *m_Record;
    const std::string name = CfgObjectName(m_Name);
    record.SetName(name);
    if (ExplorerInfo* copy = Doc().GetEditCopy()) copy->m_Name = record.GetName();
    record.SetDescription(m_Description);
    record.SetAssignClass(m_AssignDiscovered == 1);
    record.SetCsvLogging(m_CsvLogging != 0);
    record.SetDiscoveryClass(m_Class > 0 ? m_ClassList.GetLBText(m_Class) : std::string());
    if (!Doc().CommitEdit()) return false;
    if (CMainFrame* frame = m_App->GetMainFrame(); frame && frame->GetExplorerWindow())
        if (ExplorerInfo* network = frame->GetExplorerWindow()->FindObject(ExplorerInfo::kNetwork, record.GetName()))
            m_App->GetViewAdmin().StartNetworkLogging(network);
    CloseFrame();
    return true;
}

void ConfigNetworkView::Cancel() {
    CloseEventEditor();
    CloseFrame();
}

BOOL ConfigNetworkView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND) {
        const auto command = std::find_if(std::begin(kEventCommands), std::end(kEventCommands),
                                          [id](const auto& entry) { return entry.id == id; });
        const bool handled = command != std::end(kEventCommands) || id == IDOK || id == IDCANCEL ||
                             id == IDC_NETWORK_EVENT_EDIT || id == IDC_NETWORK_EVENT_DELETE ||
                             id == ID_EVENT_ERRORS || id == ID_EVENT_DISCOVERY;
        if (handled && !info) {
            if (command != std::end(kEventCommands))
                NewEvent(command->type);
            else if (id == IDOK)
                Store();
            else if (id == IDCANCEL)
                Cancel();
            else if (id == IDC_NETWORK_EVENT_EDIT)
                EditEvent();
            else if (id == IDC_NETWORK_EVENT_DELETE)
                DeleteEvent();
        }
        if (handled) return TRUE;
    }
    return CFormView::OnCmdMsg(id, code, extra, info);
}

BOOL ConfigNetworkView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_EVENT_EDITOR_CLOSED:
        if (m_Record) Load();
        if (result) *result = 0;
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == IDC_NETWORK_EVENTS && header->code == NM_DBLCLK) {
            EditEvent();
            if (result) *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_HELP:
        if (m_App) m_App->WinHelp(kHelpTopic, COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    case WM_DESTROY:
        // However the window goes, the event editor must not outlive the copy it writes into.
        CloseEventEditor();
        break;
    default:
        break;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
