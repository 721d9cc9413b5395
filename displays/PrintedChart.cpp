#include "displays/PrintedChart.h"

#include "chart/Chart.h"
#include "chart/ChartComponent.h"

#include <vector>

namespace vq {

namespace {

constexpr u32 kPaper = 0xFFFFFF;

} // namespace

void PrintChart(Chart& chart, HDC dc, HWND window, const RECT& place) {
    const bool hadPlace = chart.HasExplicitPosition();
    const RECT screenPlace = chart.GetExplicitPosition();
    struct Fill {
        ChartComponent* display;
        u32 first, second;
    };
    std::vector<Fill> fills;
    for (int ordinal = 0; ChartComponent* display = chart.FindComponent(ordinal, chartDisplayType); ++ordinal) {
        fills.push_back({display, display->GetStyle().fillColour, display->GetStyle().secondFillColour});
        display->SetFillColors(kPaper, kPaper);
    }
    chart.SetPosition(place.left, place.top, place.right, place.bottom, true);
    chart.DrawComponentList(dc, window);
    for (const Fill& fill : fills)
        fill.display->SetFillColors(fill.first, fill.second);
    chart.SetPosition(screenPlace.left, screenPlace.top, screenPlace.right, screenPlace.bottom, hadPlace);
}

} // namespace vq
