/*
 * Draws and prints a device's summary: a grey band in the top third with bar charts of packets,
 * bytes and bandwidth share, and a tree of rows. OnInitialUpdate ties the view to its document,
 * installs the summary, then builds the charts and places the tree. Document hints reach OnUpdate,
 * which refreshes the tree and, where the bars are concerned, invalidates the view. OnDraw then
 * sets the bars from the first record and the trend, fits the scales and paints. The charts are
 * drawn before the labels and values, which are placed by the charts' plot rectangles and share
 * the layout kept in m_Band.
 */
#include "displays/CDisplaySummary.h"

#include "chart/Chart.h"
#include "chart/ChartDisplay.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "displays/PrintedChart.h"
#include "events/PrintedPage.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/PrintInfo.h"
#include "platform/core/Format.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/OwningPost.h"
#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"
#include "shell/ShellTexts.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/SummaryIds.h"
#include "shell/res/VorquelIds.h"
#include "toolkit/lists/Tk3DTabWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CDisplaySummary, CView)

VQ_BEGIN_MESSAGE_MAP(CDisplaySummary, CView)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

namespace {

// Turns a share of the link into percent, 0.25 into 25, and is the top named in the bandwidth
// chart's range caption.
constexpr double kPercentScale = 100.0;
// A chart component's fill kind: solid, in its fill colour.
constexpr int kSolidFill = 0x100;
// Captions stand this far from the view's left edge; the period names end this far before their
// bars, and a value stands this far from its bar's end.
constexpr int kCaptionLeft = 5;
constexpr int kColumnGap = 10;
constexpr int kLabelGap = 6;
constexpr int kValueGap = 4;
constexpr std::uint8_t kAnsiCharset = 0;
// DrawFault also derives one of its smallest text heights from this.
constexpr int kChartFontSize = 8;
constexpr const char* kFace = "Ariel";
constexpr const char* kPrintTimeFormat = "  %B %d %Y, %H:%M ";
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kNoteText = RGB(64, 64, 64);
constexpr COLORREF kTextOnBar = RGB(255, 255, 255);
// DT_NOPREFIX keeps an ampersand in a name from being drawn as an underline, and DT_VCENTER works
// only together with DT_SINGLELINE.
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX;
// Shares of the printed page's width per column.
const std::vector<int> kPrintPercent = {40, 20, 20, 20};
// A printed chart is as high as this many lines of the page's text.
constexpr int kPrintedChartLines = 5;
// Indexed by measure, so the order must stay that of the measures.
constexpr unsigned kMeasureNames[] = {IDS_SUMMARY_PACKETS, IDS_SUMMARY_BYTES, IDS_REPORT_BANDWIDTH};
// Indexed by period, which is the bar less kFiveMinuteBar; the current bar has no entry here.
constexpr unsigned kIntervalNames[] = {IDS_SUMMARY_5_MIN, IDS_SUMMARY_1_HOUR, IDS_SUMMARY_8_HOUR};
// Byte rates in units of powers of ten, as the program writes bandwidths.
constexpr struct {
    // Both the smallest rate written in this unit and its divisor. The entries run from large to
    // small because ValueText takes the first that fits.
    double size;
    const char* name;
} kByteUnits[] = {{1e9, "GB/s"}, {1e6, "MB/s"}, {1e3, "KB/s"}, {1, "B/s"}};

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

void Text(HDC dc, RECT box, const std::string& text, UINT format) {
    DrawText(dc, text.c_str(), int(text.size()), &box, format | kOneLine);
}

std::string RateLabel(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d Secs", seconds);
    return text;
}

// Three significant figures, and never fewer than the whole number has.
std::string Figures(double value) {
    // The sign plays no part in the choice of digits: 345.6 gives 346, 34.56 gives 34.6, 3.456
    // gives 3.46 and 0.3456 gives 0.35.
    const double size = std::fabs(value);
    if (size >= 100 || size == 0) return Format("%.0f", value);
    if (size >= 10) return Format("%.1f", value);
    if (size >= 1) return Format("%.2f", value);
    return Format("%.2g", value);
}

std::string ValueText(int measure, double value) {
    switch (measure) {
    case CDisplaySummary::kPackets:
        return Figures(value) + " packets/s";
    case CDisplaySummary::kBytes:
        // 2,500,000 is below 1e9 but not below 1e6, so it gives 2.50 MB/s. The unit of size 1
        // takes whatever is left, so that zero and fractions get a text too.
        for (const auto& unit : kByteUnits)
            if (std::fabs(value) >= unit.size || unit.size == 1) return Figures(value / unit.size) + " " + unit.name;
        return {};
    default:
        return Format("%.2f%%", value);
    }
}

// The smallest of 1, 2 and 5 times a power of ten that is not below the value.
double RoundScale(double value) {
    // The negated test catches NaN as well as zero and negatives, none of which log10 could turn
    // into a usable decade.
    if (!(value > 0) || !std::isfinite(value)) return 1;
    // For 340 the decade is 100; 100 and 200 are too small, so the result is 500. For 700 no step
    // reaches the value, and the result is 1000.
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0})
        if (step * decade >= value) return step * decade;
    return 10 * decade;
}

} // namespace

CDisplaySummary::CDisplaySummary() = default;

CDisplaySummary::~CDisplaySummary() {
    // The document holds a bare pointer to its summary view. It is cleared only while it still
    // names this one, so that another view registered since then stays registered.
    if (m_Doc && m_Doc->GetSummaryView() == this) m_Doc->SetSummaryView(nullptr);
}

void CDisplaySummary::BindFrame() {
    BindFrameTo<DeviceFrm, DeviceDoc>();
}

// When the document is not attached, the parent's tabs from 1 on are disabled, which leaves the
// first alone, and OnInitialUpdate stops before it builds anything.
bool CDisplaySummary::CheckAttached() {
    BindFrame();
    if (m_Doc && m_Doc->IsAttached()) return true;
    if (auto* tabs = dynamic_cast<Tk3DTabWnd*>(GetParent()))
        for (int tab = 1; tab <= OtherTabCount(); ++tab)
            tabs->EnableTab(tab, FALSE);
    return false;
}

// A scale of zero or less would leave a chart no span to draw its bars against.
int CDisplaySummary::UsableScale(int scale) {
    return std::max(scale, 1);
}

// Storing a number also drops the bar's note, so a period that was incomplete shows its value as
// soon as it has one. Notes must therefore be set after the values.
void CDisplaySummary::SetBar(int measure, int bar, double value) {
    if (Chart* chart = GetChart(measure)) chart->SetItemValue(bar, 0, value, false);
    m_Notes[std::size_t(measure)][std::size_t(bar)] = nullptr;
}

void CDisplaySummary::SetBarNote(int measure, int bar, const char* note) {
    // The bar itself draws nothing, so that it cannot be read as a value.
    SetBar(measure, bar, 0.0);
    // SetBar has just cleared the note, so this has to follow it. Only the pointer is kept: the
    // text must live for as long as it can be shown.
    m_Notes[std::size_t(measure)][std::size_t(bar)] = note;
}

// The chart itself is the store of the bar values; without a chart the value reads as 0.
double CDisplaySummary::GetBarValue(int measure, int bar) const {
    Chart* chart = GetChart(measure);
    return chart ? chart->GetValue(bar, 0) : 0.0;
}

std::string CDisplaySummary::GetBarText(int measure, int bar) const {
    // A note wins over the number, since the bar beneath it was set to 0 only to draw nothing.
    if (const char* note = m_Notes[std::size_t(measure)][std::size_t(bar)]) return note;
    return ValueText(measure, GetBarValue(measure, bar));
}

// Turns a period's counts into averages per second: 30,000 packets in a period of 300 seconds show
// as 100 packets/s.
void CDisplaySummary::SetIntervalBars(int period, double packets, double octets) {
    const double seconds = kPeriodSeconds[period];
    SetBar(kPackets, kFiveMinuteBar + period, packets / seconds);
    SetBar(kBytes, kFiveMinuteBar + period, octets / seconds);
}

// Runs after the period's values are set, since SetBar would wipe the notes. An incomplete period
// puts its note on all measures; an unknown link speed touches only bandwidth, because the packet
// and byte rates do not depend on it.
void CDisplaySummary::SetIntervalNotes(int period, bool ready, bool speedKnown) {
    const int bar = kFiveMinuteBar + period;
    if (!ready) {
        // Not counted whole yet: its zeros would contradict the current sample's traffic.
        for (int measure = 0; measure < kMeasures; ++measure)
            SetBarNote(measure, bar, kNotComplete);
    } else if (!speedKnown) {
        SetBarNote(kBandwidth, bar, kSpeedUnknown);
    }
}

void CDisplaySummary::UpdateCharts(const SummaryRecord& record) {
    for (int period = 0; period < int(SummaryRecord::kPeriods); ++period) {
        const PeriodValues& values = record.m_Periods[std::size_t(period)];
        // Source and destination counts are added, so these bars cover both directions, while the
        // current bar below takes a single series.
        SetIntervalBars(period, double(values.m_Source.Get(TrafficData::Packets) + values.m_Destination.Get(TrafficData::Packets)),
                        double(values.m_Source.Get(TrafficData::Octets) + values.m_Destination.Get(TrafficData::Octets)));
        SetBar(kBandwidth, kFiveMinuteBar + period, values.m_Percent);
        SetIntervalNotes(period, values.m_Ready, values.m_SpeedKnown);
    }
    // Without a trend element the current bars keep what they last had, which is 0 after
    // CreateCharts; the interval bars are already set by now.
    if (!m_Trend || m_Trend->m_Elements.empty()) return;
    // The device's first series is what it sends: its change per second, and its share of the
    // link as the monitor weighs it.
    const TrendElement& first = *m_Trend->m_Elements.front();
    constexpr double kPerSecond = 1000.0;
    SetBar(kPackets, kCurrentBar, first.m_Change.GetPackets(EVALUATE_RATE, kPerSecond));
    SetBar(kBytes, kCurrentBar, first.m_Change.GetOctets(EVALUATE_RATE, kPerSecond));
    // Without a capacity there is nothing to weigh the traffic against, so the bar gets a note
    // rather than a 0% that would look measured.
    if (first.m_Cumulative.GetCapacity() > 0)
        SetBar(kBandwidth, kCurrentBar, first.m_Cumulative.GetBandwidth() * kPercentScale);
    else
        SetBarNote(kBandwidth, kCurrentBar, kSpeedUnknown);
}

void CDisplaySummary::ShowHeader(CSummaryTreeCtrl& tree, const CDisplayDoc& document) {
    const ExplorerInfo* subject = document.GetExplorerInfo();
    if (!subject) return;
    int active = 0;
    // A null entry is passed over here but still counts in the total given to the header.
    for (int index = 0; index < subject->GetEventCount(); ++index)
        if (const EventInfo* event = subject->GetEventAt(index); event && event->m_ActiveEntry) ++active;
    tree.SetHeaderRows(subject->GetDisplayName(), subject->GetEventCount(), active);
    tree.SetLostFrames(document.GetLostFrames());
}

// Needs m_Tree, which its callers make or test for first; it runs at the start and again on each
// resize.
void CDisplaySummary::PlaceTree(int width, int height) {
    m_Tree->Place(width, height);
    // The subject's name stands in the header from the start, not only once the monitor first answers.
    if (m_Doc) ShowHeader(*m_Tree, *m_Doc);
}

void CDisplaySummary::UpdateHeaderRows(const SummaryRecord&) {
    if (m_Tree && m_Doc) ShowHeader(*m_Tree, *m_Doc);
}

void CDisplaySummary::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // A second run would install the summary again and replace charts and tree that are in use.
    if (m_Initialized) return;
    m_Doc = dynamic_cast<CDisplayDoc*>(GetDocument());
    // Leaving here keeps m_Initialized false, so OnDraw gets no record, DestroyContents does
    // nothing, and a later call can try again.
    if (!CheckAttached()) return;
    m_Doc->SetSummaryView(this);
    m_Tree = std::make_unique<CSummaryTreeCtrl>();
    m_Tree->SetOwnerView(this);
    m_Doc->InstallSummary(true, true);
    // CreateCharts reads its scales from the trend, so this has to come first.
    m_Trend = m_Doc->GetTrendSettings();
    CreateCharts();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // A window that has no width yet is placed by the WM_SIZE that gives it one.
    if (client.right > 0) PlaceTree(client.right, client.bottom);
    m_Initialized = true;
}

void CDisplaySummary::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    // A view activated before it is initialised still gets its document this way, so OnDraw can
    // already show a capture fault.
    if (!m_Initialized) m_Doc = dynamic_cast<CDisplayDoc*>(GetDocument());
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CDisplaySummary::CreateCharts() {
    // In the order of the measures; bandwidth is a percentage and needs no setting.
    const int scales[] = {UsableScale(m_Trend->m_PacketScale), UsableScale(m_Trend->m_ByteScale), 100};
    const std::string names[] = {"10 Sec", ResourceString(IDS_SUMMARY_5_MIN), ResourceString(IDS_SUMMARY_1_HOUR),
                                 ResourceString(IDS_SUMMARY_8_HOUR)};
    for (int measure = 0; measure < kMeasures; ++measure) {
        auto chart = std::make_unique<Chart>();
        chart->SetFeedbackEnabled(0);
        chart->SetBitmapSizing(1);
        // The display spans whatever place the chart is drawn at, filled as the band is.
        auto* display = static_cast<ChartDisplay*>(chart->CreateComponent(
            chartDisplayType, ChartRect::unitPixels, {-1, -1, -1, -1}, 0, 0, kSolidFill, 0, 0));
        display->SetTypeAndKind(2, 0);
        display->SetFillColors(kBandColour, kBandColour);
        // The range is held to the limits set below, so that bar lengths can be compared from one
        // draw to the next; FitScales moves the upper limit when traffic outgrows it.
        display->GetStyle().flagsWord |= ChartDisplayBase::kFixedRange | ChartDisplayBase::kLimitsBound;
        display->SetLowerValueLimit(0);
        display->SetUpperValueLimit(scales[measure]);
        display->SetFont(kChartFontSize, 0, kFace);
        // The bars take the chart's whole height, so that each is as high as its period's name.
        display->SetMargins(0, 0, 0);
        display->SetStyleDirty(1);
        for (int bar = 0; bar < kBars; ++bar) {
            // Each bar exists from the start with value 0, so that UpdateCharts only has to
            // replace values.
            chart->SetItemValue(bar, 0, 0.0, false);
            chart->SetItemLabel(bar, 0, names[bar]);
        }
        // This points to a component the chart created, so it must not be used once the chart is
        // gone; DestroyContents clears both.
        m_Displays[std::size_t(measure)] = display;
        m_Charts[std::size_t(measure)] = std::move(chart);
    }
}

// Must run after the bars are set and before the band is laid out, because the range captions
// print m_Scales. Bandwidth is left out of the loop, as its scale stays at 100.
void CDisplaySummary::FitScales() {
    const int configured[] = {UsableScale(m_Trend ? m_Trend->m_PacketScale : 1), UsableScale(m_Trend ? m_Trend->m_ByteScale : 1)};
    for (int measure : {kPackets, kBytes}) {
        double largest = 0;
        for (int bar = 0; bar < kBars; ++bar)
            if (const double value = GetBarValue(measure, bar); std::isfinite(value)) largest = std::max(largest, value);
        // The configured scale keeps a quiet link's bars short; traffic above it widens the scale
        // instead of filling every bar.
        const double scale = largest > configured[measure] ? RoundScale(largest) : configured[measure];
        ChartDisplay* display = m_Displays[std::size_t(measure)];
        // The style is marked dirty only when the limit really changes, so a steady scale adds no
        // work to a draw.
        if (display && display->GetUpperValueLimit() != scale) {
            display->SetUpperValueLimit(scale);
            display->SetStyleDirty(1);
        }
        m_Scales[std::size_t(measure)] = scale;
    }
    m_Scales[kBandwidth] = kPercentScale;
}

std::string CDisplaySummary::RangeText(int measure) const {
    char range[48];
    // A scale of 5000 reads (0-5000).
    std::snprintf(range, sizeof range, "(0-%.0f)", m_Scales[std::size_t(measure)]);
    return range;
}

std::string CDisplaySummary::LabelText(int bar) const {
    // The current bar is named after the trend's update rate, which is read anew at each call, so
    // a changed rate shows at the next draw.
    if (bar == kCurrentBar) return RateLabel(m_Trend ? m_Trend->m_UpdateRate : 0);
    return ResourceString(kIntervalNames[bar - kFiveMinuteBar]);
}

// Null without a document or while it has no summaries. The record belongs to the document, so the
// pointer is for immediate use and not for keeping.
const SummaryRecord* CDisplaySummary::FirstRecord() const {
    if (!m_Doc || m_Doc->GetSummaries().empty()) return nullptr;
    return m_Doc->GetSummaries().front().get();
}

void CDisplaySummary::OnDraw(HDC dc) {
    const SummaryRecord* record = m_Initialized ? FirstRecord() : nullptr;
    // A fault goes before any record and is shown even while the view is not initialised, which is
    // why only m_Doc is tested.
    if (const std::string fault = m_Doc ? m_Doc->GetCaptureFault() : std::string(); !fault.empty()) {
        if (record && m_RedrawBackground) UpdateHeaderRows(*record);
        DrawFault(dc, fault);
        m_RedrawBackground = false;
        return;
    }
    if (!record) return;
    // WM_ERASEBKGND sets the flag, so the header rows are filled again after an erase and not at
    // each traffic update.
    if (m_RedrawBackground) UpdateHeaderRows(*record);
    // The order matters: FitScales reads the values just set, and DrawBand needs the fitted scales
    // for its captions and bar ends.
    UpdateCharts(*record);
    FitScales();
    DrawBand(dc);
    m_RedrawBackground = false;
    m_PendingText.clear();
}

// The whole band every time: its captions and values change with the traffic.
void CDisplaySummary::DrawBand(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int third = client.bottom / 3;
    // In a view 540 pixels high the band takes 180 and each chart 60, and a text line is 15 or
    // more.
    const int ninth = third / 3;
    // The texts keep a readable size however low the band is; the rows without room for it are
    // left out, and a band under 36 pixels has room for none.
    const int h = ninth / 4 > 0 ? std::max(ninth / 4, ReadableLine(dc)) : 0;
    const RECT band{client.left, client.top, client.right, third};
    HBRUSH grey = CreateSolidBrush(kBandColour);
    FillRect(dc, &band, grey);
    DeleteObject(grey);
    if (h == 0) {
        // A band too low for its texts leaves each chart at its last place.
        for (const auto& chart : m_Charts)
            if (chart->HasExplicitPosition()) chart->DrawComponentList(dc, m_hWnd);
        return;
    }
    HFONT font = PrintedPage::CreateViewFont(h, kAnsiCharset);
    // The font stays selected through layout and painting, because LayOutBand measures its columns
    // with it. The old one goes back before the deletion, since GDI does not delete a font that is
    // still selected.
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    LayOutBand(dc, band, ninth, h);
    PaintCaptions(dc);
    for (int measure = 0; measure < kMeasures; ++measure) {
        const RECT& place = m_Band.charts[std::size_t(measure)];
        m_Charts[std::size_t(measure)]->SetPosition(place.left, place.top, place.right, place.bottom, true);
        m_Charts[std::size_t(measure)]->DrawComponentList(dc, m_hWnd);
    }
    // Drawing the charts has brought their plot rectangles up to date for the texts. PaintLabels
    // then decides which rows are shown and where, and PaintValues relies on both.
    PaintLabels(dc);
    PaintValues(dc);
    SelectObject(dc, old);
    DeleteObject(font);
}

// Zeros would read as a quiet network: an adapter that does not capture is said so, in one line
// across the band where the charts would stand.
void CDisplaySummary::DrawFault(HDC dc, const std::string& fault) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const RECT band{client.left, client.top, client.right, client.bottom / 3};
    HBRUSH grey = CreateSolidBrush(kBandColour);
    FillRect(dc, &band, grey);
    DeleteObject(grey);
    const int line = std::max(1, int(band.bottom - band.top) / 9 / 4);
    // The largest of three heights is taken, so that the message stays legible however low the
    // view is.
    HFONT font = PrintedPage::CreateViewFont(std::max({line, kChartFontSize + 4, ReadableLine(dc)}), kAnsiCharset);
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    RECT place = band;
    place.left += kCaptionLeft;
    Text(dc, place, fault, DT_LEFT | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(font);
}

// Gives the line height of text two points smaller than the system's GUI font, measured on this
// device.
int CDisplaySummary::ReadableLine(HDC dc) {
    LOGFONT system{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // The added 36 rounds the division by 72. At 96 dpi two points come to (192 + 36) / 72 = 3
    // pixels, so an em of 11 becomes 8; the floor of 1 keeps the font request valid.
    const int em = std::max(std::abs(int(system.lfHeight)) - (2 * dpi + 36) / 72, 1);
    LOGFONT readable{};
    // A negative height asks for the em size; a positive one would be read as the height of the
    // whole cell.
    readable.lfHeight = -em;
    readable.lfWeight = FW_NORMAL;
    // The structure starts zeroed and the last byte is held back, so the name stays terminated.
    std::strncpy(readable.lfFaceName, kFace, sizeof readable.lfFaceName - 1);
    HFONT font = CreateFontIndirect(readable);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    DeleteObject(font);
    // If the metrics cannot be read, tmHeight stays 0 and the em stands in for it.
    return std::max(int(metrics.tmHeight), em);
}

// Fills m_Band with three columns: captions, period names and charts. Widths are measured in the
// font selected into the DC, so the caller selects it first; the same code serves the screen and
// the printed page.
void CDisplaySummary::LayOutBand(HDC dc, const RECT& area, int chartHeight, int line) {
    m_Band = {};
    m_Band.line = line;
    int captionWidth = 0;
    for (int measure = 0; measure < kMeasures; ++measure)
        captionWidth = std::max({captionWidth, TextWidth(dc, ResourceString(kMeasureNames[measure])),
                                 TextWidth(dc, RangeText(measure))});
    int labelWidth = 0;
    for (int bar = 0; bar < kBars; ++bar)
        labelWidth = std::max(labelWidth, TextWidth(dc, LabelText(bar)));
    m_Band.labelWidth = labelWidth;
    const int captionLeft = area.left + kCaptionLeft;
    // From a left edge of 0, captions 60 wide and labels 40 wide put the charts at 5 + 60 + 10 +
    // 40 + 6 = 121.
    const int chartLeft = captionLeft + captionWidth + kColumnGap + labelWidth + kLabelGap;
    // Keeps a chart at least one unit wide when the texts leave it no room.
    const int chartRight = std::max(int(area.right) - kColumnGap, chartLeft + 1);
    for (int measure = 0; measure < kMeasures; ++measure) {
        const int top = area.top + measure * chartHeight;
        m_Band.charts[std::size_t(measure)] = {chartLeft, top, chartRight, top + chartHeight};
        // Begins one line below the chart's top and holds two lines, the measure's name and its
        // range.
        m_Band.captions[std::size_t(measure)] = {captionLeft, top + line, captionLeft + captionWidth, top + 3 * line};
    }
}

RECT CDisplaySummary::RowOf(int measure, int bar) const {
    // The bars share the plot's height, the first lowest: each text stands level with its bar.
    const RECT plot = m_Displays[std::size_t(measure)]->GetPlotRect();
    const double slot = double(plot.bottom - plot.top) / int(kBars);
    // In a plot from 0 to 80 with four bars a slot is 20 high: the first bar's middle lies at 70,
    // and a line of 12 starts at 64.
    const int top = int(plot.bottom - (bar + 0.5) * slot - m_Band.line / 2.0 + 0.5);
    return {plot.left, top, plot.right, top + m_Band.line};
}

void CDisplaySummary::PaintCaptions(HDC dc) const {
    SetTextColor(dc, kText);
    for (int measure = 0; measure < kMeasures; ++measure) {
        const int bottom = m_Band.charts[std::size_t(measure)].bottom;
        RECT name = m_Band.captions[std::size_t(measure)];
        name.bottom = name.top + m_Band.line;
        // A caption line that would run below its own chart is left out, as it would overlap the
        // next measure's.
        if (name.bottom <= bottom) Text(dc, name, ResourceString(kMeasureNames[measure]), DT_LEFT);
        const RECT range{name.left, name.bottom, name.right, name.bottom + m_Band.line};
        if (range.bottom <= bottom) Text(dc, range, RangeText(measure), DT_LEFT);
    }
}

void CDisplaySummary::PaintLabels(HDC dc) {
    SetTextColor(dc, kText);
    for (int measure = 0; measure < kMeasures; ++measure) {
        const RECT& chart = m_Band.charts[std::size_t(measure)];
        // From the lowest bar up, each row kept inside the chart that stays clear of the row drawn
        // below it.
        int free = chart.bottom;
        for (int bar = 0; bar < kBars; ++bar) {
            RECT row = RowOf(measure, bar);
            // The row is moved up to end within the chart, then down to start within it. In a
            // chart lower than one line the top wins, and the test below hides the row.
            const int top = std::max<int>(chart.top, std::min<int>(row.top, chart.bottom - m_Band.line));
            row = {row.left, top, row.right, top + m_Band.line};
            RECT& label = m_Band.labels[std::size_t(measure)][std::size_t(bar)];
            bool& shown = m_Band.shown[std::size_t(measure)][std::size_t(bar)];
            // With slots of 10 and lines of 12 in a chart 40 high, the first row takes 28 to 40.
            // The second would end at 31 and is hidden, the third ends at 21 and is shown, and the
            // fourth is hidden again.
            shown = row.bottom <= free && row.bottom <= chart.bottom;
            label = {};
            if (!shown) continue;
            free = row.top;
            label = {row.left - kLabelGap - m_Band.labelWidth, row.top, row.left - kLabelGap, row.bottom};
            Text(dc, label, LabelText(bar), DT_RIGHT);
        }
    }
}

void CDisplaySummary::PaintValues(HDC dc) {
    for (int measure = 0; measure < kMeasures; ++measure) {
        const ChartDisplay* display = m_Displays[std::size_t(measure)];
        if (!display) continue;
        const RECT plot = display->GetPlotRect();
        const double width = plot.right - plot.left;
        const double low = m_Displays[std::size_t(measure)]->GetValueRange().GetMinimum();
        for (int bar = 0; bar < kBars; ++bar) {
            // Emptied first, so that a hidden row does not keep the box of an earlier pass.
            m_Band.values[std::size_t(measure)][std::size_t(bar)] = {};
            if (!m_Band.shown[std::size_t(measure)][std::size_t(bar)]) continue;
            const char* note = m_Notes[std::size_t(measure)][std::size_t(bar)];
            const std::string text = GetBarText(measure, bar);
            const int textWidth = TextWidth(dc, text);
            const RECT& label = m_Band.labels[std::size_t(measure)][std::size_t(bar)];
            // A value that is not finite counts as 0, and the clamp below stops one beyond the
            // scale at the plot's edge. In a plot 200 wide from 100, a value of 250 on a scale of
            // 0 to 1000 ends at 150.
            const double share = note ? 0.0 : (GetBarValue(measure, bar) - low) / display->GetValueSpan();
            const int end = plot.left + int(std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0) * width + 0.5);
            RECT box{end + kValueGap, label.top, end + kValueGap + textWidth, label.bottom};
            COLORREF colour = note ? kNoteText : kText;
            // A value without room after its bar moves inside the bar's end, in white. A note
            // stays where it is, because its bar has no length to write on, and is cut at the
            // plot's edge instead.
            if (box.right > plot.right && !note) {
                box = {end - kValueGap - textWidth, label.top, end - kValueGap, label.bottom};
                colour = kTextOnBar;
            }
            box.left = std::max(box.left, plot.left);
            box.right = std::min(box.right, plot.right);
            SetTextColor(dc, colour);
            Text(dc, box, text, DT_LEFT);
            m_Band.values[std::size_t(measure)][std::size_t(bar)] = box;
        }
    }
}

// Hints that arrive before the tree exists are dropped. Hosts, protocols and lost frames appear
// only in the tree, so they leave the band alone; trend and summary hints also redraw it, without
// erasing, since DrawBand fills its own background.
void CDisplaySummary::OnUpdate(CView*, LPARAM hint, Object*) {
    if (!m_Tree) return;
    switch (hint) {
    case CDisplayDoc::kHintTrend:
        m_Tree->UpdateCurrentSample();
        m_Tree->Refresh();
        Invalidate(FALSE);
        break;
    case CDisplayDoc::kHintHosts:
        m_Tree->UpdateTopHosts();
        m_Tree->Refresh();
        break;
    case CDisplayDoc::kHintProtocols:
        m_Tree->UpdateTopProtocols();
        m_Tree->Refresh();
        break;
    case CDisplayDoc::kHintLostFrames:
        if (m_Doc) ShowHeader(*m_Tree, *m_Doc);
        m_Tree->Refresh();
        break;
    case CDisplayDoc::kHintSummaries:
        m_Tree->UpdateIntervals();
        m_Tree->Refresh();
        Invalidate(FALSE);
        break;
    case CDisplayDoc::kHintTitle:
    case CDisplayDoc::kHintReset:
        // The running summary is cancelled before the next is installed, so that two are not
        // active for one view. The frame's title follows, as the subject's name may have changed.
        m_Doc->CancelSummary(false);
        m_Doc->InstallSummary(false, true);
        m_Tree->Refresh();
        if (CFrameWnd* frame = GetParentFrame()) {
            if (const ExplorerInfo* subject = m_Doc->GetExplorerInfo())
                frame->SetWindowText(subject->GetDisplayName().c_str());
            frame->Invalidate(TRUE);
        }
        Invalidate(FALSE);
        break;
    default:
        break;
    }
}

// The posted message owns the string until TakeSampleLabel takes it back. Without a window nothing
// is posted and the result is false.
BOOL PostSampleLabel(CView& summary, std::string text) {
    return summary.m_hWnd && PostOwningMessage(summary.m_hWnd, WM_SAMPLE_LABEL, 0,
                                               std::make_unique<std::string>(std::move(text)));
}

void CDisplaySummary::TakeSampleLabel(LPARAM text) {
    // Ownership comes back here before the tree is tested, so the string is freed on return even
    // when there is no tree to show it.
    const std::unique_ptr<std::string> label =
        TakePostedObject<std::string>(m_hWnd, WM_SAMPLE_LABEL, std::uintptr_t(text));
    if (label && m_Tree) m_Tree->SetSampleLabel(*label);
}

BOOL CDisplaySummary::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SAMPLE_LABEL:
        TakeSampleLabel(lParam);
        if (result) *result = 0;
        return TRUE;
    case WM_ERASEBKGND:
        // Only noted here, while the base class still does the erasing; the next OnDraw acts on
        // the flag and clears it.
        m_RedrawBackground = true;
        break;
    case WM_SIZE: {
        // The base class handles the new size before the tree is placed in it. A width of 0, as a
        // minimised window reports, leaves the tree where it was.
        const BOOL handled = CView::OnWndMsg(message, wParam, lParam, result);
        if (m_Tree && LOWORD(lParam) > 0) PlaceTree(LOWORD(lParam), HIWORD(lParam));
        return handled;
    }
    case WM_DESTROY:
        // The contents go while the window handle is still valid, before the base class handles
        // the message.
        DestroyContents();
        break;
    default:
        break;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

void CDisplaySummary::DestroyContents() {
    if (!m_Initialized) return;
    // Cleared first, so that a second call does nothing and a draw during the teardown finds no
    // record and leaves the charts alone.
    m_Initialized = false;
    m_Doc->CancelSummary(true);
    if (m_Doc->GetSummaryView() == this) m_Doc->SetSummaryView(nullptr);
    for (auto& chart : m_Charts) {
        chart->DeleteAllGroups();
        chart->Reset();
        chart.reset();
    }
    // These pointed into the charts just freed.
    m_Displays = {};
    m_Tree.reset();
}

BOOL CDisplaySummary::OnPreparePrinting(CPrintInfo* info) {
    // Collapsed rows are opened so that they get printed and counted. The single page set below is
    // provisional: OnBeginPrinting counts the pages once it has the printer's DC.
    if (m_Tree) m_Tree->ExpandAllRows();
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

// The charts head the first page and the rows follow them; rows that do not fit go on to further
// pages rather than past the paper's foot.
void CDisplaySummary::OnBeginPrinting(HDC dc, CPrintInfo* info) {
    const PrintedPage page(dc);
    const int rowsTop = page.Top() + kMeasures * kPrintedChartLines * page.Line();
    // Zero when the charts fill the page; the rows then begin on the second.
    m_FirstPageRows = std::max((page.Height() - rowsTop) / page.Line(), 0);
    m_RowsPerPage = page.LinesFrom(page.Top());
    const int rows = m_Tree ? int(m_Tree->GetRowsInOrder().size()) : 0;
    const int later = std::max(rows - m_FirstPageRows, 0);
    // Rounds up to whole pages: with 40 rows, 10 on the first page and 20 on each later one, 30
    // remain, (30 + 19) / 20 is 2, and the total is 3.
    info->SetMaxPage(UINT(1 + (later + m_RowsPerPage - 1) / m_RowsPerPage));
}

void CDisplaySummary::OnPrint(HDC dc, CPrintInfo* info) {
    const PrintedPage page(dc);
    page.Header((m_Doc ? m_Doc->GetObjectName() : std::string()) + " " +
                OleDateTime::GetCurrentTime().Format(kPrintTimeFormat));
    if (info->m_nCurPage > 1) {
        // With 10 rows on the first page and 20 on the others, page 2 starts at row 10 and page 3
        // at row 30.
        const int first = m_FirstPageRows + int(info->m_nCurPage - 2) * m_RowsPerPage;
        PrintRows(page, page.Top(), first, m_RowsPerPage);
        return;
    }
    const int chartHeight = kPrintedChartLines * page.Line();
    const RECT band{0, page.Top(), page.Width(), page.Top() + kMeasures * chartHeight};
    if (m_Initialized) {
        // LayOutBand overwrites m_Band with places in printer units, so the screen's layout is set
        // aside and put back afterwards.
        const Band screen = m_Band;
        LayOutBand(dc, band, chartHeight, page.Line());
        PaintCaptions(dc);
        for (int measure = 0; measure < kMeasures; ++measure)
            PrintChart(*m_Charts[std::size_t(measure)], dc, m_hWnd, m_Band.charts[std::size_t(measure)]);
        PaintLabels(dc);
        PaintValues(dc);
        m_Band = screen;
    }
    // The rows start under the charts' place even when the view is not initialised and no charts
    // are printed, which agrees with the count made in OnBeginPrinting.
    PrintRows(page, band.bottom, 0, m_FirstPageRows);
}

void CDisplaySummary::PrintRows(const PrintedPage& page, int top, int first, int count) {
    const std::vector<SummaryRow*> rows = m_Tree ? m_Tree->GetRowsInOrder() : std::vector<SummaryRow*>{};
    const std::vector<int> widths = PrintedPage::FitColumns(kPrintPercent, page.Width());
    const int line = page.Line();
    // The line advances with the index even for the skipped title row, so the first page keeps an
    // empty line there and the page count still holds.
    for (int index = first, y = top; index < int(rows.size()) && index < first + count; ++index, y += line) {
        // The title row's text heads the page already.
        if (index == 0) continue;
        int left = 0;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            RECT cell{left, y, left + widths[column], y + line};
            // The first column stops short of its width, so that a long name does not run up
            // against the right-aligned figures beside it.
            if (column == 0) cell.right -= line + 2;
            page.Text(cell, rows[std::size_t(index)]->m_Cells[column].Get(), column == 0 ? DT_LEFT : DT_RIGHT);
            left += widths[column];
        }
    }
}

} // namespace vq
