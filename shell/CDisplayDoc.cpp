/*
 * Keeps the data behind one object's display: it asks the monitor for trends, conversations and
 * summaries and merges conversation replies into the records the views draw. An install retires
 * the slot's old owner record, makes a new one whose identifier goes into the action, and sends
 * the request; if that fails, the new owner is dropped again. Replies are routed by owner kind,
 * merged, and end in NotifyViews, which updates the views or writes the log. Display settings live
 * in a profile section named after the object. All documents share the list of living documents
 * and the monitor override.
 */
#include "shell/CDisplayDoc.h"

#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/CLogBaseFile.h"
#include "events/LogDoc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorDataStatistic.h"
#include "monitor/MonitorStatistic.h"
#include "monitor/MonitorSummary.h"
#include "monitor/MonitorTrend.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "netmodel/Tuple.h"
#include "netmodel/TupleKey.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/MessageBox.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/TimeUnits.h"
#include "shell/COstrelixApp.h"
#include "shell/DisplayDocParts.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/FileNames.h"
#include "model/MonitorOwnerRecord.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CDisplayDoc, CDocument)

namespace {

// Made on the first call, so the list exists before any document enters itself. It has no lock, so
// documents have to be made, walked and destroyed on one thread.
std::vector<CDisplayDoc*>& DisplayDocuments() {
    static std::vector<CDisplayDoc*> documents;
    return documents;
}

} // namespace

// Null when there is no application object or it is of another type, so the result must be tested
// before use.
COstrelixApp* CDisplayDoc::TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

std::uint64_t CDisplayDoc::GetLostFrames() const {
    const COstrelixApp* app = TheApp();
    return app ? app->GetLostFrames(GetAdapterIndex()) : 0;
}

// Gives null without an application or while no object is bound. The copy is created through the
// application's object list rather than on its own.
ExplorerInfo* CDisplayDoc::NewEditCopy() const {
    COstrelixApp* app = TheApp();
    if (!app || !m_Object) return nullptr;
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*m_Object);
    return copy;
}

namespace {

// When set, it receives requests and cancels in place of the application's monitor. It is a single
// pointer for all documents, and nothing here deletes it.
ThreadObject* s_MonitorOverride = nullptr;

// The profile section of one object's display settings; without an application every read gives
// its default and writes go nowhere.
class SettingsSection {
public:
    explicit SettingsSection(std::string name)
        : m_App(dynamic_cast<COstrelixApp*>(AfxGetApp())), m_Name(std::move(name)) {}

    int Read(const char* key, int defaultValue) const {
        return m_App ? m_App->ReadSettingInt(m_Name, key, defaultValue) : defaultValue;
    }
    // The default is clamped as well as a stored value. The low bound must not exceed the high
    // one, as std::clamp requires.
    int Read(const char* key, int defaultValue, int low, int high) const {
        return std::clamp(Read(key, defaultValue), low, high);
    }
    // Raises small values and leaves large ones alone: a stored sample rate of 0 with a low bound
    // of 1 reads as 1, while 5000 stays 5000.
    int AtLeast(const char* key, int defaultValue, int low) const {
        return std::max(Read(key, defaultValue), low);
    }
    void Write(const char* key, int value) const {
        if (m_App) m_App->WriteSettingInt(m_Name, key, value);
    }

    // The column widths under "<prefix>Count" and "<prefix>0", "<prefix>1" …; the array only grows.
    void ReadColumns(const std::string& prefix, std::vector<int>& widths) const {
        // The count comes from the profile, so it is bounded before it sizes the array; a negative
        // one reads as no columns. Widths past the stored count keep the values they had.
        const int count = Read((prefix + "Count").c_str(), 0, 0, CDisplayDoc::kMaxColumns);
        if (int(widths.size()) < count) widths.resize(std::size_t(count), 0);
        for (int column = 0; column < count; ++column)
            widths[std::size_t(column)] = Read((prefix + std::to_string(column)).c_str(), 0);
    }
    // Width keys left from a longer array are not removed. They do no harm on reading, because
    // ReadColumns goes no further than the count.
    void WriteColumns(const std::string& prefix, const std::vector<int>& widths) const {
        Write((prefix + "Count").c_str(), int(widths.size()));
        for (std::size_t column = 0; column < widths.size(); ++column)
            Write((prefix + std::to_string(column)).c_str(), widths[column]);
    }

private:
    COstrelixApp* m_App;
    std::string m_Name;
};

// The trend's update rate and the conversations' sample rate become intervals of that many
// seconds, so this floor keeps the interval above zero.
constexpr int kMinimumRate = 1;

// Compared with the address type of a configured device, so the numbers must agree with those the
// configuration uses.
enum AddressType : int { kMacAddress = 1, kIpAddress = 2, kIpName = 3, kIpxAddress = 4 };

} // namespace

// An IP address and an IP name take the same path, both building an IpAddress from the address
// text. An unknown type gives null, by which the caller knows to leave the device out.
std::unique_ptr<Tuple> DeviceTuple(const CCfgDevice& record, int side) {
    const std::string address = record.GetAddress();
    switch (record.GetAddressType()) {
    case kMacAddress: {
        MacAddress mac(address.c_str(), true);
        return std::make_unique<Tuple>(mac, side, true);
    }
    case kIpAddress:
    case kIpName: {
        IpAddress ip(address.c_str(), true);
        return std::make_unique<Tuple>(ip, side, true);
    }
    case kIpxAddress: {
        IpxAddress ipx(address.c_str(), true);
        return std::make_unique<Tuple>(ipx, side, true);
    }
    default:
        return nullptr;
    }
}

namespace {

// Selects the device's traffic as source, then as destination; false for a device whose address
// has no family.
bool AddAddressSelections(MonitorAction& action, const CCfgDevice& record) {
    // Both tuples are made before either is added, so a device without an address family leaves
    // the action as it was instead of with only one direction.
    auto source = DeviceTuple(record, KEY_Source);
    auto destination = DeviceTuple(record, KEY_Destination);
    if (!source || !destination) return false;
    action.AddSelection(std::move(source));
    action.AddSelection(std::move(destination));
    return true;
}

// The conversation and protocol records share their keys but for the name type, which only the
// host list has.
void ReadConversationKeys(const SettingsSection& section, const char* prefix, ConversationRecord& record,
                          bool hostList) {
    const std::string p = prefix;
    // The prefix carries its own trailing space: "Conversation " and "Chart Style" make
    // "Conversation Chart Style". WriteConversationKeys builds its names the same way, and the two
    // must stay alike for a saved value to be found again.
    const auto key = [&p](const char* name) { return p + name; };
    record.m_ChartStyle = section.Read(key("Chart Style").c_str(), 2);
    record.m_TrafficMeasure = section.Read(key("Traffic Measure").c_str(), 0);
    record.m_TrafficType = section.Read(key("Traffic Type").c_str(), 0);
    record.m_TrafficView = section.Read(key("Traffic View").c_str(), 0);
    record.m_SampleRate = section.AtLeast(key("Sample Rate").c_str(), 10, kMinimumRate);
    if (hostList) record.m_NameType = section.Read(key("Name Type").c_str(), 4);
    record.m_DataTimeout = section.AtLeast(key("Data Timeout").c_str(), 60, 0);
    record.m_DataItems = section.AtLeast(key("Data Items").c_str(), 10, 0);
    record.m_ViewGraph = section.Read(key("View Graph").c_str(), 1);
    record.m_ViewList = section.Read(key("View List").c_str(), 1);
    record.m_ShowPercent = section.Read(key("Show Percent").c_str(), 1);
    record.m_BarHeight = section.Read(key("Bar Height").c_str(), 10);
    section.ReadColumns(key("Column "), record.m_ColumnWidths);
    record.m_ViewFlag = false;
}

void WriteConversationKeys(const SettingsSection& section, const char* prefix,
                           const ConversationRecord& record, bool hostList) {
    // The column widths are not among these keys; SaveColumnLayout writes them on its own.
    const std::string p = prefix;
    const auto key = [&p](const char* name) { return p + name; };
    section.Write(key("Chart Style").c_str(), record.m_ChartStyle);
    section.Write(key("Traffic Measure").c_str(), record.m_TrafficMeasure);
    section.Write(key("Traffic Type").c_str(), record.m_TrafficType);
    section.Write(key("Traffic View").c_str(), record.m_TrafficView);
    section.Write(key("Sample Rate").c_str(), record.m_SampleRate);
    if (hostList) section.Write(key("Name Type").c_str(), record.m_NameType);
    section.Write(key("Data Timeout").c_str(), record.m_DataTimeout);
    section.Write(key("Data Items").c_str(), record.m_DataItems);
    section.Write(key("Show Percent").c_str(), record.m_ShowPercent);
    section.Write(key("Bar Height").c_str(), record.m_BarHeight);
}

// A subject's view switches are shared by all of its documents, so they are read once per object.
void ReadViewSwitches(const SettingsSection& section, ExplorerInfo& object) {
    if (object.AreViewSettingsLoaded()) return;
    // A stored value counts as on only above zero, so a negative one switches the view off just as
    // 0 does.
    object.SetTrendViewEnabled(section.Read("Trend View Enabled", 1) > 0);
    object.SetConversationViewEnabled(section.Read("Host View Enabled", 1) > 0);
    object.SetProtocolViewEnabled(section.Read("Protocol View Enabled", 1) > 0);
    object.SetViewSettingsLoaded();
}

TimeRange FiveMinutes() {
    return TimeRange(TimeSpan(5, Unit::Minutes), 1);
}

} // namespace

TimeSpan Seconds(int seconds) {
    return TimeSpan(seconds, Unit::Seconds);
}

CDisplayDoc::CDisplayDoc() : m_TrendRange(FiveMinutes()), m_SecondTrendRange(FiveMinutes()) {
    DisplayDocuments().push_back(this);
}

CDisplayDoc::~CDisplayDoc() {
    std::erase(DisplayDocuments(), this);
}

void CDisplayDoc::ForEach(const std::function<void(CDisplayDoc&)>& visit) {
    // A visit may close documents, so it walks a copy and skips those gone meanwhile.
    const std::vector<CDisplayDoc*> documents = DisplayDocuments();
    // A document opened during the walk is not in the copy and is not visited by this call.
    for (CDisplayDoc* document : documents)
        if (std::find(DisplayDocuments().begin(), DisplayDocuments().end(), document) !=
            DisplayDocuments().end())
            visit(*document);
}

void CDisplayDoc::SetMonitorThread(ThreadObject* thread) {
    s_MonitorOverride = thread;
}

std::string CDisplayDoc::GetObjectName() const {
    return m_Object ? m_Object->m_Name : std::string();
}

void CDisplayDoc::RefreshTitle() {
    // Before OnOpenDocument has found the object there is no display name to show, so the title is
    // left alone.
    if (!m_Object) return;
    SetTitle(m_Object->GetDisplayName().c_str());
    NotifyViews(nullptr, kHintTitle);
}

void CDisplayDoc::ResetViews() {
    NotifyViews(nullptr, kHintReset);
}

// The single way out for changes: while the document logs, the hint goes to WriteLog instead of
// the views, so the merge code need not know which of the two is in use.
void CDisplayDoc::NotifyViews(CView* view, LPARAM hint) {
    if (IsLogging())
        WriteLog(view, hint);
    else
        UpdateAllViews(view, hint, nullptr);
}

BOOL CDisplayDoc::OnOpenDocument(const char* name) {
    if (!CDocument::OnOpenDocument(name)) return FALSE;
    COstrelixApp* app = TheApp();
    // A workspace restored at start-up may open a display before the configuration is read.
    if (app && !app->GetSystemDoc().IsDatabaseOpen()) app->LoadConfiguration();
    // A saved workspace names the object by a path that ends in its name.
    m_Object = FindObject(GetFileNamePart(name ? name : ""));
    if (m_Object) return TRUE;
    // The text names no object: it reads the same for whatever was missing.
    const HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : 0;
    MessageBox(owner, ResourceString(IDS_LOG_GROUP_NOT_FOUND).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK);
    return FALSE;
}

BOOL CDisplayDoc::ReadSettings() {
    // Documents with the same prefix and the same object name share one section. The object must
    // be bound first, or the name is empty and the section is the prefix alone.
    const SettingsSection section(GetSectionPrefix() + GetObjectName());
    LoadViewSettings(GetSectionPrefix() + GetObjectName());
    m_Trend.m_BarHeight = section.Read("Trend Bar Height", 50);
    m_Trend.m_LoadFromHistory = false;
    m_Trend.m_SecondHistoryFlag = false;
    section.ReadColumns("Trend Column ", m_Trend.m_ColumnWidths);
    m_Trend.m_ChartPrint = section.Read("Trend Chart Print", 1);
    ReadConversationKeys(section, "Conversation ", m_Hosts, true);
    ReadConversationKeys(section, "Protocol ", m_Protocols, false);
    m_Protocols.m_Level = 1;
    // Rows are addressed by the number LookupProtocol gives. Clearing before the resize makes
    // every row a fresh one, so no old totals remain; RowAt adds rows beyond this starting size
    // when a reply needs them.
    m_Protocols.m_Rows.clear();
    m_Protocols.m_Rows.resize(std::size_t(kFirstAuxiliaryRow));
    m_ActiveTab = section.Read("Active PS Tab", 0);
    if (m_Object) ReadViewSwitches(section, *m_Object);
    LoadLayout();
    return TRUE;
}

void CDisplayDoc::ReadTrendSettings(const std::string& name, int viewTypeDefault) {
    const SettingsSection section(name);
    m_Trend.m_ChartStyle = section.Read("Trend Chart Style", 0);
    m_Trend.m_UpdateRate = section.AtLeast("Trend Update Rate", 10, kMinimumRate);
    // Clamped on both sides, since the sample size decides the length of the trend's sample
    // window.
    m_Trend.m_SampleSize = section.Read("Trend Sample Size", 360, 1, kMaxSampleSize);
    m_Trend.m_DataType = section.Read("Trend Data Type", 1);
    m_Trend.m_AxisStyle = section.Read("Trend Axis Style", 1);
    m_Trend.m_ByteScale = section.Read("Trend Byte Scale", 1000);
    m_Trend.m_PacketScale = section.Read("Trend Packet Scale", 30);
    m_Trend.m_ThickLines = section.Read("Trend Thick Lines", 1);
    m_Trend.m_ViewType = section.Read("Trend View Type", viewTypeDefault);
    m_Trend.m_NameType = section.Read("Trend Name Type", 4);
    // Read after the data type, so that it decides.
    m_Trend.m_DataType = section.Read("Trend Graph Content", 1);
    m_Trend.m_ShowPercent = section.Read("Trend Show Percent", 1);
    m_Trend.m_MaxPlots = section.Read("Trend Max Plots", 0);
}

// OnCloseDocument checks that the object has a name before calling this. Without one the values
// would land in the section named by the prefix alone.
void CDisplayDoc::SaveViewSettings() {
    const SettingsSection section(GetSectionPrefix() + GetObjectName());
    section.Write("Trend Chart Style", m_Trend.m_ChartStyle);
    section.Write("Trend Update Rate", m_Trend.m_UpdateRate);
    section.Write("Trend Sample Size", m_Trend.m_SampleSize);
    section.Write("Trend Data Type", m_Trend.m_DataType);
    section.Write("Trend Axis Style", m_Trend.m_AxisStyle);
    section.Write("Trend Byte Scale", m_Trend.m_ByteScale);
    section.Write("Trend Packet Scale", m_Trend.m_PacketScale);
    section.Write("Trend Thick Lines", m_Trend.m_ThickLines);
    section.Write("Trend View Type", m_Trend.m_ViewType);
    section.Write("Trend Name Type", m_Trend.m_NameType);
    // The same field under its second key. ReadTrendSettings reads this key last, so if it were
    // not written an older value there would override the data type saved above.
    section.Write("Trend Graph Content", m_Trend.m_DataType);
    section.Write("Trend Show Percent", m_Trend.m_ShowPercent);
    section.Write("Trend Max Plots", m_Trend.m_MaxPlots);
    section.Write("Trend Bar Height", m_Trend.m_BarHeight);
    section.Write("Trend Chart Print", m_Trend.m_ChartPrint);
    WriteConversationKeys(section, "Conversation ", m_Hosts, true);
    WriteConversationKeys(section, "Protocol ", m_Protocols, false);
    section.Write("Active PS Tab", m_ActiveTab);
    if (m_Object) {
        section.Write("Trend View Enabled", m_Object->IsTrendViewEnabled());
        section.Write("Host View Enabled", m_Object->IsConversationViewEnabled());
        section.Write("Protocol View Enabled", m_Object->IsProtocolViewEnabled());
    }
}

void CDisplayDoc::SaveColumnLayout(int kind) {
    // Without an object name there is no section of its own to write to. Kind 0 is the trend, 1
    // the host list and 2 the protocol list; other kinds write nothing. The prefixes must match
    // those that ReadSettings reads.
    if (GetObjectName().empty()) return;
    const SettingsSection section(GetSectionPrefix() + GetObjectName());
    if (kind == 0)
        section.WriteColumns("Trend Column ", m_Trend.m_ColumnWidths);
    else if (kind == 1)
        section.WriteColumns("Conversation Column ", m_Hosts.m_ColumnWidths);
    else if (kind == 2)
        section.WriteColumns("Protocol Column ", m_Protocols.m_ColumnWidths);
}

void CDisplayDoc::OnCloseDocument() {
    // A document that logs leaves the saved view settings as they are.
    if (!GetObjectName().empty() && !IsLogging()) SaveViewSettings();
    // The cancels ask the monitor to be notified, and they run while the owner records still
    // exist, because each message is built from its owner's identifier.
    CancelTrend(true);
    CancelConversations(true);
    CancelProtocols(true);
    CancelSummary(true);
    // Frees the owners of slots that the cancels above have not emptied.
    m_Owners = {};
    FreeLayout();
    // Called last because the base may delete the document, as MFC does, so no member may be used
    // after it.
    CDocument::OnCloseDocument();
}

void CDisplayDoc::SetPathName(const char* path) {
    CDocument::SetPathName(path);
    // Runs after the base call so that the object's display name is the title that remains,
    // whatever the base made of the path.
    RefreshTitle();
}

void CDisplayDoc::CloseViews() {
    // Closing a frame can take views out of the list being walked, so the window handles are
    // collected first. Two views in one frame enter its handle twice, and the IsWindow test passes
    // over a handle whose window has gone.
    std::vector<HWND> frames;
    for (CView* view : GetViews())
        if (CFrameWnd* frame = view->GetParentFrame()) frames.push_back(frame->m_hWnd);
    for (HWND frame : frames)
        if (IsWindow(frame)) ::vq::SendMessage(frame, WM_CLOSE, 0, 0);
}

// InstallTrend calls this before it decides whether to send anything, so the flags, the text and
// the restart mark are reset even when the running trend is kept.
void CDisplayDoc::PrepareTrend() {
    m_Trend.m_HasActiveTest = HasActiveTest();
    // A sample size of 0 still gives a window of one sample, and one above the maximum is cut to
    // it.
    m_Trend.SetSampleWindow(std::clamp(m_Trend.m_SampleSize, 1, kMaxSampleSize));
    m_Trend.m_ViewFlags[0] = m_Trend.m_ViewFlags[1] = false;
    m_Trend.m_ViewText.clear();
    m_Trend.m_Restart = 1;
}

std::unique_ptr<Tuple> CDisplayDoc::AddressTuple(const CCfgDevice& record, int side) {
    return DeviceTuple(record, side);
}

ThreadObject* CDisplayDoc::RunningMonitor() {
    COstrelixApp* app = TheApp();
    // An override does not lift this condition: with the monitor in any state but 1 no request
    // goes out, whichever thread would have received it.
    if (!app || app->GetMonitorState() != 1) return nullptr;
    return s_MonitorOverride ? s_MonitorOverride : app->GetMonitor();
}

// Both trend slots give the same kind, and SubjectWord is what tells their owners apart. A slot
// not listed counts as a device summary.
int CDisplayDoc::KindOf(OwnerSlot slot) {
    switch (slot) {
    case kTrendSlot:
    case kSecondTrendSlot:
        return kTrendOwner;
    case kHostsSlot:
        return kHostsOwner;
    case kProtocolsSlot:
        return kProtocolsOwner;
    case kProtocolsSentSlot:
        return kProtocolsSentOwner;
    case kProtocolsReceivedSlot:
        return kProtocolsReceivedOwner;
    case kNetworkSummarySlot:
        return kNetworkSummaryOwner;
    default:
        return kDeviceSummaryOwner;
    }
}

std::uintptr_t CDisplayDoc::SubjectWord(OwnerSlot slot) const {
    const auto subject = reinterpret_cast<std::uintptr_t>(m_Object);
    // For the second trend this is the object's address plus an offset, so the word serves to
    // identify the subject and must not be turned back into a pointer without taking the offset
    // off.
    return slot == kSecondTrendSlot ? subject + kSecondTrendOffset : subject;
}

// Assigning to the slot frees the record it held. An old owner the monitor still knows must
// therefore go through Retire first, while its identifier can still be put into a cancel.
const void* CDisplayDoc::NewOwner(OwnerSlot slot) {
    m_Owners[slot] = std::make_unique<MonitorOwnerRecord>(this, KindOf(slot), SubjectWord(slot));
    return m_Owners[slot]->GetIdentifier();
}

const void* CDisplayDoc::GetOwnerIdentifier(int slot) const {
    // The slot comes in as a plain number, so its range is checked before it indexes the array. An
    // empty slot gives null too.
    if (slot < 0 || slot >= kOwnerSlots || !m_Owners[std::size_t(slot)]) return nullptr;
    return m_Owners[std::size_t(slot)]->GetIdentifier();
}

template <typename CancelMessage> void CDisplayDoc::Retire(OwnerSlot slot, bool notify) {
    std::unique_ptr<MonitorOwnerRecord>& owner = m_Owners[slot];
    if (!owner) return;
    if (notify) {
        auto* cancel = new CancelMessage(owner->GetIdentifier(), false, true);
        // Unlike a request, a cancel does not go through RunningMonitor: it is sent whatever state
        // the monitor is in, so an action taken earlier can still be withdrawn.
        ThreadObject* monitor =
            s_MonitorOverride ? s_MonitorOverride : (TheApp() ? TheApp()->GetMonitor() : nullptr);
        // Once sent, the message belongs to the receiver; one that was refused is still owned
        // here.
        if (!cancel->Send(monitor)) delete cancel;
    }
    owner.reset();
}

// The template's body is defined here only, so code elsewhere can link against just these types.
// Another cancel message used from outside needs its own line.
template void CDisplayDoc::Retire<MonitorTrendCancelMessage>(OwnerSlot, bool);
template void CDisplayDoc::Retire<MonitorConversationCancelMessage>(OwnerSlot, bool);
template void CDisplayDoc::Retire<MonitorSummaryCancelMessage>(OwnerSlot, bool);

bool CDisplayDoc::SendRequest(MonitorActionRequestMessage* request) {
    // The request is given up by the caller in both outcomes. On false the caller must also drop
    // the owner it made for it, which the installers do by calling Retire without notice.
    if (request->Send(RunningMonitor())) return true;
    // A message that never left keeps its action: both go here.
    std::unique_ptr<MonitorAction> action = request->TakeAction();
    delete request;
    return false;
}

void CDisplayDoc::PrepareAction(MonitorAction& action, const TimeRange& range) const {
    action.SetRange(range);
    // A display shows the latest figures: an update it has not read yet is superseded by the next.
    action.SetWaitsForUnreadUpdates(true);
    if (m_Source == SOURCE_HISTORY) action.SetName(m_HistorySource);
}

void CDisplayDoc::ApplyTrendEvaluation(MonitorAction& action) const {
    // Data type 0 counts packets, and every other value counts octets.
    action.SetEvaluation(m_Trend.m_DataType != 0 ? MODE_OCTETS : MODE_PACKETS, EVALUATE_RAW, 0);
}

// Returns the record whether or not a request went out, so the pointer says nothing about success;
// m_TrendInstalled does.
TrendRecord* CDisplayDoc::InstallTrend(bool force) {
    PrepareTrend();
    if (!force && m_TrendInstalled) return &m_Trend;
    if (!RunningMonitor()) {
        m_TrendInstalled = false;
        return &m_Trend;
    }
    // A forced install replaces what runs: the old action must not go on replying.
    Retire<MonitorTrendCancelMessage>(kTrendSlot, true);
    m_Trend.m_Elements.clear();
    // The owner is made after the old one was retired, so the cancel carries the old identifier
    // and the new action the new one.
    auto trend = std::make_unique<MonitorTrend>(NewOwner(kTrendSlot), m_Source, m_Scope, TARGET_CURRENT,
                                                DATA_CUMULATIVE, Seconds(m_Trend.m_UpdateRate), 0);
    PrepareAction(*trend, m_TrendRange);
    AddTrendTuples(*trend);
    ApplyTrendEvaluation(*trend);
    FinishTrendAction(*trend);
    m_TrendInstalled = SendRequest(new MonitorTrendRequestMessage(trend.release(), false, true));
    // Without notice, because the monitor never received this request and has nothing to cancel.
    if (!m_TrendInstalled) Retire<MonitorTrendCancelMessage>(kTrendSlot, false);
    // Tried whether or not the first trend was accepted.
    InstallSecondTrend();
    return &m_Trend;
}

void CDisplayDoc::CancelTrend(bool notify) {
    if (m_TrendInstalled) {
        Retire<MonitorTrendCancelMessage>(kTrendSlot, notify);
        m_Trend.m_Elements.clear();
    }
    CancelSecondTrend(notify);
}

ConversationRecord* CDisplayDoc::InstallConversations(bool force) {
    if (!force && m_ConversationsInstalled) return &m_Hosts;
    if (!RunningMonitor()) {
        m_ConversationsInstalled = false;
        return &m_Hosts;
    }
    Retire<MonitorConversationCancelMessage>(kHostsSlot, true);
    // Asked for in both directions, since UpdateHosts takes a primary and a secondary figure from
    // every item.
    auto hosts = std::make_unique<MonitorConversation>(
        NewOwner(kHostsSlot), m_Source, m_Scope, TARGET_TOTAL, DATA_CUMULATIVE,
        MonitorConversation::OPTION_BIDIRECTIONAL, Seconds(m_Hosts.m_SampleRate), 0);
    PrepareAction(*hosts, m_HostsRange);
    AddConversationTuples(*hosts);
    hosts->AddDiscreteElements();
    // A timeout of 0 leaves the action's item display as it was made. The timeout counts minutes
    // while the sample rate counts seconds: the defaults give 60 minutes and 10 items.
    if (m_Hosts.m_DataTimeout != 0)
        hosts->GetItemDisplay().Assign(
            MonitorDataItemDisplay(TimeSpan(m_Hosts.m_DataTimeout, Unit::Minutes), m_Hosts.m_DataItems, -1));
    m_ConversationsInstalled =
        SendRequest(new MonitorConversationRequestMessage(hosts.release(), false, true));
    if (!m_ConversationsInstalled) Retire<MonitorConversationCancelMessage>(kHostsSlot, false);
    return &m_Hosts;
}

void CDisplayDoc::CancelConversations(bool notify) {
    if (!m_ConversationsInstalled) return;
    Retire<MonitorConversationCancelMessage>(kHostsSlot, notify);
    m_Hosts.m_Hosts.Clear();
    m_Protocols.m_Hosts.Clear();
    m_Protocols.ResetRows();
}

void CDisplayDoc::OnConversationInitialize(const MonitorDataReply& reply, int kind) {
    // The first reply's range tells the views what the data cover.
    if (kind == kHostsOwner)
        m_HostsReplyRange = reply.GetRange();
    else if (kind == kProtocolsOwner || kind == kProtocolsSentOwner)
        m_ProtocolsReplyRange = reply.GetRange();
    else if (kind == kProtocolsReceivedOwner)
        m_ReceivedProtocolsReplyRange = reply.GetRange();
    // The first reply carries figures too, so it takes the same path as the later ones once its
    // range is stored.
    OnConversationUpdate(reply, kind);
}

void CDisplayDoc::OnConversationUpdate(const MonitorDataReply& reply, int kind) {
    const auto* conversations = dynamic_cast<const MonitorConversationReply*>(&reply);
    // A reply of another type is ignored, as is a kind that the switch does not name.
    if (!conversations) return;
    switch (kind) {
    case kHostsOwner:
        UpdateHosts(*conversations);
        break;
    case kProtocolsOwner:
        UpdateProtocols(*conversations);
        break;
    case kProtocolsSentOwner:
        UpdateProtocolsSent(*conversations);
        break;
    case kProtocolsReceivedOwner:
        UpdateProtocolsReceived(*conversations);
        break;
    default:
        break;
    }
}

namespace {

// The change since the previous reply; a counter that restarted in the monitor gives no change
// rather than a negative one.
void SetChange(MonitorDataStatistic& change, const MonitorDataStatistic& now,
               const MonitorDataStatistic& before) {
    // A counter at 1200 that now reads 1500 gives 300. One that restarted and reads 40 would give
    // -1160, and then the whole change is reset, counters that did grow included. The earlier
    // value must be a copy taken before the record was overwritten.
    change.Copy(now, true);
    change.Subtract(before);
    if (change.HasNegativeCounter()) change.Reset();
}

bool HasOctets(const TrafficCounters& traffic) {
    // Decides whether a record's time of last change moves on; a change in packets alone does not
    // do it.
    return traffic.Get(TrafficData::Octets) > 0;
}

// Looks at packets as well as octets, and at both directions, so it is wider than HasOctets.
bool IsMoving(const CConvData& record) {
    const auto moving = [](const TrafficCounters& change) {
        return change.Get(TrafficData::Octets) != 0 || change.Get(TrafficData::Packets) != 0;
    };
    return moving(record.m_PrimaryChange) || moving(record.m_SecondaryChange);
}

// A record's current values change when it moves now or moved at the previous reply.
void SetChanges(ConversationHostList& hosts, CConvData& record, const MonitorDataStatistic& primary,
                const MonitorDataStatistic& secondary) {
    // Read before the changes are overwritten. With changes of 300, 0 and 0 in three replies, the
    // record is marked at the first, again at the second so that a view can replace the 300 by 0,
    // and not at the third.
    const bool wasMoving = IsMoving(record);
    SetChange(record.m_PrimaryChange, record.m_Primary, primary);
    SetChange(record.m_SecondaryChange, record.m_Secondary, secondary);
    if (wasMoving || IsMoving(record)) hosts.MarkChanged(record);
}

} // namespace

void CDisplayDoc::TakeFirstTraffic(CConvData& record) const {
    // A log line holds the interval's traffic: a host seen for the first time sent and received
    // all it has within this interval, which a view shows as no change yet.
    if (!IsLogging()) return;
    record.m_PrimaryChange.Copy(record.m_Primary, true);
    record.m_SecondaryChange.Copy(record.m_Secondary, true);
}

void CDisplayDoc::UpdateHosts(const MonitorConversationReply& reply) {
    ConversationHostList& hosts = m_Hosts.m_Hosts;
    // Marks and sweeps: the flags are cleared, each host in the reply is flagged again, and
    // RemoveUnseen drops the rest at the end. A record added or updated without its flag would be
    // lost there.
    hosts.ClearSeen();
    for (std::size_t e = 0; e < reply.GetSize(); ++e) {
        const ConversationList& items = reply.GetElement(e).GetList();
        for (std::size_t i = 0; i < items.GetSize(); ++i) {
            const ConversationItem& item = items.Get(i);
            const HostAddress* host = item.GetAddress();
            // An item without an address cannot be matched to a record, so it is passed over.
            if (!host) continue;
            CConvData* record = hosts.Find(*host);
            if (!record) {
                auto added = std::make_unique<CConvData>();
                added->m_Host = std::make_unique<HostAddress>(*host, 2);
                added->m_Primary.Copy(item.GetPrimary(), true);
                added->m_Secondary.Copy(item.GetSecondary(), true);
                added->m_PrimaryChanged = item.GetPrimary().m_LastTime;
                added->m_SecondaryChanged = item.GetSecondary().m_LastTime;
                TakeFirstTraffic(*added);
                record = &hosts.Append(std::move(added));
                hosts.MarkChanged(*record);
            } else {
                record->m_Host->Update(*host);
                // The old totals are copied before the new ones replace them, because SetChanges
                // subtracts them from what the record holds by then.
                const MonitorDataStatistic primary(record->m_Primary);
                const MonitorDataStatistic secondary(record->m_Secondary);
                record->m_Primary.Copy(item.GetPrimary(), true);
                record->m_Secondary.Copy(item.GetSecondary(), true);
                SetChanges(hosts, *record, primary, secondary);
                // The time moves only when octets were added, so an idle host keeps the time of
                // its latest traffic.
                if (HasOctets(record->m_PrimaryChange))
                    record->m_PrimaryChanged = item.GetPrimary().m_LastTime;
                if (HasOctets(record->m_SecondaryChange))
                    record->m_SecondaryChanged = item.GetSecondary().m_LastTime;
            }
            record->m_Seen = true;
        }
    }
    // Hosts missing from the reply go before the views are told, so no view is refreshed with a
    // record about to be deleted.
    hosts.RemoveUnseen();
    NotifyViews(nullptr, kHintHosts);
}

// Here an element stands for one host, named by the source address of its selector, and all its
// items are summed into one record; UpdateHosts makes a record for each item's address instead.
// Items of 100 and 250 octets give a total of 350.
void CDisplayDoc::UpdateHostsAggregated(const MonitorConversationReply& reply) {
    ConversationHostList& hosts = m_Hosts.m_Hosts;
    hosts.ClearSeen();
    for (std::size_t e = 0; e < reply.GetSize(); ++e) {
        const ConversationElement& element = reply.GetElement(e);
        const Tuple* key = element.GetSelector();
        const HostAddress* host = key ? key->GetSource() : nullptr;
        if (!host) continue;
        CConvData* record = hosts.Find(*host);
        // Remembered now, because after the append below the pointer is set for new and old hosts
        // alike.
        const bool known = record != nullptr;
        if (!known) {
            auto added = std::make_unique<CConvData>();
            added->m_Host = std::make_unique<HostAddress>(*host, 2);
            record = &hosts.Append(std::move(added));
        } else {
            record->m_Host->Update(*host);
        }
        // Copied before the reset, since the sums are built up again from zero in the same fields.
        // A known host whose element has no items falls from, say, 500 to 0, and SetChange turns
        // that negative difference into no change.
        const MonitorDataStatistic primary(record->m_Primary);
        const MonitorDataStatistic secondary(record->m_Secondary);
        record->m_Primary.Reset();
        record->m_Secondary.Reset();
        Timestamp primaryLatest = NULL_TIME;
        Timestamp secondaryLatest = NULL_TIME;
        const ConversationList& items = element.GetList();
        for (std::size_t i = 0; i < items.GetSize(); ++i) {
            const ConversationItem& item = items.Get(i);
            record->m_Primary.Add(item.GetPrimary());
            record->m_Secondary.Add(item.GetSecondary());
            // Compare answers -1 for the later time.
            if (item.GetPrimary().m_LastTime.Compare(primaryLatest) < 0)
                primaryLatest = item.GetPrimary().m_LastTime;
            if (item.GetSecondary().m_LastTime.Compare(secondaryLatest) < 0)
                secondaryLatest = item.GetSecondary().m_LastTime;
        }
        if (known) {
            SetChanges(hosts, *record, primary, secondary);
            if (HasOctets(record->m_PrimaryChange)) record->m_PrimaryChanged = primaryLatest;
            if (HasOctets(record->m_SecondaryChange)) record->m_SecondaryChanged = secondaryLatest;
        } else {
            // A new record has no earlier totals to compare with, so it takes the latest times as
            // they are and is marked as changed without going through SetChanges.
            record->m_PrimaryChanged = primaryLatest;
            record->m_SecondaryChanged = secondaryLatest;
            TakeFirstTraffic(*record);
            hosts.MarkChanged(*record);
        }
        record->m_Seen = true;
    }
    hosts.RemoveUnseen();
    NotifyViews(nullptr, kHintHosts);
}

// Chooses which part of a selector names the protocol at the current level. At level 1 the expand
// switch picks the session protocol itself instead of its reference session. LookupProtocol gets
// this key's value together with ProtocolLayer's answer, so a level changed here must be changed
// there too.
int CDisplayDoc::ProtocolKey() const {
    switch (m_Protocols.m_Level) {
    case 0:
        return KEY_PresentationProtocol;
    case 1:
        return m_Expand ? KEY_SessionProtocol : KEY_ReferenceSession;
    case 2:
        return KEY_TransportProtocol;
    case 3:
        return KEY_NetworkProtocol;
    case 4:
        return KEY_DataLinkProtocol;
    default:
        return KEY_ReferenceSession;
    }
}

// For levels 0 to 4 the layer is the level plus 2: level 1 gives 3 through the default and level 4
// gives 6. A level outside that range is treated as level 1, in line with the fallback in
// ProtocolKey.
int CDisplayDoc::ProtocolLayer() const {
    switch (m_Protocols.m_Level) {
    case 0:
        return 2;
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 6;
    default:
        return 3;
    }
}

namespace {

ProtocolValues& RowAt(std::vector<ProtocolValues>& rows, std::int32_t row) {
    // Row 40 in a list of 12 grows it to 41. Growing may move the rows, so a reference from an
    // earlier call must not be used afterwards. The number must not be negative, as the cast would
    // turn it into a huge size.
    if (std::size_t(row) >= rows.size()) rows.resize(std::size_t(row) + 1);
    return rows[std::size_t(row)];
}

} // namespace

void CDisplayDoc::MergeProtocolRows(const MonitorConversationReply& reply, ProtocolPairs pairs) {
    std::vector<ProtocolValues>& rows = m_Protocols.m_Rows;
    const int key = ProtocolKey();
    const int layer = ProtocolLayer();
    // With Both, a row's first half comes from the item's primary figures and its second half from
    // the secondary ones. The other two modes fill one half from the primary figures and leave the
    // other half untouched, so a reply about a single direction does not disturb its counterpart.
    const bool first = pairs != ProtocolPairs::SecondFromPrimary;
    const bool second = pairs != ProtocolPairs::FirstFromPrimary;
    for (std::size_t e = 0; e < reply.GetSize(); ++e) {
        const ConversationElement& element = reply.GetElement(e);
        const Tuple* selector = element.GetSelector();
        // Without a selector there is no protocol number to look up, so the element is left out.
        if (!selector) continue;
        const auto number = std::int32_t(selector->GetKeyValue(key));
        const ConversationList& items = element.GetList();
        for (std::size_t i = 0; i < items.GetSize(); ++i) {
            const ConversationItem& item = items.Get(i);
            std::int32_t parent = 0;
            const std::int32_t index = LookupProtocol(number, layer, parent);
            // A negative index means that the protocol has no row.
            if (index < 0) continue;
            // Expanded sessions stand on their own: no row gathers them.
            if (m_Protocols.m_Level == 1 && m_Expand) parent = 0;
            ProtocolValues& row = RowAt(rows, index);
            // A row with a parent is not shown itself, as the parent stands for it. Row 0 cannot
            // act as a parent, because 0 means that there is none.
            row.m_Shown = parent <= 0;
            row.m_Row = index;
            if (first) {
                // Copied before the new total overwrites the row. For a row seen for the first
                // time the copy is zero, so its whole total counts as change.
                const MonitorDataStatistic before(row.m_First);
                row.m_First.Copy(item.GetPrimary(), true);
                SetChange(row.m_FirstChange, row.m_First, before);
            }
            if (second) {
                const MonitorDataStatistic before(row.m_Second);
                row.m_Second.Copy(pairs == ProtocolPairs::Both ? item.GetSecondary() : item.GetPrimary(),
                                  true);
                SetChange(row.m_SecondChange, row.m_Second, before);
            }
            if (parent <= 0) continue;
            ProtocolValues& parentRow = RowAt(rows, parent);
            // Reached again by its index: growing the rows for the parent may have moved it.
            const ProtocolValues& child = rows[std::size_t(index)];
            parentRow.m_Shown = true;
            parentRow.m_Row = parent;
            if (first) {
                // The parent's total grows by the child's change, not by its total, which is
                // cumulative and would be counted again with every reply. A child that goes from
                // 500 to 800 adds 300.
                parentRow.m_First.Add(child.m_FirstChange);
                // Collects the changes of all children within one reply, so it has to start from
                // zero; UpdateProtocols resets it before the merge.
                parentRow.m_FirstChange.Add(child.m_FirstChange);
            }
            if (second) {
                parentRow.m_Second.Add(child.m_SecondChange);
                parentRow.m_SecondChange.Add(child.m_SecondChange);
            }
        }
    }
}

void CDisplayDoc::UpdateProtocols(const MonitorConversationReply& reply) {
    // Totals are kept, as the next changes are worked out from them. A protocol that the reply
    // does not mention is then hidden and shows no change.
    for (ProtocolValues& row : m_Protocols.m_Rows) {
        row.m_Shown = false;
        row.m_FirstChange.Reset();
        row.m_SecondChange.Reset();
    }
    MergeProtocolRows(reply, ProtocolPairs::Both);
    NotifyViews(nullptr, kHintProtocols);
}

bool CDisplayDoc::InstallSummary(bool force, bool perTuple) {
    if (!force && m_SummaryInstalled) return true;
    // Cleared before the checks, so each early return leaves the summary marked as not installed.
    m_SummaryInstalled = false;
    COstrelixApp* app = TheApp();
    if (!app || !RunningMonitor()) return false;
    Retire<MonitorSummaryCancelMessage>(kDeviceSummarySlot, true);
    auto summary = std::make_unique<MonitorSummary>(NewOwner(kDeviceSummarySlot), m_Source,
                                                    perTuple ? SCOPE_TUPLES : SCOPE_DATA_SET,
                                                    TimeSpan(5, Unit::Minutes), 0);
    PrepareAction(*summary, m_SummaryRange);
    const std::string device = GetDeviceFilter();
    const std::string cfgClass = GetClassFilter();
    int added = 0;
    for (const auto& [name, object] : app->GetSystemDoc().m_DeviceMap) {
        const CCfgDevice* record = object->GetDevice();
        if (!record) continue;
        // A device filter wins over a class filter: if it is set, only the device of that name
        // passes. Without it the devices of the given class pass, and with both filters empty none
        // do.
        if (device.empty() ? cfgClass.empty() || cfgClass != record->GetClassName()
                           : device != record->GetName())
            continue;
        if (AddAddressSelections(*summary, *record)) ++added;
    }
    // With no device selected the request would have no subject. The owner made above is dropped
    // without notice because nothing was sent, and the summary is freed on return.
    if (added == 0) {
        Retire<MonitorSummaryCancelMessage>(kDeviceSummarySlot, false);
        return false;
    }
    // Totals over 5 minutes, 1 hour and 8 hours; the first equals the span given to the summary
    // above.
    for (const int minutes : {5, 60, 480})
        summary->AddPeriod(TimeSpan(minutes, Unit::Minutes));
    summary->AddDiscreteElements();
    // The action is released into the request, and SendRequest disposes of both if the monitor
    // does not take them.
    m_SummaryInstalled = SendRequest(new MonitorSummaryRequestMessage(summary.release(), false, true));
    if (!m_SummaryInstalled) Retire<MonitorSummaryCancelMessage>(kDeviceSummarySlot, false);
    return m_SummaryInstalled;
}

void CDisplayDoc::CancelSummary(bool notify) {
    if (!m_SummaryInstalled || !notify) return;
    Retire<MonitorSummaryCancelMessage>(kDeviceSummarySlot, notify);
    m_Summaries.clear();
    m_SummaryInstalled = false;
}

} // namespace vq
