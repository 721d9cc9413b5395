/*
 * Follows a device's traffic through pairs of one-way requests, one for what the device sends and
 * one for what it receives, for the trend as well as for the protocols. Each request is tied to an
 * owner slot, through which it is cancelled. Trend replies fill two parts of one list, protocol
 * replies merge into one set of rows, and views are told once both halves of a pair are in. The
 * rest looks after the device's record: an edited copy replaces the live one, and a transient
 * device leaves the model along with its last document.
 */
#include "displays/DeviceDoc.h"

#include "config/CCfgDevice.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/LogDoc.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorDataStatistic.h"
#include "monitor/MonitorStatistic.h"
#include "monitor/MonitorStatisticReply.h"
#include "monitor/MonitorTrend.h"
#include "monitor/StatisticArray.h"
#include "monitor/StatisticElement.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"
#include "netmodel/TupleKey.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/TimeUnits.h"
#include "shell/COstrelixApp.h"
#include "shell/DisplayDocParts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceDoc, CDisplayDoc)

DeviceDoc::DeviceDoc() = default;
DeviceDoc::~DeviceDoc() = default;

// Swaps the edited copy in for the live record, then brings the event log, the MAC filter and the
// active tests in line with it. A refused replacement returns false before any of these has been
// touched, so they still match the old record.
bool DeviceDoc::StoreEdit(COstrelixApp& app, ExplorerInfo& live, ExplorerInfo& copy) {
    // What the live record says is read before the replacement frees it.
    const std::string oldAddress = live.GetDevice()->GetAddress();
    ActiveTestManager* manager = app.AreActiveTestsRunning() ? app.GetActiveTestManager() : nullptr;
    // Prepared now but posted later: it has to name the device as it was, yet a replacement that
    // fails must leave the running test alone.
    std::unique_ptr<ActiveTestInfo> removal = manager ? ActiveTestInfo::Naming(live) : nullptr;
    if (!app.GetSystemDoc().ReplaceDevice(live, copy)) return false;

    // The message carries a bare pointer to another thread. Once it is posted the receiver owns
    // the object, so the unique_ptr lets go; if posting fails, the unique_ptr still holds it and
    // frees it here.
    if (removal && PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_REMOVE, WPARAM(removal.get()), 0))
        removal.release();
    if (LogDoc* log = app.GetLogDoc()) log->ClearObjectEvents(live);
    // The old entry goes before the new one comes. With an unchanged address, the reverse order
    // would add the entry and then delete it again.
    if (!oldAddress.empty()) app.RemoveMacFilterEntry(oldAddress);
    const CCfgDevice& record = *copy.GetDevice();
    if (record.GetIpConversations()) app.AddMacFilterEntry(record.GetAddress());
    // This message goes to the same thread queue as the removal and after it, so the manager takes
    // the old test out before it sees the new one, even when both name the same device.
    if (manager && record.GetPerformTest()) {
        std::unique_ptr<ActiveTestInfo> test = ActiveTestInfo::ForDevice(copy);
        if (PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_ADD, WPARAM(test.get()), 0))
            test.release();
    }
    return true;
}

void DeviceDoc::UpdateDocuments(COstrelixApp& app, ExplorerInfo* live, ExplorerInfo* copy) {
    app.UpdateDeviceDocuments(live, copy);
}

bool DeviceDoc::DiscardEdit() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
    m_EditCopy = nullptr;
    // During an edit the record pointer may refer to the copy just deleted, so it goes back to the
    // live object's record.
    if (m_Object) m_Record = m_Object->GetDevice();
    return true;
}

BOOL DeviceDoc::OnNewDocument() {
    // The unique_ptr owns the record while m_Record merely points at it, so code that reads
    // m_Record works the same for a device that is not in the model yet.
    m_NewRecord = std::make_unique<CCfgDevice>();
    m_NewRecord->SetIpConversations(true);
    m_Record = m_NewRecord.get();
    return TRUE;
}

BOOL DeviceDoc::OnOpenDocument(const char* name) {
    if (!CDisplayDoc::OnOpenDocument(name)) return FALSE;
    SetDevice(m_Object);
    // Both flags start cleared, so the first trend reply after opening waits for its partner.
    m_FirstTrendDelivered = m_SecondTrendDelivered = false;
    return ReadSettings();
}

bool DeviceDoc::ShownElsewhere(const ExplorerInfo* object) const {
    bool shown = false;
    // ForEach visits the documents without an early exit, so the result is accumulated: a later
    // document that does not match cannot undo an earlier match.
    ForEach([&](CDisplayDoc& document) {
        shown = shown || (&document != this && document.GetExplorerInfo() == object);
    });
    return shown;
}

void DeviceDoc::OnCloseDocument() {
    // A display and a trend's legend may both have made the device: the last one to go removes it.
    if (m_Record && m_Object && m_Object->IsTransient() && !ShownElsewhere(m_Object)) RemoveDeviceConfig();
    CDisplayDoc::OnCloseDocument();
}

void DeviceDoc::RemoveDeviceConfig() {
    ExplorerInfo* device = m_Object;
    CCfgDevice* record = device ? device->GetDevice() : nullptr;
    COstrelixApp* app = TheApp();
    if (!app || !record || !device->IsTransient()) return;
    // Several documents can hold the same raw record pointer. This one is among those cleared,
    // which also keeps a later OnCloseDocument from removing the device a second time.
    ForEach([record](CDisplayDoc& document) {
        if (auto* other = dynamic_cast<DeviceDoc*>(&document); other && other->m_Record == record)
            other->m_Record = nullptr;
    });
    app->GetSystemDoc().RemoveDevice(record);
}

bool DeviceDoc::HasActiveTest() const {
    return m_Record && m_Record->GetPerformTest();
}

namespace {

// The traffic the device sends (its address as source), keyed by the host it goes to, or the
// traffic it receives, keyed by the host it comes from.
std::unique_ptr<Tuple> DeviceTrendTuple(const CCfgDevice& record, int deviceSide) {
    // The tuple can be null when the device's address gives nothing to select by; callers then add
    // no selection.
    auto tuple = DeviceTuple(record, deviceSide);
    if (tuple) tuple->SetKey(deviceSide == KEY_Source ? KEY_Destination : KEY_Source);
    return tuple;
}

} // namespace

void DeviceDoc::AddTrendTuples(MonitorAction& action) {
    if (!m_Record) return;
    if (auto tuple = DeviceTrendTuple(*m_Record, KEY_Source)) action.AddSelection(std::move(tuple));
}

void DeviceDoc::AddConversationTuples(MonitorAction& action) {
    if (!m_Record) return;
    if (auto tuple = DeviceTuple(*m_Record, KEY_Source)) action.AddSelection(std::move(tuple));
}

void DeviceDoc::FinishTrendAction(MonitorAction& action) {
    // The cast is unchecked: an action passed here must really be a MonitorStatistic.
    static_cast<MonitorStatistic&>(action).AddDefaultElement();
}

// Replaces the second trend's request with a fresh one for the traffic that reaches the device.
// Without a running monitor there is nobody to ask, so it just marks the trend as not installed.
void DeviceDoc::InstallSecondTrend() {
    if (!RunningMonitor()) {
        m_TrendInstalled = false;
        return;
    }
    // The monitor may still be working on the previous request, so it is told to cancel before the
    // slot gets a new owner.
    Retire<MonitorTrendCancelMessage>(kSecondTrendSlot, true);
    m_Trend.m_SecondElementCount = 0;
    auto trend = std::make_unique<MonitorTrend>(NewOwner(kSecondTrendSlot), m_Source, m_Scope, TARGET_CURRENT,
                                                DATA_CUMULATIVE, Seconds(m_Trend.m_UpdateRate), 0);
    PrepareAction(*trend, m_SecondTrendRange);
    if (m_Record)
        if (auto tuple = DeviceTrendTuple(*m_Record, KEY_Destination)) trend->AddSelection(std::move(tuple));
    ApplyTrendEvaluation(*trend);
    FinishTrendAction(*trend);
    m_TrendInstalled = SendRequest(new MonitorTrendRequestMessage(trend.release(), false, true));
    // A request that never went out needs no cancel message, so the slot is given up silently.
    if (!m_TrendInstalled) Retire<MonitorTrendCancelMessage>(kSecondTrendSlot, false);
}

// Sends one half of the protocol pair. The slot picks the time range and deviceSide picks the
// direction, so the two must agree: kProtocolsSentSlot goes with KEY_Source,
// kProtocolsReceivedSlot with KEY_Destination.
bool DeviceDoc::SendProtocolRequest(OwnerSlot slot, int deviceSide) {
    const bool sent = slot == kProtocolsSentSlot;
    auto protocols =
        std::make_unique<MonitorConversation>(NewOwner(slot), m_Source, m_Scope, TARGET_TOTAL,
                                              DATA_CUMULATIVE, 0, Seconds(m_Protocols.m_SampleRate), 0);
    PrepareAction(*protocols, sent ? m_ProtocolsRange : m_ReceivedProtocolsRange);
    // A device whose address has no family is followed on every host.
    std::unique_ptr<Tuple> tuple = m_Record ? DeviceTuple(*m_Record, deviceSide) : nullptr;
    if (!tuple) tuple = std::make_unique<Tuple>(std::uint8_t(0));
    tuple->SetKey(ProtocolKey());
    tuple->SetKeyValue(0, ProtocolKey());
    protocols->AddSelection(std::move(tuple));
    protocols->AddDiscreteElements();
    // With a timeout of 0 the request keeps the item display it was created with.
    if (m_Protocols.m_DataTimeout != 0)
        protocols->GetItemDisplay().Assign(MonitorDataItemDisplay(
            TimeSpan(m_Protocols.m_DataTimeout, Unit::Minutes), m_Protocols.m_DataItems, -1));
    if (SendRequest(new MonitorConversationRequestMessage(protocols.release(), false, true))) return true;
    Retire<MonitorConversationCancelMessage>(slot, false);
    return false;
}

ConversationRecord* DeviceDoc::InstallProtocols(bool force, bool expand) {
    // The counts start over even when the running requests are kept, so pairing begins again from
    // equal numbers.
    m_SentReplies = m_ReceivedReplies = 0;
    m_Expand = expand || IsLogging();
    if (!force && m_ProtocolsInstalled) return &m_Protocols;
    if (!RunningMonitor()) {
        m_ProtocolsInstalled = false;
        return &m_Protocols;
    }
    Retire<MonitorConversationCancelMessage>(kProtocolsSentSlot, true);
    Retire<MonitorConversationCancelMessage>(kProtocolsReceivedSlot, true);
    m_Protocols.ResetRows();
    const bool sent = SendProtocolRequest(kProtocolsSentSlot, KEY_Source);
    const bool received = SendProtocolRequest(kProtocolsReceivedSlot, KEY_Destination);
    // One half alone never makes a pair. If either request fails, the flag stays false, and the
    // next call, forced or not, cancels whatever did go out and sends both again.
    m_ProtocolsInstalled = sent && received;
    return &m_Protocols;
}

void DeviceDoc::CancelProtocols(bool notify) {
    const bool tell = notify && m_ProtocolsInstalled;
    Retire<MonitorConversationCancelMessage>(kProtocolsSentSlot, tell);
    Retire<MonitorConversationCancelMessage>(kProtocolsReceivedSlot, tell);
}

// Clears one side's changes before merging, so a protocol missing from this reply counts as zero
// for the period instead of repeating its last change. The other side's changes and the running
// totals are not reset here.
void DeviceDoc::UpdateProtocolsSent(const MonitorConversationReply& reply) {
    for (ProtocolValues& row : m_Protocols.m_Rows) {
        row.m_Shown = false;
        row.m_SecondChange.Reset();
    }
    ++m_SentReplies;
    MergeProtocolRows(reply, ProtocolPairs::SecondFromPrimary);
    NotifyProtocolPair();
}

void DeviceDoc::UpdateProtocolsReceived(const MonitorConversationReply& reply) {
    for (ProtocolValues& row : m_Protocols.m_Rows) {
        row.m_Shown = false;
        row.m_FirstChange.Reset();
    }
    ++m_ReceivedReplies;
    MergeProtocolRows(reply, ProtocolPairs::FirstFromPrimary);
    NotifyProtocolPair();
}

// Compares how many replies each direction has had. With 3 sent and 2 received the difference is 1
// and the views wait; the third received reply makes it 0 and they are notified. With 4 against 2,
// a whole reply is missing and the pair is restarted.
void DeviceDoc::NotifyProtocolPair() {
    const int apart = std::abs(m_SentReplies - m_ReceivedReplies);
    if (apart == 1) return;
    if (apart > 1) {
        // The two requests went out of step: both start again together.
        CancelProtocols(true);
        // Forced, because CancelProtocols leaves m_ProtocolsInstalled set and an unforced call
        // would return early. The call also zeroes both counts.
        InstallProtocols(true, false);
        return;
    }
    NotifyViews(nullptr, kHintProtocols);
}

void DeviceDoc::CancelSecondTrend(bool notify) {
    Retire<MonitorTrendCancelMessage>(kSecondTrendSlot, notify && m_TrendInstalled);
    m_Trend.m_SecondElementCount = 0;
    // A half-delivered pair is forgotten, so its one reply is not matched with one from a later
    // request.
    m_FirstTrendDelivered = m_SecondTrendDelivered = false;
}

ExplorerInfo* DeviceDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    return app ? app->GetSystemDoc().FindDevice(name) : nullptr;
}

bool DeviceDoc::IsSecondTrendReply(const MonitorDataReply& reply) const {
    const void* second = GetOwnerIdentifier(kSecondTrendSlot);
    // The null test matters: without an owner in the slot, a reply with a null identifier would
    // otherwise pass as the second trend's.
    return second && reply.GetIdentifier() == second;
}

void DeviceDoc::OnTrendInitialize(const MonitorDataReply& reply, int kind) {
    (IsSecondTrendReply(reply) ? m_SecondTrendReplyRange : m_TrendReplyRange) = reply.GetRange();
    // The first reply carries data as well as the range, so it goes through the normal update too.
    OnTrendUpdate(reply, kind);
}

// The list holds the first trend's series, then m_SecondElementCount series of the second. With 3
// and 2 series, a second trend that needs 4 appends two and gets index 3; a first trend that needs
// 5 inserts at 3 and 4, which moves the second part to start at 5. Elements are added here but not
// removed.
std::size_t DeviceDoc::FitTrendPart(bool second, std::size_t n) {
    std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
    const auto secondCount = std::size_t(m_Trend.m_SecondElementCount);
    const std::size_t firstCount = elements.size() - secondCount;
    if (second) {
        while (std::size_t(m_Trend.m_SecondElementCount) < n) {
            elements.push_back(NewTrendElement());
            ++m_Trend.m_SecondElementCount;
        }
        m_Trend.m_SecondElementCount = int(n);
        return elements.size() - n;
    }
    // The first trend's series stay in front of the second's, whichever trend answered first.
    for (std::size_t added = firstCount; added < n; ++added)
        elements.insert(elements.begin() + std::ptrdiff_t(added), NewTrendElement());
    return 0;
}

void DeviceDoc::OnTrendUpdate(const MonitorDataReply& reply, int kind) {
    const auto* trend = dynamic_cast<const MonitorStatisticReply*>(&reply);
    if (kind != kTrendOwner || !trend || !trend->GetArray()) return;
    const bool second = IsSecondTrendReply(reply);
    const StatisticArray& array = *trend->GetArray();
    const std::size_t n = array.GetSize();
    const std::size_t first = FitTrendPart(second, n);
    // The two trends may have waited for different numbers of periods: the longer wait holds both.
    const bool firstOfPair = !m_FirstTrendDelivered && !m_SecondTrendDelivered;
    // The first reply of a pair starts again from 1, so a long wait in an earlier pair does not
    // linger. Replies covering 2 and then 3 periods give 3. This has to be worked out before the
    // delivery flag is set below.
    m_Trend.m_ReplyPeriods = std::max(firstOfPair ? 1 : m_Trend.m_ReplyPeriods, ReplyPeriods(reply));
    for (std::size_t i = 0; i < n; ++i) {
        TrendElement& element = *m_Trend.m_Elements[first + i];
        const StatisticElement& source = array.GetAt(i);
        TakeStatistic(element, source.GetStatistic());
        const Tuple* key = source.GetSelector();
        // What the device sends is keyed by where it goes, what it receives by where it came from.
        const HostAddress* host = key ? (second ? key->GetSource() : key->GetDestination()) : nullptr;
        element.m_Host = host ? std::make_unique<HostAddress>(*host, 2) : nullptr;
    }
    (second ? m_SecondTrendDelivered : m_FirstTrendDelivered) = true;
    // Until the partner arrives, the list mixes new values in one part with old ones in the other,
    // so nothing is announced yet.
    if (!m_FirstTrendDelivered || !m_SecondTrendDelivered) return;
    m_FirstTrendDelivered = m_SecondTrendDelivered = false;
    UpdateActiveTestStatus();
}

// With a maximum of 10,000,000 bits per second and a 10 second interval, 1,250,000 octets are
// 10,000,000 of 100,000,000 possible bits, written as "10.00". Without a record or a maximum, the
// statistic's own bandwidth fraction is used. The interval is at least 1, which keeps the divisor
// above zero.
std::string DeviceDoc::FormatLogPercentage(const MonitorDataStatistic& sum) const {
    const double bitsPerSecond = m_Record ? double(m_Record->GetMaxBandwidth()) : 0.0;
    COstrelixApp* app = TheApp();
    const double seconds = app ? std::max(app->GetLogInterval(), 1) : 1;
    // The maximum is in bits per second: the interval's octets are weighed as bits.
    const double share = bitsPerSecond > 0
                             ? double(sum.Get(TrafficData::Octets)) * 8 / (bitsPerSecond * seconds) * 100
                             : sum.GetBandwidth() * 100;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", share);
    return text;
}

} // namespace vq
