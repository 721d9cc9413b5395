/*
 * Shows a summary view's figures in a five-column tree: bandwidth, top hosts and protocols or a
 * class's devices, events and an active test. Place creates the control once an owner view is set;
 * Initialize settles the kind of subject, and BuildRows lays out the rows that kind needs. The
 * update methods read the document's records and write texts into heap-held row records that the
 * tree items point to. The items hold no text themselves: two display callbacks fetch it during
 * painting. An update therefore shows reliably only after Refresh, which also refits the columns.
 */
#include "displays/CSummaryTreeCtrl.h"

#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "displays/CDisplaySummary.h"
#include "displays/NetworkDoc.h"
#include "displays/DeviceDoc.h"
#include "platform/core/Format.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ListColumns.h"
#include "runtime/CBandwidth.h"
#include "shell/CDisplayDoc.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/SummaryIds.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CSummaryTreeCtrl, TkTreeCtrl)

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_DLGFRAME | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
constexpr int kImageSize = 16;
constexpr int kImageCount = 8;
constexpr COLORREF kImageMask = RGB(255, 255, 255);
constexpr int kInitialColumnWidth = 100;
// Parts of the usable width, label column first; they add up to 1. A room of 500 pixels starts out
// as 200, 100, 100, 100 and 0, and FitColumns leaves the last column at zero whatever its cells
// hold.
constexpr double kColumnShares[] = {0.4, 0.2, 0.2, 0.2, 0.0};
// Between a figure and its column's edges.
constexpr int kFigurePadding = 12;
constexpr double kPercentScale = 100.0;

enum Image : int {
    kBandwidthImage = 0,
    kHostsImage = 1,
    kProtocolsImage = 2,
    kDeviceImage = 3,
    kEventsImage = 4,
    kActiveTestImage = 5,
    kNetworkImage = 6,
    kClassImage = 7,
    // Negative on purpose: AddRow then leaves the image bits out of the item's mask.
    kNoImage = -1,
};

// MAC first, then IP, then IPX.
constexpr std::uint32_t kHostFamilies =
    HostAddress::MacValid | HostAddress::IpValid << 8 | std::uint32_t(HostAddress::IpxValid) << 16;

// The resource string is itself the printf format, so it may take no argument but one int. A
// result longer than 95 characters is cut rather than written past the buffer.
std::string Formatted(unsigned format, int value) {
    char text[96];
    std::snprintf(text, sizeof text, ResourceString(format).c_str(), value);
    return text;
}

double Octets(const PeriodValues& values) {
    return double(values.m_Source.Get(TrafficData::Octets) + values.m_Destination.Get(TrafficData::Octets));
}

double Packets(const PeriodValues& values) {
    return double(values.m_Source.Get(TrafficData::Packets) + values.m_Destination.Get(TrafficData::Packets));
}

} // namespace

// The owner comes later through SetOwnerView, so nothing here may touch the document or the
// window.
CSummaryTreeCtrl::CSummaryTreeCtrl()
    : m_SampleLabel(ResourceString(IDS_SUMMARY_CURRENT_SAMPLE)), m_TestTimeFormat(ResourceString(IDS_SUMMARY_TEST_TIME)) {
    ResetSlots(m_HostSlots);
    ResetSlots(m_ProtocolSlots);
}

CSummaryTreeCtrl::~CSummaryTreeCtrl() = default;

// Null until an owner view is set. The document is asked for on each use and not kept, so callers
// test the result every time.
CDisplayDoc* CSummaryTreeCtrl::Document() const {
    return m_View ? m_View->GetDisplayDoc() : nullptr;
}

void CSummaryTreeCtrl::Place(int width, int height) {
    if (!m_hWnd) {
        // No parent window yet, or a failed Create below, ends the call with m_Built still false;
        // a later Place then starts over.
        if (!m_View) return;
        const RECT start{0, height / 3, width, height};
        if (!Create(kTreeStyle, kTreeExTips, start, m_View, kControlId)) return;
        Initialize();
        // Raised only after BuildRows has run, because the callbacks and header setters take it as
        // proof that the row pointers are set.
        m_Built = true;
        ShowWindow(m_hWnd, SW_SHOW);
        if (m_Title) Expand(m_Title->m_Item, TVE_EXPAND);
        UpdateWindow(m_hWnd);
    }
    // The height comes from subtracting the top, so rounding leaves no gap below: a height of 601
    // gives a top of 200 and a tree 401 pixels high.
    const RECT target{0, height / 3, width, height};
    // An unchanged place skips both the move and the measuring of every cell. Changed figures
    // reach FitColumns through Refresh instead.
    if (target == m_Placed) return;
    m_Placed = target;
    MoveWindow(m_hWnd, target.left, target.top, width, target.bottom - target.top, TRUE);
    FitColumns();
}

// Works in three passes: widths from the shares, then each figure column widened to its longest
// text at the label column's cost, then only the differing widths applied.
void CSummaryTreeCtrl::FitColumns() {
    // Inside the frame, and beside the scroll bar the rows bring when they outgrow the tree.
    const int usable = ColumnRoom(m_hWnd);
    std::array<int, kColumns> widths{};
    for (int column = 0; column < kColumns; ++column)
        widths[std::size_t(column)] = int(usable * kColumnShares[column]);
    HDC dc = GetDC(m_hWnd);
    // Text must be measured in the font the items are drawn with, or the widths would not match.
    // The previous font goes back before the context is released.
    const HGDIOBJ old = SelectObject(dc, GetItemFont());
    for (int column = 1; column < kColumns; ++column) {
        if (kColumnShares[column] <= 0) continue;
        int widest = 0;
        // Measures the stored texts, not what ShownCell would return, so captions of closed groups
        // count too and opening a group needs no wider column.
        for (const auto& row : m_Rows) {
            const std::string& text = row->m_Cells[std::size_t(column)].Get();
            SIZE size{};
            if (!text.empty() && GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size))
                widest = std::max<int>(widest, size.cx);
        }
        const int needed = widest > 0 ? widest + kFigurePadding : 0;
        int& width = widths[std::size_t(column)];
        if (width < needed) {
            // A column of 100 pixels whose widest text takes 110 needs 122 with padding, so the
            // label shrinks from 200 to 178. The label stops at zero; beyond that the columns
            // together exceed the room.
            widths[0] = std::max(widths[0] - (needed - width), 0);
            width = needed;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    // Refresh comes here after new figures, mostly with the same widths, so columns and layout are
    // touched only on a real difference.
    bool changed = false;
    for (int column = 0; column < kColumns; ++column)
        if (GetColumnWidth(column) != widths[std::size_t(column)]) {
            SetColumnWidth(column, widths[std::size_t(column)]);
            changed = true;
        }
    // The scroll bars follow the columns, which now fit: none is left from a narrower place.
    if (changed) UpdateLayout();
}

// The kind and the maximum bandwidth must be known before BuildRows, which picks rows, images and
// the bandwidth label by them. The widths set here are placeholders until FitColumns runs.
void CSummaryTreeCtrl::Initialize() {
    SetColumnWidth(0, kInitialColumnWidth);
    for (int column = 1; column < kColumns; ++column)
        AddColumn("", LVCFMT_RIGHT, kInitialColumnWidth, -1, -1);
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageCount, 0);
    if (HBITMAP strip = LoadBitmap(IDB_SUMMARY_TREE)) {
        m_Images.Add(strip, kImageMask);
        DeleteObject(strip);
    }
    // The base control answers to both tree and list messages, so the same images are set under
    // the tree's types and the list's small type.
    for (int type : {TVSIL_NORMAL, TVSIL_STATE, LVSIL_SMALL})
        SetImageList(&m_Images, type);
    // The kind follows from the document's class. Anything that is neither a network nor a device,
    // a null document included, becomes kClass. Without a device record m_MaxBandwidth stays 0,
    // and UpdateCurrentSample then takes the bandwidth from the summed counters.
    const CDisplayDoc* document = Document();
    if (dynamic_cast<const NetworkDoc*>(document)) {
        m_Kind = kNetwork;
    } else if (const auto* device = dynamic_cast<const DeviceDoc*>(document)) {
        m_Kind = kDevice;
        if (const CCfgDevice* record = device->GetCfgDevice()) m_MaxBandwidth = double(record->GetMaxBandwidth());
    } else {
        m_Kind = kClass;
    }
    BuildRows();
}

// The item keeps the row's raw address as its data. That stays valid when m_Rows grows, since the
// vector moves only the owning pointers and not the rows; dropping a row while its item lives
// would leave the callbacks a dangling pointer. Rows go in last under their parent, so the order
// of calls is the order on screen.
SummaryRow& CSummaryTreeCtrl::AddRow(HTREEITEM parent, const std::string& label, int image) {
    auto row = std::make_unique<SummaryRow>();
    row->m_Cells[0].SetText(label);
    const UINT mask = TVIF_TEXT | TVIF_PARAM | (image >= 0 ? TVIF_IMAGE | TVIF_SELECTEDIMAGE : 0);
    row->m_Item = InsertItem(mask, LPSTR_TEXTCALLBACK, image, image, 0, 0, LPARAM(row.get()), parent, TVI_LAST);
    m_Rows.push_back(std::move(row));
    return *m_Rows.back();
}

// The first string goes to cell 1, as cell 0 is the label; the array needs one entry for each
// column after it.
void CSummaryTreeCtrl::SetColumnTexts(SummaryRow& row, std::array<unsigned, 4> strings) {
    for (int column = 1; column < kColumns; ++column)
        row.m_Cells[std::size_t(column)].SetText(ResourceString(strings[std::size_t(column - 1)]));
}

// The rows are made once and stay: an update fills them or blanks the spare ones, so a changing
// number of hosts never inserts or deletes items.
void CSummaryTreeCtrl::AddEmptyRows(HTREEITEM parent, std::vector<SummaryRow*>& rows) {
    for (int index = 0; index < kTopRows; ++index)
        rows.push_back(&AddRow(parent, "", kNoImage));
}

// Title first, as the others hang below it. A class gets device rows later through AddClassDevice
// in place of the host rows, and has no protocol group, so m_Protocols, m_HostRows and
// m_ProtocolRows stay empty for it.
void CSummaryTreeCtrl::BuildRows() {
    const int titleImage = m_Kind == kNetwork ? kNetworkImage : m_Kind == kDevice ? kDeviceImage : kClassImage;
    m_Title = &AddRow(TVI_ROOT, "", titleImage);
    const HTREEITEM title = m_Title->m_Item;

    std::string bandwidth = ResourceString(IDS_SUMMARY_BANDWIDTH);
    if (m_Kind == kDevice && m_MaxBandwidth > 0)
        bandwidth = CBandwidth::Format(std::int64_t(m_MaxBandwidth)) + " " + bandwidth;
    m_Bandwidth = &AddRow(title, bandwidth, kBandwidthImage);
    SetColumnTexts(*m_Bandwidth, {IDS_SUMMARY_PERCENT, IDS_SUMMARY_COLUMN_BYTES, IDS_SUMMARY_COLUMN_PACKETS, IDS_SUMMARY_BLANK});
    m_CurrentSample = &AddRow(m_Bandwidth->m_Item, m_SampleLabel, kNoImage);
    // Indexed by period in step with m_Intervals and the record's m_Periods, so the names must
    // stand in the same order and cover every period.
    constexpr unsigned kIntervalNames[] = {IDS_SUMMARY_5_MIN, IDS_SUMMARY_1_HOUR, IDS_SUMMARY_8_HOUR};
    for (std::size_t period = 0; period < m_Intervals.size(); ++period)
        m_Intervals[period] = &AddRow(m_Bandwidth->m_Item, ResourceString(kIntervalNames[period]), kNoImage);

    constexpr std::array<unsigned, 4> kTopColumns = {IDS_SUMMARY_TOTAL_BYTES, IDS_SUMMARY_TOTAL_PACKETS,
                                                     IDS_SUMMARY_CURRENT_BYTES, IDS_SUMMARY_BLANK};
    m_Second = &AddRow(title, ResourceString(m_Kind == kClass ? IDS_DEVICE : IDS_SUMMARY_TOP_HOSTS), kHostsImage);
    SetColumnTexts(*m_Second, kTopColumns);
    if (m_Kind != kClass) {
        AddEmptyRows(m_Second->m_Item, m_HostRows);
        m_Protocols = &AddRow(title, ResourceString(IDS_SUMMARY_TOP_PROTOCOLS), kProtocolsImage);
        SetColumnTexts(*m_Protocols, kTopColumns);
        AddEmptyRows(m_Protocols->m_Item, m_ProtocolRows);
    }
    m_Events = &AddRow(title, ResourceString(IDS_SUMMARY_EVENTS), kEventsImage);
    if (m_Kind == kDevice) {
        m_ActiveTest = &AddRow(title, ResourceString(IDS_SUMMARY_ACTIVE_TEST), kActiveTestImage);
        // Stays on screen unless UpdateCurrentSample finds m_HasActiveTest set and replaces it.
        m_ActiveTest->m_Cells[1].SetText(ResourceString(IDS_SUMMARY_NOT_CONFIGURED));
    }
    ResetSlots(m_HostSlots);
    ResetSlots(m_ProtocolSlots);
    const CDisplayDoc* document = Document();
    const ExplorerInfo* subject = document ? document->GetExplorerInfo() : nullptr;
    std::uint32_t roundTrip = 0;
    OleDateTime time;
    std::string text;
    // Read once while building; UpdateCurrentSample relies on this flag and does not ask the
    // subject again. The values returned through the arguments are not used.
    m_HasActiveTest = subject && subject->GetActiveTestResult(roundTrip, time, text) != 0;
}

// An index of -1 marks an unused slot, and its value of -1 lies below any byte count, so the first
// entry always finds a place.
void CSummaryTreeCtrl::ResetSlots(Slots& slots) {
    slots.fill(Slot{});
}

// Inserted before the first smaller value, so among equal values the earlier stays first.
void CSummaryTreeCtrl::Enter(Slots& slots, double value, int index) {
    for (std::size_t at = 0; at < slots.size(); ++at) {
        if (slots[at].value >= value) continue;
        // Moves the smaller entries down one place and drops the last. With 50, 30 and three
        // unused slots, 40 stops at the 30 and leaves 50, 40, 30 and two unused. A value no larger
        // than any of the five falls out of the loop and is ignored.
        std::move_backward(slots.begin() + std::ptrdiff_t(at), slots.end() - 1, slots.end());
        slots[at] = Slot{value, index};
        return;
    }
}

// Adds up the latest change of every trend element and writes it to the current sample row, then
// brings the active test row up to date for a device that has one.
void CSummaryTreeCtrl::UpdateCurrentSample() {
    CDisplayDoc* document = Document();
    if (!m_CurrentSample || !document) return;
    const TrendRecord& trend = *document->GetTrendSettings();
    MonitorDataStatistic sum;
    sum.Reset();
    for (const auto& element : trend.m_Elements)
        sum.Add(element->m_Change);
    const double octets = double(sum.Get(TrafficData::Octets));
    if (m_Kind == kDevice && m_MaxBandwidth > 0) {
        // The maximum is in bits per second: the sample's octets are weighed as bits.
        const double seconds = std::max(trend.m_UpdateRate, 1);
        // 125000 octets in 1 second are 1000000 bits; against a maximum of 10000000 that shows 10
        // percent. The rate is taken as at least 1 above, so a zero never divides.
        m_CurrentSample->m_Cells[1].SetFixed(octets * 8 / (seconds * m_MaxBandwidth) * kPercentScale, true);
    } else if (m_Kind != kClass && !trend.m_Elements.empty() && sum.GetCapacity() <= 0) {
        // Elements exist but their summed capacity is not positive, so there is nothing to weigh
        // the traffic against and a text stands in for the percentage.
        m_CurrentSample->m_Cells[1].SetText(CDisplaySummary::kSpeedUnknown);
    } else if (m_Kind != kClass) {
        m_CurrentSample->m_Cells[1].SetFixed(sum.GetBandwidth() * kPercentScale, true);
    }
    // For a class no branch above writes cell 1; its percentage comes from UpdateClassDevices,
    // which fills these two cells as well.
    m_CurrentSample->m_Cells[2].SetNumber(octets);
    m_CurrentSample->m_Cells[3].SetNumber(double(sum.Get(TrafficData::Packets)));
    if (m_Kind != kDevice || !m_HasActiveTest || !m_ActiveTest) return;
    // This date stands for a test that has not answered yet. Clearing both cells also removes the
    // text put there by BuildRows.
    if (trend.m_LastTestTime == OleDateTime(2.0)) {
        m_ActiveTest->m_Cells[1].Clear();
        m_ActiveTest->m_Cells[2].Clear();
        return;
    }
    char roundTrip[32];
    std::snprintf(roundTrip, sizeof roundTrip, "%i MSec", int(trend.m_LastTestRoundTrip));
    m_ActiveTest->m_Cells[1].SetText(roundTrip);
    m_ActiveTest->m_Cells[2].SetText(trend.m_LastTestTime.Format(m_TestTimeFormat.c_str()));
}

// Reads only the first summary record, so a class, which has one per device, is left out. The test
// of m_Intervals[0] covers calls made before the rows exist.
void CSummaryTreeCtrl::UpdateIntervals() {
    CDisplayDoc* document = Document();
    if (!document || m_Kind == kClass || document->GetSummaries().empty() || !m_Intervals[0]) return;
    const SummaryRecord& record = *document->GetSummaries().front();
    for (std::size_t period = 0; period < m_Intervals.size(); ++period) {
        const PeriodValues& values = record.m_Periods[period];
        SummaryRow& row = *m_Intervals[period];
        if (!values.m_Ready) {
            // Zeros here would read as no traffic beside a current sample that has some.
            row.ClearColumns();
            row.m_Cells[1].SetText(CDisplaySummary::kNotComplete);
            continue;
        }
        // Only the percentage depends on a known speed; octets and packets are shown either way.
        if (values.m_SpeedKnown)
            row.m_Cells[1].SetFixed(values.m_Percent, true);
        else
            row.m_Cells[1].SetText(CDisplaySummary::kSpeedUnknown);
        row.m_Cells[2].SetNumber(Octets(values));
        row.m_Cells[3].SetNumber(Packets(values));
    }
}

// One pass over the host list gathers the totals and the five largest by raw bytes, and a second
// fills the rows from those slots. The slots hold indexes into the list, so they are good only for
// this call.
void CSummaryTreeCtrl::UpdateTopHosts() {
    CDisplayDoc* document = Document();
    if (!m_Built || !document || m_HostRows.empty()) return;
    // The first list after the rows are built is not shown.
    if (!m_FirstHostUpdatePassed) {
        m_FirstHostUpdatePassed = true;
        return;
    }
    ResetSlots(m_HostSlots);
    const ConversationHostList& hosts = document->GetHostRecord().m_Hosts;
    double totalBytes = 0, totalPackets = 0, totalCurrent = 0;
    for (std::size_t index = 0; index < hosts.GetSize(); ++index) {
        const CConvData& host = hosts.Get(index);
        const double bytes = host.m_Primary.GetOctets(EVALUATE_RAW) + host.m_Secondary.GetOctets(EVALUATE_RAW);
        // The totals take in every host, also those outside the top five, so the shares shown need
        // not add up to the whole.
        totalBytes += bytes;
        totalPackets += host.m_Primary.GetPackets(EVALUATE_RAW) + host.m_Secondary.GetPackets(EVALUATE_RAW);
        totalCurrent += host.m_PrimaryChange.GetOctets(EVALUATE_RAW) + host.m_SecondaryChange.GetOctets(EVALUATE_RAW);
        // A silent host is kept out explicitly: its 0 would still beat the -1 of an unused slot
        // and take up a row.
        if (bytes > 0) Enter(m_HostSlots, bytes, int(index));
    }
    for (std::size_t at = 0; at < m_HostRows.size(); ++at) {
        SummaryRow& row = *m_HostRows[at];
        const Slot& slot = m_HostSlots[at];
        // Fewer active hosts than rows: the rest is blanked, label included, or names from an
        // earlier update would remain.
        if (slot.index < 0) {
            row.m_Cells[0].Clear();
            row.ClearColumns();
            continue;
        }
        const CConvData& host = hosts.Get(std::size_t(slot.index));
        row.m_Cells[0].SetText(host.m_Host ? host.m_Host->GetPreferredName(true, kHostFamilies) : std::string());
        // Each figure goes in as a part with its whole. With hosts of 600, 300 and 100 bytes, the
        // first row gets 600 out of 1000. The order follows raw bytes alone, so packets and
        // current bytes may rank differently.
        row.m_Cells[1].SetShare(slot.value, totalBytes);
        row.m_Cells[2].SetShare(host.m_Primary.GetPackets(EVALUATE_RAW) + host.m_Secondary.GetPackets(EVALUATE_RAW),
                                totalPackets);
        row.m_Cells[3].SetShare(host.m_PrimaryChange.GetOctets(EVALUATE_RAW) +
                                    host.m_SecondaryChange.GetOctets(EVALUATE_RAW),
                                totalCurrent);
    }
}

// Works like UpdateTopHosts, with the same slot ranking, but shows the first list it gets.
void CSummaryTreeCtrl::UpdateTopProtocols() {
    CDisplayDoc* document = Document();
    if (!m_Built || !document || m_ProtocolRows.empty()) return;
    ResetSlots(m_ProtocolSlots);
    const std::vector<ProtocolValues>& rows = document->GetProtocolRecord().m_Rows;
    const auto bytesOf = [](const ProtocolValues& row) {
        return row.m_First.GetOctets(EVALUATE_RAW) + row.m_Second.GetOctets(EVALUATE_RAW);
    };
    double totalBytes = 0, totalPackets = 0, totalCurrent = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ProtocolValues& row = rows[index];
        // Hidden protocols count neither for the ranking nor for the totals, so the shares are of
        // the shown protocols only.
        if (!row.m_Shown) continue;
        const double bytes = bytesOf(row);
        totalBytes += bytes;
        totalPackets += row.m_First.GetPackets(EVALUATE_RAW) + row.m_Second.GetPackets(EVALUATE_RAW);
        totalCurrent += row.m_FirstChange.GetOctets(EVALUATE_RAW) + row.m_SecondChange.GetOctets(EVALUATE_RAW);
        // The index is the place in the full list, hidden rows included, because the second pass
        // looks the protocol up there.
        if (bytes > 0) Enter(m_ProtocolSlots, bytes, int(index));
    }
    for (std::size_t at = 0; at < m_ProtocolRows.size(); ++at) {
        SummaryRow& shown = *m_ProtocolRows[at];
        const Slot& slot = m_ProtocolSlots[at];
        if (slot.index < 0) {
            shown.m_Cells[0].Clear();
            shown.ClearColumns();
            continue;
        }
        const ProtocolValues& row = rows[std::size_t(slot.index)];
        shown.m_Cells[0].SetText(GetProtocolName(row.m_Row));
        shown.m_Cells[1].SetShare(slot.value, totalBytes);
        shown.m_Cells[2].SetShare(row.m_First.GetPackets(EVALUATE_RAW) + row.m_Second.GetPackets(EVALUATE_RAW),
                                  totalPackets);
        shown.m_Cells[3].SetShare(row.m_FirstChange.GetOctets(EVALUATE_RAW) + row.m_SecondChange.GetOctets(EVALUATE_RAW),
                                  totalCurrent);
    }
}

// Does nothing before the rows are built, for a record without an object, or for a device that
// already has a row, so repeated calls are harmless. The map is keyed by the object's address,
// which must stay the same for UpdateClassDevices to find the row.
void CSummaryTreeCtrl::AddClassDevice(const SummaryRecord& device) {
    if (!m_Second || !device.m_Object || m_DeviceRows.contains(device.m_Object)) return;
    m_DeviceRows[device.m_Object] = &AddRow(m_Second->m_Item, device.m_Object->m_Name, kNoImage);
}

// The sums over all devices must be complete before the second loop, which uses them as the wholes
// for each device's share. Only the first period is read.
void CSummaryTreeCtrl::UpdateClassDevices(const std::vector<std::unique_ptr<SummaryRecord>>& summaries) {
    m_ClassRowsBuilt = true;
    double octets = 0, packets = 0, share = 0;
    for (const auto& device : summaries) {
        octets += Octets(device->m_Periods[0]);
        packets += Packets(device->m_Periods[0]);
        share += device->m_Periods[0].m_Percent;
    }
    if (m_CurrentSample) {
        m_CurrentSample->m_Cells[1].SetFixed(share, true);
        m_CurrentSample->m_Cells[2].SetNumber(octets);
        m_CurrentSample->m_Cells[3].SetNumber(packets);
    }
    for (const auto& device : summaries) {
        const auto found = m_DeviceRows.find(device->m_Object);
        // A device first reported after the rows were built has none.
        if (found == m_DeviceRows.end()) continue;
        SummaryRow& row = *found->second;
        const PeriodValues& values = device->m_Periods[0];
        // The first two figures compare the device with the class: 300 octets out of 1200 are
        // passed as that pair. The third is the device's own percentage, whose sum over the
        // devices stands in the current sample row.
        row.m_Cells[1].SetShare(Octets(values), octets);
        row.m_Cells[2].SetShare(Packets(values), packets);
        row.m_Cells[3].SetFixed(values.m_Percent, true);
    }
}

// Ignored until the tree is built, and the values are not kept, so the caller has to pass them
// again afterwards.
void CSummaryTreeCtrl::SetHeaderRows(const std::string& title, int events, int activeEvents) {
    if (!m_Built) return;
    m_Title->m_Cells[0].SetText(title);
    m_Events->m_Cells[1].SetText(Formatted(IDS_SUMMARY_CONFIGURED_EVENTS, events));
    m_Events->m_Cells[2].SetText(Formatted(IDS_SUMMARY_ACTIVE_EVENTS, activeEvents));
}

void CSummaryTreeCtrl::SetLostFrames(std::uint64_t frames) {
    if (!m_Built) return;
    // A count of zero writes an empty text, which takes away the notice left by an earlier
    // interval.
    m_Title->m_Cells[1].SetText(frames > 0 ? Format("%llu frames lost", static_cast<unsigned long long>(frames)) : "");
}

// The text is kept even before the row exists, and BuildRows then starts the row with it.
void CSummaryTreeCtrl::SetSampleLabel(const std::string& text) {
    m_SampleLabel = text;
    if (m_CurrentSample) m_CurrentSample->m_Cells[0].SetText(text);
    Refresh();
}

void CSummaryTreeCtrl::Refresh() {
    if (!m_Built || !m_hWnd) return;
    // New figures may be wider than the columns they came to.
    FitColumns();
    // The items take their text through callbacks, so a repaint is enough to bring up the new
    // cells.
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSummaryTreeCtrl::ExpandAllRows() {
    if (m_Built && m_Title) ExpandAll(m_Title->m_Item, TRUE);
}

// Walks the tree from the title and not m_Rows, whose order is that of creation: a device row
// added late stands last there but under its group here.
std::vector<SummaryRow*> CSummaryTreeCtrl::GetRowsInOrder() const {
    std::vector<SummaryRow*> rows;
    if (!m_Built) return rows;
    for (HTREEITEM item = m_Title ? m_Title->m_Item : nullptr; item; item = GetNextInOrder(item))
        rows.push_back(reinterpret_cast<SummaryRow*>(GetItemData(item)));
    return rows;
}

// Builds the whole row list for one cell, so it costs a walk over the tree each time.
std::string CSummaryTreeCtrl::GetCellText(int row, int column) const {
    const std::vector<SummaryRow*> rows = GetRowsInOrder();
    if (row < 0 || std::size_t(row) >= rows.size() || column < 0 || column >= kColumns) return {};
    return rows[std::size_t(row)]->m_Cells[std::size_t(column)].Get();
}

bool CSummaryTreeCtrl::IsGroupRow(const SummaryRow& row) const {
    return &row == m_Bandwidth || &row == m_Second || &row == m_Protocols;
}

// Returns a reference, and so uses the member m_Empty for a hidden caption; a local string would
// be gone before the callback copies it. The label in column 0 is shown whether the group is open
// or not.
const std::string& CSummaryTreeCtrl::ShownCell(SummaryRow& row, int column) {
    if (column > 0 && IsGroupRow(row) && !IsExpanded(row.m_Item)) return m_Empty;
    return row.m_Cells[std::size_t(column)].Get();
}

// Supplies the label column. It can be called while the control is still being set up, when
// m_Built is false and the record is left as it came.
void CSummaryTreeCtrl::NotifyTreeGetDispInfo(TVITEM* record) {
    if (!m_Built || !(record->mask & TVIF_TEXT) || !record->pszText || record->cchTextMax <= 0) return;
    auto* row = reinterpret_cast<SummaryRow*>(GetItemData(record->hItem));
    const std::string& text = row ? ShownCell(*row, 0) : m_Empty;
    // strncpy adds no terminator when the text fills its limit, so the last byte is set by hand. A
    // buffer of 8 takes 7 characters and the zero.
    std::strncpy(record->pszText, text.c_str(), std::size_t(record->cchTextMax) - 1);
    record->pszText[record->cchTextMax - 1] = '\0';
}

void CSummaryTreeCtrl::NotifyGetDispInfo(LV_ITEM* record) {
    // Column 0 and requests for anything but text belong to the base class; only the figure
    // columns are answered below.
    if (record->iSubItem <= 0 || !(record->mask & LVIF_TEXT)) return TkTreeCtrl::NotifyGetDispInfo(record);
    if (!record->pszText || record->cchTextMax <= 0) return;
    const TreeItemNode* node = NodeOfRow(record->iItem);
    auto* row = m_Built && node ? reinterpret_cast<SummaryRow*>(node->item.lParam) : nullptr;
    // A missing row or a column past the last gives an empty text, so the buffer is always
    // written.
    const std::string& text = row && record->iSubItem < kColumns ? ShownCell(*row, record->iSubItem) : m_Empty;
    std::strncpy(record->pszText, text.c_str(), std::size_t(record->cchTextMax) - 1);
    record->pszText[record->cchTextMax - 1] = '\0';
}

} // namespace vq
