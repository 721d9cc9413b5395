#include "displays/CDisplaySummary.h"

#include "chart/Chart.h"
#include "chart/ChartDisplay.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "platform/classlib/FrameWnd.h"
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
#include <cstring>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CDisplaySummary, CView)

VQ_BEGIN_MESSAGE_MAP(CDisplaySummary, CView)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

namespace {

constexpr double kPercentScale = 100.0;
// A chart component's fill kind: solid, in its fill colour.
constexpr int kSolidFill = 0x100;
// Captions stand this far from the view's left edge and from the chart column.
constexpr int kCaptionLeft = 5;
constexpr int kColumnGap = 10;
constexpr int kRightCaptionGap = 5;
constexpr int kFontWeight = 400;
constexpr std::uint8_t kAnsiCharset = 0;
constexpr std::uint8_t kDefaultCharset = 1;
constexpr std::uint8_t kOutputPrecision = 2;
constexpr std::uint8_t kClipPrecision = 1;
constexpr int kChartFontSize = 8;
constexpr int kPrintPoints = 9;
constexpr const char* kFace = "Ariel";
constexpr const char* kPrintTimeFormat = "  %B %d %Y, %H:%M ";
// Shares of the printed page's width per column.
constexpr int kPrintPercent[] = {40, 20, 20, 20};
constexpr unsigned kMeasureNames[] = {IDS_SUMMARY_PACKETS, IDS_SUMMARY_BYTES, IDS_REPORT_BANDWIDTH};
constexpr unsigned kIntervalNames[] = {IDS_SUMMARY_5_MIN, IDS_SUMMARY_1_HOUR, IDS_SUMMARY_8_HOUR};

HFONT MakeFont(int height, std::uint8_t charset) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = kFontWeight;
    font.lfCharSet = charset;
    font.lfOutPrecision = kOutputPrecision;
    font.lfClipPrecision = kClipPrecision;
    std::strncpy(font.lfFaceName, kFace, sizeof font.lfFaceName - 1);
    return CreateFontIndirect(font);
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

void Text(HDC dc, int x, int y, const std::string& text) {
    TextOut(dc, x, y, text.c_str(), int(text.size()));
}

std::string RateLabel(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d Secs", seconds);
    return text;
}

} // namespace

CDisplaySummary::CDisplaySummary() = default;

CDisplaySummary::~CDisplaySummary() {
    if (m_Doc && m_Doc->GetSummaryView() == this) m_Doc->SetSummaryView(nullptr);
}

void CDisplaySummary::BindFrame() {
    BindFrameTo<DeviceFrm, DeviceDoc>();
}

bool CDisplaySummary::CheckAttached() {
    BindFrame();
    if (m_Doc && m_Doc->IsAttached()) return true;
    if (auto* tabs = dynamic_cast<Tk3DTabWnd*>(GetParent()))
        for (int tab = 1; tab <= OtherTabCount(); ++tab)
            tabs->EnableTab(tab, FALSE);
    return false;
}

int CDisplaySummary::UsableScale(int scale) {
    return std::max(scale, 1);
}

void CDisplaySummary::SetBar(int measure, int bar, double value) {
    if (Chart* chart = GetChart(measure)) chart->SetItemValue(bar, 0, value, false);
}

double CDisplaySummary::GetBarValue(int measure, int bar) const {
    Chart* chart = GetChart(measure);
    return chart ? chart->GetValue(bar, 0) : 0.0;
}

void CDisplaySummary::SetIntervalBars(int period, double packets, double octets) {
    const double seconds = kPeriodSeconds[period];
    SetBar(kPackets, kFiveMinuteBar + period, packets / seconds);
    SetBar(kBytes, kFiveMinuteBar + period, octets / seconds);
}

void CDisplaySummary::UpdateCharts(const SummaryRecord& record) {
    for (int period = 0; period < int(SummaryRecord::kPeriods); ++period) {
        const PeriodValues& values = record.m_Periods[std::size_t(period)];
        SetIntervalBars(period, double(values.m_Source.Get(TrafficData::Packets) + values.m_Destination.Get(TrafficData::Packets)),
                        double(values.m_Source.Get(TrafficData::Octets) + values.m_Destination.Get(TrafficData::Octets)));
        SetBar(kBandwidth, kFiveMinuteBar + period, values.m_Percent);
    }
    if (!m_Trend || m_Trend->m_Elements.empty()) return;
    // The device's first series is what it sends: its change per second, and its share of the
    // link as the monitor weighs it.
    const TrendElement& first = *m_Trend->m_Elements.front();
    constexpr double kPerSecond = 1000.0;
    SetBar(kPackets, kCurrentBar, first.m_Change.GetPackets(EVALUATE_RATE, kPerSecond));
    SetBar(kBytes, kCurrentBar, first.m_Change.GetOctets(EVALUATE_RATE, kPerSecond));
    SetBar(kBandwidth, kCurrentBar, first.m_Cumulative.GetBandwidth() * kPercentScale);
}

void CDisplaySummary::ShowHeader(CSummaryTreeCtrl& tree, const CDisplayDoc& document) {
    const ExplorerInfo* subject = document.GetExplorerInfo();
    if (!subject) return;
    int active = 0;
    for (int index = 0; index < subject->GetEventCount(); ++index)
        if (const EventInfo* event = subject->GetEventAt(index); event && event->m_ActiveEntry) ++active;
    tree.SetHeaderRows(subject->GetDisplayName(), subject->GetEventCount(), active);
}

void CDisplaySummary::UpdateHeaderRows(const SummaryRecord&) {
    if (m_Tree && m_Doc) ShowHeader(*m_Tree, *m_Doc);
}

void CDisplaySummary::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (m_Initialized) return;
    m_Doc = dynamic_cast<CDisplayDoc*>(GetDocument());
    if (!CheckAttached()) return;
    m_Doc->SetSummaryView(this);
    m_Tree = std::make_unique<CSummaryTreeCtrl>();
    m_Tree->SetOwnerView(this);
    m_Doc->InstallSummary(true, true);
    m_Trend = m_Doc->GetTrendSettings();
    CreateCharts();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (client.right > 0) m_Tree->Place(client.right, client.bottom);
    m_Initialized = true;
}

void CDisplaySummary::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (!m_Initialized) m_Doc = dynamic_cast<CDisplayDoc*>(GetDocument());
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CDisplaySummary::CreateCharts() {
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
        display->GetStyle().flagsWord |= ChartDisplayBase::kFixedRange | ChartDisplayBase::kLimitsBound;
        display->SetLowerValueLimit(0);
        display->SetUpperValueLimit(scales[measure]);
        display->SetFont(kChartFontSize, 0, kFace);
        display->SetStyleDirty(1);
        for (int bar = 0; bar < kBars; ++bar) {
            chart->SetItemValue(bar, 0, 0.0, false);
            chart->SetItemLabel(bar, 0, names[bar]);
        }
        m_Displays[std::size_t(measure)] = display;
        m_Charts[std::size_t(measure)] = std::move(chart);
    }
}

void CDisplaySummary::ApplyScales() {
    if (!m_Trend) return;
    const int scales[] = {UsableScale(m_Trend->m_PacketScale), UsableScale(m_Trend->m_ByteScale)};
    for (int measure : {kPackets, kBytes})
        if (ChartDisplay* display = m_Displays[std::size_t(measure)]) {
            display->SetUpperValueLimit(scales[measure]);
            display->SetStyleDirty(1);
        }
}

const SummaryRecord* CDisplaySummary::FirstRecord() const {
    if (!m_Doc || m_Doc->GetSummaries().empty()) return nullptr;
    return m_Doc->GetSummaries().front().get();
}

void CDisplaySummary::OnDraw(HDC dc) {
    const SummaryRecord* record = m_Initialized ? FirstRecord() : nullptr;
    if (!record) return;
    if (m_RedrawBackground) {
        UpdateHeaderRows(*record);
        DrawBand(dc);
    }
    UpdateCharts(*record);
    // A band too low for its texts leaves each chart at its last place.
    for (const auto& chart : m_Charts)
        if (chart->HasExplicitPosition()) chart->DrawComponentList(dc, m_hWnd);
    m_RedrawBackground = false;
    m_PendingText.clear();
}

void CDisplaySummary::DrawBand(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int third = client.bottom / 3;
    const int ninth = third / 3;
    const int h = ninth / 4;
    RECT band{client.left, client.top, client.right, third};
    HBRUSH grey = CreateSolidBrush(kBandColour);
    FillRect(dc, &band, grey);
    DeleteObject(grey);
    if (h == 0) return;
    DrawBandTexts(dc, client, ninth, h);
    ApplyScales();
}

void CDisplaySummary::DrawBandTexts(HDC dc, const RECT& client, int ninth, int h) {
    HFONT font = MakeFont(h, kAnsiCharset);
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const int rate = m_Trend ? m_Trend->m_UpdateRate : 0;
    const std::string rateLabel = RateLabel(rate);
    const int left = client.left + TextWidth(dc, ResourceString(IDS_REPORT_BANDWIDTH)) + kColumnGap;
    const int right = client.right - kColumnGap - TextWidth(dc, rateLabel);
    const int scales[] = {m_Trend ? m_Trend->m_PacketScale : 0, m_Trend ? m_Trend->m_ByteScale : 0, 100};
    const std::string rightCaptions[] = {ResourceString(IDS_SUMMARY_8_HOUR), ResourceString(IDS_SUMMARY_1_HOUR),
                                         ResourceString(IDS_SUMMARY_5_MIN), rateLabel};
    for (int measure = 0; measure < kMeasures; ++measure) {
        const int top = client.top + measure * ninth;
        m_Charts[std::size_t(measure)]->SetPosition(left, top, right, top + ninth, true);
        Text(dc, kCaptionLeft, top + h, ResourceString(kMeasureNames[measure]));
        char range[32];
        std::snprintf(range, sizeof range, "(0-%d)", scales[measure]);
        Text(dc, kCaptionLeft, top + 2 * h, range);
        for (int line = 0; line < 4; ++line)
            Text(dc, right + kRightCaptionGap, top + line * h, rightCaptions[line]);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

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
    case CDisplayDoc::kHintSummaries:
        m_Tree->UpdateIntervals();
        m_Tree->Refresh();
        Invalidate(FALSE);
        break;
    case CDisplayDoc::kHintTitle:
    case CDisplayDoc::kHintReset:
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

BOOL PostSampleLabel(CView& summary, std::string text) {
    return summary.m_hWnd && PostOwningMessage(summary.m_hWnd, WM_SAMPLE_LABEL, 0,
                                               std::make_unique<std::string>(std::move(text)));
}

void CDisplaySummary::TakeSampleLabel(LPARAM text) {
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
        m_RedrawBackground = true;
        break;
    case WM_SIZE: {
        const BOOL handled = CView::OnWndMsg(message, wParam, lParam, result);
        if (m_Tree && LOWORD(lParam) > 0) m_Tree->Place(LOWORD(lParam), HIWORD(lParam));
        return handled;
    }
    case WM_DESTROY:
        DestroyContents();
        break;
    default:
        break;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

void CDisplaySummary::DestroyContents() {
    if (!m_Initialized) return;
    m_Initialized = false;
    m_Doc->CancelSummary(true);
    if (m_Doc->GetSummaryView() == this) m_Doc->SetSummaryView(nullptr);
    for (auto& chart : m_Charts) {
        chart->DeleteAllGroups();
        chart->Reset();
        chart.reset();
    }
    m_Displays = {};
    m_Tree.reset();
}

BOOL CDisplaySummary::OnPreparePrinting(CPrintInfo* info) {
    if (m_Tree) m_Tree->ExpandAllRows();
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CDisplaySummary::OnPrint(HDC dc, CPrintInfo* info) {
    const int width = GetDeviceCaps(dc, HORZRES);
    HFONT font = MakeFont(-(GetDeviceCaps(dc, LOGPIXELSY) * kPrintPoints / 72), kDefaultCharset);
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const std::string title = (m_Doc ? m_Doc->GetObjectName() : std::string()) + " " +
                              OleDateTime::GetCurrentTime().Format(kPrintTimeFormat);
    SIZE size{};
    GetTextExtentPoint32(dc, title.c_str(), int(title.size()), &size);
    const int line = std::max(int(size.cy), 1);
    Text(dc, (width - size.cx) / 2, 0, title);
    const std::vector<SummaryRow*> rows = m_Tree ? m_Tree->GetRowsInOrder() : std::vector<SummaryRow*>{};
    int y = 2 * line;
    for (std::size_t index = 0; index < rows.size(); ++index, y += line) {
        // The title row's text heads the page already.
        if (index == 0) continue;
        int left = 0;
        for (int column = 0; column < 4; ++column) {
            const int columnWidth = width * kPrintPercent[column] / 100;
            RECT cell{left, y, left + columnWidth, y + line};
            UINT format = DT_SINGLELINE | DT_NOPREFIX;
            if (column == 0) {
                cell.right -= line + 2;
                format |= DT_LEFT;
            } else {
                format |= DT_RIGHT;
            }
            const std::string& text = rows[index]->m_Cells[std::size_t(column)].Get();
            DrawText(dc, text.c_str(), int(text.size()), &cell, format);
            left += columnWidth;
        }
    }
    (void)info;
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace vq
