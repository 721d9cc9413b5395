/*
 * Shows traffic rows as a list below two charts: a strip along the top and a main chart between
 * the strip and a movable splitter. InstallAction supplies the record with the view's settings,
 * and document updates then reach UpdateRows through OnUpdate. A row is tied to its list item and
 * chart items by its slot, the index in m_Rows that sorting leaves alone. m_Built guards painting,
 * updates and teardown, and is cleared while charts, rows or the action are being replaced.
 * Printing lays out the same charts and the list in its current order.
 */
#include "displays/CDisplayConversations.h"

#include "chart/Chart.h"
#include "chart/ChartData.h"
#include "chart/ChartDataList.h"
#include "chart/ChartDisplay.h"
#include "displays/CDisplayString.h"
#include "displays/PrintedChart.h"
#include "displays/TrendSeries.h"
#include "displays/ViewSettingsDialogs.h"
#include "events/PrintedPage.h"
#include "netmodel/HostAddress.h"
#include "platform/classlib/PrintInfo.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Help.h"
#include "platform/gui/Menu.h"
#include "platform/gui/WindowSystem.h"
#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ConversationRecord.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cstring>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(CDisplayConversations, CView)

VQ_BEGIN_MESSAGE_MAP(CDisplayConversations, CView)
VQ_ON_COMMAND(ID_DISPLAY_PERCENT, OnShowPercent)
VQ_ON_COMMAND(ID_DISPLAY_SETTINGS, OnSettings)
VQ_ON_COMMAND(1, OnSettings)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
// The image list's mask colour and the strip's images: 16 swatches, then the same with a warning
// mark for labels that are not names.
constexpr COLORREF kImageMask = RGB(255, 255, 255);
constexpr int kImageSize = 16;
constexpr int kImageCount = 32;
// Chart component frame: border kind 5, fill kind 1.
constexpr int kFrameBorder = 5;
constexpr int kFrameFill = 0x100;
// A main chart of vertical bars keeps its data apart and its labels off.
constexpr u32 kBarFlags = 0x1000 | 0x400000;
// The data fill kind of an item's style word (bits 4-7): solid.
constexpr u32 kSolidData = 2u << 4;
// Room the list needs beside its columns (border and scroll bar).
constexpr int kListSlack = 30;
constexpr const char* kPrintTimeFormat = "  %B %d %Y, %H:%M ";

} // namespace

CDisplayConversations::CDisplayConversations() = default;

CDisplayConversations::~CDisplayConversations() = default;

// Colours repeat after 16 rows, so slots 1 and 17 look alike. Chart items and printed swatches
// both take their colour from here, and AppendRow picks the list image with the same modulo.
COLORREF CDisplayConversations::PaletteColour(int slot) {
    return COLORREF(TrendSeries::PaletteColour(slot % 16));
}

void CDisplayConversations::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // A call that finds no attached document returns before the flag is set, so a later call can
    // still do the setup. Once the flag is set, later calls do nothing, even if InstallAction gave
    // no record.
    if (m_Initialised) return;
    m_Doc = dynamic_cast<CDisplayDoc*>(GetDocument());
    if (!m_Doc || !m_Doc->IsAttached()) return;
    m_Initialised = true;
    m_App = dynamic_cast<COstrelixApp*>(AfxGetApp());
    // The record has to come first: it holds the chart style, the splitter position and the column
    // shares that the next steps read. The splitter in turn needs the client rectangle, and the
    // list is placed below the splitter.
    m_Record = InstallAction(true);
    if (!m_Record) return;
    RebuildCharts();
    GetClientRect(m_hWnd, &m_Client);
    PlaceSplitter();
    m_Splitter.LoadCursors();
    CreateList();
    m_Built = true;
}

void CDisplayConversations::CreateList() {
    const RECT& splitter = m_Splitter.Rect();
    // The maximum keeps the rectangle from turning upside down when the client area ends above the
    // splitter.
    const RECT area{m_Client.left, splitter.bottom + 1, m_Client.right, std::max(m_Client.bottom, splitter.bottom + 1)};
    // Created without WS_VISIBLE and shown at the end, so the list does not appear before its
    // columns and images are in place.
    m_List.Create(WS_CHILD | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, area, this, kListId);
    for (int column = 0; column < ColumnCount(); ++column)
        m_List.InsertColumn(column, ColumnTitle(column).c_str(), LVCFMT_RIGHT, -1);
    // Passing false keeps the shares in the record from being replaced by the widths of columns
    // that have only just been inserted.
    SizeColumns(m_Client.right - m_Client.left, false);
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageCount, 0);
    if (HBITMAP strip = LoadBitmap(IDB_TREND_LEGEND)) {
        m_Images.Add(strip, kImageMask);
        // The image list holds its own copy of the pixels, so the bitmap is released here.
        DeleteObject(strip);
    }
    m_List.SetImageList(m_Images.GetSafeHandle(), LVSIL_SMALL);
    ShowWindow(m_List.m_hWnd, SW_SHOW);
}

// Replaces both charts with empty ones in the style of the record, or in the default style when
// there is no record. Rows point into the items of the old charts, so callers that have rows must
// run ClearRows first.
void CDisplayConversations::RebuildCharts() {
    // Returns the chart together with a plain pointer to its display component. The chart owns the
    // component, so the pointer is good only as long as the chart lives.
    const auto make = [](int chartType, int kind, bool font) {
        auto chart = std::make_unique<Chart>();
        chart->SetFeedbackEnabled(0);
        chart->SetBitmapSizing(1);
        auto* display = static_cast<ChartDisplay*>(chart->CreateComponent(
            chartDisplayType, ChartRect::unitPixels, {-1, -1, -1, -1}, kFrameBorder, 0, kFrameFill, 0, 0));
        display->SetTypeAndKind(chartType, kind);
        display->SetFillColors(kGrey, kGrey);
        if (font) display->SetFont(kChartFontSize, 0, "");
        display->SetStyleDirty(1);
        return std::pair{std::move(chart), display};
    };
    if (m_Main) {
        m_Main->DeleteAllGroups();
        m_Main->Reset();
    }
    switch (m_Record ? m_Record->m_ChartStyle : 0) {
    case 1: {
        auto [chart, display] = make(3, 2, true);
        display->GetStyle().flagsWord |= kBarFlags;
        m_Main = std::move(chart);
        m_MainDisplay = display;
        break;
    }
    case 2: {
        auto [chart, display] = make(40, 10, true);
        m_Main = std::move(chart);
        m_MainDisplay = display;
        break;
    }
    default: {
        auto [chart, display] = make(13, 9, false);
        m_Main = std::move(chart);
        m_MainDisplay = display;
        break;
    }
    }
    auto [strip, unused] = make(40, 10, true);
    (void)unused;
    m_Strip = std::move(strip);
    // New charts alone do not move the list or redraw the splitter; the flag makes the next Layout
    // do both.
    m_LayoutNeeded = true;
}

// Empties charts, list and rows together. mainItem and stripItem point to items inside the chart
// groups, so rows that outlived the groups would hold dangling pointers.
void CDisplayConversations::ClearRows() {
    for (Chart* chart : {m_Main.get(), m_Strip.get()})
        if (chart) {
            chart->DeleteAllGroups();
            chart->Reset();
        }
    if (m_List.m_hWnd) m_List.DeleteAllItems();
    m_Rows.clear();
    m_SelectedRow = -1;
}

// --- Rows ----------------------------------------------------------------------------------------

CDisplayConversations::Row& CDisplayConversations::AppendRow(const std::string& text, bool chartItems) {
    // Rows live on the heap, so the reference returned here, and references held by callers, stay
    // valid when m_Rows grows and moves its pointers.
    auto row = std::make_unique<Row>();
    row->slot = int(m_Rows.size());
    const int image = row->slot % 16;
    row->listIndex = m_List.GetItemCount();
    row->cells.assign(std::size_t(ColumnCount()), std::string());
    row->cells[0] = text;
    // The slot travels as the item's LPARAM. It is the way back from a list position to its row
    // once sorting has changed the order.
    m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row->listIndex, text.c_str(), 0, 0, image,
                      LPARAM(row->slot));
    if (chartItems && m_Main && m_Strip) {
        const auto item = [&row]() {
            auto data = std::make_unique<ChartData>();
            // The fill bits are cleared before the new kind is set, since a plain OR would mix it
            // with the kind already there.
            data->GetStyle().styleWord = (data->GetStyle().styleWord & ~0xF0u) | kSolidData;
            data->GetStyle().fillColour = PaletteColour(row->slot);
            return data;
        };
        // Chart style 2 gathers all rows as items of one group, while the other styles give each
        // row a group of its own. The strip always uses group 0.
        const int group = m_Record && m_Record->m_ChartStyle == 2 ? 0 : row->slot;
        // The row keeps plain pointers for later value changes, while the items themselves are
        // handed to the charts. Rows added without chart items are expected to have null pointers,
        // which SetChartValues tests for.
        row->mainItem = m_Main->GetGroup(group, true).SetData(item(), -1)->get();
        row->stripItem = m_Strip->GetGroup(0, true).SetData(item(), -1)->get();
    }
    m_Rows.push_back(std::move(row));
    return *m_Rows.back();
}

// Finds the row shown at a list position by way of the item's slot. Gives null for a position
// outside the rows, such as the -1 of a hit test that found nothing.
const CDisplayConversations::Row* CDisplayConversations::RowAt(int listIndex) const {
    if (listIndex < 0 || listIndex >= int(m_Rows.size()) || !m_List.m_hWnd) return nullptr;
    const LPARAM slot = m_List.GetItemData(listIndex);
    return slot >= 0 && slot < LPARAM(m_Rows.size()) ? m_Rows[std::size_t(slot)].get() : nullptr;
}

void CDisplayConversations::SetCell(Row& row, int column, const std::string& text) {
    std::string& cell = row.cells[std::size_t(column)];
    // Unchanged text is not sent to the list, which spares a repaint of the cell at each update.
    if (cell == text) return;
    cell = text;
    m_List.SetItemText(row.listIndex, column, text.c_str());
}

void CDisplayConversations::SetLabel(Row& row, std::string label, bool notName) {
    // A label is never stored empty. OnUpdate relies on this when it clears the stored labels: an
    // empty cell differs from every label, so the next call here gets past the comparison below.
    if (label.empty()) label = "???";
    if (label == row.cells[0] && notName == row.notName) return;
    row.notName = notName;
    row.cells[0] = label;
    LV_ITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row.listIndex;
    item.pszText = label.data();
    // The second half of the strip repeats the 16 swatches with the mark: slot 18 shows image 2 as
    // a name and image 18 otherwise.
    item.iImage = row.slot % 16 + (notName ? 16 : 0);
    m_List.SetItem(&item);
}

// Picks outgoing traffic for view 1, incoming for view 2 and the sum of both for any other value.
// m_Record must be set, as it is read without a test.
void CDisplayConversations::TrafficViewValues(const Row& row, double& current, double& cumulative) const {
    switch (m_Record->m_TrafficView) {
    case 1:
        current = double(row.currentOut);
        cumulative = double(row.totalOut);
        break;
    case 2:
        current = double(row.currentIn);
        cumulative = double(row.totalIn);
        break;
    default:
        current = double(row.currentIn + row.currentOut);
        cumulative = double(row.totalIn + row.totalOut);
        break;
    }
}

std::string CDisplayConversations::ShareText(double value, double total) const {
    CDisplayString text;
    if (m_Record && m_Record->m_ShowPercent > 0)
        text.SetShare(value, total);
    else
        text.SetNumber(value);
    return text.Get();
}

// The strip always shows the cumulative value; the main chart shows it only when the traffic
// measure is 1, and the current value otherwise. Each value is set against the total of its own
// kind.
void CDisplayConversations::SetChartValues(Row& row, double current, double cumulative, double currentTotal,
                                           double cumulativeTotal) {
    const bool percent = m_Record && m_Record->m_ShowPercent > 0;
    const auto shown = [percent](double value, double total) {
        if (!percent) return value;
        // In percent mode 30 of 120 gives 25. A total of zero, as before any traffic, gives 0
        // instead of a division by zero.
        return value > 0 && total > 0 ? value * 100 / total : 0.0;
    };
    const bool cumulativeMeasure = m_Record && m_Record->m_TrafficMeasure == 1;
    if (row.mainItem)
        row.mainItem->SetValue(cumulativeMeasure ? shown(cumulative, cumulativeTotal) : shown(current, currentTotal));
    if (row.stripItem) row.stripItem->SetValue(shown(cumulative, cumulativeTotal));
}

// --- Sorting -------------------------------------------------------------------------------------

void CDisplayConversations::SortByColumn(int column) {
    if (column < 0 || column >= ColumnCount()) return;
    bool& ascending = Ascending();
    // A second click on the sorted column turns the direction round; a click on another column
    // keeps the direction it finds.
    if (column == m_SortColumn) ascending = !ascending;
    m_SortColumn = column;
    struct Context {
        const CDisplayConversations* view;
        int column;
        bool ascending;
    } context{this, column, ascending};
    m_List.SortItems(
        [](LPARAM a, LPARAM b, LPARAM data) -> int {
            // The list passes the LPARAMs of the two items, which are slots and not list
            // positions, so they index m_Rows directly. The context may live on the stack because
            // SortItems returns only after the sorting is done.
            const auto& c = *reinterpret_cast<const Context*>(data);
            const int rows = int(c.view->m_Rows.size());
            if (a < 0 || b < 0 || a >= rows || b >= rows) return 0;
            const int order = c.view->CompareRows(*c.view->m_Rows[std::size_t(a)], *c.view->m_Rows[std::size_t(b)], c.column);
            return c.ascending ? order : -order;
        },
        LPARAM(&context));
    ReindexRows();
}

// Brings each row's listIndex in line with the list. SetCell and SetLabel write to that index, so
// without this step after a sort they would change the wrong lines.
void CDisplayConversations::ReindexRows() {
    const int count = m_List.GetItemCount();
    for (int index = 0; index < count; ++index) {
        const LPARAM slot = m_List.GetItemData(index);
        if (slot >= 0 && slot < LPARAM(m_Rows.size())) m_Rows[std::size_t(slot)]->listIndex = index;
    }
}

// --- Columns -------------------------------------------------------------------------------------

void CDisplayConversations::SizeColumns(int width, bool storeFirst) {
    if (!m_Record || !m_List.m_hWnd) return;
    const int count = ColumnCount();
    std::vector<int>& widths = m_Record->m_ColumnWidths;
    if (int(widths.size()) != count) widths.resize(std::size_t(count), 0);
    // Must run before m_ListWidth changes, because the present pixel widths are shares of the old
    // width.
    if (storeFirst) StoreColumnWidths();
    const int usable = width - kListSlack;
    // A width of zero or less is stored as well. StoreColumnWidths then does nothing at the next
    // resize, so the shares from before the window collapsed are kept.
    m_ListWidth = usable;
    if (usable <= 0) return;
    for (int column = 0; column < count; ++column) {
        int percent = widths[std::size_t(column)];
        // A stored share outside 0-100 would give a negative or many times too wide column: it
        // counts as unset, an equal share.
        if (percent <= 0 || percent > 100) percent = (usable / count) * 100 / usable;
        m_List.SetColumnWidth(column, usable * percent / 100);
    }
}

void CDisplayConversations::StoreColumnWidths() {
    if (!m_Record || m_ListWidth <= 0 || !m_List.m_hWnd) return;
    const int count = ColumnCount();
    std::vector<int>& widths = m_Record->m_ColumnWidths;
    widths.assign(std::size_t(count), 0);
    int sum = 0;
    for (int column = 0; column < count; ++column) {
        widths[std::size_t(column)] = m_List.GetColumnWidth(column) * 100 / m_ListWidth;
        sum += widths[std::size_t(column)];
    }
    // Rounding and free space can leave less than 100 percent, and the rest is spread evenly.
    // Three columns of 100 in a width of 400 give 25 each; share is 25 / 3 = 8, making 33 each,
    // and the last column gets the remaining 1, for a sum of 100. A sum of 100 or more is left as
    // it is.
    if (sum >= 100 || count == 0) return;
    const int share = (100 - sum) / count;
    for (int& percent : widths)
        percent += share;
    widths.back() += 100 - sum - share * count;
}

// --- Window --------------------------------------------------------------------------------------

void CDisplayConversations::PlaceSplitter() {
    m_Splitter.Place(m_Client, m_Record ? m_Record->m_BarHeight : 10);
}

void CDisplayConversations::OnDraw(HDC dc) {
    GetClientRect(m_hWnd, &m_Client);
    if (!m_Built) return;
    // During a drag only the guide is drawn; charts and list keep their places until the button is
    // released.
    if (m_Splitter.IsDragging()) {
        m_Splitter.DrawGuide(dc, m_Client);
        return;
    }
    Layout(dc);
}

// Divides the client area from top to bottom into strip, main chart, splitter and list. The charts
// are drawn at every paint, but the list is moved and the splitter drawn only when m_LayoutNeeded
// is set.
void CDisplayConversations::Layout(HDC dc) {
    m_Splitter.KeepInside(m_Client);
    const RECT& splitter = m_Splitter.Rect();
    if (m_Strip) {
        m_Strip->SetPosition(m_Client.left, m_Client.top, m_Client.right, kStripHeight, true);
        m_Strip->DrawComponentList(dc, m_hWnd);
    }
    // With the splitter at or above the lower edge of the strip, there is no room for the main
    // chart and it is left out. ShownChartsBottom and PrintCharts use the same test, so the
    // printout matches the screen.
    if (m_Main && splitter.top > kStripHeight) {
        m_Main->SetPosition(m_Client.left, kStripHeight, m_Client.right, splitter.top, true);
        m_Main->DrawComponentList(dc, m_hWnd);
    }
    if (!m_LayoutNeeded) return;
    if (m_List.m_hWnd)
        MoveWindow(m_List.m_hWnd, m_Client.left, splitter.bottom + 1, m_Client.right - m_Client.left,
                          std::max(0, int(m_Client.bottom - splitter.bottom - 1)), TRUE);
    m_Splitter.Draw(dc);
    m_LayoutNeeded = false;
}

void CDisplayConversations::OnLButtonUp() {
    if (!m_Splitter.ButtonUp(m_List.m_hWnd)) return;
    // The new place goes into the record as a percentage. PlaceSplitter reads it at each change of
    // size, and would otherwise put the splitter back where it was before the drag.
    if (const std::optional<int> percent = m_Splitter.Percent(m_Client); percent && m_Record)
        m_Record->m_BarHeight = *percent;
    m_LayoutNeeded = true;
    Invalidate(TRUE);
}

BOOL CDisplayConversations::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND:
        // Repainting the background can wipe out the splitter, so it has to be drawn again. The
        // result of 1 tells Windows that the background is dealt with, which avoids a flash of
        // plain colour before the charts are drawn.
        m_LayoutNeeded = true;
        if (result) *result = 1;
        return TRUE;
    case WM_SIZE:
        GetClientRect(m_hWnd, &m_Client);
        PlaceSplitter();
        // Passes true so that columns the user has dragged keep their share of the new width.
        if (m_Built) SizeColumns(m_Client.right - m_Client.left, true);
        m_LayoutNeeded = true;
        Invalidate(FALSE);
        break;
    case WM_LBUTTONDOWN:
        if (m_Built) m_Splitter.ButtonDown(m_hWnd, m_List.m_hWnd, point);
        break;
    case WM_MOUSEMOVE:
        m_Splitter.MouseMove(m_hWnd, m_Client, point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp();
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(lParam);
        if (result) *result = 0;
        return TRUE;
    case WM_HELP:
        if (m_App) m_App->WinHelp(HelpId(), COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kListId && header->code == LVN_COLUMNCLICK) {
            SortByColumn(reinterpret_cast<const NM_LISTVIEW*>(header)->iSubItem);
            if (result) *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its child windows are destroyed, so the list can still
        // be asked for its column widths here.
        Destroy();
        break;
    default:
        break;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

void CDisplayConversations::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (activate && activateView == this && m_Doc) m_Doc->SetActiveTab(ActiveTab());
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CDisplayConversations::Destroy() {
    if (!m_Built) return;
    // Cleared first, so that updates or paints arriving during the teardown find the view closed,
    // and a second call returns at once.
    m_Built = false;
    CancelAction(true);
    for (auto* chart : {&m_Main, &m_Strip})
        if (*chart) {
            (*chart)->DeleteAllGroups();
            (*chart)->Reset();
            // Frees the chart object itself; the Reset call above is the chart's own method and
            // leaves the object in place.
            chart->reset();
        }
    // This pointer referred to a component of the main chart that has just been freed.
    m_MainDisplay = nullptr;
    if (m_ListWidth > 0) {
        // The widths are read from the live list window, so they must be stored and saved before
        // it is destroyed below.
        StoreColumnWidths();
        m_Doc->SaveColumnLayout(ColumnLayoutSet());
    }
    m_Rows.clear();
    m_List.DeleteAllItems();
    m_List.DestroyWindow();
}

// --- Updates -------------------------------------------------------------------------------------

void CDisplayConversations::OnUpdate(CView*, LPARAM hint, Object*) {
    if (!m_Built || m_Paused) return;
    switch (hint) {
    case CDisplayDoc::kHintTitle:
        // Clearing the stored labels makes SetLabel treat each one as changed, so it writes the
        // text and image to the list again.
        for (const auto& row : m_Rows)
            row->cells[0].clear();
        UpdateRows(hint, true);
        break;
    case CDisplayDoc::kHintReset:
        // Closed while action, rows and charts are replaced. If no new record comes back the view
        // stays closed, and OnDraw and OnUpdate return early.
        m_Built = false;
        CancelAction(false);
        ClearRows();
        RebuildCharts();
        m_Record = InstallAction(true);
        m_Built = m_Record != nullptr;
        Invalidate(FALSE);
        break;
    case CDisplayDoc::kHintLostFrames:
        // Only the Summary shows it.
        break;
    default:
        UpdateRows(hint, false);
        break;
    }
}

// Swaps the action for a new one and starts again without rows. The rows are cleared before
// RebuildCharts because they point into the charts it replaces.
void CDisplayConversations::Reinstall() {
    CancelAction(true);
    ClearRows();
    m_Record = InstallAction(true);
    RebuildCharts();
    Invalidate(FALSE);
}

// --- Commands ------------------------------------------------------------------------------------

void CDisplayConversations::OnContextMenu(LPARAM screen) {
    POINT at{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    // Both forms of the point are needed: TrackPopupMenu takes screen coordinates, while hit
    // testing starts from client coordinates.
    POINT client = at;
    ScreenToClient(m_hWnd, &client);
    // Kept beyond this call, since ClickedRow works from it and a menu command may run only after
    // the menu has closed.
    m_LastClick = client;
    HMENU popup = m_App ? GetSubMenu(m_App->GetContextMenu(), ContextPopup()) : nullptr;
    if (!popup || !m_Built || !PrepareContextMenu(popup, client)) {
        // Without a menu to show, the message gets its default handling.
        DefWindowProc(WM_CONTEXTMENU, WPARAM(m_hWnd), screen);
        return;
    }
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

// Finds the row under the last context-menu click. The point is mapped from the view to the list
// window, whose origin lies below the splitter. Gives null when the click hit no item.
CDisplayConversations::Row* CDisplayConversations::ClickedRow() {
    if (!m_List.m_hWnd) return nullptr;
    POINT point = m_LastClick;
    MapWindowPoints(m_hWnd, m_List.m_hWnd, &point, 1);
    const int index = m_List.HitTest(point);
    return const_cast<Row*>(RowAt(index));
}

void CDisplayConversations::OnShowPercent() {
    if (!m_Record) return;
    m_Record->m_ShowPercent = m_Record->m_ShowPercent > 0 ? 0 : 1;
    UpdateRows(0, true);
}

// Fills the dialog from the record and, if it was confirmed, applies the changes. Style, measure,
// type and view only alter how the data is shown; a new sample rate, item count or timeout also
// needs the action to be cancelled and installed again.
void CDisplayConversations::OnSettings() {
    if (!m_Record || !m_Doc) return;
    CDlg_DevConvSettings dialog(this);
    dialog.m_ChartStyle = m_Record->m_ChartStyle;
    dialog.m_TrafficMeasure = m_Record->m_TrafficMeasure;
    dialog.m_TrafficType = m_Record->m_TrafficType;
    dialog.m_TrafficView = m_Record->m_TrafficView;
    dialog.m_SampleRate = m_Record->m_SampleRate;
    dialog.m_TimeoutMinutes = m_Record->m_DataTimeout;
    dialog.m_Items = m_Record->m_DataItems;
    dialog.m_Title = ResourceString(IDS_SETTINGS_TITLE) + ": " + m_Doc->GetObjectName();
    dialog.DoModal();
    // The decision rests on the flag the dialog sets, not on the result of DoModal.
    if (!dialog.m_Validated) return;
    m_Built = false;
    // The comparison has to come before the record takes over the new values, after which both
    // sides would be equal.
    const bool reinstall = dialog.m_SampleRate != m_Record->m_SampleRate || dialog.m_Items != m_Record->m_DataItems ||
                           dialog.m_TimeoutMinutes != m_Record->m_DataTimeout;
    if (reinstall) CancelAction(true);
    ClearRows();
    m_Record->m_ChartStyle = dialog.m_ChartStyle;
    m_Record->m_TrafficMeasure = dialog.m_TrafficMeasure;
    m_Record->m_TrafficType = dialog.m_TrafficType;
    m_Record->m_TrafficView = dialog.m_TrafficView;
    m_Record->m_SampleRate = dialog.m_SampleRate;
    m_Record->m_DataTimeout = dialog.m_TimeoutMinutes;
    m_Record->m_DataItems = dialog.m_Items;
    // Runs after the copy because it reads the new chart style from the record.
    RebuildCharts();
    if (reinstall) m_Record = InstallAction(true);
    m_Built = true;
    // Confirming the dialog also resumes a paused view, as OnUpdate ignores all hints while
    // m_Paused is set.
    m_Paused = false;
    m_LayoutNeeded = true;
    m_Doc->SaveViewSettings();
    // The rows come back from what the document holds now.
    UpdateRows(0, true);
    Invalidate(TRUE);
}

// --- Printing ------------------------------------------------------------------------------------

BOOL CDisplayConversations::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

// Works out how many rows fit on each page and how many pages that takes. OnPrint uses these
// figures to find the first row of a page, so both must measure the page in the same way.
void CDisplayConversations::OnBeginPrinting(HDC dc, CPrintInfo* info) {
    GetClientRect(m_hWnd, &m_Client);
    const PrintedPage page(dc);
    m_LineHeight = page.Line();
    // The first page holds the charts, then the column titles and rows; later pages the titles
    // and rows under their header.
    m_FirstPageRows = std::max((page.Height() - PrintedChartsPlace(page).bottom - 2 * m_LineHeight) / m_LineHeight, 0);
    m_RowsPerPage = page.LinesFrom(page.Top() + m_LineHeight);
    const int rows = m_List.m_hWnd ? m_List.GetItemCount() : 0;
    const int later = std::max(rows - m_FirstPageRows, 0);
    // Rounds up, so a part-filled last page counts. For 100 rows with 28 on the first page and 55
    // on the others, 72 remain and 1 + (72 + 54) / 55 gives 3 pages.
    m_PageCount = 1 + (later + m_RowsPerPage - 1) / m_RowsPerPage;
    info->SetMaxPage(UINT(m_PageCount));
}

RECT CDisplayConversations::PrintedChartsPlace(const PrintedPage& page) const {
    const int shownHeight = ShownChartsBottom() - m_Client.top;
    // Without charts the place has no height, so the titles and rows move up to the top of the
    // page.
    if (shownHeight <= 0) return {0, page.Top(), page.Width(), page.Top()};
    // As wide as the page, as high as that gives their shape on the screen, in half the page at most.
    const RECT room{0, page.Top(), page.Width(), page.Top() + (page.Height() - page.Top()) / 2};
    return PrintedPage::FitProportions(room, m_Client.right - m_Client.left, shownHeight);
}

int CDisplayConversations::ShownChartsBottom() const {
    if (m_Main && m_Splitter.Rect().top > kStripHeight) return m_Splitter.Rect().top;
    return m_Strip ? kStripHeight : m_Client.top;
}

void CDisplayConversations::PrintCharts(HDC dc, const RECT& place) {
    const int shownHeight = ShownChartsBottom() - m_Client.top;
    if (shownHeight <= 0 || place.bottom <= place.top) return;
    // The strip keeps its share of the height above the main chart.
    const int stripBottom = place.top + int(std::int64_t(place.bottom - place.top) * kStripHeight / shownHeight);
    if (m_Strip) PrintChart(*m_Strip, dc, m_hWnd, {place.left, place.top, place.right, std::min(stripBottom, int(place.bottom))});
    if (m_Main && m_Splitter.Rect().top > kStripHeight) PrintChart(*m_Main, dc, m_hWnd, {place.left, stripBottom, place.right, place.bottom});
}

void CDisplayConversations::OnPrint(HDC dc, CPrintInfo* info) {
    if (!m_Record || !m_List.m_hWnd) return;
    GetClientRect(m_hWnd, &m_Client);
    // Passing true brings the record up to date with the columns on the screen, so the printed
    // widths below follow what the user has dragged.
    SizeColumns(m_Client.right - m_Client.left, true);
    const PrintedPage page(dc);
    const int number = int(info->m_nCurPage);
    const char* measure = m_Record->m_TrafficType == 1 ? "Bytes" : "Packets";
    char head[512];
    std::snprintf(head, sizeof head, "%s (%s) - Page %d of %d, ", m_Doc ? m_Doc->GetObjectName().c_str() : "",
                  measure, number, m_PageCount);
    page.Header(head + OleDateTime::GetCurrentTime().Format(kPrintTimeFormat));
    int titles = page.Top();
    // With 28 rows on the first page and 55 on the others, page 2 starts at row 28 and page 3 at
    // row 83. The formula does not hold for page 1, which sets its own start and count below.
    int first = m_FirstPageRows + (number - 2) * m_RowsPerPage;
    int count = m_RowsPerPage;
    if (number == 1) {
        const RECT charts = PrintedChartsPlace(page);
        PrintCharts(dc, charts);
        titles = charts.bottom + page.Line();
        first = 0;
        count = m_FirstPageRows;
    }
    std::vector<int> percents(m_Record->m_ColumnWidths.begin(), m_Record->m_ColumnWidths.end());
    // Works on a copy brought to one entry per column, so a record with too few or too many widths
    // does no harm and is not changed.
    percents.resize(std::size_t(ColumnCount()), 0);
    const std::vector<int> widths = PrintedPage::FitColumns(
        percents, page.Width(), page.TitleWidths([this](int column) { return ColumnTitle(column); }, ColumnCount()));
    page.Cells(titles, 0, widths, 0, [this](int column) { return ColumnTitle(column); });
    // Each row behind the swatch of its colour in the charts, as the list shows it.
    const int rows = m_List.GetItemCount();
    const int line = page.Line();
    // Walks the list by position, so the printout keeps the order of the last sort. It stops at
    // the end of the list or when the page is full.
    for (int index = first, y = titles + line; index < rows && index < first + count; ++index, y += line) {
        if (const LPARAM slot = m_List.GetItemData(index); slot >= 0 && slot < LPARAM(m_Rows.size())) {
            // The colour follows the slot and not the printed position, which keeps it equal to
            // the row's colour in the charts after sorting.
            HBRUSH swatch = CreateSolidBrush(PaletteColour(int(slot)));
            const RECT square{0, y, line, y + line};
            FillRect(dc, &square, swatch);
            DeleteObject(swatch);
        }
        // The swatch is a square with sides of one line height, so line + 2 leaves two units
        // between it and the text.
        page.Cells(y, 0, widths, line + 2, [this, index](int column) { return m_List.GetItemText(index, column); });
    }
}

} // namespace vq
