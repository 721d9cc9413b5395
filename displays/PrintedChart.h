#pragma once

#include "platform/gui/Gdi.h"

namespace vq {

class Chart;

// A view's chart on paper: drawn in its place on the page and on white where the screen shows
// grey; the chart's place on the screen and its colours are as before afterwards.
void PrintChart(Chart& chart, HDC dc, HWND window, const RECT& place);

} // namespace vq
