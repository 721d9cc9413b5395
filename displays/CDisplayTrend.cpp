/*
 * Shows a device display's traffic trend as a chart, with an optional response chart above it and
 * a legend tree below a movable splitter. OnInitialUpdate gets the trend record, then makes the
 * series, the tree and the charts in that order. Trend hints come in through OnUpdate, pass to the
 * series and end in a redraw. The trend record holds the settings that the menu commands, the
 * settings dialog, drawing and printing share. m_Initialised is set last when the view is built
 * and cleared first when it is torn down, and handlers that need the contents test it.
 */
#include "displays/CDisplayTrend.h"

#include "chart/ChartDataList.h"
#include "chart/ChartDisplay.h"
#include "chart/ChartRect.h"
#include "config/CCfgDevice.h"
#include "config/CCfgOstrelix.h"
#include "displays/CDisplaySummary.h"
#include "displays/CDynamicTrendData.h"
#include "displays/CTrendTreeCtrl.h"
#include "displays/PrintedChart.h"
#include "displays/TrendTexts.h"
#include "displays/ViewSettingsDialogs.h"
#include "events/PrintedPage.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Help.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/sys/SystemVersion.h"
#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cstring>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CDisplayTrend, CView)

VQ_BEGIN_MESSAGE_MAP(CDisplayTrend, CView)
VQ_ON_COMMAND(ID_OBJECT_ACTIVE_TEST, OnActiveTest)
VQ_ON_COMMAND(ID_OBJECT_TRACE, OnTrace)
VQ_ON_COMMAND(ID_HOST_ADDRESS_DETAILS, OnAddressDetails)
VQ_ON_COMMAND(ID_HOST_QUICK_DEVICE_VIEW, OnQuickDeviceView)
VQ_ON_COMMAND(ID_HOST_CREATE_DEVICE, OnCreateDevice)
VQ_ON_COMMAND(ID_NAME_TYPE_MAC, OnNameMac)
VQ_ON_COMMAND(ID_NAME_TYPE_ADDRESS, OnNameAddress)
VQ_ON_COMMAND(ID_NAME_TYPE_DETAIL, OnNameDetail)
VQ_ON_COMMAND(ID_NAME_TYPE_SUMMARY, OnNameSummary)
VQ_ON_COMMAND(ID_NAME_TYPE_DEVICE, OnNameDevice)
VQ_ON_COMMAND(ID_DISPLAY_PERCENT, OnPercent)
VQ_ON_COMMAND(ID_DISPLAY_ISOLATE, OnIsolate)
VQ_ON_COMMAND(ID_DISPLAY_STOP_ISOLATE, OnStopIsolate)
VQ_ON_COMMAND(ID_DISPLAY_PAUSE, OnPause)
VQ_ON_COMMAND(ID_DISPLAY_SETTINGS, OnSettings)
VQ_ON_COMMAND(IDOK, OnSettings)
VQ_ON_UPDATE_COMMAND_UI(ID_DISPLAY_ISOLATE, OnUpdateIsolate)
VQ_ON_UPDATE_COMMAND_UI(ID_DISPLAY_STOP_ISOLATE, OnUpdateStopIsolate)
VQ_ON_UPDATE_COMMAND_UI(ID_DISPLAY_PAUSE, OnUpdatePause)
VQ_ON_UPDATE_COMMAND_UI(ID_DISPLAY_PERCENT, OnUpdatePercent)
VQ_ON_UPDATE_COMMAND_UI(ID_NAME_TYPE_MAC, OnUpdateNameType)
VQ_ON_UPDATE_COMMAND_UI(ID_NAME_TYPE_ADDRESS, OnUpdateNameType)
VQ_ON_UPDATE_COMMAND_UI(ID_NAME_TYPE_DETAIL, OnUpdateNameType)
VQ_ON_UPDATE_COMMAND_UI(ID_NAME_TYPE_SUMMARY, OnUpdateNameType)
VQ_ON_UPDATE_COMMAND_UI(ID_NAME_TYPE_DEVICE, OnUpdateNameType)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Indexed by the record's m_ChartStyle, so the order of the entries is part of the stored
// settings: style 2 is chart type 24.
constexpr int kChartTypes[] = {1, 3, 24, 14, 15, 37};
constexpr u32 kDisplayKind = 12;
// A zero-based position in the application's context menu, so adding a popup before it means
// changing this number.
constexpr int kTrendPopup = 7;
constexpr int kChartFontSize = 9;
constexpr const char* kPrintFace = "Ariel";
constexpr const char* kPrintTimeFormat = " - %B %d %Y, %H:%M ";
// The host rows' swatches take the palette's entries in turn, as their series do.
constexpr int kPaletteSize = 16;
// Every platform this program runs on is of the newest family, which plots up to 100 hosts.
constexpr int kNewestPlatformClass = 5;
constexpr int kNewestPlatformMax = 100;
constexpr int kOlderPlatformMax = 12;
// The display's flags word: bits this view always clears, and the joined-limits bit.
constexpr u32 kClearedFlags = 0x10000u | 0x1000u | 0x800000u;

// A style outside the table falls back to type 1, so a bad stored setting still gives a chart.
int ChartTypeOf(int style) { return style >= 0 && style < int(std::size(kChartTypes)) ? kChartTypes[style] : 1; }

COstrelixApp* App() { return dynamic_cast<COstrelixApp*>(AfxGetApp()); }

// A message box of a string whose "%1" takes the insert.
int ShowString(HWND owner, UINT id, const std::string& insert, UINT type = MB_OK) {
    std::string text = ResourceString(id);
    // Replaces the first "%1" alone; a string without one is shown unchanged. The box's result is
    // returned so that a yes/no question can use it.
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, insert);
    return MessageBox(owner, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), type);
}

// Null when there is no chart or it has no display component, which lets OnSettings test the chart
// and its display in one step.
ChartDisplay* DisplayOf(DynamicChart* chart) {
    return chart ? dynamic_cast<ChartDisplay*>(chart->FindComponent(0, chartDisplayType)) : nullptr;
}

} // namespace

CDisplayTrend::CDisplayTrend() = default;

CDisplayTrend::~CDisplayTrend() = default;

CDisplayDoc* CDisplayTrend::GetDisplayDocument() const { return dynamic_cast<CDisplayDoc*>(GetDocument()); }

// Null for an index outside the elements, before a trend is there, and for an element without a
// host, so callers need one test for all three.
const HostAddress* CDisplayTrend::HostOfElement(int n) const {
    if (!m_Trend || n < 0 || n >= int(m_Trend->m_Elements.size())) return nullptr;
    return m_Trend->m_Elements[std::size_t(n)]->m_Host.get();
}

int CDisplayTrend::GetElementCount() const { return m_Trend ? int(m_Trend->m_Elements.size()) : 0; }

std::string CDisplayTrend::ElementLabel(int index, const TrendElement& element) {
    if (!m_Trend || m_Trend->m_ViewType != 1) return {};
    const HostAddress* host = element.m_Host.get();
    if (index < 0 || !host) return "???";
    std::string device;
    if (m_Trend->m_NameType == 4)
        if (ExplorerInfo* owner = CDisplayDoc::FindDeviceForHost(*host))
            if (const CCfgDevice* record = owner->GetDevice()) device = record->GetName();
    return HostLabel(host, m_Trend->m_NameType, device);
}

// Works out how many series may be plotted. A stored count of 0 means the platform's limit, and a
// negative one is corrected to 0 in the record itself. With a limit of 12, a stored 8 gives 8
// while 0 or 20 gives 12; the stored 20 is kept. Needs m_Trend and m_Series to be set.
void CDisplayTrend::SetMaxSeries() {
    m_PlatformMax = SystemVersionClass() >= kNewestPlatformClass ? kNewestPlatformMax : kOlderPlatformMax;
    if (m_Trend->m_MaxPlots < 0) m_Trend->m_MaxPlots = 0;
    const int plots = m_Trend->m_MaxPlots;
    m_MaxSeries = plots > 0 && plots <= m_PlatformMax ? plots : m_PlatformMax;
    m_Series->SetMaxSeries(m_MaxSeries);
}

void CDisplayTrend::OnInitialUpdate() {
    // The contents are built once: a second initial update must not replace a series and a tree
    // already in use.
    if (m_Initialised) return;
    CView::OnInitialUpdate();
    m_Doc = GetDisplayDocument();
    // An unattached display has no object to plot, so the view stays uninitialised and draws
    // nothing.
    if (!m_Doc || !m_Doc->IsAttached()) return;
    m_Trend = m_Doc->InstallTrend(true);
    // When nothing could be installed, the document's own trend settings stand in, since the
    // series and the charts below all read the record.
    if (!m_Trend) m_Trend = m_Doc->GetTrendSettings();
    m_Series = std::make_unique<TrendSeries>(*m_Trend, *this);
    SetMaxSeries();
    GetClientRect(m_hWnd, &m_Client);
    m_Splitter.Place(m_Client, m_Trend->m_BarHeight);
    m_Splitter.LoadCursors();
    // The tree must exist before BuildSeries, because the row methods further down drop their
    // calls while m_Tree is null.
    m_Tree = std::make_unique<CTrendTreeCtrl>(*this);
    if (!m_Tree->CreateTree()) {
        // Leaving here keeps m_Initialised false, so drawing, updates and mouse handling skip a
        // view that has no legend.
        m_Tree.reset();
        return;
    }
    m_Tree->SetupColumns();
    m_Series->CreateSizeSums();
    RebuildCharts(true);
    m_Series->BuildSeries(false);
    m_LayoutNeeded = true;
    // Set last: from here on messages may use the series, the tree and the chart without testing
    // each pointer.
    m_Initialised = true;
}

// Makes an empty chart with one display component, styled from the trend record. An automatic
// chart has its fixed-range and limit flags cleared, so the value limits set later do not pin its
// scale; otherwise both flags are set. The caller owns the chart and adds the data.
std::unique_ptr<DynamicChart> CDisplayTrend::MakeChart(int chartType, bool automatic) const {
    auto chart = std::make_unique<DynamicChart>();
    chart->SetFeedbackEnabled(0);
    chart->SetBitmapSizing(1);
    // The display spans whatever place the chart is drawn at.
    auto* display = static_cast<ChartDisplay*>(
        chart->CreateComponent(chartDisplayType, ChartRect::unitPixels, {-1, -1, -1, -1}, 0, 0, 0, 0, 0));
    ChartStyle& style = display->GetStyle();
    // The low 16 bits are kept; the chart type goes in bits 16 to 23 and the kind in bits 24 to
    // 31. Type 24 (0x18) with kind 12 (0x0C) makes the upper half 0x0C18.
    style.styleWord = (style.styleWord & 0xFFFFu) | u32(chartType) << 16 | kDisplayKind << 24;
    display->SetStyleDirty(1);
    style.flagsWord &= ~kClearedFlags;
    style.flagsWord |= ChartDisplayBase::kLimitsBound;
    if (automatic)
        style.flagsWord &= ~(ChartDisplayBase::kFixedRange | ChartDisplayBase::kLimitsBound);
    else
        style.flagsWord |= ChartDisplayBase::kFixedRange | ChartDisplayBase::kLimitsBound;
    display->SetLowerXLimit(0);
    // Samples are counted from 0, so 60 samples span 0 to 59.
    display->SetUpperXLimit(m_Trend->m_SampleSize - 1);
    display->SetLowerValueLimit(0);
    display->SetFillColors(kLightGrey, kLightGrey);
    // Solid fill, border kind 5.
    style.frameWord = (style.frameWord & ~0xF0Fu) | 1u << 8 | 5u;
    display->SetFont(kChartFontSize, 0, kPrintFace);
    return chart;
}

// Builds the response chart with a single series. Its capacity and point interval come from the
// same sample size and update rate as the main trend, so both charts cover the same span of time.
// Its scale is automatic.
void CDisplayTrend::MakeResponseChart() {
    m_Response = MakeChart(1, true);
    auto data = std::make_unique<CDynamicTrendData>();
    const int samples = m_Trend->m_SampleSize;
    data->SetCapacity(u32(samples));
    data->SetPointInterval(m_Trend->m_UpdateRate);
    data->SetWrap(1);
    data->SetNull(0);
    ChartStyle& style = data->GetStyle();
    // Replaces the whole low half of the style word with 0x0424 and leaves the upper half as it
    // was.
    style.styleWord = (style.styleWord & ~0xFFFFu) | 4u << 8 | 2u << 4 | 4u;
    style.lineColour = style.fillColour = kWhite;
    style.penWidth = m_Trend->m_ThickLines ? 2 : 1;
    ChartDataList& group = m_Response->GetGroup(0, true);
    group.SetDynamic(1);
    // The group takes ownership of the data here, so everything that goes through the data pointer
    // has to come before this line.
    group.Append(std::move(data));
}

void CDisplayTrend::RebuildCharts(bool withResponse) {
    m_Series->SetBuilt(false);
    // The series must let go of the old charts first: the assignment below destroys the previous
    // chart, and the series would be left with a pointer to it.
    m_Series->SetCharts(nullptr, nullptr);
    m_Chart = MakeChart(ChartTypeOf(m_Trend->m_ChartStyle), m_Trend->m_AxisStyle == 1);
    // Data type 1 plots bytes and takes the byte scale; the other types take the packet scale.
    // MakeChart has just created the display, so the lookup finds one.
    DisplayOf(m_Chart.get())->SetUpperValueLimit(m_Trend->m_DataType == 1 ? m_Trend->m_ByteScale : m_Trend->m_PacketScale);
    m_Series->ResetCounts();
    if (withResponse && m_Trend->m_HasActiveTest) MakeResponseChart();
    // Hands over plain pointers; the view keeps ownership. BuildSeries comes after this, since it
    // needs the new charts.
    m_Series->SetCharts(m_Chart.get(), m_Response.get());
}

void CDisplayTrend::PostSampleCaption() {
    // Does nothing until the document and the record are known, and nothing when the display has
    // no summary view to show the caption.
    if (!m_Doc || !m_Trend) return;
    if (CView* summary = m_Doc->GetSummaryView()) PostSampleLabel(*summary, FormatSampleCaption(m_Trend->m_UpdateRate));
}

void CDisplayTrend::AddHostRow(CTrendDataSum& sum) {
    // Without a tree the call is dropped, here and in the row methods below. That covers the time
    // before the tree is made and the case where its window could not be created.
    if (m_Tree) m_Tree->AddHostRow(sum);
}

void CDisplayTrend::AddSizeRow(CTrendDataSum& sum, int sizeClass) {
    if (m_Tree) m_Tree->AddSizeRow(sum, sizeClass);
}

void CDisplayTrend::SetHostRowIcon(CTrendDataSum& sum) {
    if (m_Tree) m_Tree->SetHostRowIcon(sum);
}

void CDisplayTrend::RefreshHostRows() {
    if (m_Tree) m_Tree->RefreshHostRows();
}

void CDisplayTrend::RefreshSizeRows() {
    if (m_Tree) m_Tree->RefreshSizeRows();
}

void CDisplayTrend::ResetRows() {
    if (m_Tree) m_Tree->ResetRows();
}

void CDisplayTrend::RefreshIcons() {
    if (m_Tree) m_Tree->RefreshIcons();
}

// --- Layout and drawing ---------------------------------------------------------------------------

void CDisplayTrend::LayOutTree() {
    // The tree fills the client area from one pixel below the splitter to the bottom, so it
    // follows the splitter's current rectangle and has to run after that has moved.
    if (!m_Tree || !m_Tree->m_hWnd) return;
    const RECT& splitter = m_Splitter.Rect();
    MoveWindow(m_Tree->m_hWnd, m_Client.left, splitter.bottom + 1, m_Client.right - m_Client.left,
               m_Client.bottom - splitter.bottom - 1, TRUE);
}

void CDisplayTrend::DrawGuide(HDC dc) {
    if (!m_Splitter.GuideShown()) {
        // The hidden legend leaves its place to the guide: blank, not what was drawn there before.
        const RECT below{m_Client.left, m_Splitter.Rect().top, m_Client.right, m_Client.bottom};
        FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    m_Splitter.DrawGuide(dc, m_Client);
}

void CDisplayTrend::OnDraw(HDC dc) {
    GetClientRect(m_hWnd, &m_Client);
    if (!m_Initialised) return;
    // During a drag the guide is all that is drawn; the charts and the tree keep their places
    // until the button goes up.
    if (m_Splitter.IsDragging()) {
        DrawGuide(dc);
        return;
    }
    // Comes before ChartPlace, which takes the chart's bottom edge from the splitter's top. A
    // window made smaller could otherwise leave the splitter outside it.
    m_Splitter.KeepInside(m_Client);
    // Both tests are needed: RebuildCharts makes a response chart when the test is on, but does
    // not remove an earlier one when it is off.
    if (m_Response && m_Trend->m_HasActiveTest) {
        m_Response->SetPosition(m_Client.left, m_Client.top, m_Client.right, kResponseHeight, true);
        m_Response->DrawComponentList(dc, m_hWnd);
    }
    const RECT chart = ChartPlace();
    m_Chart->SetPosition(chart.left, chart.top, chart.right, chart.bottom, true);
    m_Chart->DrawComponentList(dc, m_hWnd);
    // The tree is a child window that paints itself, so it is moved only after a change of layout
    // and not on each sample.
    if (m_LayoutNeeded) LayOutTree();
    m_Splitter.Draw(dc);
    m_LayoutNeeded = false;
}

// --- Updates ---------------------------------------------------------------------------------------

void CDisplayTrend::OnUpdate(CView*, LPARAM hint, Object*) {
    // A paused view ignores reset hints as well as new samples, so the chart stays exactly as it
    // was when paused.
    if (!m_Initialised || IsPaused()) return;
    if (const ExplorerInfo* object = m_Doc->GetExplorerInfo(); object && !object->IsTrendViewEnabled()) return;
    if (hint == CDisplayDoc::kHintTrend) {
        m_Series->OnTrendReply();
        Invalidate(FALSE);
    } else if (hint == CDisplayDoc::kHintReset) {
        RestartTrend();
        Invalidate(FALSE);
    }
}

void CDisplayTrend::RestartTrend() {
    // The running trend is cancelled before its sums are deleted, and the charts are rebuilt
    // before BuildSeries fills them. If the new installation gives no record, the current one
    // stays in use.
    m_Doc->CancelTrend(true);
    m_Series->DeleteSums();
    m_Series->ResetCounts();
    if (TrendRecord* installed = m_Doc->InstallTrend(true)) m_Trend = installed;
    RebuildCharts(true);
    m_Series->BuildSeries(false);
}

void CDisplayTrend::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    CView::OnActivateView(activate, activateView, deactiveView);
    // Acts only when this view is the one being activated, not when it is losing activation or
    // another view gains it.
    if (activate && activateView == this && m_Doc) m_Doc->SetActiveTab(1);
}

// --- The splitter ----------------------------------------------------------------------------------

HWND CDisplayTrend::TreeWindow() const {
    return m_Tree ? m_Tree->m_hWnd : HWND(0);
}

void CDisplayTrend::OnButtonUp() {
    if (!m_Splitter.ButtonUp(TreeWindow())) return;
    // The position is kept as a percentage in the record, which WM_SIZE passes back to Place, so
    // the split keeps its proportion when the window changes size. Without a percentage the old
    // value stays.
    if (const std::optional<int> percent = m_Splitter.Percent(m_Client)) m_Trend->m_BarHeight = *percent;
    m_LayoutNeeded = true;
    Invalidate(TRUE);
}

// --- Destruction -----------------------------------------------------------------------------------

void CDisplayTrend::StoreColumnWidths() {
    const int width = std::max<int>(m_Client.right - m_Client.left, 1);
    m_Trend->m_ColumnWidths.clear();
    for (int column = 0; column < GetColumnCount(); ++column)
        m_Trend->m_ColumnWidths.push_back(m_Tree->GetColumnWidth(column) * 100 / width);
}

void CDisplayTrend::OnDestroyView() {
    if (!m_Initialised) return;
    // Cleared before anything goes, so messages that arrive during the teardown find the view
    // closed. It also makes a second call harmless.
    m_Initialised = false;
    m_Doc->CancelTrend(true);
    // The series drops its chart pointers before the charts are destroyed.
    m_Series->SetCharts(nullptr, nullptr);
    m_Chart.reset();
    m_Response.reset();
    // The widths are read from the live tree, so this has to come before its window is destroyed,
    // and the save has to follow it.
    StoreColumnWidths();
    m_Doc->SaveColumnLayout(0);
    // The sums go before the rows that show them.
    m_Series.reset();
    m_Tree->DestroyWindow();
    m_Tree.reset();
}

// --- The popup and its commands --------------------------------------------------------------------

void CDisplayTrend::OnContextMenu(LPARAM screen) {
    COstrelixApp* app = App();
    // A submenu of the application's own menu: it is not created here and must not be destroyed
    // here. Its marks last between uses, so they are all set again below.
    HMENU popup = app ? GetSubMenu(app->GetContextMenu(), kTrendPopup) : nullptr;
    if (!popup) return;
    // The signed macros matter: screen coordinates are negative on a monitor left of or above the
    // main one.
    POINT at{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    // From the keyboard: at the legend's top left corner.
    if (at.x == -1 && at.y == -1) {
        at = {m_Client.left, m_Splitter.Rect().bottom + 1};
        ClientToScreen(m_hWnd, &at);
    }
    const int nameType = m_Trend->m_NameType;
    // Name type 1 and any unknown value mark the address item.
    const UINT chosen = nameType == 0   ? ID_NAME_TYPE_MAC
                        : nameType == 2 ? ID_NAME_TYPE_DETAIL
                        : nameType == 3 ? ID_NAME_TYPE_SUMMARY
                        : nameType == 4 ? ID_NAME_TYPE_DEVICE
                                        : ID_NAME_TYPE_ADDRESS;
    // In view type 0 the rows are not hosts, so the naming items are greyed.
    const UINT naming = MF_BYCOMMAND | (m_Trend->m_ViewType == 0 ? MF_GRAYED : MF_ENABLED);
    for (const UINT item : {ID_NAME_TYPE_MAC, ID_NAME_TYPE_ADDRESS, ID_NAME_TYPE_DETAIL, ID_NAME_TYPE_SUMMARY,
                            ID_NAME_TYPE_DEVICE}) {
        CheckMenuItem(popup, item, MF_BYCOMMAND | (item == chosen ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(popup, item, naming);
    }
    const auto check = [popup](UINT item, bool on) { CheckMenuItem(popup, item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    check(ID_DISPLAY_PERCENT, m_Trend->m_ShowPercent > 0);
    check(ID_DISPLAY_ISOLATE, m_Trend->m_ViewFlags[0]);
    check(ID_DISPLAY_STOP_ISOLATE, !m_Trend->m_ViewFlags[0]);
    check(ID_DISPLAY_PAUSE, IsPaused());
    // The choice comes back as a WM_COMMAND to this window and is handled through the message map
    // above.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

// Null without a tree, without a selected row, or when the selected row has no host. The host
// belongs to the row's sum, so the pointer must not be kept once the sums are deleted.
const HostAddress* CDisplayTrend::SelectedHost() const {
    const CTrendDataSum* sum = m_Tree ? m_Tree->GetSelectedSum() : nullptr;
    return sum ? sum->m_Host.get() : nullptr;
}

void CDisplayTrend::SetNameType(int nameType) {
    // Choosing the type already in use costs no refresh.
    if (!m_Initialised || m_Trend->m_NameType == nameType) return;
    m_Trend->m_NameType = nameType;
    m_Series->RefreshTrend();
    Invalidate(FALSE);
}

void CDisplayTrend::OnNameMac() { SetNameType(0); }

void CDisplayTrend::OnNameAddress() {
    if (m_Trend) m_Trend->m_ViewType = 1;
    SetNameType(1);
}

void CDisplayTrend::OnNameDetail() {
    if (m_Trend) m_Trend->m_ViewType = 1;
    SetNameType(2);
}

void CDisplayTrend::OnNameSummary() {
    if (m_Trend) m_Trend->m_ViewType = 1;
    SetNameType(3);
}

void CDisplayTrend::OnNameDevice() {
    if (m_Trend) m_Trend->m_ViewType = 1;
    SetNameType(4);
}

void CDisplayTrend::OnPercent() {
    if (m_Trend) m_Trend->m_ShowPercent = m_Trend->m_ShowPercent > 0 ? 0 : 1;
}

void CDisplayTrend::OnIsolate() {
    const CTrendDataSum* sum = m_Tree ? m_Tree->GetSelectedSum() : nullptr;
    // Isolating needs a selected row in the host view. The row's label is stored as the text to
    // isolate, and the flag in m_ViewFlags[0] turns it on; OnStopIsolate clears the flag and
    // leaves the text.
    if (!m_Initialised || m_Trend->m_ViewType != 1 || !sum) return;
    m_Trend->m_ViewText = sum->m_Label;
    m_Trend->m_ViewFlags[0] = true;
    m_Series->RefreshTrend();
    Invalidate(FALSE);
}

void CDisplayTrend::OnStopIsolate() {
    if (!m_Initialised || !m_Trend->m_ViewFlags[0]) return;
    m_Trend->m_ViewFlags[0] = false;
    m_Series->RefreshTrend();
    Invalidate(FALSE);
}

void CDisplayTrend::OnPause() {
    // Entry 1 of the view flags is the pause switch; OnSettings clears it when new settings
    // restart or refresh the trend.
    if (m_Trend) m_Trend->m_ViewFlags[1] = !m_Trend->m_ViewFlags[1];
}

void CDisplayTrend::OnUpdateIsolate(CCmdUI* cmd) { cmd->SetCheck(m_Trend && m_Trend->m_ViewFlags[0]); }

void CDisplayTrend::OnUpdateStopIsolate(CCmdUI* cmd) { cmd->SetCheck(m_Trend && !m_Trend->m_ViewFlags[0]); }

void CDisplayTrend::OnUpdatePause(CCmdUI* cmd) { cmd->SetCheck(IsPaused()); }

void CDisplayTrend::OnUpdatePercent(CCmdUI* cmd) { cmd->SetCheck(m_Trend && m_Trend->m_ShowPercent > 0); }

void CDisplayTrend::OnUpdateNameType(CCmdUI* cmd) {
    // The order has to match the name types 0 to 4, as the type is used as the index: type 2 marks
    // the detail item. Without a record, or with a type outside the range, the address item is
    // marked.
    static constexpr UINT kItems[] = {ID_NAME_TYPE_MAC, ID_NAME_TYPE_ADDRESS, ID_NAME_TYPE_DETAIL, ID_NAME_TYPE_SUMMARY,
                                      ID_NAME_TYPE_DEVICE};
    const int type = m_Trend ? m_Trend->m_NameType : -1;
    const UINT shown = type >= 0 && type < 5 ? kItems[type] : ID_NAME_TYPE_ADDRESS;
    cmd->SetCheck(cmd->m_nID == shown);
}

void CDisplayTrend::OnActiveTest() { ActiveTest(false); }

void CDisplayTrend::OnTrace() { ActiveTest(true); }

void CDisplayTrend::ActiveTest(bool trace) {
    const HostAddress* host = SelectedHost();
    COstrelixApp* app = App();
    if (!host || !app) return;
    const std::string name = HostDisplayName(*host);
    // Both tools work on an IP address, so a host known by another address alone gets a message
    // with its name instead.
    if (!host->HasIp()) {
        ShowString(m_hWnd, IDS_TREND_NO_IP, name);
        return;
    }
    if (trace)
        app->GetViewAdmin().OpenTraceDialog(host->GetIp().GetText(), name, "");
    else
        app->GetViewAdmin().OpenActiveTestDialog(host->GetIp().GetText(), name, "");
}

void CDisplayTrend::OnAddressDetails() {
    const HostAddress* host = SelectedHost();
    COstrelixApp* app = App();
    if (!host || !app) return;
    const std::string ip = host->HasIp() ? host->GetIp().GetText() : std::string();
    std::string dnsName = host->HasIp() ? host->GetIp().GetName(0) : std::string();
    // A name equal to the address text is no real DNS name, so it is left empty and the dialog
    // does not show the address twice.
    if (dnsName == ip) dnsName.clear();
    app->GetViewAdmin().OpenNamesDialog(dnsName, ip, host->HasIpx() ? host->GetIpx().GetText() : std::string(),
                                        host->HasMac() ? host->GetMac().GetText() : std::string(), host->GetIpState());
}

void CDisplayTrend::OnQuickDeviceView() { CreateDevice(true); }

void CDisplayTrend::OnCreateDevice() { CreateDevice(false); }

namespace {

struct DeviceAddress {
    std::string name;
    int type = 0;
};

// The name and address type a device made from the host takes under a name type.
DeviceAddress AddressForDevice(const HostAddress& host, int nameType) {
    // The last resort of each name type: the MAC name as type 1, or an empty name when the host
    // has no MAC address, which the caller reports as having no usable address.
    const auto byMac = [&]() -> DeviceAddress {
        return host.HasMac() ? DeviceAddress{host.GetMac().GetName(0), 1} : DeviceAddress{};
    };
    if (nameType == 0) return byMac();
    // Name type 1 wants the address itself: the IP text (type 2), then IPX (type 4), then MAC.
    if (nameType == 1) {
        if (host.HasIp()) return {host.GetIp().GetText(), 2};
        if (host.HasIpx()) return {host.GetIpx().GetName(0), 4};
        return byMac();
    }
    if (host.HasIp()) {
        const std::string name = host.GetIp().GetName(0);
        // The type tells whether the name is the address text (2) or a resolved name (3), so a
        // host without a DNS name is still stored as an address.
        return {name, name == host.GetIp().GetText() ? 2 : 3};
    }
    if (host.HasIpx()) return {host.GetIpx().GetName(0), 4};
    return byMac();
}

} // namespace

// Makes a device from the selected host, then opens its view for a transient device or its
// configuration for a lasting one. A selected host implies a tree, and the tree is made after the
// record is set, so m_Trend needs no test here.
void CDisplayTrend::CreateDevice(bool withView) {
    const HostAddress* host = SelectedHost();
    COstrelixApp* app = App();
    if (!host || !app) return;
    // Under name type 3 a row stands for a domain summary, not for one device.
    if (m_Trend->m_NameType == 3) {
        ShowString(m_hWnd, IDS_TREND_NO_DOMAIN_SUMMARY, "");
        return;
    }
    const DeviceAddress address = AddressForDevice(*host, m_Trend->m_NameType);
    if (address.name.empty()) {
        ShowString(m_hWnd, IDS_TREND_NO_ADDRESS, "");
        return;
    }
    COstrelixSystemDoc& model = app->GetSystemDoc();
    // A name already in the model is not created twice; the user is offered the existing device's
    // view instead.
    if (ExplorerInfo* existing = model.FindDevice(address.name)) {
        if (ShowString(m_hWnd, IDS_TREND_NAME_VIEW, address.name, MB_YESNO) == IDYES)
            app->GetViewAdmin().OpenDeviceView(existing);
        return;
    }
    ExplorerInfo* made = withView ? model.CreateTransientDevice(address.name)
                                  : model.CreateNewDeviceQuiet(address.name, app->GetRootRecord()->GetNewDeviceClass(), nullptr);
    CCfgDevice* record = made ? made->GetDevice() : nullptr;
    // Covers both a failed creation and an entry without a device record. The address is set only
    // once there is a record to hold it.
    if (!record) {
        ShowString(m_hWnd, IDS_NAME_TAKEN, address.name);
        return;
    }
    record->SetAddress(address.name);
    record->SetAddressType(address.type);
    if (withView)
        app->GetViewAdmin().OpenDeviceView(made);
    else
        app->GetViewAdmin().OpenDeviceConfig(made);
}

// --- Settings ---------------------------------------------------------------------------------------

void CDisplayTrend::SetPenWidths() {
    const int width = m_Trend->m_ThickLines ? 2 : 1;
    for (DynamicChart* chart : {m_Chart.get(), m_Response.get()})
        for (int g = 0; chart && g < chart->GetGroupCount(); ++g)
            if (ChartDynamicData* data = chart->GetGroup(g, false).GetBufferItem()) data->GetStyle().penWidth = width;
}

// Fills the dialog from the record, then applies the result by the cheapest route: a new
// installation when the sampling changed, a refresh when the content or view type did, and
// otherwise a change of style alone. The settings are saved at the end in each case.
void CDisplayTrend::OnSettings() {
    if (!m_Initialised) return;
    CDlg_DevTrendSettings dialog(this);
    TrendRecord& t = *m_Trend;
    dialog.m_ChartStyle = t.m_ChartStyle;
    dialog.m_SampleCount = t.m_SampleSize;
    dialog.m_UpdateRate = t.m_UpdateRate;
    dialog.m_Content = t.m_DataType;
    dialog.m_AutoScale = t.m_AxisStyle == 1;
    dialog.m_PacketScale = t.m_PacketScale;
    dialog.m_ByteScale = t.m_ByteScale;
    dialog.m_ThickLines = t.m_ThickLines;
    dialog.m_ViewType = t.m_ViewType;
    dialog.m_ChartPrint = t.m_ChartPrint;
    // The record's 0 is shown as the platform's limit and turned back below: with a limit of 100,
    // choosing 100 stores 0 and choosing 20 stores 20.
    dialog.m_PlotTop = t.m_MaxPlots == 0 ? m_PlatformMax : t.m_MaxPlots;
    dialog.m_PlatformMax = m_PlatformMax;
    dialog.m_LoadHistory = t.m_LoadFromHistory;
    dialog.m_IncludeCurrent = t.m_SecondHistoryFlag;
    dialog.m_Title = ResourceString(IDS_SETTINGS_TITLE) + ": " + m_Doc->GetObjectName();
    // m_Initialised is tested again because the dialog runs its own message loop, during which the
    // view's window may be destroyed and its series freed.
    if (dialog.DoModal() != IDOK || !dialog.m_Validated || !m_Initialised) return;

    t.m_ChartStyle = dialog.m_ChartStyle;
    if (ChartDisplay* display = DisplayOf(m_Chart.get())) {
        display->SetTypeAndKind(ChartTypeOf(t.m_ChartStyle), int(kDisplayKind));
        display->SetStyleDirty(1);
    }
    m_MaxSeries = dialog.m_PlotTop;
    t.m_MaxPlots = dialog.m_PlotTop == m_PlatformMax ? 0 : dialog.m_PlotTop;
    m_Series->SetMaxSeries(m_MaxSeries);
    // Compared before the record is changed; after the assignments below the differences would be
    // gone.
    const bool reinstall = dialog.m_UpdateRate != t.m_UpdateRate || dialog.m_SampleCount != t.m_SampleSize ||
                           bool(dialog.m_LoadHistory) != t.m_LoadFromHistory ||
                           bool(dialog.m_IncludeCurrent) != t.m_SecondHistoryFlag;
    if (reinstall) {
        // The old trend is cancelled and its sums deleted while the record still holds the values
        // they were made with.
        m_Doc->CancelTrend(true);
        m_Series->DeleteSums();
        m_Series->ResetCounts();
        t.m_SampleSize = dialog.m_SampleCount;
        t.m_UpdateRate = dialog.m_UpdateRate;
        t.m_DataType = dialog.m_Content;
        t.m_ViewType = dialog.m_ViewType;
        t.m_LoadFromHistory = dialog.m_LoadHistory != 0;
        t.m_SecondHistoryFlag = dialog.m_IncludeCurrent != 0;
        m_Doc->InstallTrend(true);
        RebuildCharts(true);
        m_Series->BuildSeries(false);
        // The summary tab's caption names the sampling interval, so it has to follow the new
        // update rate.
        PostSampleCaption();
        t.m_ViewFlags[1] = false;
    } else if (dialog.m_Content != t.m_DataType || dialog.m_ViewType != t.m_ViewType) {
        t.m_DataType = dialog.m_Content;
        t.m_ViewType = dialog.m_ViewType;
        m_Series->RefreshTrend();
        t.m_ViewFlags[1] = false;
    }
    t.m_ThickLines = dialog.m_ThickLines;
    t.m_ChartPrint = dialog.m_ChartPrint;
    // Reads m_ThickLines, so it follows that assignment. It also runs after any rebuild, so the
    // new series get the width too.
    SetPenWidths();
    t.m_PacketScale = dialog.m_PacketScale;
    t.m_ByteScale = dialog.m_ByteScale;
    t.m_AxisStyle = dialog.m_AutoScale ? 1 : 0;
    // The display is looked up again because RebuildCharts may have replaced the chart. A rebuilt
    // chart was also made with the old scales and axis style, so the limit and the range flag are
    // set here for both routes.
    if (ChartDisplay* display = DisplayOf(m_Chart.get())) {
        display->SetUpperValueLimit(t.m_DataType == 1 ? t.m_ByteScale : t.m_PacketScale);
        if (dialog.m_AutoScale)
            display->GetStyle().flagsWord &= ~ChartDisplayBase::kFixedRange;
        else
            display->GetStyle().flagsWord |= ChartDisplayBase::kFixedRange;
    }
    m_LayoutNeeded = true;
    Invalidate(TRUE);
    m_Doc->SaveViewSettings();
}

// --- Printing ---------------------------------------------------------------------------------------

BOOL CDisplayTrend::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CDisplayTrend::OnBeginPrinting(HDC dc, CPrintInfo* info) {
    GetClientRect(m_hWnd, &m_Client);
    const PrintedPage page(dc);
    m_PrintLine = page.Line();
    // Under the header: the column titles, then the rows; on the first page under the chart.
    m_RowsPerPage = page.LinesFrom(page.Top() + m_PrintLine);
    m_FirstPageRows = m_RowsPerPage;
    if (m_Trend && m_Trend->m_ChartPrint)
        m_FirstPageRows = std::max((page.Height() - PrintedChartPlace(page).bottom - 2 * m_PrintLine) / m_PrintLine, 0);
    const int later = std::max((m_Tree ? PrintedRowCount() : 0) - m_FirstPageRows, 0);
    // Rounds up: with 55 rows, 20 on the first page and 30 on each later one, 35 are left over,
    // and 1 + (35 + 29) / 30 gives 3 pages.
    m_PageCount = 1 + (later + m_RowsPerPage - 1) / m_RowsPerPage;
    info->SetMaxPage(UINT(m_PageCount));
}

void CDisplayTrend::OnPrint(HDC dc, CPrintInfo* info) {
    if (!m_Initialised) return;
    GetClientRect(m_hWnd, &m_Client);
    // PrintRows takes its column proportions from the record, so they are brought up to date with
    // the tree first.
    StoreColumnWidths();
    const PrintedPage page(dc);
    const int number = int(info->m_nCurPage);
    char header[256];
    // The buffer's size bounds the text, so a very long object name is cut short.
    std::snprintf(header, sizeof header, "%s - Page %d of %d, ", m_Doc->GetObjectName().c_str(), number, m_PageCount);
    page.Header(header + OleDateTime::GetCurrentTime().Format(kPrintTimeFormat));
    if (number > 1) {
        // With 20 rows on the first page and 30 on later ones, page 2 starts at row 20 and page 3
        // at row 50.
        PrintRows(dc, page, page.Top(), m_FirstPageRows + (number - 2) * m_RowsPerPage, m_RowsPerPage);
        return;
    }
    int top = page.Top();
    if (m_Trend->m_ChartPrint) {
        const RECT place = PrintedChartPlace(page);
        PrintChart(*m_Chart, dc, m_hWnd, place);
        // The view draws it at its own place again.
        m_LayoutNeeded = true;
        top = place.bottom + m_PrintLine;
    }
    PrintRows(dc, page, top, 0, m_FirstPageRows);
}

// Fits the chart into the page below the header in its proportions on screen. OnBeginPrinting
// counts rows from this place and OnPrint draws at it, so both have to get it here.
RECT CDisplayTrend::PrintedChartPlace(const PrintedPage& page) const {
    const RECT room{0, page.Top(), page.Width(), page.Height()};
    const RECT shown = ChartPlace();
    return PrintedPage::FitProportions(room, shown.right - shown.left, shown.bottom - shown.top);
}

RECT CDisplayTrend::ChartPlace() const {
    // The main chart starts where the response chart ends, under the same condition that OnDraw
    // uses to draw that one.
    const int top = m_Response && m_Trend->m_HasActiveTest ? kResponseHeight : m_Client.top;
    // The bottom is never above the top: a splitter dragged into the response chart gives a chart
    // of no height, not a negative one.
    return {m_Client.left, top, m_Client.right, std::max(int(m_Splitter.Rect().top), top)};
}

int CDisplayTrend::PrintedRowCount() const {
    // The two extra rows are the headings of the devices and the sizes, which the tree's row count
    // leaves out.
    return m_Tree->GetRowCount() + 2;
}

// Maps a printed row to the tree. With 3 hosts, row 0 is the devices heading, rows 1 to 3 are tree
// rows 0 to 2, row 4 is the sizes heading and row 5 is tree row 3, hence the shift by 1 and then
// by 2.
std::string CDisplayTrend::PrintedCell(int printed, int column) const {
    const int hosts = m_Tree->GetHostRowCount();
    if (printed == 0) return m_Tree->GetItemCell(m_Tree->GetDevicesItem(), column);
    if (printed <= hosts) return m_Tree->GetCellText(printed - 1, column);
    if (printed == hosts + 1) return m_Tree->GetItemCell(m_Tree->GetSizesItem(), column);
    return m_Tree->GetCellText(printed - 2, column);
}

int CDisplayTrend::PrintedSwatch(int printed) const {
    const int hosts = m_Tree->GetHostRowCount();
    // Printed row 1 takes colour 0 and row 17 takes it again. Headings and size rows give -1, for
    // no swatch.
    return printed >= 1 && printed <= hosts ? (printed - 1) % kPaletteSize : -1;
}

void CDisplayTrend::PrintRows(HDC dc, const PrintedPage& page, int top, int first, int count) {
    const int line = page.Line();
    std::vector<int> percents;
    // A column without a stored width counts as 0, so there is a percentage for each column even
    // if the record holds fewer.
    for (int column = 0; column < GetColumnCount(); ++column)
        percents.push_back(column < int(m_Trend->m_ColumnWidths.size()) ? m_Trend->m_ColumnWidths[std::size_t(column)] : 0);
    const std::vector<int> widths = PrintedPage::FitColumns(
        percents, page.Width(), page.TitleWidths(&CTrendTreeCtrl::GetColumnTitle, GetColumnCount()));
    page.Cells(top, 0, widths, 0, [](int column) { return CTrendTreeCtrl::GetColumnTitle(column); });
    const int rows = PrintedRowCount();
    HBRUSH white = CreateSolidBrush(kWhite);
    // The first row goes one line below the titles. The loop ends at the last row or after count
    // rows, so a partly filled last page needs no special case.
    for (int row = first, y = top + line; row < rows && row < first + count; ++row, y += line) {
        if (const int swatch = PrintedSwatch(row); swatch >= 0) {
            HBRUSH brush = CreateSolidBrush(TrendSeries::PaletteColour(swatch));
            const RECT square{0, y, line, y + line};
            FillRect(dc, &square, brush);
            // Each row makes its own brush, which has to be deleted here or a long printout would
            // use up GDI handles.
            DeleteObject(brush);
        }
        // The white area starts one line's height from the left, so it leaves the square swatch
        // uncovered.
        const RECT cellsArea{line, y, page.Width(), y + line};
        FillRect(dc, &cellsArea, white);
        page.Cells(y, 0, widths, line + 2, [&](int column) { return PrintedCell(row, column); });
    }
    DeleteObject(white);
}

// --- Messages ---------------------------------------------------------------------------------------

BOOL CDisplayTrend::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Read for each message but meaningful for the mouse ones alone. The signed macros keep
    // positions left of or above the window negative during a captured drag.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_SIZE:
        if (m_Initialised) {
            GetClientRect(m_hWnd, &m_Client);
            // Placed again from the stored percentage, so the split follows the new size; the
            // tree's columns are fitted to the new width, the low word of lParam.
            m_Splitter.Place(m_Client, m_Trend->m_BarHeight);
            m_Tree->ResizeColumns(int(LOWORD(lParam)));
            m_LayoutNeeded = true;
            Invalidate(TRUE);
        }
        break;
    case WM_ERASEBKGND:
        m_LayoutNeeded = true;
        if (result) *result = TRUE;
        // Reports the background as erased without erasing it, since OnDraw covers the area itself
        // and erasing first would flicker. The tree is laid out again at the next draw.
        return TRUE;
    case WM_DESTROY:
        // The contents go while the window still exists; the base class then gets the message as
        // well.
        OnDestroyView();
        break;
    case WM_LBUTTONDOWN:
        if (m_Initialised) m_Splitter.ButtonDown(m_hWnd, TreeWindow(), at);
        break;
    case WM_MOUSEMOVE:
        if (m_Initialised) m_Splitter.MouseMove(m_hWnd, m_Client, at);
        break;
    case WM_LBUTTONUP:
        if (m_Initialised) OnButtonUp();
        break;
    case WM_LBUTTONDBLCLK:
        if (m_Initialised) CreateDevice(true);
        break;
    case WM_CONTEXTMENU:
        if (m_Initialised) OnContextMenu(lParam);
        if (result) *result = 0;
        // Handled even before the view is initialised, when no menu is shown; the base class does
        // not see the message.
        return TRUE;
    case WM_HELP:
        if (COstrelixApp* app = App()) app->WinHelp(std::uint32_t(m_HelpContext), COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    default:
        break;
    }
    // Messages that only break above, such as size and mouse messages, still reach the base class,
    // which also handles the commands of the message map.
    return CView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
