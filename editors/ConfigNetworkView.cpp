/*
 * Edits one network interface through the document's edit copy. The initial update begins the
 * edit, fills the class list and loads the record into the form. Store runs the other way: it
 * reads the form, passes the name and event editor checks, writes the record, commits it and then
 * starts the interface's logging. Index 0 of the class list stands for no class, which filling,
 * loading and storing all rely on. Commands not handled here, such as those of the event list, go
 * on to RecordEditorView.
 */
#include "editors/ConfigNetworkView.h"

#include "config/CCfgClass.h"
#include "config/CCfgNet.h"
#include "config/CfgName.h"
#include "displays/NetworkDoc.h"
#include "editors/ConfigFrm.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "shell/ExplorerWindow.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

constexpr SIZE kFormSize{322, 210};
constexpr SIZE kFrameAllowance{15, 10};
constexpr int kNetworkEventsPopup = 2;
constexpr RecordEditorView::EventControls kEventControls{
    IDC_NETWORK_EVENTS, IDC_NETWORK_EVENT_NEW, IDC_NETWORK_EVENT_EDIT, IDC_NETWORK_EVENT_DELETE,
    kNetworkEventsPopup, true, &NewNetworkEvent};

} // namespace

VQ_IMPLEMENT_DYNCREATE(ConfigNetworkView, RecordEditorView)

ConfigNetworkView::ConfigNetworkView() : RecordEditorView(IDD_CONFIG_NETWORK, kEventControls) {}

NetworkDoc& ConfigNetworkView::Doc() const {
    return *static_cast<NetworkDoc*>(GetDocument());
}

ExplorerInfo* ConfigNetworkView::GetEditCopy() const {
    return Doc().GetEditCopy();
}

void ConfigNetworkView::OnInitialUpdate() {
    // A second initial update would begin another edit and add the classes to the list again.
    if (m_Initialized) return;
    m_Initialized = true;
    CFormView::OnInitialUpdate();
    InitEventControls();
    // The edit begins before the record is fetched, so that m_Record is the one being edited.
    Doc().BeginEdit();

    m_Record = Doc().GetCfgNet();
    m_ClassList.SubclassDlgItem(IDC_NETWORK_ASSIGN_CLASS, this);
    // The empty entry gives "no class" a row of its own at index 0.
    m_ClassList.AddString("");
    for (const auto& cfgClass : m_App->GetSystemDoc().GetClasses())
        // A cut class keeps its record, renamed, until it is pasted: it is no longer configured.
        if (!cfgClass->GetName().starts_with(COstrelixSystemDoc::kCutPrefix))
            m_ClassList.AddString(cfgClass->GetName().c_str());
    m_ClassList.SetCurSel(0);
    // Load looks the record's class up in the list, so the list has to be filled by now.
    if (m_Record) Load();
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
    FixFrameSize();
}

// The adapter address and the in-use text are for display: the exchange reads them back too, but
// Store writes neither to the record.
void ConfigNetworkView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_NETWORK_NAME, m_Name);
    DDV_MaxChars(exchange, m_Name, kCfgNameWidth);
    DDX_Text(exchange, IDC_NETWORK_DESCRIPTION, m_Description);
    DDV_MaxChars(exchange, m_Description, kCfgDescriptionWidth);
    DDX_Text(exchange, IDC_NETWORK_ADAPTER_MAC, m_AdapterAddress);
    DDX_Text(exchange, IDC_NETWORK_IN_USE, m_InUse);
    DDX_Check(exchange, IDC_NETWORK_ASSIGN, m_AssignDiscovered);
    DDX_CBIndex(exchange, IDC_NETWORK_ASSIGN_CLASS, m_Class);
    DDX_Check(exchange, IDC_NETWORK_CSV_LOGGING, m_CsvLogging);
}

void ConfigNetworkView::Load() {
    if (!m_Record) return;
    const CCfgNet& record = *m_Record;
    m_Name = record.GetName();
    m_Description = record.GetDescription();
    m_AssignDiscovered = record.GetAssignClass();
    m_CsvLogging = record.GetCsvLogging();
    // A class not in the list gives -1, which becomes 0, the empty entry. With "Router" at index 3
    // and "router" in the record, the search finds 3 and the comparison below sets it back to 0.
    m_Class = std::max(0, m_ClassList.FindStringExact(-1, record.GetDiscoveryClass().c_str()));
    // FindStringExact ignores case; the class must match exactly.
    if (m_ClassList.GetLBText(m_Class) != record.GetDiscoveryClass()) m_Class = 0;
    RefreshEvents();
    // An adapter index of -1 means that the interface has no adapter at present.
    m_InUse = ResourceString(record.GetAdapterIndex() != -1 ? IDS_RECORD_IN_USE : IDS_RECORD_NOT_IN_USE);
    m_AdapterAddress = record.GetAdapterAddress();
    UpdateData(FALSE);
    // This follows the exchange because it goes by the check box on the form, which has only now
    // been set.
    ApplyAssign();
}

// The class of discovered devices matters only while they are assigned to one.
void ConfigNetworkView::ApplyAssign() {
    FollowSwitch(m_hWnd, IDC_NETWORK_ASSIGN, {IDC_NETWORK_ASSIGN_CLASS});
}

// False leaves the editor open. The checks come before the first setter, so a refused name or
// event leaves the record unchanged.
bool ConfigNetworkView::Store() {
    if (!m_Record || !UpdateData(TRUE)) return false;
    // The converted name, not the typed text, is what gets checked and stored.
    const std::string name = CfgObjectName(m_Name);
    if (!CheckName(name, m_Record->GetName(), m_App->GetSystemDoc().FindNetwork(name), IDC_NETWORK_NAME)) return false;
    // This comes after the name check because it can make the event editor store; a refused name
    // leaves that editor alone.
    if (!SettleEventEditor()) return false;

    CCfgNet& record = *m_Record;
    record.SetName(name);
    // The edit copy holds the name a second time, and both have to agree before the commit.
    if (ExplorerInfo* copy = Doc().GetEditCopy()) copy->m_Name = record.GetName();
    record.SetDescription(m_Description);
    record.SetAssignClass(m_AssignDiscovered == 1);
    record.SetCsvLogging(m_CsvLogging != 0);
    // Both the empty entry (0) and no selection (-1) store an empty class name.
    record.SetDiscoveryClass(m_Class > 0 ? m_ClassList.GetLBText(m_Class) : std::string());
    // A refused commit keeps the window open with the new values already in the edit copy.
    if (!Doc().CommitEdit()) return false;
    // The explorer's entry is looked up by the name just stored, so this has to follow the commit.
    // The call is made whatever the CSV logging switch says; without a main window, explorer or
    // matching entry it is skipped.
    if (CMainFrame* frame = m_App->GetMainFrame(); frame && frame->GetExplorerWindow())
        if (ExplorerInfo* network = frame->GetExplorerWindow()->FindObject(ExplorerInfo::kNetwork, record.GetName()))
            m_App->GetViewAdmin().StartNetworkLogging(network);
    CloseFrame();
    return true;
}

void ConfigNetworkView::Cancel() {
    // The event editor goes first, as it works on an event of the record this window edits.
    CloseEventEditor();
    CloseFrame();
}

BOOL ConfigNetworkView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // The popup's "Errors" and "Discovery" make no event of an interface.
    if (code == CN_COMMAND && (id == ID_EVENT_ERRORS || id == ID_EVENT_DISCOVERY)) return TRUE;
    if (code == CN_COMMAND && id == IDC_NETWORK_ASSIGN) {
        // Only a real command acts; with `info` set, the caller just asks whether the command is
        // handled.
        if (!info) ApplyAssign();
        return TRUE;
    }
    return RecordEditorView::OnCmdMsg(id, code, extra, info);
}

} // namespace vq
