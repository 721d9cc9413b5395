/*
 * Turns the conversation records of a device into list rows and chart values, and handles the
 * row's context menu. UpdateRows decides whether to take all records or just the changed ones;
 * TakeRecord adds each record's difference to its row and to the totals, and Refresh then rewrites
 * cells and charts. The name type decides both the label and whether several hosts share a row.
 * m_Members, m_ByKey and m_Touched point into the rows, so they are emptied together with them in
 * ClearRows.
 */
#include "displays/DeviceConversation.h"

#include "config/CCfgDevice.h"
#include "config/CCfgOstrelix.h"
#include "displays/CDisplayString.h"
#include "displays/TrendTexts.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ConversationRecord.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <strings.h>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceConversation, CDisplayConversations)

VQ_BEGIN_MESSAGE_MAP(DeviceConversation, CDisplayConversations)
VQ_ON_COMMAND(ID_OBJECT_ACTIVE_TEST, OnActiveTest)
VQ_ON_COMMAND(ID_OBJECT_TRACE, OnTrace)
VQ_ON_COMMAND(ID_HOST_ADDRESS_DETAILS, OnAddressDetails)
VQ_ON_COMMAND(ID_HOST_QUICK_DEVICE_VIEW, OnQuickDeviceView)
VQ_ON_COMMAND(ID_HOST_CREATE_DEVICE, OnCreateDevice)
VQ_ON_COMMAND(ID_NAME_TYPE_MAC, OnNameMac)
VQ_ON_COMMAND(ID_NAME_TYPE_ADDRESS, OnNameNetwork)
VQ_ON_COMMAND(ID_NAME_TYPE_DETAIL, OnNameDomain)
VQ_ON_COMMAND(ID_NAME_TYPE_DEVICE, OnNameVorquel)
VQ_ON_COMMAND(ID_DISPLAY_PAUSE, OnPause)
VQ_END_MESSAGE_MAP()

bool DeviceConversation::s_Ascending = true;

namespace {

// The position here is the column number used by FillCells, FillShares and CompareRows, so a
// change of order has to be made in all of them.
constexpr const char* kColumns[] = {"Device", "Data In", "Time In", "Data Out", "Time Out", "Total In", "Total Out"};
constexpr const char* kTimeFormat = "%b %d, %H:%M:%S";

// Type 1 counts octets; every other value counts packets.
std::int64_t Measure(const TrafficCounters& traffic, int type) {
    return traffic.Get(type == 1 ? TrafficData::Octets : TrafficData::Packets);
}

// The text after the second-to-last dot; the whole name with fewer dots.
std::string LastTwoLabels(const std::string& name) {
    // For "pc7.lab.example.org" the last dot precedes "org" and the one before it precedes
    // "example", so the result is "example.org". A dot at position 0 returns early, as last - 1
    // would otherwise wrap round.
    const auto last = name.rfind('.');
    if (last == std::string::npos || last == 0) return name;
    const auto before = name.rfind('.', last - 1);
    return before == std::string::npos ? name : name.substr(before + 1);
}

// Compares instead of subtracting, because a 64-bit difference cut down to int could lose its
// sign.
int Order(std::int64_t a, std::int64_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

int Order(const Timestamp& a, const Timestamp& b) {
    return Order(std::int64_t(a.GetTicks()), std::int64_t(b.GetTicks()));
}

void Message(HWND owner, std::string text, const std::string& name) {
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
    MessageBox(owner, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// The sort direction is static and so shared by all views of this type: opening another one sets
// it back to ascending for each of them.
DeviceConversation::DeviceConversation() {
    s_Ascending = true;
}

int DeviceConversation::ColumnCount() const {
    return int(std::size(kColumns));
}

std::string DeviceConversation::ColumnTitle(int index) const {
    return index >= 0 && index < ColumnCount() ? kColumns[index] : "";
}

void DeviceConversation::CancelAction(bool notify) {
    if (Document()) Document()->CancelConversations(notify);
}

ConversationRecord* DeviceConversation::InstallAction(bool force) {
    return Document() ? Document()->InstallConversations(force) : nullptr;
}

// Without a record the answer is 4, which Relabel handles in its default branch as the configured
// device's name.
int DeviceConversation::GetNameType() const {
    return m_Record ? m_Record->m_NameType : 4;
}

void DeviceConversation::ClearRows() {
    CDisplayConversations::ClearRows();
    m_Members.clear();
    m_ByKey.clear();
    m_Touched.clear();
    m_CurrentTotal = m_CumulativeTotal = 0;
    // Zero means that no merge has been taken yet, which makes the next UpdateRows read every
    // record. The totals must go back to 0 too, since the emptied m_Members will add each record
    // in full again.
    m_SeenMerge = 0;
}

// --- Update --------------------------------------------------------------------------------------

void DeviceConversation::UpdateRows(LPARAM hint, bool force) {
    if (!m_Record || !Document()) return;
    // An unforced update passes only for the hosts hint, and only if the object, when there is
    // one, has its conversation view enabled. A forced one skips both tests.
    if (!force) {
        const ExplorerInfo* object = Document()->GetExplorerInfo();
        if (hint != CDisplayDoc::kHintHosts || (object && !object->IsConversationViewEnabled())) return;
    }
    const ConversationHostList& hosts = m_Record->m_Hosts;
    // Above the row limit the rows are rebuilt on each update and added without charts. Testing
    // the old m_ChartsOff as well gives one more rebuild when the list has shrunk below the limit,
    // so that the charts come back.
    const bool limited = HasRowLimit() && hosts.GetSize() > std::size_t(kRowLimit);
    // Rows of hosts that went away cannot stay: the rows start again from the records.
    if (limited || m_ChartsOff || (m_SeenMerge != 0 && hosts.GetLastRemoval() > m_SeenMerge)) {
        ClearRows();
        RebuildCharts();
    }
    m_ChartsOff = limited;
    // The changed list is enough only if exactly one merge happened since the last update. With 7
    // seen, merge 8 takes the changed records; merge 9 means one was missed, so all are read.
    const bool everyRecord = force || m_SeenMerge == 0 || hosts.GetMerge() != m_SeenMerge + 1;
    // Saved after a possible ClearRows and before the records are taken, so that the comparison
    // below tells whether this update moved the totals.
    const std::int64_t currentTotal = m_CurrentTotal;
    const std::int64_t cumulativeTotal = m_CumulativeTotal;
    m_Touched.clear();
    if (everyRecord) {
        for (std::size_t i = 0; i < hosts.GetSize(); ++i)
            TakeRecord(hosts.Get(i));
    } else {
        for (const CConvData* record : hosts.GetChanged())
            TakeRecord(*record);
    }
    m_SeenMerge = hosts.GetMerge();
    if (everyRecord) {
        for (const auto& row : m_Rows)
            Refresh(*row);
    } else {
        // Shares follow the totals: when they moved, every row shows new ones, but only the rows
        // the update touched can have a new name or time.
        const bool shares = m_Record->m_ShowPercent > 0 &&
                            (currentTotal != m_CurrentTotal || cumulativeTotal != m_CumulativeTotal);
        // Shares are redone before the touched rows are refreshed in full; both need the final
        // totals, so neither can be done inside TakeRecord.
        if (shares)
            for (const auto& row : m_Rows)
                RefreshShares(*row);
        for (Row* row : m_Touched)
            Refresh(*row);
    }
    Invalidate(FALSE);
}

// Finds or makes the row of one record and brings its sums up to date. Records are known by serial
// number, and one without a host is passed over.
void DeviceConversation::TakeRecord(const CConvData& record) {
    if (!record.m_Host) return;
    auto [found, added] = m_Members.try_emplace(record.m_Serial);
    Member& member = found->second;
    if (added) {
        // The row is looked up when a serial first appears and then kept. Hosts with the same key
        // land in one row; an empty key gives the host a row of its own.
        const std::string key = SharedKey(*record.m_Host);
        if (!key.empty())
            if (const auto shared = m_ByKey.find(key); shared != m_ByKey.end()) member.row = shared->second;
        if (!member.row) {
            member.row = &AppendRow(std::string(), !m_ChartsOff);
            member.row->host = std::make_unique<HostAddress>(*record.m_Host, 2);
            member.row->key = key;
            if (!key.empty()) m_ByKey[key] = member.row;
        }
    }
    Row& row = *member.row;
    const int type = m_Record->m_TrafficType;
    // Secondary counters are the incoming side, primary ones the outgoing side.
    const Member now{&row, Measure(record.m_SecondaryChange, type), Measure(record.m_PrimaryChange, type),
                     Measure(record.m_Secondary, type), Measure(record.m_Primary, type)};
    // Only the difference from this record's last contribution is added, so taking a record twice
    // does no harm and a shared row keeps its other hosts' parts. If a record gave 500 before and
    // now reads 620, the row grows by 120. A new member starts at zero and adds its full value.
    row.currentIn += now.currentIn - member.currentIn;
    row.currentOut += now.currentOut - member.currentOut;
    row.totalIn += now.totalIn - member.totalIn;
    row.totalOut += now.totalOut - member.totalOut;
    m_CurrentTotal += now.currentIn + now.currentOut - member.currentIn - member.currentOut;
    m_CumulativeTotal += now.totalIn + now.totalOut - member.totalIn - member.totalOut;
    member = now;
    // In a shared row the time is that of the host that changed last.
    row.inChanged = Later(row.inChanged, record.m_SecondaryChanged);
    row.outChanged = Later(row.outChanged, record.m_PrimaryChanged);
    // A shared row is named by its key; a row of its own follows its host's names.
    if (row.key.empty()) row.host->Update(*record.m_Host);
    // A shared row may be listed once per record; the repeat merely refreshes it again.
    m_Touched.push_back(&row);
}

// Only name types 0 and 3 group hosts, by MAC address and by the end of the display name.
// SetNameType relies on the same pair, so another grouping type must be added there as well.
std::string DeviceConversation::SharedKey(const HostAddress& host) const {
    switch (GetNameType()) {
    case 0:
        return host.HasMac() ? host.GetMac().GetText() : std::string();
    case 3:
        return LastTwoLabels(HostDisplayName(host));
    default:
        return {};
    }
}

// The last argument of SetLabel is true where the wanted kind of name is missing: no IP or IPX
// address for type 1, no configured device for the default type. In the second case the display
// name fills in.
void DeviceConversation::Relabel(Row& row) {
    const HostAddress& host = *row.host;
    switch (GetNameType()) {
    case 0:
    case 3:
        SetLabel(row, row.key, false);
        break;
    case 1:
        SetLabel(row, FirstAddressText(host), !host.HasIp() && !host.HasIpx());
        break;
    case 2:
        SetLabel(row, HostDisplayName(host), false);
        break;
    default: {
        const ExplorerInfo* device = CDisplayDoc::FindDeviceForHost(host);
        const CCfgDevice* record = device ? device->GetDevice() : nullptr;
        if (record)
            SetLabel(row, record->GetName(), false);
        else
            SetLabel(row, HostDisplayName(host), true);
        break;
    }
    }
}

void DeviceConversation::Refresh(Row& row) {
    if (row.host) Relabel(row);
    FillCells(row);
    ShowChartValues(row);
}

// Leaves label and times alone, which spares untouched rows the device lookup in Relabel when just
// the totals have moved.
void DeviceConversation::RefreshShares(Row& row) {
    FillShares(row);
    ShowChartValues(row);
}

void DeviceConversation::ShowChartValues(Row& row) {
    double current = 0, cumulative = 0;
    ChartValues(row, current, cumulative);
    SetChartValues(row, current, cumulative, CurrentTotal(), CumulativeTotal());
}

void DeviceConversation::ChartValues(const Row& row, double& current, double& cumulative) const {
    TrafficViewValues(row, current, cumulative);
}

void DeviceConversation::FillCells(Row& row) {
    FillShares(row);
    SetCell(row, 2, TimeText(row.inChanged));
    SetCell(row, 4, TimeText(row.outChanged));
}

void DeviceConversation::FillShares(Row& row) {
    // Incoming and outgoing values are set against the same total, which covers both directions.
    // With 50 in, 30 out and a total of 200, each is measured against 200, not against its own
    // direction.
    SetCell(row, 1, ShareText(double(row.currentIn), CurrentTotal()));
    SetCell(row, 3, ShareText(double(row.currentOut), CurrentTotal()));
    SetCell(row, 5, ShareText(double(row.totalIn), CumulativeTotal()));
    SetCell(row, 6, ShareText(double(row.totalOut), CumulativeTotal()));
}

std::string DeviceConversation::TimeText(const Timestamp& time) {
    return time == NULL_TIME ? std::string("n/a") : time.Format(kTimeFormat);
}

// Returns a reference to one of its arguments, so the result must not outlive them. Equal times
// keep the first.
const Timestamp& DeviceConversation::Later(const Timestamp& a, const Timestamp& b) {
    return b.GetTicks() > a.GetTicks() ? b : a;
}

// Works on the row's raw numbers and times, not on the cell texts, where "1000" would sort before
// "900". Names compare without regard to case, and an unknown column makes all rows equal.
int DeviceConversation::CompareRows(const Row& a, const Row& b, int column) const {
    switch (column) {
    case 0:
        return ::strcasecmp(a.host ? HostDisplayName(*a.host).c_str() : "",
                            b.host ? HostDisplayName(*b.host).c_str() : "");
    case 1:
        return Order(a.currentIn, b.currentIn);
    case 2:
        return Order(a.inChanged, b.inChanged);
    case 3:
        return Order(a.currentOut, b.currentOut);
    case 4:
        return Order(a.outChanged, b.outChanged);
    case 5:
        return Order(a.totalIn, b.totalIn);
    case 6:
        return Order(a.totalOut, b.totalOut);
    default:
        return 0;
    }
}

// --- Commands ------------------------------------------------------------------------------------

bool DeviceConversation::PrepareContextMenu(HMENU popup, POINT) {
    // The menu depends on a row, so a click beside the rows returns false. The clicked row is
    // selected first, so the selection matches the row the commands will act on.
    const Row* row = ClickedRow();
    if (!row) return false;
    m_SelectedRow = row->slot;
    GetList().SetItemState(row->listIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const int type = GetNameType();
    // Type 1 and any unlisted value tick the address entry.
    const UINT checked = type == 0   ? ID_NAME_TYPE_MAC
                         : type == 2 ? ID_NAME_TYPE_DETAIL
                         : type == 3 ? ID_NAME_TYPE_SUMMARY
                         : type == 4 ? ID_NAME_TYPE_DEVICE
                                     : ID_NAME_TYPE_ADDRESS;
    for (UINT item : {ID_NAME_TYPE_MAC, ID_NAME_TYPE_ADDRESS, ID_NAME_TYPE_DETAIL, ID_NAME_TYPE_SUMMARY,
                      ID_NAME_TYPE_DEVICE}) {
        CheckMenuItem(popup, item, MF_BYCOMMAND | (item == checked ? MF_CHECKED : MF_UNCHECKED));
        // The summary entry can show a tick but is always greyed, so type 3 cannot be chosen from
        // this menu.
        EnableMenuItem(popup, item, MF_BYCOMMAND | (item == ID_NAME_TYPE_SUMMARY ? MF_GRAYED : MF_ENABLED));
    }
    // Shared domain rows stand for no one host.
    const UINT hostItems = MF_BYCOMMAND | (type == 3 ? MF_GRAYED : MF_ENABLED);
    for (UINT item : {ID_OBJECT_ACTIVE_TEST, ID_OBJECT_TRACE, ID_HOST_QUICK_DEVICE_VIEW, ID_HOST_CREATE_DEVICE,
                      ID_HOST_ADDRESS_DETAILS})
        EnableMenuItem(popup, item, hostItems);
    CheckMenuItem(popup, ID_DISPLAY_PERCENT, MF_BYCOMMAND | (m_Record->m_ShowPercent > 0 ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(popup, ID_DISPLAY_PAUSE, MF_BYCOMMAND | (m_Paused ? MF_CHECKED : MF_UNCHECKED));
    return true;
}

void DeviceConversation::SetNameType(int type) {
    if (!m_Record || type == m_Record->m_NameType) return;
    const int old = m_Record->m_NameType;
    // Shared rows are made by the name type: they are made again.
    if (old == 0 || old == 3 || type == 0 || type == 3) {
        ClearRows();
        RebuildCharts();
    } else {
        // Types 1, 2 and 4 all give each host its own row, so a change among them keeps rows and
        // sums and just empties the labels for Relabel to fill.
        for (const auto& row : m_Rows)
            row->cells[0].clear();
    }
    m_Record->m_NameType = type;
    // Forced, because a hint of 0 would be turned away by UpdateRows. It runs after the new type
    // is stored, since SharedKey and Relabel both read it.
    UpdateRows(0, true);
}

void DeviceConversation::OnActiveTest() { OpenHostTool(false); }

void DeviceConversation::OnTrace() { OpenHostTool(true); }

void DeviceConversation::OpenHostTool(bool trace) {
    const Row* row = ClickedRow();
    if (!row || !row->host || !App()) return;
    const HostAddress& host = *row->host;
    const std::string name = HostDisplayName(host);
    // Both tools are opened with an IP address; a host known just by IPX or MAC gets a message
    // with its name instead.
    if (!host.HasIp()) {
        Message(m_hWnd, ResourceString(IDS_TREND_NO_IP), name);
        return;
    }
    if (trace)
        App()->GetViewAdmin().OpenTraceDialog(host.GetIp().GetText(), name, std::string());
    else
        App()->GetViewAdmin().OpenActiveTestDialog(host.GetIp().GetText(), name, std::string());
}

void DeviceConversation::OnAddressDetails() {
    const Row* row = ClickedRow();
    if (!row || !row->host || !App()) return;
    const HostAddress& host = *row->host;
    const std::string ip = host.HasIp() ? host.GetIp().GetText() : std::string();
    std::string dns = host.HasIp() ? host.GetIp().GetName(0) : std::string();
    // A name equal to the address text is no real name, so the field is left empty rather than
    // showing the address twice.
    if (dns == ip) dns.clear();
    App()->GetViewAdmin().OpenNamesDialog(dns, ip, host.HasIpx() ? host.GetIpx().GetText() : std::string(),
                                         host.HasMac() ? host.GetMac().GetText() : std::string(),
                                         host.HasIp() ? host.GetIp().GetLookupState() : 0);
}

void DeviceConversation::OnQuickDeviceView() {
    CreateDevice(true);
}

void DeviceConversation::OnCreateDevice() {
    CreateDevice(false);
}

bool DeviceConversation::CreateDevice(bool withView) {
    const Row* row = ClickedRow();
    if (!row || !row->host || !App()) return false;
    // The new device takes the label as it stands in the list, so the name type in use decides
    // what it is called.
    const std::string name = row->cells[0];
    COstrelixSystemDoc& system = App()->GetSystemDoc();
    // A name already in use leaves the device null and leads to the message below, as does a
    // creation that yields no device record.
    ExplorerInfo* device = system.FindDevice(name) ? nullptr
                           : withView              ? system.CreateTransientDevice(name)
                                                   : system.CreateNewDeviceQuiet(name, std::string(), nullptr);
    CCfgDevice* record = device ? device->GetDevice() : nullptr;
    if (!record) {
        Message(m_hWnd, ResourceString(IDS_NAME_TAKEN), name);
        return false;
    }
    const HostAddress& host = *row->host;
    record->SetAddress(FirstAddressText(host));
    // The first kind of address present wins, in the order IP, IPX, MAC: a host with both IP and
    // MAC gets 2, one with just a MAC gets 1, and one with none gets 0. Address and type are set
    // before the view or the configuration opens on the device.
    record->SetAddressType(host.HasIp() ? 2 : host.HasIpx() ? 4 : host.HasMac() ? 1 : 0);
    if (withView)
        App()->GetViewAdmin().OpenDeviceView(device);
    else
        App()->GetViewAdmin().OpenDeviceConfig(device);
    return true;
}

} // namespace vq
