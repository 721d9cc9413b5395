/*
 * Turns monitor replies into the values the document holds for its views. Trend replies go through
 * OnTrendUpdate into m_Trend, where TakeStatistic derives the change since the previous reply;
 * summary replies go through OnSummaryUpdate into m_Summaries, for the network or for the
 * configured devices that FindDeviceForHost recognises. Views are notified after the new data is
 * in place. Summary sums are held first and shown once their period is ready or the replay has
 * ended.
 */
#include "config/CCfgDevice.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "monitor/MonitorStatisticReply.h"
#include "monitor/MonitorSummary.h"
#include "monitor/MonitorTrend.h"
#include "monitor/StatisticArray.h"
#include "monitor/StatisticElement.h"
#include "monitor/SummaryElement.h"
#include "monitor/SummaryItem.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/DisplayDocParts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <strings.h>

namespace vq {

// The old total is copied before it is overwritten, as the change is the difference. Totals of
// 1000 and then 1400 give 400; if the source starts again and reports 50, the difference is -950
// and the whole change is reset, while 50 stays as the base for the next reply.
void TakeStatistic(TrendElement& element, const MonitorDataStatistic& now) {
    const MonitorDataStatistic before(element.m_Cumulative);
    element.m_Cumulative.Copy(now, true);
    element.m_Change.Copy(now, true);
    element.m_Change.Subtract(before);
    if (element.m_Change.HasNegativeCounter()) element.m_Change.Reset();
}

std::uint32_t ReplyPeriods(const MonitorDataReply& reply) {
    const auto* trend = dynamic_cast<const MonitorTrendReply*>(&reply);
    return trend ? trend->GetPeriods() : 1;
}

// Both statistics start reset, so the change of the first reply is its full total.
std::unique_ptr<TrendElement> NewTrendElement() {
    auto element = std::make_unique<TrendElement>();
    element->m_Cumulative.Reset();
    element->m_Change.Reset();
    return element;
}

namespace {

// One side of a period, with the share of the link when `withShare`: its sums are held, and shown
// when the period is ready or `showHeld`.
void TakeSide(PeriodValues& values, TrafficData PeriodSums::*side, bool withShare, const SummaryItem& item,
              bool showHeld) {
    PeriodSums& held = values.m_Held;
    (held.*side).Copy(item.GetStatistic());
    // Percent, readiness and speed belong to the period, not to a side, so one side alone sets
    // them: the source for devices, the destination for the network. A bandwidth of 0.25 becomes
    // 25 percent.
    if (withShare) {
        held.m_Percent = item.GetStatistic().GetBandwidth() * 100;
        values.m_Ready = item.IsReady() || showHeld;
        values.m_SpeedKnown = item.GetStatistic().GetCapacity() > 0.0;
    }
    // An unfinished period shows cleared values, while m_Held keeps the latest sums for ShowHeld
    // at the end of a replay.
    if (item.IsReady() || showHeld) {
        (values.*side).Copy(held.*side);
        if (withShare) values.m_Percent = held.m_Percent;
    } else {
        (values.*side).Reset();
        if (withShare) values.m_Percent = 0.0;
    }
}

// The period a summary item covers: 0 for 5 minutes, 1 for an hour, 2 for 8 hours; -1 otherwise.
int PeriodIndex(const SummaryItem& item) {
    switch (item.GetTime().GetUnits(Unit::Milliseconds)) {
    case 300000:
        return 0;
    case 3600000:
        return 1;
    case 28800000:
        return 2;
    default:
        return -1;
    }
}

// A host's texts that the configured devices' addresses are compared with, each made at the first
// device that asks for it: a host is held against every device, and making its texts again for
// each device cost two strings a device, for every host of a reply.
class HostMatch {
public:
    explicit HostMatch(const HostAddress& host) : m_Host(host) {}

    // MAC, IP and IPX texts are compared exactly, domain names without regard to case. The host is
    // tested for the address before Text is called, so Text is not asked for one the host lacks.
    bool Matches(const CCfgDevice& device) {
        const std::string& address = device.GetAddress();
        switch (device.GetAddressType()) {
        case 1:
            return m_Host.HasMac() && Text(kMac) == address;
        case 2:
            return m_Host.HasIp() && Text(kIp) == address;
        case 3:
            return m_Host.HasIp() && ::strcasecmp(address.c_str(), Text(kName).c_str()) == 0;
        case 4:
            return m_Host.HasIpx() && Text(kIpx) == address;
        default:
            return false;
        }
    }

private:
    enum Kind : std::size_t { kMac, kIp, kName, kIpx, kKinds };

    const std::string& Text(Kind kind) {
        // The optional tells a text not made yet from one that came out empty, which is not made
        // again.
        std::optional<std::string>& text = m_Texts[kind];
        if (!text) {
            switch (kind) {
            case kMac:
                text = m_Host.GetPreferredName(false, HostAddress::MacValid);
                break;
            case kIp:
                text = m_Host.GetPreferredName(false, HostAddress::IpValid);
                break;
            case kName:
                text = m_Host.GetIp().GetName(0);
                break;
            default:
                text = m_Host.GetPreferredName(false, HostAddress::IpxValid);
                break;
            }
        }
        return *text;
    }

    // Refers to the caller's host, which has to outlive the match.
    const HostAddress& m_Host;
    std::array<std::optional<std::string>, kKinds> m_Texts;
};

} // namespace

// When several devices match, the first in map order wins. Null means that no device carries an
// address of the host or that there is no application.
ExplorerInfo* CDisplayDoc::FindDeviceForHost(const HostAddress& host) {
    COstrelixApp* app = TheApp();
    if (!app) return nullptr;
    HostMatch match(host);
    for (const auto& [name, object] : app->GetSystemDoc().m_DeviceMap) {
        const CCfgDevice* record = object->GetDevice();
        if (record && match.Matches(*record)) return object;
    }
    return nullptr;
}

void CDisplayDoc::OnTrendInitialize(const MonitorDataReply& reply, int kind) {
    // Stored before the update, since the update notifies the views.
    m_TrendReplyRange = reply.GetRange();
    OnTrendUpdate(reply, kind);
}

void CDisplayDoc::OnTrendUpdate(const MonitorDataReply& reply, int kind) {
    const auto* trend = dynamic_cast<const MonitorStatisticReply*>(&reply);
    if (kind != kTrendOwner || !trend || !trend->GetArray()) return;
    std::vector<std::unique_ptr<TrendElement>>& elements = m_Trend.m_Elements;
    // The list grows and does not shrink: when a reply is shorter than the list, the elements past
    // its end keep their previous values.
    while (elements.size() < trend->GetArray()->GetSize())
        elements.push_back(NewTrendElement());
    m_Trend.m_ReplyPeriods = ReplyPeriods(reply);
    UpdateTrendHosts(*trend);
    UpdateActiveTestStatus();
}

void CDisplayDoc::UpdateTrendHosts(const MonitorStatisticReply& reply) {
    const StatisticArray& array = *reply.GetArray();
    const std::size_t n = std::min(array.GetSize(), m_Trend.m_Elements.size());
    for (std::size_t i = 0; i < n; ++i) {
        TrendElement& element = *m_Trend.m_Elements[i];
        const StatisticElement& source = array.GetAt(i);
        TakeStatistic(element, source.GetStatistic());
        const HostAddress* host = source.GetSelector() ? source.GetSelector()->GetSource() : nullptr;
        if (!host) continue;
        // The first reply with a source address makes the element's own copy of the host and later
        // ones update it in place; a reply without one leaves the host as it was.
        if (element.m_Host)
            element.m_Host->Update(*host);
        else
            element.m_Host = std::make_unique<HostAddress>(*host, 2);
    }
}

// Keeps the elements and clears their contents, so positions in the list stay valid; dropping the
// host lets the next reply make a new one.
void CDisplayDoc::ResetTrendElements() {
    for (const auto& element : m_Trend.m_Elements) {
        element->m_ReplayAge = 0;
        element->m_Cumulative.Reset();
        element->m_Change.Reset();
        element->m_Host.reset();
    }
}

void CDisplayDoc::UpdateActiveTestStatus() {
    if (m_Object) {
        std::uint32_t roundTrip = 0;
        OleDateTime time;
        std::string text;
        const int result = m_Object->GetActiveTestResult(roundTrip, time, text);
        // Results 2 and 3 take over the time and the round trip; with another result the time is
        // marked null and the old round trip stays.
        if (result == 2 || result == 3) {
            if (!(time == m_Trend.m_LastTestTime) || time.GetStatus() != m_Trend.m_LastTestTime.GetStatus())
                m_Trend.m_LastTestTime = time;
            m_Trend.m_LastTestRoundTrip = roundTrip;
        } else {
            m_Trend.m_LastTestTime.SetStatus(OleDateTime::null);
        }
    }
    // Runs even without m_Object, because this is the notification for the whole trend reply and
    // UpdateTrendHosts sends none.
    NotifyViews(nullptr, kHintTrend);
}

void CDisplayDoc::OnSummaryInitialize(const MonitorDataReply& reply, int kind) {
    m_SummaryReplyRange = reply.GetRange();
    OnSummaryUpdate(reply, kind);
}

void CDisplayDoc::OnSummaryUpdate(const MonitorDataReply& reply, int kind) {
    const auto* summary = dynamic_cast<const MonitorSummaryReply*>(&reply);
    if (!summary || !summary->GetArray()) return;
    if (kind == kNetworkSummaryOwner)
        UpdateNetworkSummary(*summary);
    else if (kind == kDeviceSummaryOwner)
        UpdateDeviceSummaries(*summary);
}

void CDisplayDoc::UpdateDeviceSummaries(const MonitorSummaryReply& reply) {
    const SummaryArray& array = *reply.GetArray();
    const bool showHeld = HasReplayEnded();
    SummaryRecord* record = nullptr;
    for (std::size_t e = 0; e < array.GetSize(); ++e) {
        const SummaryElement& element = array.GetAt(e);
        // Elements come in pairs, source then destination of one host. The record found at an even
        // index serves the odd one after it: if element 2 names an unknown host, record is null,
        // element 3 is skipped and element 4 looks up afresh.
        const bool asSource = e % 2 == 0;
        if (asSource) {
            // A host no configured device owns skips its pair; the devices after it still update.
            const Tuple* key = element.GetSelector();
            const HostAddress* host = key ? key->GetSource() : nullptr;
            ExplorerInfo* device = host ? FindDeviceForHost(*host) : nullptr;
            record = nullptr;
            if (!device) continue;
            const auto found = std::find_if(m_Summaries.begin(), m_Summaries.end(),
                                            [device](const auto& r) { return r->m_Object == device; });
            if (found != m_Summaries.end()) {
                record = found->get();
            } else {
                auto added = std::make_unique<SummaryRecord>();
                added->m_Object = device;
                added->m_Host = std::make_unique<HostAddress>(*host, 2);
                // The pointer stays valid when m_Summaries grows, because the vector moves the
                // unique_ptr and not the record.
                record = m_Summaries.emplace_back(std::move(added)).get();
            }
        }
        if (!record) continue;
        for (const SummaryItem& item : element.GetList()) {
            const int period = PeriodIndex(item);
            if (period < 0) continue;
            PeriodValues& values = record->m_Periods[std::size_t(period)];
            if (asSource)
                TakeSide(values, &PeriodSums::m_Source, true, item, showHeld);
            else
                TakeSide(values, &PeriodSums::m_Destination, false, item, showHeld);
        }
    }
    NotifyViews(nullptr, kHintSummaries);
}

// Fills the front record from the first element only; the record must already exist, as none is
// added here.
void CDisplayDoc::UpdateNetworkSummary(const MonitorSummaryReply& reply) {
    const SummaryArray& array = *reply.GetArray();
    if (m_Summaries.empty() || array.GetSize() == 0) return;
    SummaryRecord& record = *m_Summaries.front();
    const bool showHeld = HasReplayEnded();
    for (const SummaryItem& item : array.GetAt(0).GetList()) {
        // A logging document's one period is its log interval, whatever its length.
        const int period = IsLogging() ? 0 : PeriodIndex(item);
        if (period < 0) continue;
        TakeSide(record.m_Periods[std::size_t(period)], &PeriodSums::m_Destination, true, item, showHeld);
    }
    NotifyViews(nullptr, kHintSummaries);
}

bool CDisplayDoc::HasReplayEnded() {
    const COstrelixApp* app = TheApp();
    return app && app->HasReplayEnded();
}

// Shows the sums of periods that were not ready yet; replies that come later are shown at once
// through HasReplayEnded.
void CDisplayDoc::OnReplayEnded() {
    for (const auto& record : m_Summaries)
        for (PeriodValues& values : record->m_Periods)
            values.ShowHeld();
    NotifyViews(nullptr, kHintSummaries);
}

} // namespace vq
