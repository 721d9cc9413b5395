/*
 * Draws chart data as segments, bars, markers, line ends and labels, for a component whose drawing
 * has been opened. DrawSegment and DrawBar choose by the marker kind in the style word and pass
 * the parts on to the line, marker, shape and face methods. The colour word in m_colourIndex
 * selects series pens and brushes as well as stock marker shapes. Labels go through DrawDataLabel,
 * which paints them at once or gives them to the chart, depending on the chart's label handling.
 * Draw or BeginDraw has to come first, because the methods paint on the context stored there.
 */
#include "chart/Chart.h"
#include "chart/ChartComponent.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartLabel.h"
#include "chart/ChartLabelBlock.h"
#include "chart/ChartResources.h"
#include "chart/GdiHandle.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace vq {
namespace {

constexpr double kDegreesPerRadian = 57.295780490442965;
// Tested in the component's own flags word, so shading is switched for the component and not for a
// single series.
constexpr u32 kShadedFaces = 1u << 28;
// Offset in pixels of a band's far edge and of a raised bar's back, used when the style has no
// explicit sizes.
constexpr int kDefaultBandAndDepth = 10;

enum MarkerKind : u32 {
    markerNone = 0,
    markerStock = 1,
    markerNamed = 2,
    markerNamedWithLine = 3,
    markerLineLabel = 4,
    markerRaised = 6,
    markerPolygon = 10,
    markerBand = 11,
    markerCircle = 12,
    markerSquare = 13,
    markerTriangle = 14,
    markerCircleBar = 17,
    markerStockSegment = 18,
};

u32 LineKindOf(const ChartStyle& style) {
    // The style word packs several kinds: 0x0B04 holds line kind 4 in its low four bits and marker
    // kind 11 in bits 8-15.
    return style.styleWord & 0xF;
}

u32 MarkerKindOf(const ChartStyle& style) {
    return (style.styleWord >> 8) & 0xFF;
}

bool IsHighlighted(const ChartStyle& style) {
    return ((style.labelWord >> 8) & 0xF) != 0;
}

bool HasExplicitSizes(const ChartStyle& style) {
    return (style.flagsWord & ChartStyle::kExplicitSizes) != 0;
}

// Pen styles of line kinds 2-8.
int PenStyleOf(u32 lineKind) {
    switch (lineKind) {
    case 5:
        return PS_DASH;
    case 6:
        return PS_DOT;
    case 7:
        return PS_DASHDOT;
    case 8:
        return PS_DASHDOTDOT;
    // Kinds 2-4 are solid too and arrive here.
    default:
        return PS_SOLID;
    }
}

std::string StockMarkerName(int colourWord) {
    // Zeroed so that the text is terminated even if nothing is written into it.
    char name[64] = {};
    // The low three bits choose one of eight consecutive string resources: word 11 takes the first
    // identifier + 3. DrawMarker uses the bits above them for the colour.
    LoadString(IDS_CHART_STOCK_MARKER_FIRST + static_cast<u32>(colourWord & 7), name, sizeof name);
    return name;
}

} // namespace

int ChartComponent::ExplicitSecondSize() const {
    // Reads the component's own style, not the one handed to DrawLine or DrawBar, so all bands and
    // raised bars of a component share one depth.
    return HasExplicitSizes(m_style) ? TruncToInt(m_style.secondSize) : kDefaultBandAndDepth;
}

void ChartComponent::DrawLine(int x1, int y1, int x2, int y2, const ChartStyle* style, int colourWord,
                              int lineKind) {
    if (!m_drawing) return;
    const ChartStyle defaults;
    const ChartStyle& s = style ? *style : defaults;
    // Selected before the kinds are told apart because line kind 1 draws with this pen.
    SelectColorPen(colourWord, s.penWidth, 16);
    const u32 kind = lineKind ? static_cast<u32>(lineKind) : LineKindOf(s);
    // Tested before the line kind, so a band is filled even when its line kind is 0.
    if (MarkerKindOf(s) == markerBand) {
        const int c = ExplicitSecondSize();
        // The line is shifted right and up by c to form the far edge: (0, 50)-(100, 40) with c 10
        // gets (10, 40)-(110, 30). The first point is repeated to close the shape.
        const POINT band[] = {{x1, y1}, {x1 + c, y1 - c}, {x2 + c, y2 - c}, {x2, y2}, {x1, y1}};
        // A copy takes the series colour, so the caller's style stays as it was.
        ChartStyle filled = s;
        filled.fillColour = ChartSeriesColour(colourWord);
        FillPolygon(band, filled, 32);
        return;
    }
    if (kind == 0) return;
    HPEN pen = nullptr;
    if (kind == 1)
        pen = m_colourPen;
    else if (kind > 8)
        pen = GetCustomPen();
    else if (m_chart)
        pen = m_chart->GetPen(PenStyleOf(kind), s.penWidth, s.lineColour);
    // No pen comes back when there is no chart; the line is then skipped.
    if (!pen) return;
    MoveToEx(m_dc, x1, y1, nullptr);
    ScopedSelect select(m_dc, pen);
    // LineTo stops short of its end point, so the last pixel is not painted.
    LineTo(m_dc, x2, y2);
}

void ChartComponent::DrawSegment(int x1, int y1, int x2, int y2, const ChartStyle& style, int placement,
                                 ChartData* item) {
    // Line kind 2 is turned into 1, which draws in the series colour. For other kinds 0 lets
    // DrawLine read the kind from the style.
    const int lineKind = LineKindOf(style) == 2 ? 1 : 0;
    switch (MarkerKindOf(style)) {
    case markerNone:
        return;
    case markerStock:
    case markerNamedWithLine:
    case markerStockSegment: {
        DrawLine(x1, y1, x2, y2, &style, m_colourIndex, lineKind);
        // Placement counts only for this group of kinds; the others mark the second point. Markers
        // come after the line so that they lie on top of it.
        if (placement == 0 || placement == 2) DrawMarker(x1, y1, style, item);
        if (placement == 1 || placement == 2) DrawMarker(x2, y2, style, item);
        // Device y grows downwards, so the sign is turned to make rising lines positive: (0, 0) to
        // (10, -10) gives 45 degrees. A segment of no length gets angle 0.
        const double angle =
            (x2 == x1 && y2 == y1) ? 0.0 : -std::atan2(double(y2 - y1), double(x2 - x1)) * kDegreesPerRadian;
        DrawLineEnd(x1, y1, style, 1, angle);
        DrawLineEnd(x2, y2, style, 2, angle);
        return;
    }
    case markerNamed:
        DrawMarker(x2, y2, style, item);
        return;
    case markerLineLabel:
    case markerBand:
        DrawLine(x1, y1, x2, y2, &style, m_colourIndex, lineKind);
        if (item) DrawDataLabel(x2, y2, item);
        return;
    case markerCircle:
    case markerSquare:
    case markerTriangle:
        DrawLine(x1, y1, x2, y2, &style, m_colourIndex, lineKind);
        DrawSimpleMarker(x2, y2, style, item);
        return;
    default:
        DrawCustomSegment(x2, y2, style, item);
        return;
    }
}

void ChartComponent::DrawShape(std::span<const POINT> points, int group, int index, const ChartStyle& style,
                               int outlineKind) {
    if (m_chart) m_chart->AddPolygonFeedback(points, group, index);
    // The fill comes before the outline, which would otherwise be partly painted over.
    FillPolygon(points, style, 0);
    OutlinePolygon(points, style, outlineKind);
}

void ChartComponent::DrawFace(std::span<const POINT> face, int group, int index, const ChartStyle& style,
                              int outlineKind, unsigned shading, int rop2) {
    if (m_chart) m_chart->AddPolygonFeedback(face, group, index);
    FillPolygon(face, style, 0);
    // A shading of 0 means no pattern, as for the front of a raised bar. A missing bitmap leaves
    // the face in its plain fill.
    if (shading && (m_style.flagsWord & kShadedFaces)) {
        GdiHandle<BitmapObject> pattern(LoadBitmap(shading));
        if (pattern) {
            GdiHandle<BrushObject> brush(CreatePatternBrush(pattern.get()));
            const int saved = SaveDC(m_dc);
            SelectObject(m_dc, brush.get());
            // Keeps Polygon from drawing an edge of its own; the outline follows below.
            SelectObject(m_dc, GetStockObject(NULL_PEN));
            SetROP2(m_dc, rop2);
            Polygon(m_dc, face.data(), static_cast<int>(face.size()));
            // Puts the old brush back before the pattern brush is deleted at the end of the block.
            RestoreDC(m_dc, saved);
        }
    }
    OutlinePolygon(face, style, outlineKind);
}

void ChartComponent::DrawBar(int left, int top, int right, int bottom, int group, int index,
                             const ChartStyle& style, int barKind, ChartData* item) {
    if (!m_drawing) return;
    // A copy, since highlighting changes the colour, width and line kind.
    ChartStyle s = style;
    if (IsHighlighted(s)) HighlightLineStyle(s);
    // Bars for negative values can arrive upside down. The shapes and label positions below rely
    // on left <= right and top <= bottom.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Bar kinds are marker kinds times 256, and the division in the switch drops the low byte:
    // 1536 and 1600 both give 6, a raised bar.
    const u32 kind = barKind ? static_cast<u32>(barKind) : MarkerKindOf(s) * 256;
    if (kind == 0) return;
    // Outline kind 2 stands in for line kind 1; 0 leaves the choice to the style. A highlighted
    // bar has line kind 4 by now and so takes 0.
    const int outline = LineKindOf(s) == 1 ? 2 : 0;
    switch (kind / 256) {
    case markerRaised: {
        const int f = ExplicitSecondSize();
        const POINT topFace[] = {{left, top}, {right, top}, {right + f, top - f}, {left + f, top - f}};
        const POINT side[] = {{right, top}, {right + f, top - f}, {right + f, bottom - f}, {right, bottom}};
        const POINT front[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        // Merging can only brighten the top face and masking can only darken the side, so the
        // shading follows any fill colour.
        DrawFace(topFace, group, index, s, outline, IDB_CHART_SHADE_LIGHTER, R2_MERGEPEN);
        DrawFace(side, group, index, s, outline, IDB_CHART_SHADE_DARK, R2_MASKPEN);
        DrawFace(front, group, index, s, outline, 0, 0);
        break;
    }
    case markerPolygon: {
        ChartCompiledPolygon* shape = nullptr;
        // The component's own shapes are tried before the chart's. The loop does not stop at a
        // match, so the last one of that name is used.
        for (auto& own : m_shapes)
            if (own->GetName() == s.name) shape = own.get();
        if (!shape && m_chart) shape = m_chart->LoadShape(s.name, "POLYGON");
        // A bar whose shape cannot be found is left out together with its label.
        if (!shape) return;
        DrawShape(shape->FitToRect({left, top, right, bottom}), group, index, s, outline);
        break;
    }
    case markerCircleBar: {
        ChartCompiledPolygon* shape = nullptr;
        if (!m_chart || !m_chart->GetShape(std::string(Chart::kStockShapePrefix) + "CIRCLE", "", shape, 0))
            return;
        DrawShape(shape->FitToRect({left, top, right, bottom}), group, index, s, outline);
        break;
    }
    default: {
        const POINT box[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        DrawShape(box, group, index, s, outline);
        break;
    }
    }
    if (!item) return;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    // Bits 20-23 pick the point of the bar where the label is anchored. DrawDataLabel reads the
    // same bits and moves outwards from there: position 3 starts at the top right corner and goes
    // further right and up.
    switch ((item->GetStyle().labelWord >> 20) & 0xF) {
    case 1:
        return DrawDataLabel(left, top, item);
    case 2:
        return DrawDataLabel(midX, top, item);
    case 3:
        return DrawDataLabel(right, top, item);
    case 4:
        return DrawDataLabel(right, midY, item);
    case 5:
        return DrawDataLabel(right, bottom, item);
    case 7:
        return DrawDataLabel(midX, bottom, item);
    case 8:
        return DrawDataLabel(midX, midY, item);
    default:
        return DrawDataLabel(left, midY, item);
    }
}

void ChartComponent::DrawMarker(int x, int y, const ChartStyle& style, ChartData* item) {
    ChartStyle s = style;
    if (IsHighlighted(s)) SetExplicitMarkerSize(s);
    const u32 kind = MarkerKindOf(s);
    std::string name;
    switch (kind) {
    case markerNone:
        return;
    case markerStock:
        name = StockMarkerName(m_colourIndex);
        break;
    case markerNamed:
    case markerNamedWithLine:
        if (s.name.empty()) {
            name = StockMarkerName(m_colourIndex);
        } else {
            // A name can hold two line ends parted by a bar, and the marker uses the part before
            // it: "A|B" gives "A". The search starts at 1, so a leading bar does not produce an
            // empty name.
            const std::size_t bar = s.name.find('|', 1);
            name = s.name.substr(0, bar);
        }
        break;
    case markerCircle:
    case markerSquare:
    case markerTriangle:
        DrawSimpleMarker(x, y, s, item);
        return;
    default:
        name = s.name;
        break;
    }
    // Also ends here when a stock name came back empty, in which case no label is drawn either.
    if (name.empty() || !m_chart) return;
    ChartCompiledPolygon* shape = nullptr;
    if (!m_chart->GetShape(name, "WIGETS", shape, 0)) return;
    // The shape takes its colours from the word's upper bits while it draws.
    struct ShiftedColour {
        int& word;
        int saved;
        // The destructor puts the word back on each way out, exceptions included, so the next
        // marker starts from the full word.
        ~ShiftedColour() { word = saved; }
    } shifted{m_colourIndex, m_colourIndex};
    // Must follow the stock name lookup, which needs the low three bits. Word 11 names stock shape
    // 3 and then paints in colour word 1.
    m_colourIndex >>= 3;
    std::span<const POINT> points;
    auto fitAround = [&](double width, double height) {
        // The third size is the width and the first the height. Sizes of 3.0 give 30 by 30, so the
        // shape reaches 15 pixels to each side of the point.
        const int halfW = TruncToInt(width / 2), halfH = TruncToInt(height / 2);
        // Top below bottom: larger shape values are drawn higher.
        return shape->FitToRect({x - halfW, y + halfH, x + halfW, y - halfH});
    };
    if (HasExplicitSizes(s))
        points = fitAround(10 * s.thirdSize, 10 * s.firstSize);
    else if (IsPrinting(m_dc))
        points = fitAround(10 * GetDeviceRatioX(m_dc), 10 * GetDeviceRatioY(m_dc));
    else
        points = shape->Place(static_cast<float>(x), static_cast<float>(y));
    FillPolygon(points, s, 0);
    OutlinePolygon(points, s, 0);
    if (item) DrawDataLabel(x, y, item);
}

void ChartComponent::DrawSimpleMarker(int x, int y, const ChartStyle& style, ChartData* item) {
    if (!m_drawing) return;
    const int saved = SaveDC(m_dc);
    // Declared outside the branch so that pen and brush outlive the drawing and are deleted only
    // after RestoreDC has released them.
    GdiHandle<PenObject> pen;
    GdiHandle<BrushObject> brush;
    // Fill kind 1 in bits 4-7 paints in the series colour; other kinds use the style's fill colour
    // for both edge and inside.
    if (((style.styleWord >> 4) & 0xF) == 1) {
        SelectColorBrush(m_colourIndex, m_chart ? m_chart->GetColorCount() : 16);
        SelectColorPen(m_colourIndex, 1, m_chart ? m_chart->GetColorCount() : 16);
        SelectObject(m_dc, m_brush);
        if (m_colourPen) SelectObject(m_dc, m_colourPen);
    } else {
        pen.reset(CreatePen(PS_SOLID, 1, style.fillColour));
        brush.reset(CreateSolidBrush(style.fillColour));
        SelectObject(m_dc, pen.get());
        SelectObject(m_dc, brush.get());
    }
    int s = HasExplicitSizes(style) ? TruncToInt(style.thirdSize) : 5;
    // This is half the marker's width, so the smallest marker spans 4 pixels before printer
    // scaling.
    if (s <= 1) s = 2;
    if (IsPrinting(m_dc)) {
        HDC screen = GetDC(m_window);
        // The default 5 becomes 31 on a 600 dpi printer beside a 96 dpi window.
        s = TruncToInt(s * double(GetDeviceCaps(m_dc, LOGPIXELSX)) / GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(m_window, screen);
    }
    // Has to come before the drawing and after the size is final, since the box decides whether
    // the clip is widened.
    const bool widened = WidenClipFor(x, y, RECT{x - s, y - s, x + s, y + s});
    switch (MarkerKindOf(style)) {
    case markerSquare:
        Rectangle(m_dc, x - s, y - s, x + s, y + s);
        break;
    case markerTriangle: {
        const POINT triangle[] = {{x, y - s}, {x - s, y + s}, {x + s, y + s}};
        Polygon(m_dc, triangle, 3);
        break;
    }
    default:
        Ellipse(m_dc, x - s, y - s, x + s, y + s);
        break;
    }
    // The clip and the context are restored in the reverse of the order in which they were saved.
    if (widened) m_chart->RestoreClip();
    RestoreDC(m_dc, saved);
    if (item) DrawDataLabel(x, y, item);
}

void ChartComponent::DrawDataLabel(int x, int y, ChartData* item) {
    if (!m_drawing || !item || !m_chart) return;
    const ChartStyle& itemStyle = item->GetStyle();
    char text[512];
    // Bits 4-7 choose the content: 2 the value, 5 the text, 6 both. With another content no label
    // is made.
    switch ((itemStyle.labelWord >> 4) & 0xF) {
    case 2:
        std::snprintf(text, sizeof text, "%f", item->GetValue());
        break;
    case 5:
        // The text goes through a format so that percent signs in it stay plain characters.
        // Anything beyond 511 characters is cut off.
        std::snprintf(text, sizeof text, "%s", item->GetAnnotationText(1).c_str());
        break;
    case 6:
        std::snprintf(text, sizeof text, "%s (%f)", item->GetAnnotationText(1).c_str(), item->GetValue());
        break;
    default:
        return;
    }
    // The label is reused while it is painted directly. Once it has been moved to the chart or a
    // block the pointer is empty, and the next item gets a new one.
    if (!m_dataLabel) m_dataLabel = std::make_unique<ChartLabel>();
    ChartLabel& label = *m_dataLabel;
    label.SetParent(m_chart);
    label.BeginDraw(m_dc, m_window);
    label.ApplyDataStyle(itemStyle);
    label.SetCurrentText(text);
    int dx = 10, dy = 10;
    if (IsPrinting(m_dc)) {
        dx = TruncToInt(10 * GetDeviceRatioX(m_dc));
        dy = TruncToInt(10 * GetDeviceRatioY(m_dc));
    }
    static constexpr std::array<POINT, 9> kOffsets = {POINT{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                      {1, 1},       {0, 1},   {-1, 1}, {0, 0}};
    const u32 position = (itemStyle.labelWord >> 20) & 0xF;
    // On screen, position 3 at (100, 50) puts the label at (110, 40). Positions 9-15 have no entry
    // and leave the label's position unset here.
    if (position < kOffsets.size())
        label.SetPosition(x + kOffsets[position].x * dx, y + kOffsets[position].y * dy);
    if (m_chart->GetStyle().GetLabelHandling() == 2) {
        label.GetStyle().name = Chart::kTemporaryLabelName;
        // The chart becomes the owner, so the label must not be used after this line.
        m_chart->AddComponent(std::move(m_dataLabel));
        return;
    }
    if (m_chart->GetStyle().GetLabelHandling() == 3) {
        CollectInBlock(position);
        return;
    }
    // Reached for the remaining handling values: the label is painted now and stays with the
    // component for the next item.
    label.SetDrawFlag(1);
    label.Draw(m_dc, m_window);
}

void ChartComponent::CollectInBlock(u32 position) {
    auto* block = static_cast<ChartLabelBlock*>(m_chart->FindComponentByName(Chart::kLabelBlockName));
    // The name alone is not enough; a component of that name with another type code is passed over
    // and a block is made.
    if (!block || block->GetTypeCode() != chartLabelBlockType) {
        auto made = std::make_unique<ChartLabelBlock>();
        made->SetParent(m_chart);
        made->GetStyle().name = Chart::kLabelBlockName;
        made->SetAvoidOverlap(1);
        u32& content = made->GetStyle().labelWord;
        content = (content & ~0xF0u) | (10u << 4);
        // The leader line setting is copied only when the block is made, so the component that
        // creates it decides for all labels collected later.
        made->GetStyle().extraWord = (made->GetStyle().extraWord & ~ChartLabelBlock::kLeaderLine) |
                                     (m_style.extraWord & ChartLabelBlock::kLeaderLine);
        // The raw pointer is taken before the move, which empties the owner. It stays usable
        // because the chart now keeps the block.
        block = made.get();
        m_chart->AddComponent(std::move(made));
    }
    // Labels move away from the point they describe; position 6 moves along the row as 4 does.
    static constexpr std::array<std::pair<int, double>, 9> kDirections = {
        std::pair{-1, 0.0}, {-1, -1.0}, {0, -1.0}, {1, -1.0}, {1, 0.0},
        {1, 1.0},           {1, 0.0},   {-1, 1.0}, {1, -1.0}};
    if (position < kDirections.size())
        m_dataLabel->SetDirectionVector(kDirections[position].first, kDirections[position].second);
    // Ownership passes to the block. DrawDataLabel must have filled m_dataLabel just before, as it
    // does.
    block->AttachLabel(std::move(m_dataLabel), 1);
}

void ChartComponent::DrawLineEnd(int x, int y, const ChartStyle& style, int end, double angle) {
    if ((end != 1 && end != 2) || !m_chart) return;
    const std::size_t bar = style.name.find('|');
    // Only a name with a bar describes line ends, so plain marker names draw none.
    if (bar == std::string::npos) return;
    // For "A|B" the start gets "A" and the end "B". Either side may be empty to leave that end
    // bare.
    const std::string part = end == 1 ? style.name.substr(0, bar) : style.name.substr(bar + 1);
    if (part.empty()) return;
    ChartCompiledPolygon* shape = nullptr;
    if (!m_chart->GetShape(part, "LINE_ENDS", shape, angle)) return;
    // Both axes take the horizontal ratio, so the shape keeps its proportions. With the default 10
    // a 600 dpi printer beside a 96 dpi screen gives 62.5.
    const double scale = (HasExplicitSizes(style) ? style.secondSize : 10) * GetDeviceRatioX(m_dc);
    shape->SetXScale(scale);
    shape->SetYScale(scale);
    const auto points = shape->Place(static_cast<float>(x), static_cast<float>(y));
    // Starts as the point itself and grows over the placed shape, so the line's end is in the box
    // as well.
    RECT box{x, y, x, y};
    for (const POINT& p : points)
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
    const bool widened = WidenClipFor(x, y, box);
    FillPolygon(points, style, 0);
    OutlinePolygon(points, style, 0);
    if (widened) m_chart->RestoreClip();
}

// A marker or line end whose point lies on the edge of the plot is drawn whole rather than the
// part inside the clip; a point outside stays hidden. The clip is saved before it is widened.
bool ChartComponent::WidenClipFor(int x, int y, const RECT& box) {
    if (!m_chart || !PtVisible(m_dc, x, y)) return false;
    // Two opposite corners stand for the whole box, which is enough for a rectangular clip.
    if (PtVisible(m_dc, box.left, box.top) && PtVisible(m_dc, box.right, box.bottom)) return false;
    m_chart->SaveClip();
    // Joined to the present clip instead of replacing it. The + 1 brings in the right and bottom
    // edges, which a region leaves out.
    m_chart->ClipToRect(box.left, box.top, box.right + 1, box.bottom + 1, RGN_OR);
    // True obliges the caller to call RestoreClip once; on false nothing was saved.
    return true;
}

} // namespace vq
