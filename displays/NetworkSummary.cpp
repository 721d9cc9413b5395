/*
 * Adds up the rates of an interface's trend elements and puts the sums into the current bars of
 * the summary charts. The base class draws its charts first, and the sums then replace its current
 * bars. With no trend or no elements, the base's result stands.
 */
#include "displays/NetworkSummary.h"

#include "displays/NetworkDoc.h"
#include "displays/NetworkFrm.h"
#include "shell/TrendRecord.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkSummary, CDisplaySummary)

void NetworkSummary::BindFrame() {
    BindFrameTo<NetworkFrm, NetworkDoc>();
}

void NetworkSummary::UpdateCharts(const SummaryRecord& record) {
    const TrendRecord* trend = Trend();
    const bool sampled = trend && !trend->m_Elements.empty();
    // The interface's current sample sums every sending host's series.
    double packets = 0, octets = 0, share = 0;
    // One element with a capacity above zero is enough to show the bandwidth bar; otherwise a note
    // takes its place.
    bool speedKnown = false;
    if (sampled)
        for (const auto& element : trend->m_Elements) {
            constexpr double kPerSecond = 1000.0;
            packets += element->m_Change.GetPackets(EVALUATE_RATE, kPerSecond);
            octets += element->m_Change.GetOctets(EVALUATE_RATE, kPerSecond);
            share += element->m_Change.GetBandwidth() * 100;
            speedKnown = speedKnown || element->m_Change.GetCapacity() > 0;
        }
    CDisplaySummary::UpdateCharts(record);
    if (!sampled) return;
    SetBar(kPackets, kCurrentBar, packets);
    SetBar(kBytes, kCurrentBar, octets);
    if (speedKnown)
        SetBar(kBandwidth, kCurrentBar, share);
    else
        SetBarNote(kBandwidth, kCurrentBar, kSpeedUnknown);
}

} // namespace vq
