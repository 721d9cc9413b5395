/*
 * Draws columns or ribbons in a slanted perspective: a back wall, a side wall and a floor on which
 * indices run towards the viewer and groups stand side by side. The axes have to be laid out
 * first, because they shrink m_plot to make room for their labels and hand the position lists to
 * the label blocks. The plot area reads those lists for its grid lines, and the data is painted
 * from back to front. These steps place the floor anew from the same m_plot, which keeps walls,
 * data and labels aligned.
 */
#include "chart/Chart.h"
#include "chart/ChartDisplay.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartResources.h"
#include "chart/GdiHandle.h"
#include "platform/gui/Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace vq {
namespace {

constexpr u32 kNoDepthGrid = 0x4000;

bool RangeIsZero(const CScale& range) {
    return range.GetMinimum() == 0 && range.GetMaximum() == 0;
}

// Kinds 4 and 6 stand the back wall at the left; the others mirror the picture.
bool WallAtLeft(int kind) {
    return kind == 4 || kind == 6;
}

bool DrawsPerspectiveData(int kind) {
    return kind == 0 || kind == 1 || (kind >= 4 && kind <= 7);
}

// How a ribbon's top strip is shaded by its steepness: the horizontal run over the rise.
struct Shade {
    unsigned bitmap;
    int rop2;
};

Shade ShadeOfStrip(double run, double rise) {
    // A level strip has no rise; infinity takes it to the lightest shade without a division by
    // zero.
    const double r = rise > 0 ? run / rise : std::numeric_limits<double>::infinity();
    // The limits rise from test to test and the first match decides: a run of 30 over a rise of 40
    // gives 0.75 and a plain strip, over a rise of 60 it gives 0.5 and the dark shade.
    if (r < 0.3) return {IDB_CHART_SHADOW, R2_MASKPEN};
    if (r < 0.6) return {IDB_CHART_SHADE_DARK, R2_MASKPEN};
    if (r < 1.5) return {0, 0};
    if (r < 2.0) return {IDB_CHART_SHADE_LIGHT, R2_MERGEPEN};
    return {IDB_CHART_SHADE_LIGHTER, R2_MERGEPEN};
}

// The steps of the renderers over the placed floor: along the indices, down the floor per
// index and across the groups, and the pixels per value unit up the back wall.
struct Steps {
    double along, down, across, perUnit;
};

// Needs a placed floor and at least one interval, since the steps divide by it. Without explicit
// sizes, a plot 500 wide with 5 intervals and 4 groups gives 60 pixels along and 50 across: six
// tenths of the width go to the indices, four tenths to the groups.
Steps StepsOf(const ChartDisplay& display, const RECT& floor, int intervals) {
    const RECT p = display.GetPlotRect();
    const ChartStyle& style = display.GetStyle();
    const double rx = display.GetDeviceRatioX(display.GetDrawingDC()), w = p.right - p.left;
    const bool explicitSizes = (style.flagsWord & ChartDisplay::kExplicitSizes) != 0;
    return {explicitSizes ? style.thirdSize * rx : 0.6 * w / intervals, double(p.bottom - floor.bottom) / intervals,
            explicitSizes ? style.secondSize * rx : 0.4 * w / display.GetGroupCount(),
            (floor.bottom - floor.top) / display.GetValueSpan()};
}

} // namespace

// Puts the group with the largest mean first, by the side wall, so that lower rows are painted in
// front of higher ones. Groups 0, 1 and 2 with means 3, 8 and 8 come out as 1, 2, 0, as the stable
// sort keeps equal means in number order. Data and group labels must both use this order, or a
// label would stand at another group's row.
std::vector<int> ChartDisplay::GroupsByMean() {
    std::vector<int> order(static_cast<std::size_t>(std::max(0, GetGroupCount())));
    std::iota(order.begin(), order.end(), GetFirstGroup());
    if (GetStyle().flagsWord & kKeepGroupOrder) return order;
    Chart* chart = GetChart();
    std::vector<std::pair<double, int>> means;
    means.reserve(order.size());
    for (int g : order)
        means.emplace_back(chart->AverageOverIndexes(GetFirstIndex(), GetLastIndex(), g), g);
    std::stable_sort(means.begin(), means.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < means.size(); ++k)
        order[k] = means[k].second;
    return order;
}

void ChartDisplay::TurnIntoColumns() {
    ToColumnChart();
    // Replaces only the low byte, after ToColumnChart has run; the higher bits stay as they are.
    GetStyle().extraWord = (GetStyle().extraWord & ~0xFFu) | 1;
}

void ChartDisplay::TakeDataWindow(ChartLabelBlock& block) {
    block.SetParent(GetChart());
    block.BeginDraw(GetDrawingDC(), GetDrawingWindow());
    if (GetStyle().extraWord & kScalesTakeWindow) {
        int lowIndex = -1, highIndex = -1, lowGroup = -1, highGroup = -1;
        GetDataWindow(lowIndex, highIndex, lowGroup, highGroup);
        block.SetDataWindowAlt(lowIndex, highIndex, lowGroup, highGroup);
    } else {
        block.SetDataWindow(-1, -1, -1, -1);
    }
}

void ChartDisplay::TakeFont(ChartLabelBlock& block) {
    block.SetFont(GetFontSize(), GetFontFlags(), GetFaceName());
    block.SetColor(GetColor());
}

// Without rename the row keeps the texts it has; with it, surplus labels are dropped, so 6 old
// labels for 4 groups end as 4. The row gets the address of anchors, so that vector has to live
// until the row is drawn.
void ChartDisplay::SetUpLabelRow(ChartLabelBlock& row, int pass, int count, bool rename, std::vector<POINT>& anchors,
                                 POINT direction, const std::function<std::string(int)>& text) {
    TakeDataWindow(row);
    row.SetDrawFlag(pass);
    if (rename) {
        for (int j = 0; j < count; ++j)
            row.SetLabelText(text(j), j, 1);
        while (row.GetLabelCount() > count)
            row.RemoveLastLabel();
    }
    TakeFont(row);
    row.SetRecordAnchors(1);
    row.SetAnchorList(&anchors);
    row.SetAvoidOverlap(1);
    row.SetDirectionAll(direction.x, direction.y);
}

// Sizes the back wall at the plot's top left corner; PlaceFloor moves it sideways afterwards. The
// result is the gap between the plot's edge and the floor's front corner: 0 in the default layout,
// and negative when large explicit sizes overrun half the width.
int ChartDisplay::CalcFloorRect(RECT& floor) {
    const RECT& p = m_plot;
    const int w = p.right - p.left, h = p.bottom - p.top;
    const ChartStyle& style = GetStyle();
    const double rx = GetDeviceRatioX(GetDrawingDC()), ry = GetDeviceRatioY(GetDrawingDC());
    const double along = rx * GetIndexCount() * style.thirdSize;
    if (!(style.flagsWord & kExplicitSizes) || 0.6 * w < along) {
        floor = {p.left, p.top, p.left + TruncToInt(0.4 * w), p.top + h / 2};
        return 0;
    }
    const double across = ry * GetGroupCount() * style.secondSize;
    // In a plot of 500 by 300 with 150 pixels along and 100 across, the wall becomes 100 wide and
    // 210 high, and the result is 250 - (150 + 50) = 50. The minimum keeps the wall and the index
    // run together within the plot's width.
    const double depth = std::min(across, w - along);
    floor = {p.left, p.top, p.left + TruncToInt(depth), p.top + TruncToInt(h * (1 - along / w))};
    return TruncToInt(w / 2 - (along + 0.5 * across));
}

int ChartDisplay::PlaceFloor(RECT& floor) {
    const int s = CalcFloorRect(floor);
    const int kind = GetDisplayKind();
    int by = 0;
    if (WallAtLeft(kind)) {
        by = s;
    } else if (kind == 0 || kind == 1 || kind == 5 || kind == 7) {
        // The sum along + s is half the plot's width less half of across, which centres the wall:
        // 150 + 50 = 200 for a wall 100 wide in a plot of 500. With s at 0 the wall goes to the
        // right edge instead.
        const double along = GetDeviceRatioX(GetDrawingDC()) * GetIndexCount() * GetStyle().thirdSize;
        by = s != 0 ? TruncToInt(along + s) : (m_plot.right - m_plot.left) - (floor.right - floor.left);
    }
    floor.left += by;
    floor.right += by;
    return s;
}

// Paints the rows in GroupsByMean order and each row from the back wall forward, so nearer boxes
// cover farther ones. The zero and negative ranges are dealt with first, and the counts are
// checked before StepsOf divides by them.
void ChartDisplay::DrawPerspectiveColumns() {
    const CScale& range = GetValueRange();
    if (RangeIsZero(range)) return DrawEmptyPicture();
    if (range.GetMinimum() < 0) return TurnIntoColumns();
    const int kind = GetDisplayKind(), groups = GetGroupCount(), indexes = GetIndexCount();
    if (!DrawsPerspectiveData(kind) || groups <= 0 || indexes <= 0) return;
    RECT f;
    PlaceFloor(f);
    const Steps steps = StepsOf(*this, f, indexes);
    const double bw = steps.along, dy = steps.down, dg = steps.across, k = steps.perUnit, base = Base();
    const bool left = WallAtLeft(kind);
    const bool log = IsValueAxisLog();
    Chart* chart = GetChart();
    const std::vector<int> order = GroupsByMean();
    for (std::size_t position = 0; position < order.size(); ++position) {
        const int number = order[position];
        const double across = double(position) * dg;
        SetColourIndex(number);
        ChartDataList& group = chart->GetGroup(number, true);
        const int visited = VisitedCount(group);
        for (int j = 0; j < visited; ++j) {
            ChartData& item = group.GetDataInGroup(GetFirstIndex() + j, true);
            // A null item leaves a gap; j still advances, so the boxes after it keep their places.
            if (item.IsNull()) continue;
            const ChartStyle& style = StyleOf(item, group.GetStyle());
            // The front face stands a full step out from its rear edge. With steps of 60 along, 30
            // down and 50 across and a wall from x 300 to 500 with its foot at 150, the second
            // row's first box has its front from 290 to 340 at y 180 and its rear foot from 350 to
            // 400 at y 150.
            const int a = TruncToInt((j + 1) * bw), yb = f.bottom + TruncToInt((j + 1) * dy);
            // Height counts from Base(), not from zero: 40 units above it at 1.5 pixels each put
            // the top 60 pixels above yb.
            const int yt = TruncToInt(yb - (item.GetValue(log) - base) * k);
            const int backY = TruncToInt(yt - dy), backBase = TruncToInt(yb - dy);
            int x0, x1, backX, backTop;
            if (left) {
                x1 = TruncToInt(f.right + a - across);
                x0 = TruncToInt(x1 - dg);
                backX = TruncToInt(x0 - bw);
                backTop = TruncToInt(x0 - bw + dg);
            } else {
                x0 = TruncToInt(f.left + across - a);
                x1 = TruncToInt(x0 + dg);
                backX = TruncToInt(x1 + bw);
                backTop = TruncToInt(x1 + bw - dg);
            }
            // The visible side is the left one when the wall is at the left, else the right one.
            // Swapping these two lets the same three outlines serve both pictures.
            const int sideX = left ? x0 : x1, frontX = left ? x1 : x0;
            const POINT front[] = {{frontX, yb}, {sideX, yb}, {sideX, yt}, {frontX, yt}, {frontX, yb}};
            const POINT side[] = {{sideX, yb}, {sideX, yt}, {backX, backY}, {backX, backBase}, {sideX, yb}};
            const POINT top[] = {{sideX, yt}, {backX, backY}, {backTop, backY}, {frontX, yt}, {sideX, yt}};
            const int index = GetFirstIndex() + j;
            DrawFace(front, number, index, style, 0, IDB_CHART_SHADE_DARK, R2_MASKPEN);
            DrawFace(side, number, index, style, 0, 0, 0);
            DrawFace(top, number, index, style, 0, IDB_CHART_SHADE_LIGHTER, R2_MERGEPEN);
        }
    }
}

// Joins neighbouring points of a group with strips; chart type 10 also gets a front cap and a side
// face down to the floor. The test for fewer than two indices has to stay ahead of StepsOf, which
// here divides by indexes - 1.
void ChartDisplay::DrawPerspectiveAreas() {
    const CScale& range = GetValueRange();
    if (RangeIsZero(range)) return DrawEmptyPicture();
    const int kind = GetDisplayKind(), groups = GetGroupCount(), indexes = GetIndexCount();
    if (range.GetMinimum() < 0 || indexes < 2) return TurnIntoColumns();
    if (!DrawsPerspectiveData(kind) || groups <= 0) return;
    RECT f;
    PlaceFloor(f);
    // Ribbons run from point to point: one step fewer than the indices.
    const Steps steps = StepsOf(*this, f, indexes - 1);
    const double hs = steps.along, dy = steps.down, dg = steps.across, k = steps.perUnit, base = Base();
    const bool left = WallAtLeft(kind);
    // A row's points lie on its edge away from the side wall, and toward leads from there across
    // the row. With rows 50 wide, the first row's points stand 50 pixels out and its strips reach
    // back to the wall's side.
    const double toward = left ? dg : -dg;
    const bool log = IsValueAxisLog(), ribbons = GetChartType() == 10;
    Chart* chart = GetChart();
    std::vector<POINT> edge;
    edge.reserve(static_cast<std::size_t>(indexes) + 3);
    const std::vector<int> order = GroupsByMean();
    for (std::size_t position = 0; position < order.size(); ++position) {
        const int number = order[position];
        const double offset = double(position + 1) * dg;
        SetColourIndex(number);
        ChartDataList& group = chart->GetGroup(number, true);
        const ChartStyle& style = group.GetStyle();
        const int visited = VisitedCount(group);
        auto edgeX = [&](int xo) { return TruncToInt(left ? f.right + xo - offset : f.left + offset - xo); };
        edge.clear();
        // A null item leaves its point out: the strip runs from the last point set to the next.
        int firstSet = -1, lastSet = -1;
        double lastValue = 0;
        for (int j = 0; j < visited; ++j) {
            ChartData& item = group.GetDataInGroup(GetFirstIndex() + j, true);
            if (item.IsNull()) continue;
            const double v = item.GetValue(log) - base;
            const POINT at{edgeX(TruncToInt(j * hs)), TruncToInt(f.bottom + TruncToInt(j * dy) - v * k)};
            if (lastSet >= 0) {
                const POINT was = edge.back();
                const POINT strip[] = {at,
                                       {TruncToInt(at.x + toward), at.y},
                                       {TruncToInt(was.x + toward), was.y},
                                       was,
                                       at};
                // The run spans skipped items too: with steps of 60 and a rise of 150, neighbours
                // give 0.4 and the dark shade, while a null between them gives 120 / 150 = 0.8 and
                // no shade.
                const Shade shade = ShadeOfStrip((j - lastSet) * hs, std::fabs(v - lastValue) * k);
                DrawFace(strip, number, GetFirstIndex() + j, style, 0, shade.bitmap, shade.rop2);
            } else {
                firstSet = j;
            }
            edge.push_back(at);
            lastSet = j;
            lastValue = v;
        }
        // The edge is empty when all visited items were null, and back() and front() below need at
        // least one point.
        if (!ribbons || edge.empty()) continue;
        // The ribbon ends at its last point set: the front cap stands there and the side face
        // closes along the floor back to under its first point.
        const POINT end = edge.back();
        const int endFloor = f.bottom + TruncToInt(lastSet * dy);
        const POINT cap[] = {end,
                             {TruncToInt(end.x + toward), end.y},
                             {TruncToInt(end.x + toward), endFloor},
                             {end.x, endFloor},
                             end};
        DrawFace(cap, number, GetFirstIndex() + lastSet, style, 0, IDB_CHART_SHADOW, R2_MASKPEN);
        const POINT start = edge.front();
        // Three points close the face: the floor below the last point, the floor below the first,
        // and the first point again. With a single point set it shrinks to an upright line.
        edge.push_back({end.x, endFloor});
        edge.push_back({start.x, f.bottom + TruncToInt(firstSet * dy)});
        edge.push_back(start);
        DrawFace(edge, number, -1, style, 0, 0, 0);
    }
}

void ChartDisplay::DrawPerspectivePlotArea() {
    HDC dc = GetDrawingDC();
    Chart* chart = GetChart();
    const u32 flags = GetStyle().flagsWord;
    const int kind = GetDisplayKind();
    // Kind 0 gets its data without walls or floor; kinds 4 and 5 get the floor alone, and 1, 6 and
    // 7 both walls as well.
    if (kind != 1 && (kind < 4 || kind > 7)) return;
    RECT f;
    const int s = PlaceFloor(f);
    const RECT p = m_plot;
    const int w = p.right - p.left, d = f.right - f.left, wall = f.bottom - f.top, drop = p.bottom - f.bottom;
    const int m = TruncToInt(GetSpacingPixels());
    // The value ticks reach beyond the plot's edge.
    const SavedClip savedClip(*chart);
    chart->ClipToRect(p.left - m - 1, p.top - 1, p.right + m + 1, p.bottom + 1, RGN_COPY);
    GdiHandle<BrushObject> solid(flags & kOpaquePlot ? CreateSolidBrush(GetStyle().fillColour) : nullptr);
    HGDIOBJ brush = solid ? static_cast<HGDIOBJ>(solid.get()) : GetStockObject(HOLLOW_BRUSH);
    GdiHandle<PenObject> frame(CreatePen(PS_SOLID, 1, GetStyle().lineColour));
    GdiHandle<PenObject> grid(CreatePen(PS_SOLID, 1, GetStyle().secondaryColour));
    // RestoreDC at the end deselects the pens and the brush before their handles are destroyed, as
    // GDI does not delete a pen or brush that is still selected.
    const int saved = SaveDC(dc);
    auto line = [dc](std::initializer_list<POINT> points) {
        auto it = points.begin();
        MoveToEx(dc, it->x, it->y, nullptr);
        for (++it; it != points.end(); ++it)
            LineTo(dc, it->x, it->y);
    };
    const bool left = WallAtLeft(kind);
    if (kind == 6 || kind == 7 || kind == 1) {
        SelectObject(dc, frame.get());
        SelectObject(dc, brush);
        // Rectangle leaves out its right and bottom edges, hence the extra pixel.
        Rectangle(dc, f.left, f.top, f.right + 1, f.bottom + 1);
        // The side wall stands on the floor's far edge, opposite the value axis' side.
        const int sx = left ? f.right : f.left, front = left ? p.right - s : p.left + s;
        const POINT side[] = {{sx, f.top}, {sx, f.bottom}, {front, p.bottom}, {front, p.bottom - wall}};
        Polygon(dc, side, 4);
        if (!(flags & kNoFirstTicks))
            for (const POINT& at : GetFirstPositionList())
                line({{at.x + m, at.y}, {at.x - m, at.y}});
        SelectObject(dc, grid.get());
        const int sign = left ? 1 : -1;
        // A value line starts at the front edge, climbs the side wall by drop and crosses the back
        // wall level: a tick at y 260 with a drop of 150 meets the back wall at 110.
        if (!(flags & kNoHorizontalGrid))
            for (const POINT& at : GetFirstPositionList())
                line({{front, at.y}, {sx, at.y - drop}, {left ? f.left : f.right, at.y - drop}});
        if (!(flags & kNoVerticalGrid))
            for (const POINT& at : GetSecondPositionList())
                line({{at.x, p.bottom}, {at.x - sign * (w - d), f.bottom}, {at.x - sign * (w - d), f.top}});
        // DrawPerspectiveAxes sets the index labels ten pixels outside the floor's edge, so the
        // ten is taken off again before the line crosses the floor and climbs the side wall. Both
        // offsets have to change together.
        if (!(flags & kNoDepthGrid))
            for (const POINT& at : GetThirdPositionList())
                line({{at.x + sign * 10, at.y},
                      {at.x + sign * (d + 10), at.y},
                      {at.x + sign * (d + 10), at.y - wall}});
    }
    // Selected again because the grid pen may be current, and for kinds 4 and 5 neither has been
    // selected yet.
    SelectObject(dc, frame.get());
    SelectObject(dc, brush);
    const int frontLeft = left ? p.right - s - d : p.left + s;
    const POINT floor[] = {{f.right, f.bottom}, {f.left, f.bottom}, {frontLeft, p.bottom}, {frontLeft + d, p.bottom}};
    Polygon(dc, floor, 4);
    RestoreDC(dc, saved);
}

// Pass 0 lays out the labels and takes the room they need from m_plot; pass 1 draws them in what
// is left. A given plot skips pass 0 and keeps its size.
void ChartDisplay::DrawPerspectiveAxes() {
    const u32 flags = GetStyle().flagsWord;
    const int groups = GetGroupCount(), indexes = GetIndexCount();
    if (groups <= 0 || indexes < 2 || ((GetStyle().labelWord >> 4) & 0xF) == 0) return;
    // Below zero the data step turns the display into a column chart; until then there are no
    // perspective axes to draw.
    if (GetValueRange().GetMinimum() < 0) return;
    HDC dc = GetDrawingDC();
    Chart* chart = GetChart();
    const int kind = GetDisplayKind(), type = GetChartType();
    const bool left = WallAtLeft(kind);
    ScopedSelect font(dc, GetFont() ? static_cast<HGDIOBJ>(GetFont()) : GetStockObject(SYSTEM_FONT));
    ChartDecimalScale* value = (flags & kNoValueAxis) ? nullptr : &ValueScale(false);
    // The display keeps both blocks between draws, so texts that are not renamed below survive.
    // The group labels live in the X-axis slot, the index labels in the label block.
    if (!GetXAxisScale()) SetXAxisScale(std::make_unique<ChartDecimalScale>());
    if (!GetLabelBlock()) SetLabelBlock(std::make_unique<ChartLabelBlock>());
    ChartLabelBlock& groupLabels = *GetXAxisScale();
    ChartLabelBlock& indexLabels = *GetLabelBlock();
    const std::vector<int> order = GroupsByMean();
    // A reference, not a copy: the shrinking below has to reach m_plot, from which PlaceFloor
    // works out the floor again in the next pass.
    RECT& p = m_plot;
    for (int pass = (flags & kGivenPlot) ? 1 : 0; pass < 2; ++pass) {
        const bool measuring = pass == 0;
        RECT f;
        const int s = PlaceFloor(f);
        const int d = f.right - f.left, wall = f.bottom - f.top;
        if (value) {
            SetUpScale(*value, false, GetFirstPositionList(), true);
            value->SetStep(0.1);
            const int x = left ? p.right : p.left;
            const RECT b = LayOut(*value, {x, p.bottom}, {x, p.bottom - wall}, left ? 1 : 0, pass);
            const int width = b.right - b.left;
            // There are already s pixels free beside the floor, so only the shortfall is taken: a
            // scale 40 wide with a margin of 4 and s at 10 moves the edge by 34.
            if (measuring && width > s) {
                const int move = width + TruncToInt(value->GetHorizontalMarginPixels()) - s;
                (left ? p.right -= move : p.left += move);
            }
        }
        if (!(flags & kNoGroupAxis)) {
            // Rows sorted by mean can change places with the data, so their labels are renamed in
            // each pass; with a kept order only the draw flag asks for it.
            SetUpLabelRow(groupLabels, pass, groups, GetDrawFlag() || !(flags & kKeepGroupOrder), GetSecondPositionList(),
                          {0, 1}, [&](int j) {
                              const ChartDataList* group = FindGroup(order[static_cast<std::size_t>(j)]);
                              return group ? group->GetAnnotationText(1) : std::string();
                          });
            // Half a row's width puts each label at its row's middle: 200 pixels for 4 groups give
            // 25, so labels run from 25 to 175. With the wall at the left they are laid out from
            // the right, where the first row stands.
            const int q = d / groups / 2;
            const double turn = left ? 90 : 270;
            groupLabels.SetAnchorAll(left ? ChartLabel::anchorRightMiddle : ChartLabel::anchorLeftMiddle);
            groupLabels.SetRotationAll(turn);
            // Members draw in the block's font, so the block turns with them.
            if (groupLabels.GetAngle() != turn) {
                groupLabels.SetAngle(turn);
                groupLabels.SetFontDirty(1);
            }
            if (left)
                groupLabels.DistributeLabels(p.right - q, p.bottom + 5, p.right - d + q, p.bottom + 5);
            else
                groupLabels.DistributeLabels(p.left + q, p.bottom + 5, p.left + d - q, p.bottom + 5);
            groupLabels.Draw(dc, GetDrawingWindow());
            const RECT b = groupLabels.GetBounds();
            // The labels hang from five pixels below the plot, turned, so their room is the whole
            // reach of their bounds below it: their height alone left their ends cut off.
            if (measuring) p.bottom -= std::max(b.bottom - p.bottom, b.bottom - b.top);
        }
        if (!(flags & kNoIndexAxis)) {
            SetUpLabelRow(indexLabels, pass, indexes, GetDrawFlag() != 0, GetThirdPositionList(), {1, 0}, [&](int a) {
                return chart->GetDataAnnotation(GetFirstGroup(), GetFirstIndex() + a, chart->GetAnnotationIndex());
            });
            // Column labels sit in the middle of their index's step, ribbon labels on the points.
            int ix = 0, iy = 0;
            if (type == 9) {
                ix = (left ? p.right - f.right : f.left - p.left) / indexes / 2;
                iy = (p.bottom - f.bottom) / indexes / 2;
            }
            if (left) {
                indexLabels.SetAnchorAll(ChartLabel::anchorTopRight);
                indexLabels.DistributeLabels(p.left + s + ix - 10, f.bottom + iy, p.right - d - s - ix - 10,
                                             p.bottom - iy);
            } else {
                indexLabels.SetAnchorAll(ChartLabel::anchorTopLeft);
                indexLabels.DistributeLabels(p.right - ix - s + 10, f.bottom + iy, p.left + d + ix + s + 10,
                                             p.bottom - iy);
            }
            indexLabels.Draw(dc, GetDrawingWindow());
            const RECT b = indexLabels.GetBounds();
            // Labels reaching past the plot push its edge in by the excess: bounds ending at 530
            // in a plot ending at 500 bring it to 470.
            if (measuring && indexLabels.GetLabelCount() > 0) {
                if (left && b.left < p.left) p.left += p.left - b.left;
                if (!left && b.right > p.right) p.right -= b.right - p.right;
            }
        }
    }
}

} // namespace vq
