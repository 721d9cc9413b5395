// What one host of a scan costs an interface display's trend, byte by byte: HOSTS hosts, each
// sending once, go through the trend's series in stages, and the heap in use after each stage,
// less before it, is shared out over the hosts. Prints one JSON line per row.
//
// The stages: the document's trend elements (one a host, with its address and counters); the
// replies in which the hosts are new, a fiftieth of them a reply (their labels' sums, their sample
// rings, the chart's series of the plotted ones); and the chart's window later, once every host's
// sample has left it. The last line also gives what a reply costs per host while every host is
// quiet, timed over the window's replies.
//
// Usage: vq_desktop_host_bytes [HOSTS]

#include "bench/HeapInUse.h"
#include "chart/Chart.h"
#include "displays/TrendSeries.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vq {
namespace {

void Row(const char* part, double bytes, size_t hosts) {
    std::printf("{\"part\":\"%s\",\"bytes_per_host\":%.1f,\"hosts\":%zu}\n", part, bytes, hosts);
}

// The trend view's part: labels by address, and the charts it makes.
class Owner : public TrendSeriesOwner {
public:
    std::string ElementLabel(int, const TrendElement& element) override {
        return element.m_Host ? element.m_Host->GetIp().GetText() : std::string();
    }
    void RebuildCharts(bool) override {
        chart = std::make_unique<DynamicChart>();
        if (series) {
            series->SetBuilt(false);
            series->SetCharts(chart.get(), nullptr);
            series->ResetCounts();
        }
    }

    std::unique_ptr<DynamicChart> chart;
    TrendSeries* series = nullptr;
};

void Quiet(TrendRecord& trend) {
    for (const auto& element : trend.m_Elements)
        element->m_Change.Reset();
}

int Run(size_t count) {
    TrendRecord trend;
    trend.m_SampleSize = 360;
    trend.m_UpdateRate = 10;
    trend.SetSampleWindow(trend.m_SampleSize);
    trend.m_Restart = 1;
    Owner owner;
    TrendSeries series(trend, owner);
    owner.series = &series;
    owner.RebuildCharts(true);
    series.CreateSizeSums();
    series.BuildSeries(false);

    const size_t before = HeapInUse();
    size_t peak = before;
    // The hosts come a batch a reply, as a scan's do.
    const size_t batch = std::max<size_t>(count / 50, 1);
    for (size_t n = 1; n <= count; ++n) {
        auto element = std::make_unique<TrendElement>();
        element->m_Host = std::make_unique<HostAddress>();
        const uint8_t bytes[] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        element->m_Host->SetIpCopy(IpAddress(bytes, true), 0);
        element->m_Change.m_Counters[TrafficData::Octets] = 60;
        element->m_Change.m_Counters[TrafficData::Packets] = 1;
        element->m_Cumulative.m_Counters[TrafficData::Octets] = 60;
        element->m_Cumulative.m_Counters[TrafficData::Packets] = 1;
        trend.m_Elements.push_back(std::move(element));
        if (n % batch == 0 || n == count) {
            series.OnTrendReply();
            peak = std::max(peak, HeapInUse());
            Quiet(trend);
        }
    }
    const size_t replied = HeapInUse();
    const size_t elements =
        before + trend.m_Elements.size() * (sizeof(TrendElement) + sizeof(HostAddress) + sizeof(void*));
    Quiet(trend);
    const auto start = std::chrono::steady_clock::now();
    for (int point = 0; point < trend.m_PointCount; ++point)
        series.OnTrendReply();
    const std::chrono::duration<double, std::nano> quiet = std::chrono::steady_clock::now() - start;
    const size_t passed = HeapInUse();

    const double n = double(count);
    Row("trend element: address and counters (their objects only)", double(elements - before) / n, count);
    Row("replies with the hosts new: label sums, sample rings, plotted series", double(replied - elements) / n, count);
    Row("highest after a reply", double(peak - before) / n, count);
    Row("after the window: what the replies left", double(passed - elements) / n, count);
    Row("whole host, after the window", double(passed - before) / n, count);
    std::printf("{\"plotted\":%d,\"series_groups\":%d,\"quiet_reply_ns_per_host\":%.1f}\n",
                series.GetPlottedCount(), owner.chart ? owner.chart->GetGroupCount() : 0,
                quiet.count() / double(trend.m_PointCount) / n);
    return 0;
}

} // namespace
} // namespace vq

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 50'000;
    if (count <= 0 || count > 4'000'000) {
        std::fprintf(stderr, "usage: vq_desktop_host_bytes [HOSTS up to 4,000,000]\n");
        return 2;
    }
    return vq::Run(size_t(count));
}
