/*
 * Holds a chart's components, data groups and drawing state, and draws them to a window, an
 * offscreen bitmap or a printer page. Setters reach data through GetGroup, which creates groups on
 * demand and keeps a cursor for sequential access. DrawComponentList is the way into drawing: it
 * takes a process-wide guard, sets the drawing context and size, walks the components in list
 * order and undoes its state through DrawScope. Clipping and, without an explicit position,
 * GetDrawingSize depend on that state. Banded printing calls the same draw once per strip.
 * DynamicChart replaces the queries with ones that read each group's buffer.
 */
#include "chart/Chart.h"

#include "chart/ChartBackground.h"
#include "chart/ChartAxisManager.h"
#include "chart/ChartCompoundComponent.h"
#include "chart/ChartCompoundDisplay.h"
#include "chart/ChartDateScale.h"
#include "chart/ChartDisplay.h"
#include "chart/ChartDynamicData.h"
#include "chart/ChartException.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartGridLines.h"
#include "chart/ChartIndexScale.h"
#include "chart/ChartLabel.h"
#include "chart/ChartLabelBlock.h"
#include "chart/ChartLegend.h"
#include "chart/ChartLogScale.h"
#include "chart/ChartResources.h"
#include "chart/ChartTemplateReader.h"
#include "chart/ChartTextImport.h"
#include "chart/ChartTextPanel.h"
#include "chart/ChartTickMarks.h"
#include "chart/ChartTitle.h"
#include "platform/gui/MessageBox.h"
#include "platform/res/Resources.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace vq {
namespace {

// Codes 2 and 3 mean that a group or item is absent. GetDataOrDummy and ApplyStyleToRange catch
// just these two and carry on, so reusing either number for another failure would hide that
// failure.
enum ChartErrorCode {
    errorValueRange = 1,
    errorNoSuchGroup = 2,
    errorNoSuchItem = 3,
    errorNoBuffer = 6,
    errorNotDrawing = 18,
    errorShape = 19,
    errorImportIntoBuffers = 0
};

// One drawing at a time across all charts; a nested call returns without drawing.
int g_drawingGuard = 0;

// The position in this table is the number handed to ChartCompiledPolygon, so the order matters:
// TRIANGLE gives 2. A name not in the table gives kUnknownStockShape, one past the last position.
constexpr std::array<std::string_view, 7> kStockShapeNames = {"BOX",     "CIRCLE",   "TRIANGLE", "FLASH",
                                                              "HEXAGON", "PENTAGON", "DIAMOND"};
constexpr int kUnknownStockShape = 7;
constexpr SIZE kDefaultDrawingSize{200, 150};
constexpr std::size_t kLargestShapeFile = 1 << 20;
// Template lines are short; a file far beyond any template is not one.
constexpr std::size_t kLargestTemplateFile = 1 << 20;

bool IsChartError(const ChartException& error, std::initializer_list<int> codes) {
    for (int code : codes)
        if (error.GetCode() == code) return true;
    return false;
}

// A file's whole text; none when it cannot be read or holds more than the limit.
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t limit) {
    // Binary mode keeps the bytes as stored, so the size checked against the limit is the size in
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails the stream, yet its bytes still count, hence
    // the gcount test. A file of 5000 bytes arrives as 4096, then 904, and the next read of 0
    // bytes ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return std::nullopt;
    }
    // End of file also fails the stream, so only bad() tells a real read error from a normal end.
    // After an error the partial text is dropped.
    if (in.bad()) return std::nullopt;
    return text;
}

} // namespace

// Everything a draw sets up and must undo on every way out: the saved DC state, the guard, the
// memory context and the chart's drawing state. Exceptions other than chart errors pass through it.
class Chart::DrawScope {
public:
    // m_offscreen is remembered here because a draw to a printer sets it to 0 for its own
    // duration; the destructor puts the chart's setting back.
    DrawScope(Chart& chart, HDC dc) : m_chart(chart), m_dc(dc), m_offscreen(chart.m_offscreen) {
        g_drawingGuard = 1;
        m_saved = SaveDC(dc);
    }
    ~DrawScope() {
        // The chart keeps its bitmap for the next draw, so the bitmap must leave this context
        // before the context is deleted. A bitmap can be selected into only one context at a time.
        if (m_memory) {
            SelectObject(m_memory, m_oldBitmap);
            DeleteDC(m_memory);
        }
        m_chart.m_drawDC = nullptr;
        m_chart.m_drawWindow = 0;
        m_chart.m_drawing = 0;
        m_chart.m_partialRedraw = 0;
        m_chart.m_current = m_chart.m_components.end();
        // Regions saved by a component that threw before restoring them are dropped here, so they
        // can't be popped by the next draw.
        m_chart.m_clipStack.Clear();
        m_chart.m_offscreen = m_offscreen;
        RestoreDC(m_dc, m_saved);
        g_drawingGuard = 0;
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

    // From this call on the scope owns the memory context and deletes it. The selected bitmap
    // stays the chart's; oldBitmap is the one the context was created with.
    void SetMemory(HDC memory, HGDIOBJ oldBitmap) {
        m_memory = memory;
        m_oldBitmap = oldBitmap;
    }
    HDC Memory() const { return m_memory; }

private:
    Chart& m_chart;
    HDC m_dc;
    int m_offscreen;
    int m_saved = 0;
    HDC m_memory = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};

VQ_IMPLEMENT_DYNCREATE(Chart, Serializable)
VQ_IMPLEMENT_DYNCREATE(DynamicChart, Chart)

std::optional<GdiHandle<RegionObject>> CObStack::Pop() {
    // Two kinds of nothing are kept apart: no value means the stack was empty, while a value
    // holding an empty handle means SaveClip ran when no clip region was set.
    if (m_entries.empty()) return std::nullopt;
    GdiHandle<RegionObject> top = std::move(m_entries.back());
    m_entries.pop_back();
    return top;
}

Chart::Chart() = default;

Chart::~Chart() {
    m_shapes.clear();
    m_groups.clear();
    m_components.clear();
    m_feedback.clear();
}

// True while a draw of any chart is under way, since the guard belongs to the process and not to
// one chart.
bool Chart::IsAnyChartDrawing() {
    return g_drawingGuard != 0;
}

// The span refers to a static table, so it remains valid after the call and needs no chart to
// exist.
std::span<const RuntimeClass* const> Chart::ArchiveClasses() {
    static const RuntimeClass* const classes[] = {
        &ChartAnnotation::Class(),
        &ChartData::Class(),
        &ChartDynamicData::Class(),
        &ChartDataList::Class(),
        &ChartComponent::Class(),
        &ChartBackground::Class(),
        &ChartCompoundComponent::Class(),
        &Chart::Class(),
        &DynamicChart::Class(),
        &ChartTitle::Class(),
        &ChartLabel::Class(),
        &ChartLabelBlock::Class(),
        &ChartTextPanel::Class(),
        &ChartLegend::Class(),
        &ChartDecimalScale::Class(),
        &ChartLogScale::Class(),
        &ChartDateScale::Class(),
        &ChartIndexScale::Class(),
        &ChartGroupScale::Class(),
        &ChartGridLines::Class(),
        &ChartTickMarks::Class(),
        &ChartDisplay::Class(),
        &ChartCompoundDisplay::Class(),
        &ChartAxisManager::Class(),
    };
    return classes;
}

void Chart::ShowTemplateError(std::string_view line) {
    char text[256];
    LoadString(IDS_CHART_TEMPLATE_ERROR, text, sizeof text);
    MessageBox(0, (std::string(text) + std::string(line)).c_str(), kChartMessageCaption,
               MB_OK | MB_ICONWARNING);
}

// Resources are searched before the file system, so a built-in template hides a file of the same
// name. An unreadable or oversized file is answered with a message box and leaves the chart as it
// was; nothing is thrown.
void Chart::LoadTemplate(std::string_view name) {
    const auto resource = FindResource("CHART_TEMPLATE", name);
    if (!resource.empty()) {
        ReadTemplateText(std::string_view(reinterpret_cast<const char*>(resource.data()), resource.size()));
        return;
    }
    const auto file = ReadTextFile(std::string(name), kLargestTemplateFile);
    if (!file) {
        char text[256];
        LoadString(IDS_CHART_TEMPLATE_UNREADABLE, text, sizeof text);
        MessageBox(0, text, kChartMessageCaption, MB_OK | MB_ICONHAND);
        return;
    }
    ReadTemplateText(*file);
}

void Chart::ReadTemplateText(std::string_view text) {
    ChartTemplateReader(*this).Read(text);
}

void Chart::ImportText(std::string_view text) {
    ChartTextImport(*this).Import(text);
}

// The list takes ownership. The parent is set before the component is linked in, so no component
// in the list is ever without its chart. The returned position stays valid until that component is
// removed.
Chart::ComponentPosition Chart::AddComponent(std::unique_ptr<ChartComponent> component) {
    component->SetParent(this);
    m_components.push_back(std::move(component));
    return std::prev(m_components.end());
}

// Looks up the type code, builds the component, sets its unit, place and frame, and only then adds
// it to the chart. The chart owns the result; the returned pointer is for further setup. An
// unknown type code adds nothing and returns null.
ChartComponent* Chart::CreateComponent(int typeCode, int unit, const RECT& rect, int border, int shadow,
                                       int fill, int chartTypeWord, int kindWord) {
    // Each class of component joins this table as it is built.
    struct Row {
        int typeCode;
        std::unique_ptr<ChartComponent> (*make)();
    };
    static constexpr Row kRows[] = {
        {chartBackgroundType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartBackground>(); }},
        {chartTitleType, []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartTitle>(); }},
        {chartLabelType, []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartLabel>(); }},
        {chartLabelBlockType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartLabelBlock>(); }},
        {chartLegendType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartLegend>(); }},
        {chartTextPanelType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartTextPanel>(); }},
        {chartDisplayType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartDisplay>(); }},
        {chartGridLinesType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartGridLines>(); }},
        {chartTickMarksType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartTickMarks>(); }},
        {chartDataWatcherType,
         []() -> std::unique_ptr<ChartComponent> {
             // A data watcher is a text panel built with another type code, so one class serves
             // two rows.
             return std::make_unique<ChartTextPanel>(chartDataWatcherType);
         }},
        {chartCompoundDisplayType,
         []() -> std::unique_ptr<ChartComponent> { return std::make_unique<ChartCompoundDisplay>(); }},
    };
    for (const Row& row : kRows) {
        if (row.typeCode != typeCode) continue;
        std::unique_ptr<ChartComponent> component = row.make();
        component->SetUnit(unit);
        component->SetRectFromRECT(rect);
        // The three frame arguments arrive already shifted to their places: border in bits 0 to 3,
        // shadow in 4 to 7, fill in 8 to 11. Border 2, shadow 0x30 and fill 0x100 make 0x132. A
        // shadow passed as plain 3 would be masked to 0. Bits 12 and up keep the values of the new
        // component.
        u32& frame = component->GetStyle().frameWord;
        frame = (frame & ~0xFFFu) | (static_cast<u32>(border) & 0xF) | (static_cast<u32>(shadow) & 0xF0) |
                (static_cast<u32>(fill) & 0xF00);
        // The cast relies on the table above, whose row for this type code builds a
        // ChartCompoundDisplay. The axes depend on the last two arguments, which the other types
        // ignore.
        if (typeCode == chartCompoundDisplayType)
            static_cast<ChartCompoundDisplay&>(*component)
                .AddStandardAxes(static_cast<u32>(chartTypeWord), static_cast<u32>(kindWord));
        return AddComponent(std::move(component))->get();
    }
    return nullptr;
}

// Removes every component of that name, not just the first, and destroys them; pointers and
// positions that refer to them become invalid.
void Chart::RemoveComponentsByName(std::string_view name) {
    m_components.remove_if([&](const auto& c) { return c->GetName() == name; });
}

ChartComponent* Chart::FindComponentByName(std::string_view name) {
    for (auto& c : m_components)
        if (c->GetName() == name) return c.get();
    return nullptr;
}

// Reads a shape's text from a resource or, failing that, from a file, then parses it and appends
// it to the chart's shapes. It doesn't look for an earlier copy; GetShape does that before
// calling. A name found in neither place raises errorShape. The chart owns the returned shape.
ChartCompiledPolygon* Chart::LoadShape(std::string_view name, std::string_view resourceType) {
    std::string text;
    const auto resource = FindResource(resourceType, name);
    if (!resource.empty()) {
        text.assign(reinterpret_cast<const char*>(resource.data()), resource.size());
    } else {
        auto file = ReadTextFile(std::string(name), kLargestShapeFile);
        if (!file) RaiseChartError(errorShape);
        text = std::move(*file);
    }
    m_shapes.push_back(ParseChartShape(text, name));
    return m_shapes.back().get();
}

// Tries the shapes already held, then the stock names, then LoadShape. What is found is kept under
// its full name, so the next request for it ends at the first step. A name that leads nowhere
// raises in LoadShape rather than returning false.
bool Chart::GetShape(std::string_view name, std::string_view resourceType, ChartCompiledPolygon*& shape,
                     double rotation) {
    shape = nullptr;
    for (auto& s : m_shapes)
        if (s->GetName() == name) {
            shape = s.get();
            break;
        }
    if (!shape && name.starts_with(kStockShapePrefix)) {
        const std::string_view suffix = name.substr(std::string_view(kStockShapePrefix).size());
        int number = kUnknownStockShape;
        for (std::size_t i = 0; i < kStockShapeNames.size(); ++i)
            if (kStockShapeNames[i] == suffix) number = static_cast<int>(i);
        // An unknown suffix still yields a shape, numbered 7, so a misspelt stock name never
        // reaches the resource or file search.
        m_shapes.push_back(std::make_unique<ChartCompiledPolygon>(number));
        m_shapes.back()->SetName(name);
        shape = m_shapes.back().get();
    }
    if (!shape) shape = LoadShape(name, resourceType);
    // The rotation is set on the shared shape, not on a copy. Two users of one name see the angle
    // of whichever asked last, so each asks again before drawing.
    shape->SetRotation(rotation);
    return shape != nullptr;
}

// Builds the palette once and keeps it; later calls return at once.
void Chart::CreatePalette() {
    if (m_palette) return;
    // LOGPALETTE already contains one entry, so room for 255 more makes 256.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = palette->palPalEntry[i];
        // The index itself encodes the colour: bits 0 to 2 are red, 3 to 5 green, 6 and 7 blue,
        // each stretched to 0 to 255. Index 79 is binary 01 001 111, so red is 7 * 255 / 7 = 255,
        // green 255 / 7 = 36 and blue 255 / 3 = 85.
        e.peRed = static_cast<std::uint8_t>((i & 7) * 255 / 7);
        e.peGreen = static_cast<std::uint8_t>(((i >> 3) & 7) * 255 / 7);
        e.peBlue = static_cast<std::uint8_t>(((i >> 6) & 3) * 255 / 3);
        e.peFlags = 0;
    }
    // The qualifier is needed: inside the class the plain name means this member function, which
    // hides the GDI one.
    m_palette.reset(vq::CreatePalette(palette));
}

void Chart::AddPointFeedback(int x, int y, int group, int index) {
    AddPointFeedbackEx(x, y, group, index, ChartFeedback::kDefaultTolerance);
}

void Chart::AddPointFeedbackEx(int x, int y, int group, int index, int tolerance) {
    if (m_feedbackOn)
        m_feedback.push_back(std::make_unique<ChartFeedback>(x, y, tolerance, group, index, this));
}

void Chart::AddRectFeedback(const RECT& rect, int group, int index) {
    if (!m_feedbackOn) return;
    // Sorts the corners so that the left and top are the smaller ones, whichever way the rectangle
    // was drawn. A bar given as left 10, top 50, right 30, bottom 20 is stored as 10, 20, 30, 50.
    const RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                 std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    m_feedback.push_back(
        std::make_unique<ChartFeedback>(r.left, r.top, r.right, r.bottom, group, index, this));
}

void Chart::AddPolygonFeedback(std::span<const POINT> points, int group, int index) {
    if (m_feedbackOn) m_feedback.push_back(std::make_unique<ChartFeedback>(points, group, index, this));
}

// Searches from the newest area back, so where areas overlap the one recorded last wins, which is
// the one drawn on top when areas are recorded in drawing order. Null means no area holds the
// point. The pointer is valid until the next draw or Reset empties the list.
ChartFeedback* Chart::HitTestFeedback(int x, int y) {
    for (auto it = m_feedback.rbegin(); it != m_feedback.rend(); ++it)
        if ((*it)->Contains(x, y)) return it->get();
    return nullptr;
}

// Clearing the list invalidates the cursor, so the two are reset together. A cursor at the end
// makes GetGroup start again from the first group.
void Chart::ResetGroups() {
    m_groups.clear();
    m_groupCursor = m_groups.end();
    m_groupCursorIndex = 0;
}

// Between BeginPath and EndPath the polygon is recorded and not painted. The mode then says how
// the path combines with the clip region already in force. Outside a draw there is no context and
// the call does nothing.
void Chart::ClipToPolyline(std::span<const POINT> points, int mode) {
    if (!m_drawDC || points.empty()) return;
    // The outline is closed, as a path figure of the polyline would be.
    BeginPath(m_drawDC);
    Polygon(m_drawDC, points.data(), static_cast<int>(points.size()));
    EndPath(m_drawDC);
    SelectClipPath(m_drawDC, mode);
}

void Chart::ClipToRect(int left, int top, int right, int bottom, int mode) {
    const POINT outline[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    ClipToPolyline(outline, mode);
}

void Chart::SaveClip() {
    if (!m_drawDC) return;
    GdiHandle<RegionObject> region(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 only when a clip region is set. For no region, or a failure, an empty
    // handle is pushed, so each SaveClip during a draw still adds one entry for its RestoreClip to
    // take.
    if (GetClipRgn(m_drawDC, region.get()) != 1) region.reset();
    m_clipStack.Push(std::move(region));
}

void Chart::RestoreClip() {
    if (!m_drawDC) return;
    auto entry = m_clipStack.Pop();
    if (!entry) {
        // With nothing saved, a null region lifts all clipping.
        SelectClipRgn(m_drawDC, nullptr);
        return;
    }
    if (*entry) SelectClipRgn(m_drawDC, entry->get());
}

// Returns group number index, counted from 0. A list has no direct access, so the position of the
// last call is kept and the next call steps from there: going from group 4 to group 5 takes one
// step. With create set, missing groups are added up to the index; otherwise an absent group
// raises errorNoSuchGroup, as a negative index does in either case.
ChartDataList& Chart::GetGroup(int index, bool create) {
    if (index < 0) RaiseChartError(errorNoSuchGroup);
    if (GetGroupCount() < index + 1) {
        if (!create) RaiseChartError(errorNoSuchGroup);
        // Groups have no gaps: asking for index 4 when two exist adds groups 2, 3 and 4, and the
        // cursor rests on the last.
        while (GetGroupCount() < index + 1)
            m_groups.push_back(NewGroup());
        m_groupCursor = std::prev(m_groups.end());
        m_groupCursorIndex = index;
    } else {
        // The cursor is at the end after ResetGroups or Load and can't be stepped from there, so
        // the walk restarts at the first group. Index 0 takes the same short way.
        if (index == 0 || m_groupCursor == m_groups.end()) {
            m_groupCursor = m_groups.begin();
            m_groupCursorIndex = 0;
        }
        for (; m_groupCursorIndex < index; ++m_groupCursorIndex)
            ++m_groupCursor;
        for (; m_groupCursorIndex > index; --m_groupCursorIndex)
            --m_groupCursor;
    }
    ChartDataList& group = **m_groupCursor;
    // During a draw a hidden group is reported as absent, so drawing code that copes with a
    // missing group leaves it out too. Outside a draw it can be reached as usual, for instance to
    // change its style.
    if (m_drawing && (group.GetStyle().flagsWord & ChartStyle::kHiddenGroup))
        RaiseChartError(errorNoSuchGroup);
    return group;
}

// A lookup that creates nothing. A missing group or item gives the chart's one m_dummy, shared by
// all misses, so a value written through the returned reference would turn up in later misses.
// Errors with other codes are passed on.
ChartData& Chart::GetDataOrDummy(int index, int group) {
    try {
        return GetGroup(group, false).GetDataInGroup(index, false);
    } catch (const ChartException& error) {
        if (!IsChartError(error, {errorNoSuchGroup, errorNoSuchItem})) throw;
        return m_dummy;
    }
}

// The creating counterpart of GetDataOrDummy: a group or item that is absent is added, so even a
// caller that only reads can make the chart grow.
ChartData& Chart::GetData(int index, int group) {
    return GetGroup(group, true).GetDataInGroup(index, true);
}

void Chart::ScrollGroup(int group, double value, bool atStart) {
    GetGroup(group, true).Scroll(value, atStart);
}

void Chart::SetItemValue(int index, int group, double value, bool applyStyle) {
    ChartData& item = GetData(index, group);
    item.SetValue(value);
    // The style is copied into the item, so a later change to m_newDataStyle leaves items already
    // set as they are.
    if (applyStyle) item.GetStyle() = m_newDataStyle;
    m_empty = 0;
}

void Chart::SetItemLabel(int index, int group, std::string_view text) {
    GetData(index, group).SetAnnotation(1, text);
    InvalidateAll();
}

void Chart::SetGroupLabel(int group, std::string_view text, bool clear) {
    GetGroup(group, true).SetGroupAnnotationText(text, clear, 1);
    InvalidateAll();
}

// Makes a map key of ten characters: one each for style and width, then the colour's eight hex
// digits, lowest first, with A for 0 up to P for 15. Style 0, width 1 and colour 0x0000FF give
// ABPPAAAAAA.
std::string Chart::PenKey(int style, int width, COLORREF colour) {
    std::string key;
    key += static_cast<char>('A' + style);
    key += static_cast<char>('A' + width);
    for (int digit = 0; digit < 8; ++digit)
        key += static_cast<char>('A' + ((colour >> (4 * digit)) & 0xF));
    return key;
}

// The first request for a combination creates the pen and later ones reuse it. The map owns the
// handle, so a caller selects it but doesn't delete it.
HPEN Chart::GetPen(int style, int width, COLORREF colour) {
    auto& pen = m_pens[PenKey(style, width, colour)];
    if (!pen) pen.reset(CreatePen(style, width, colour));
    return pen.get();
}

void Chart::SetPosition(int left, int top, int right, int bottom, bool enable) {
    m_explicitPosition = {left, top, right, bottom};
    m_explicit = enable ? 1 : 0;
}

// Moves the rectangle to the explicit position but keeps its own size. A rectangle 100 by 50
// placed at left 200, top 100 becomes 200, 100, 300, 150. Without an explicit position it is left
// untouched and the result is false.
bool Chart::AlignRect(RECT& rect) const {
    if (!m_explicit) return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    rect = {m_explicitPosition.left, m_explicitPosition.top, m_explicitPosition.left + width,
            m_explicitPosition.top + height};
    return true;
}

void Chart::InvalidateAll() {
    // Once all components are marked, further calls cost nothing, which matters for setters called
    // item by item. The flag drops back to 0 after an offscreen draw has been copied out.
    if (m_allInvalid) return;
    m_allInvalid = 1;
    for (auto& c : m_components)
        c->SetInvalid(1);
}

// Both ranges include their ends. A bound of -1 means the first or the last that exists: with
// three groups, -1 and -1 cover 0 to 2.
void Chart::ApplyStyleToRange(int firstGroup, int lastGroup, int firstIndex, int lastIndex,
                              const ChartStyle& style, bool alsoGroup) {
    if (lastGroup == -1) lastGroup = GetGroupCount() - 1;
    // The last index comes from the longest group, so shorter groups are asked for items they
    // don't have.
    if (lastIndex == -1) lastIndex = GetMaxIndexCount() - 1;
    if (firstGroup == -1) firstGroup = 0;
    if (firstIndex == -1) firstIndex = 0;
    for (int g = firstGroup; g <= lastGroup; ++g) {
        bool groupDone = false;
        for (int i = firstIndex; i <= lastIndex; ++i) {
            // The try block covers a single item, so a missing one is passed over and the rest of
            // the range still gets the style. Other chart errors are reported, and the loop goes
            // on after them as well.
            try {
                ChartDataList& group = GetGroup(g, false);
                if (alsoGroup && !groupDone) {
                    group.GetStyle() = style;
                    groupDone = true;
                }
                group.GetDataInGroup(i, false).GetStyle() = style;
            } catch (const ChartException& error) {
                if (!IsChartError(error, {errorNoSuchGroup, errorNoSuchItem})) ReportChartError(error);
            }
        }
    }
    InvalidateAll();
}

// The data window is set as a whole, so its four bounds are read first and written back with just
// one replaced. The three setters below do the same for the other bounds. Null means there is no
// such component and nothing changed.
ChartComponent* Chart::SetComponentMinIndex(int ordinal, int value, int typeCode) {
    ChartComponent* c = FindComponent(ordinal, typeCode);
    if (!c) return nullptr;
    int lowIndex, highIndex, lowGroup, highGroup;
    c->GetDataWindow(lowIndex, highIndex, lowGroup, highGroup);
    c->SetDataWindow(value, highIndex, lowGroup, highGroup);
    return c;
}

ChartComponent* Chart::SetComponentMaxIndex(int ordinal, int value, int typeCode) {
    ChartComponent* c = FindComponent(ordinal, typeCode);
    if (!c) return nullptr;
    int lowIndex, highIndex, lowGroup, highGroup;
    c->GetDataWindow(lowIndex, highIndex, lowGroup, highGroup);
    c->SetDataWindow(lowIndex, value, lowGroup, highGroup);
    return c;
}

ChartComponent* Chart::SetComponentMinGroup(int ordinal, int value, int typeCode) {
    ChartComponent* c = FindComponent(ordinal, typeCode);
    if (!c) return nullptr;
    int lowIndex, highIndex, lowGroup, highGroup;
    c->GetDataWindow(lowIndex, highIndex, lowGroup, highGroup);
    c->SetDataWindow(lowIndex, highIndex, value, highGroup);
    return c;
}

ChartComponent* Chart::SetComponentMaxGroup(int ordinal, int value, int typeCode) {
    ChartComponent* c = FindComponent(ordinal, typeCode);
    if (!c) return nullptr;
    int lowIndex, highIndex, lowGroup, highGroup;
    c->GetDataWindow(lowIndex, highIndex, lowGroup, highGroup);
    c->SetDataWindow(lowIndex, highIndex, lowGroup, value);
    return c;
}

// Null items add nothing to the sum but still count in the divisor: 4, null and 8 give 12 / 3 = 4.
// Items are fetched with GetData, so a span beyond the data creates the missing ones.
double Chart::AverageOverIndexes(int firstIndex, int lastIndex, int group) {
    const int count = lastIndex - firstIndex + 1;
    // An empty or reversed span has no average; it would divide by zero or less.
    if (count <= 0) return 0;
    double sum = 0;
    for (int i = firstIndex; i <= lastIndex; ++i) {
        ChartData& item = GetData(i, group);
        if (!item.IsNull()) sum += item.GetValue();
    }
    return sum / count;
}

double Chart::GroupAverage(int group) {
    if (group > GetGroupCount()) return 0;
    ChartDataList& list = GetGroup(group, true);
    if (list.GetItems().empty()) return 0;
    double sum = 0;
    for (auto& item : list.GetItems())
        sum += item->GetValue();
    return sum / static_cast<double>(list.GetItems().size());
}

// Adds the item at one index over a span of groups. An index that no group reaches raises
// errorNoSuchItem; a group that is merely shorter than others contributes the dummy's value.
double Chart::SumAcrossGroups(int index, int firstGroup, int lastGroup) {
    if (index >= GetMaxIndexCount()) RaiseChartError(errorNoSuchItem);
    // Two zeros stand for all groups: with three groups the sum runs from 0 to 2.
    if (firstGroup == 0 && lastGroup == 0) lastGroup = GetGroupCount() - 1;
    double sum = 0;
    for (int g = firstGroup; g <= lastGroup; ++g)
        sum += GetDataOrDummy(index, g).GetValue();
    return sum;
}

// The mode and extra value are stored before the walk, so they are in place when the components
// are asked to invalidate. The partial redraw flag stays set until the next draw's scope ends.
void Chart::InvalidateComponentAreas(HWND window, int mode, int extra) {
    m_invalidationMode = mode;
    m_invalidationExtra = extra;
    m_partialRedraw = 1;
    for (auto& c : m_components)
        c->InvalidateArea(window);
}

// Empties the chart of content but keeps its style, pens, palette and loaded shapes for reuse.
// Groups go through ResetGroups, since clearing the list alone would leave the cursor dangling.
void Chart::Reset() {
    m_annotations.RemoveAll();
    ResetGroups();
    m_components.clear();
    m_feedback.clear();
    m_empty = 1;
}

double Chart::GroupSum(int group) {
    // This test comes first so that asking an empty chart for a sum doesn't create a group. Past
    // it, -1 selects the default group, and a group number beyond the last is created and sums to
    // what a new group holds.
    if (m_groups.empty()) return 0;
    double sum = 0;
    for (auto& item : GetGroup(group == -1 ? m_defaultGroup : group, true).GetItems())
        sum += item->GetValue();
    return sum;
}

// The bounds come as a group and index pair for each corner and are inclusive; a reversed range
// gives 0. GetData creates items that the range covers but the chart lacks.
double Chart::RangeSum(int firstGroup, int firstIndex, int lastGroup, int lastIndex) {
    double sum = 0;
    for (int g = firstGroup; g <= lastGroup; ++g)
        for (int i = firstIndex; i <= lastIndex; ++i) {
            ChartData& item = GetData(i, g);
            if (!item.IsNull()) sum += item.GetValue();
        }
    return sum;
}

// Walks the lists directly instead of through GetGroup, so it creates nothing, leaves the cursor
// where it was and includes hidden groups even during a draw.
double Chart::TotalSum() {
    double sum = 0;
    for (auto& group : m_groups)
        for (auto& item : group->GetItems())
            if (!item->IsNull()) sum += item->GetValue();
    return sum;
}

std::string Chart::GetGroupAnnotation(int group, int index) {
    return GetGroup(group, false).GetAnnotationText(index);
}

std::string Chart::GetDataAnnotation(int group, int index, int annotationIndex) {
    if (m_groups.empty()) {
        m_scratch.clear();
        return m_scratch;
    }
    return GetDataOrDummy(index, group).GetAnnotationText(annotationIndex);
}

// A buffered group counts with its capacity, whether or not it is filled. One group of 3 items
// beside a buffer of capacity 100 gives 100.
int Chart::GetMaxIndexCount() {
    int largest = 0;
    for (auto& group : m_groups) {
        const ChartDynamicData* buffer = group->IsDynamic() ? group->GetBufferItem() : nullptr;
        largest = std::max(largest, buffer ? buffer->GetCapacity() : group->GetItemCount());
    }
    return largest;
}

// Without perItem the range covers each item's single value; with it, each item's own minimum and
// maximum. An item of value 5 whose own range is 3 to 9 adds 5 in the first case and 3 and 9 in
// the second.
CScale Chart::GetValueRange(bool perItem) {
    CScale range;
    for (auto& group : m_groups)
        for (auto& item : group->GetItems()) {
            if (!perItem) {
                range.Update(item->GetValue());
                continue;
            }
            const CScale own = item->GetRange();
            // An empty range still has bounds of 0, which would wrongly pull the result to 0.
            if (own.IsEmpty()) continue;
            range.Update(own.GetMinimum());
            range.Update(own.GetMaximum());
        }
    return range;
}

// Depth-first search for the match numbered ordinal, counted from 0. The count is passed by
// reference so it carries on through compound components and back. For ordinal 1, the first match
// raises count from 0 to 1 and the second is returned. A compound is itself tested before its
// children, so it comes ahead of them in the numbering.
ChartComponent* Chart::FindIn(Components& list, int ordinal, int typeCode, int& count) {
    for (auto& child : list) {
        if (child->GetTypeCode() == typeCode) {
            if (count == ordinal) return child.get();
            // With an ordinal of 0 or more, count can't pass it here, because equality has already
            // returned. This ends the search for a negative ordinal at the first match.
            if (++count > ordinal) return nullptr;
        }
        if (child->IsCompound()) {
            auto& compound = static_cast<ChartCompoundComponent&>(*child);
            if (ChartComponent* found = compound.FindComponent(ordinal, typeCode, count)) return found;
        }
    }
    return nullptr;
}

ChartComponent* Chart::FindComponent(int ordinal, int typeCode) {
    // For type -1 the ordinal is a plain position in the top-level list, and children of compounds
    // aren't counted. For a real type they are.
    if (typeCode == -1) {
        if (ordinal < 0 || ordinal >= static_cast<int>(m_components.size())) return nullptr;
        return std::next(m_components.begin(), ordinal)->get();
    }
    int count = 0;
    return FindIn(m_components, ordinal, typeCode, count);
}

// Returns the next match at or after the position and moves the position past it, so repeated
// calls visit each match once. As the position has already moved on, the returned component may be
// removed between calls. Null means the end was reached.
ChartComponent* Chart::GetNextComponent(ComponentPosition& position, int typeCode) {
    for (; position != m_components.end(); ++position)
        if (typeCode == -1 || (*position)->GetTypeCode() == typeCode) return (position++)->get();
    return nullptr;
}

Chart::ComponentPosition Chart::FindComponentPosition(int typeCode) {
    if (typeCode == -1) return m_components.begin();
    for (auto it = m_components.begin(); it != m_components.end(); ++it)
        if ((*it)->GetTypeCode() == typeCode) return it;
    return m_components.end();
}

ChartDataList* Chart::GetNextGroup(GroupPosition& position) {
    if (position == m_groups.end()) return nullptr;
    return (position++)->get();
}

void Chart::SetAnnotationIndex(int index) {
    m_annotationIndex = index;
    InvalidateAll();
}

// Picks the size from the first source that applies: the device's resolution on paper, the
// selected bitmap offscreen, the window's client area, and finally a fixed default. During banding
// the context is a memory one, but it is compatible with the printer and so reports the whole
// page, not the strip.
SIZE Chart::DrawingSizeOf(HDC dc, HWND window, bool printing) const {
    if (printing || m_banding) return {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    if (m_offscreen) {
        BITMAP bitmap{};
        if (HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
            selected && GetObject(selected, sizeof bitmap, &bitmap) && bitmap.bmWidth > 0)
            return {bitmap.bmWidth, bitmap.bmHeight};
    }
    if (window) {
        RECT client{};
        GetClientRect(window, &client);
        return {client.right - client.left, client.bottom - client.top};
    }
    return kDefaultDrawingSize;
}

// An explicit position has a known size at any time. Otherwise the size depends on the context
// being drawn to, which exists only during a draw, so asking outside one raises errorNotDrawing.
SIZE Chart::GetDrawingSize() const {
    if (m_explicit)
        return {m_explicitPosition.right - m_explicitPosition.left,
                m_explicitPosition.bottom - m_explicitPosition.top};
    if (!m_drawing) RaiseChartError(errorNotDrawing);
    return DrawingSizeOf(m_drawDC, m_drawWindow, IsPrinting(m_drawDC) != 0);
}

RECT Chart::ChooseDrawingRect(HDC dc, HWND window, bool printing) const {
    // A chart given its place is drawn there, on paper as on the screen: a view prints it under
    // its header, and the page below that place is not the chart's.
    if (m_explicit) return m_explicitPosition;
    if (printing) return {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    if (m_banding) return m_bandRect;
    if (window) {
        RECT client{};
        GetClientRect(window, &client);
        return client;
    }
    // No drawing state exists yet, so the size comes from the context itself.
    const SIZE size = DrawingSizeOf(dc, window, printing);
    return {0, 0, size.cx, size.cy};
}

// Readies the bitmap the components are drawn into before it is copied to dc. The bitmap outlives
// the draw and is remade only when the drawing rectangle differs from the one it was made for.
void Chart::PrepareOffscreen(DrawScope& scope, HDC dc, const RECT& drawRect) {
    if (!m_bitmap || !(drawRect == m_bitmapRect)) {
        // With an explicit position the bitmap spans from the origin, so the memory context can
        // use the target's coordinates unchanged.
        const int width = m_explicit ? drawRect.right : drawRect.right - drawRect.left;
        // For an explicit place from 200, 100 to 500, 300 the bitmap is 500 by 300; the same
        // rectangle without an explicit position needs 300 by 200.
        const int height = m_explicit ? drawRect.bottom : drawRect.bottom - drawRect.top;
        // The bitmap is made compatible with dc and not with the memory context, which starts with
        // a monochrome bitmap and would yield another. The minimum of 1 covers a window shrunk to
        // nothing.
        m_bitmap.reset(CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1)));
        m_bitmapRect = drawRect;
    }
    HDC memory = CreateCompatibleDC(dc);
    // Handed to the scope at once, so that an exception later in the draw still releases the
    // context.
    scope.SetMemory(memory, SelectObject(memory, m_bitmap.get()));
    SetMapMode(memory, MM_TEXT);
    POINT origin{};
    // Both origins are copied so that a logical point means the same in either context. The final
    // copy relies on this when it uses one set of coordinates for source and target.
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    GetWindowOrgEx(dc, &origin);
    SetWindowOrgEx(memory, origin.x, origin.y, nullptr);
    if (m_paletteDevice && m_palette) {
        HPALETTE previous = SelectPalette(memory, m_palette.get(), FALSE);
        RealizePalette(memory);
        SelectPalette(memory, previous, FALSE);
    }
}

void Chart::WalkComponents(HDC dc, HWND window) {
    // A list node stays valid while components are appended, so labels added during the walk are
    // drawn in this same pass.
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        // Records which component is being drawn for as long as the walk is on it; the scope
        // resets it to the end.
        m_current = it;
        (*it)->SetDrawFlag(1);
        (*it)->Draw(dc, window);
    }
}

void Chart::ReportOnce(int code) {
    // A failing chart fails again on each repaint, so the same code is shown just once in a row. A
    // draw that succeeds clears the memory, after which the error would be shown again. The code
    // is stored before reporting because the message can itself cause a repaint.
    if (m_reportedError == code) return;
    m_reportedError = code;
    ReportChartError(ChartException(code));
}

// Draws the whole chart to a window or printer context. An empty chart returns at once, as does a
// call made while any chart is drawing, for example from a repaint set off by a component.
void Chart::DrawComponentList(HDC dc, HWND window) {
    if (m_components.empty() || g_drawingGuard) return;
    // Labels made by the previous draw are dropped before this one makes its own; otherwise they
    // would pile up with each repaint. Label handling 1 keeps them.
    if (m_style.GetLabelHandling() != 1) {
        RemoveComponentsByName(kTemporaryLabelName);
        RemoveComponentsByName(kLabelBlockName);
    }
    const bool printing = IsPrinting(dc) != 0;
    std::optional<int> error;
    {
        DrawScope scope(*this, dc);
        if (printing && m_banded) {
            // PrintBanded calls this function again for each strip, and the guard just taken by
            // the scope would make those calls return without drawing.
            g_drawingGuard = 0;
            PrintBanded(dc, window);
            return;
        }
        if (printing) m_offscreen = 0;
        // Components record their hit areas again while drawing, so the old ones must go first or
        // stale areas would answer hit tests.
        m_feedback.clear();
        m_paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
        if (m_paletteDevice) CreatePalette();

        const RECT drawRect = ChooseDrawingRect(dc, window, printing);
        const bool offscreen = !printing && !m_banding && m_offscreen;
        if (offscreen) PrepareOffscreen(scope, dc, drawRect);
        HDC target = offscreen ? scope.Memory() : dc;

        POINT savedOrigin{};
        GetViewportOrgEx(target, &savedOrigin);
        RECT area = drawRect;
        AlignRect(area);
        m_drawingArea = area;
        // These three must be set before the walk: clipping and GetDrawingSize look at them while
        // components draw.
        m_drawing = 1;
        m_drawWindow = window;
        m_drawDC = target;
        try {
            // A chart error ends the walk, so components after the failing one are missing from
            // this pass, but what was drawn before it is still copied to the screen below.
            WalkComponents(target, window);
        } catch (const ChartException& e) {
            error = e.GetCode();
        }
        m_drawDC = nullptr;
        m_drawing = 0;
        // Components may have moved the origin. It is put back before the copy, because BitBlt
        // takes its source coordinates through the origin of the memory context.
        SetViewportOrgEx(target, savedOrigin.x, savedOrigin.y, nullptr);
        if (printing) {
            // What components worked out for the printer's resolution doesn't suit the screen, so
            // they are marked for renewal.
            InvalidateAll();
        } else if (offscreen) {
            BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, target, area.left,
                   area.top, SRCCOPY);
            m_allInvalid = 0;
        }
    }
    // Reported once everything is undone: the box's repaint may draw again.
    if (error)
        ReportOnce(*error);
    else
        m_reportedError.reset();
}

// Prints the page as horizontal strips through one small bitmap, so that a full page at printer
// resolution never has to be in memory. The whole chart is drawn again for each strip, shifted so
// that the wanted rows land in the bitmap, and the strip is then copied to its place on the page.
void Chart::PrintBanded(HDC printer, HWND window) {
    m_banded = 1;
    const int pageWidth = GetDeviceCaps(printer, HORZRES);
    const int pageHeight = GetDeviceCaps(printer, VERTRES);
    m_bandRect = {0, 0, pageWidth, pageHeight};
    const int bandHeight = std::min(kBandRows, pageHeight);

    HDC memory = CreateCompatibleDC(printer);
    GdiHandle<BitmapObject> band(
        CreateCompatibleBitmap(printer, std::max(pageWidth, 1), std::max(bandHeight, 1)));
    HGDIOBJ oldBitmap = SelectObject(memory, band.get());
    const int offscreen = m_offscreen;
    const int feedback = m_feedbackOn;
    const int hadExplicit = m_explicit;
    const RECT oldPosition = m_explicitPosition;
    // Puts back the chart's settings on return and on exceptions alike. It is declared after band,
    // so it is destroyed first: the bitmap leaves the memory context before its own handle deletes
    // it.
    struct Restore {
        Chart& chart;
        HDC memory;
        HGDIOBJ oldBitmap;
        int offscreen, feedback, hadExplicit;
        RECT oldPosition;
        ~Restore() {
            chart.m_offscreen = offscreen;
            chart.m_feedbackOn = feedback;
            chart.m_explicit = hadExplicit;
            chart.m_explicitPosition = oldPosition;
            chart.m_banding = 0;
            SelectObject(memory, oldBitmap);
            DeleteDC(memory);
            chart.InvalidateAll();
            chart.m_banded = 0;
        }
    } restore{*this, memory, oldBitmap, offscreen, feedback, hadExplicit, oldPosition};

    // The strip already is a bitmap, so drawing through a second one is turned off. Feedback is
    // off as well, so no hit areas in page coordinates are recorded.
    m_offscreen = 0;
    m_feedbackOn = 0;
    InvalidateAll();
    // Without a place of its own the chart gets the full page as an explicit one, so that each
    // strip is laid out for the page and not for the strip's height.
    if (!m_explicit) SetPosition(0, 0, pageWidth, pageHeight, true);
    m_banding = 1;
    const RECT area = m_explicitPosition;
    // With strips of 100 rows and a page of 250, the offsets are 0, 100 and 200 and the strips
    // hold 100, 100 and 50 rows.
    for (int offset = 0, remaining = pageHeight; remaining > 0; offset += kBandRows, remaining -= kBandRows) {
        const int rows = std::min(kBandRows, remaining);
        // Strips that lie wholly above or below the chart are not drawn or copied, so whatever
        // else is printed there stays.
        if (offset >= area.bottom || offset + rows <= area.top) continue;
        // Moves page row offset to bitmap row 0: at offset 200, page row 230 is drawn on bitmap
        // row 30.
        SetViewportOrgEx(memory, 0, -offset, nullptr);
        {
            // The bitmap still shows the previous strip and must be wiped. With a null pen a
            // rectangle is filled one pixel short at the right and bottom, hence the added 1.
            ScopedSelect brush(memory, GetStockObject(WHITE_BRUSH));
            ScopedSelect pen(memory, GetStockObject(NULL_PEN));
            Rectangle(memory, 0, 0, pageWidth + 1, pageHeight + 1);
        }
        g_drawingGuard = 0;
        DrawComponentList(memory, window);
        // The origin returns to 0 before the copy, so that source row 0 is the bitmap's top row
        // again.
        SetViewportOrgEx(memory, 0, 0, nullptr);
        BitBlt(printer, 0, offset, pageWidth, rows, memory, 0, 0, SRCCOPY);
    }
}

// Never returns null: a group without a buffer raises errorNoBuffer, which lets the push functions
// use the result directly.
ChartDynamicData* Chart::GetBufferItem(int group) {
    ChartDynamicData* buffer = GetGroup(group, true).GetBufferItem();
    if (!buffer) RaiseChartError(errorNoBuffer);
    return buffer;
}

// Load reads the fields in exactly this order, so a change here needs the same change there.
// Drawing state, hit areas, shapes and pens aren't archived.
void Chart::Store(ObjectWriter& archive) const {
    archive.WriteObjectList(m_components);
    m_style.Store(archive);
    m_annotations.Store(archive);
    archive.WriteInt32(m_offscreen);
    archive.WriteInt32(m_empty);
    archive.WriteInt32(m_defaultGroup);
    archive.WriteUInt32(static_cast<u32>(m_groups.size()));
    for (const auto& group : m_groups)
        group->Store(archive);
    archive.WriteInt32(m_annotationIndex);
}

void Chart::Load(ObjectReader& archive, u32 schema) {
    // Everything is read into locals first. If the archive throws partway, the chart keeps its
    // former content; members change only after the last read.
    auto components = archive.ReadObjectList<ChartComponent>();
    ChartStyle style;
    style.Load(archive);
    ChartAnnotationList annotations;
    annotations.Load(archive);
    const int offscreen = archive.ReadInt32();
    const int empty = archive.ReadInt32();
    const int defaultGroup = archive.ReadInt32();
    const u32 count = archive.ReadCount(ObjectReader::kSmallestObject);
    Groups groups;
    for (u32 i = 0; i < count; ++i) {
        groups.push_back(NewGroup());
        groups.back()->Load(archive, schema);
    }
    const int annotationIndex = archive.ReadInt32();

    m_components.clear();
    // Going through AddComponent gives each loaded component this chart as its parent.
    for (auto& c : components)
        AddComponent(std::move(c));
    m_style = std::move(style);
    m_annotations = std::move(annotations);
    m_offscreen = offscreen;
    m_empty = empty;
    m_defaultGroup = defaultGroup;
    ResetGroups();
    m_groups = std::move(groups);
    // The list has been replaced, so the cursor is set to the new list's end and the next GetGroup
    // starts from its first group.
    m_groupCursor = m_groups.end();
    m_annotationIndex = annotationIndex;
    m_allInvalid = 1;
}

// Text can't be imported into buffered groups, so the call raises whatever the text holds.
void DynamicChart::ImportText(std::string_view) {
    RaiseChartError(errorImportIntoBuffers);
}

double DynamicChart::GroupSum(int group) {
    if (GetGroupList().empty()) return 0;
    // Here -1 means group 0, whereas the base class uses its default group.
    ChartDynamicData* buffer = GetGroup(group == -1 ? 0 : group, true).GetBufferItem();
    // A group without its buffer item has nothing to sum.
    if (!buffer) return 0;
    // Values are read one after another from a position kept in the buffer, so it is rewound
    // first; otherwise the sum would begin wherever the last reader stopped.
    buffer->ResetReadPosition();
    double sum = 0;
    for (int i = 0; i < buffer->GetCapacity(); ++i)
        sum += buffer->GetValue();
    return sum;
}

// The index is ignored because the annotation belongs to the buffer as a whole. A missing group
// raises here instead of falling back on the dummy.
std::string DynamicChart::GetDataAnnotation(int group, int, int annotationIndex) {
    if (GetGroupList().empty()) return {};
    ChartDynamicData* buffer = GetGroup(group, false).GetBufferItem();
    return buffer ? buffer->GetAnnotationText(annotationIndex) : std::string();
}

int DynamicChart::GetMaxIndexCount() {
    int largest = 0;
    for (auto& group : GetGroupList())
        if (const ChartDynamicData* buffer = group->GetBufferItem())
            largest = std::max(largest, buffer->GetCapacity());
    return largest;
}

CScale DynamicChart::GetValueRange(bool perElement) {
    CScale range;
    for (auto& group : GetGroupList()) {
        ChartDynamicData* buffer = group->IsDynamic() ? group->GetBufferItem() : nullptr;
        // GetMaxIndexCount skips a group without a buffer, but here it raises errorValueRange, so
        // a caller gets no range that silently leaves a group out.
        if (!buffer) RaiseChartError(errorValueRange);
        buffer->ResetReadPosition();
        for (int i = 0; i < buffer->GetCapacity(); ++i) {
            if (!perElement) {
                range.Update(buffer->GetValue());
                continue;
            }
            const CScale own = buffer->GetRange();
            if (own.IsEmpty()) continue;
            range.Update(own.GetMinimum());
            range.Update(own.GetMaximum());
        }
    }
    return range;
}

void DynamicChart::SetBufferLabel(int, int group, std::string_view text) {
    GetBufferItem(group)->SetAnnotation(1, text);
}

// This and the two pushes below ignore the index they are given: the buffer alone decides where a
// new value goes.
void DynamicChart::PushByteToGroup(int, int group, int value) {
    GetBufferItem(group)->PushByte(value);
}

void DynamicChart::PushInt32ToGroup(int, int group, i32 value) {
    GetBufferItem(group)->PushInt32(value);
}

void DynamicChart::PushValueToGroup(int, int group, double value) {
    GetBufferItem(group)->SetValue(value);
}

} // namespace vq
