/*
 * Shows a device's traffic per protocol as a list with charts. Installing asks the document for
 * the protocol requests; when it announces a complete pair of replies, UpdateRows reads the shared
 * conversation record, works out the totals and then refreshes each row against them. The level
 * and expand commands change what is requested, so they install the requests again, while rows are
 * found by protocol index from one update to the next.
 */
#include "displays/DeviceProtocol.h"

#include "capture/ProtocolTable.h"
#include "platform/gui/Menu.h"
#include "shell/CDisplayDoc.h"
#include "shell/ConversationRecord.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <iterator>
#include <strings.h>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceProtocol, CDisplayConversations)

VQ_BEGIN_MESSAGE_MAP(DeviceProtocol, CDisplayConversations)
VQ_ON_COMMAND(ID_PROTOCOL_PRESENTATION, OnPresentation)
VQ_ON_COMMAND(ID_PROTOCOL_SESSION, OnSession)
VQ_ON_COMMAND(ID_PROTOCOL_TRANSPORT, OnTransport)
VQ_ON_COMMAND(ID_PROTOCOL_NETWORK, OnNetwork)
VQ_ON_COMMAND(ID_PROTOCOL_DATA_LINK, OnDataLink)
VQ_ON_COMMAND(ID_PROTOCOL_EXPAND, OnExpand)
VQ_END_MESSAGE_MAP()

namespace {

// FillCells and CompareRows use these positions as column numbers, so a change of order has to be
// made in all three places.
constexpr const char* kColumns[] = {"Protocol", "Data In", "Data Out", "Total In", "Total Out"};
constexpr int kLevels = 5;

std::int64_t Measure(const TrafficCounters& traffic, int type) {
    return traffic.Get(type == 1 ? TrafficData::Octets : TrafficData::Packets);
}

// Compares instead of subtracting: a 64-bit difference could overflow or lose its sign when cut
// down to int.
int Order(std::int64_t a, std::int64_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

int DeviceProtocol::ColumnCount() const {
    return int(std::size(kColumns));
}

std::string DeviceProtocol::ColumnTitle(int index) const {
    return index >= 0 && index < ColumnCount() ? kColumns[index] : "";
}

void DeviceProtocol::CancelAction(bool notify) {
    if (Document()) Document()->CancelProtocols(notify);
}

ConversationRecord* DeviceProtocol::InstallAction(bool force) {
    return Document() ? Document()->InstallProtocols(force, m_Expand) : nullptr;
}

int DeviceProtocol::GetLevel() const {
    return m_Record ? m_Record->m_Level : kSessionLevel;
}

void DeviceProtocol::ClearRows() {
    CDisplayConversations::ClearRows();
    // The map points at the rows the base class has just cleared, so it must be emptied with them.
    m_ByProtocol.clear();
}

// Unless forced, it acts on the protocol hint alone, and not at all when the device has its
// protocol view switched off. It makes two passes over the values because a share cannot be worked
// out until the totals are complete.
void DeviceProtocol::UpdateRows(LPARAM hint, bool force) {
    if (!m_Record || !Document()) return;
    if (!force) {
        const ExplorerInfo* object = Document()->GetExplorerInfo();
        if (hint != CDisplayDoc::kHintProtocols || (object && !object->IsProtocolViewEnabled())) return;
    }
    const std::vector<ProtocolValues>& values = m_Record->m_Rows;
    // A row whose protocol is no longer shown would keep its old values: the rows start again.
    bool stale = false;
    // The size test comes first, since the record may now have fewer rows than the index
    // remembered here.
    for (const auto& [index, row] : m_ByProtocol)
        stale = stale || index >= int(values.size()) || !values[std::size_t(index)].m_Shown;
    if (stale) {
        ClearRows();
        RebuildCharts();
    }
    const int type = m_Record->m_TrafficType;
    const int view = m_Record->m_TrafficView;
    m_CurrentTotal = m_CumulativeTotal = 0;
    for (const ProtocolValues& value : values) {
        if (!value.m_Shown) continue;
        const double currentOut = double(Measure(value.m_FirstChange, type));
        const double currentIn = double(Measure(value.m_SecondChange, type));
        const double totalOut = double(Measure(value.m_First, type));
        const double totalIn = double(Measure(value.m_Second, type));
        // The totals follow the traffic view. With 30 out and 10 in, view 1 adds 30, view 2 adds
        // 10 and any other view adds 40.
        m_CurrentTotal += view == 1 ? currentOut : view == 2 ? currentIn : currentIn + currentOut;
        m_CumulativeTotal += view == 1 ? totalOut : view == 2 ? totalIn : totalIn + totalOut;
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        const ProtocolValues& value = values[index];
        if (!value.m_Shown) continue;
        // The position in the record's rows is the protocol number. A protocol seen for the first
        // time gets a null entry here, which is filled at once; the stored pointer relies on rows
        // staying in place as others are appended.
        Row*& row = m_ByProtocol[int(index)];
        if (!row) {
            row = &AppendRow(GetProtocolName(std::int32_t(index)), true);
            row->name = row->cells[0];
        }
        row->currentOut = Measure(value.m_FirstChange, type);
        row->currentIn = Measure(value.m_SecondChange, type);
        row->totalOut = Measure(value.m_First, type);
        row->totalIn = Measure(value.m_Second, type);
        SetLabel(*row, row->name, false);
        FillCells(*row);
        double current = 0, cumulative = 0;
        TrafficViewValues(*row, current, cumulative);
        SetChartValues(*row, current, cumulative, m_CurrentTotal, m_CumulativeTotal);
    }
    Invalidate(FALSE);
}

// In and Out are measured against the same total. In a two-way view, a single protocol with 10 in
// and 30 out has a total of 40, so its shares are 25 and 75 percent.
void DeviceProtocol::FillCells(Row& row) {
    SetCell(row, 1, ShareText(double(row.currentIn), m_CurrentTotal));
    SetCell(row, 2, ShareText(double(row.currentOut), m_CurrentTotal));
    SetCell(row, 3, ShareText(double(row.totalIn), m_CumulativeTotal));
    SetCell(row, 4, ShareText(double(row.totalOut), m_CumulativeTotal));
}

// Numbers are compared by their counters, not by cell text, so sorting does not depend on how the
// values are displayed. Protocol names ignore case.
int DeviceProtocol::CompareRows(const Row& a, const Row& b, int column) const {
    switch (column) {
    case 0:
        return ::strcasecmp(a.name.c_str(), b.name.c_str());
    case 1:
        return Order(a.currentIn, b.currentIn);
    case 2:
        return Order(a.currentOut, b.currentOut);
    case 3:
        return Order(a.totalIn, b.totalIn);
    case 4:
        return Order(a.totalOut, b.totalOut);
    default:
        return 0;
    }
}

bool DeviceProtocol::PrepareContextMenu(HMENU popup, POINT) {
    const int level = GetLevel();
    // The level numbers double as menu positions, so the popup's first five items must stay in
    // level order.
    for (int position = 0; position < kLevels; ++position)
        CheckMenuItem(popup, UINT(position), MF_BYPOSITION | (position == level ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(popup, ID_DISPLAY_PERCENT, MF_BYCOMMAND | (m_Record->m_ShowPercent > 0 ? MF_CHECKED : MF_UNCHECKED));
    const bool session = level == kSessionLevel;
    EnableMenuItem(popup, ID_PROTOCOL_EXPAND, MF_BYCOMMAND | (session ? MF_ENABLED : MF_GRAYED));
    // At other levels the item is shown unchecked, yet m_Expand keeps its value for a return to
    // the session level.
    CheckMenuItem(popup, ID_PROTOCOL_EXPAND, MF_BYCOMMAND | (session && m_Expand ? MF_CHECKED : MF_UNCHECKED));
    return true;
}

void DeviceProtocol::SetLevel(int level) {
    // Picking the current level again must not restart the requests.
    if (!m_Record || level == m_Record->m_Level) return;
    m_Record->m_Level = level;
    Reinstall();
}

void DeviceProtocol::OnExpand() {
    // Only sessions expand; a stale command from elsewhere changes nothing.
    if (!m_Record || GetLevel() != kSessionLevel) return;
    m_Expand = !m_Expand;
    // The new setting takes effect through InstallAction, which hands m_Expand to the document.
    Reinstall();
}

} // namespace vq
