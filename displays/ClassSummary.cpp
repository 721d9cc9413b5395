/*
 * Shows a class as the sum of its devices. UpdateCharts walks the document's device summaries once
 * per period, adds up packets, octets and shares, and passes the results to the bars, the notes
 * and the device tree. The summary record it is handed is not used.
 */
#include "displays/ClassSummary.h"

#include "displays/ClassDoc.h"
#include "displays/ClassFrm.h"
#include "displays/CSummaryTreeCtrl.h"
#include "shell/CDisplayDoc.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ClassSummary, CDisplaySummary)

void ClassSummary::BindFrame() {
    BindFrameTo<ClassFrm, ClassDoc>();
}

// The repaint is forced at once by UpdateWindow rather than left to the next paint message, and is
// skipped when the base class did not finish its setup.
void ClassSummary::OnInitialUpdate() {
    CDisplaySummary::OnInitialUpdate();
    if (!IsInitialized()) return;
    Invalidate(TRUE);
    UpdateWindow(m_hWnd);
}

void ClassSummary::UpdateCharts(const SummaryRecord&) {
    CDisplayDoc* document = GetDisplayDoc();
    if (!document) return;
    const auto& devices = document->GetSummaries();
    CSummaryTreeCtrl* tree = GetTree();
    for (int period = 0; period < int(SummaryRecord::kPeriods); ++period) {
        // The sums start again for each period. With no devices they stay 0 and both flags stay
        // false, so the notes are set as not ready and speed unknown.
        double packets = 0, octets = 0, share = 0;
        bool ready = false, speedKnown = false;
        for (const auto& device : devices) {
            const PeriodValues& values = device->m_Periods[std::size_t(period)];
            packets += double(values.m_Source.Get(TrafficData::Packets) + values.m_Destination.Get(TrafficData::Packets));
            octets += double(values.m_Source.Get(TrafficData::Octets) + values.m_Destination.Get(TrafficData::Octets));
            // A class uses the sum of its devices' shares, as its tree rows show.
            share += values.m_Percent;
            // One device with the flag is enough for the whole class. Devices with shares of 12
            // and 7, of which only the first is ready, give a bar of 19 that counts as ready.
            ready = ready || values.m_Ready;
            speedKnown = speedKnown || values.m_SpeedKnown;
            if (period == 0 && tree && !tree->HasClassDevices()) tree->AddClassDevice(*device);
        }
        SetIntervalBars(period, packets, octets);
        SetBar(kBandwidth, kFiveMinuteBar + period, share);
        SetIntervalNotes(period, ready, speedKnown);
        if (tree) tree->UpdateClassDevices(devices);
    }
    // A class has no sample of its own: its bars would read as no traffic.
    for (int measure = 0; measure < kMeasures; ++measure)
        SetBarNote(measure, kCurrentBar, kNoSample);
}

} // namespace vq
