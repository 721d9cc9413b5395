#include "displays/PrintedChart.h"

#include "chart/Chart.h"
#include "chart/ChartComponent.h"

#include <vector>

namespace vq {

namespace {

constexpr u32 kPaper = 0xFFFFFF;
// The border kind's bits of a component's frame word.
constexpr u32 kBorderBits = 0xF;

} // namespace

void PrintChart(Chart& chart, HDC dc, HWND window, const RECT& place) {
    const bool hadPlace = chart.HasExplicitPosition();
    const RECT screenPlace = chart.GetExplicitPosition();
    struct Look {
        ChartComponent* display;
        u32 first, second, frame;
    };
    std::vector<Look> looks;
    for (int ordinal = 0; ChartComponent* display = chart.FindComponent(ordinal, chartDisplayType); ++ordinal) {
        ChartStyle& style = display->GetStyle();
        looks.push_back({display, style.fillColour, style.secondFillColour, style.frameWord});
        display->SetFillColors(kPaper, kPaper);
        // A bevel's light edges vanish on white paper and leave half a frame: paper has none.
        style.frameWord &= ~kBorderBits;
    }
    chart.SetPosition(place.left, place.top, place.right, place.bottom, true);
    chart.DrawComponentList(dc, window);
    for (const Look& look : looks) {
        look.display->SetFillColors(look.first, look.second);
        look.display->GetStyle().frameWord = look.frame;
    }
    chart.SetPosition(screenPlace.left, screenPlace.top, screenPlace.right, screenPlace.bottom, hadPlace);
}

} // namespace vq
