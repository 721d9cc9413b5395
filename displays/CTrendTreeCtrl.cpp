/*
 * Shows a trend view's hosts and packet size classes as a tree, with figures beside each row and
 * icons matching the plotted series. CreateTree comes first, then SetupColumns, which adds the
 * columns and images and makes the fixed rows that hosts and sizes hang under. Each added row
 * points to a sum owned elsewhere; the refresh methods copy its figures into the row's cells, and
 * the display callbacks hand those out during painting. ResetRows drops the host rows, which must
 * happen before their sums go away.
 */
#include "displays/CTrendTreeCtrl.h"

#include "displays/CDisplayTrend.h"
#include "displays/TrendSeries.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/SystemColours.h"
#include "shell/CDisplayDoc.h"
#include "shell/ShellTexts.h"
#include "shell/res/SummaryIds.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cstring>

namespace vq {
namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
constexpr unsigned kTitles[CTrendTreeCtrl::kColumns] = {IDS_TREND_COLUMN_ITEM, IDS_TREND_COLUMN_CURRENT,
                                                        IDS_TREND_COLUMN_TOTAL, IDS_SUMMARY_BLANK};
// Parts of the width, label column first. They add up to 1, and the last column gets none.
constexpr double kShares[CTrendTreeCtrl::kColumns] = {0.6, 0.2, 0.2, 0.0};
// What the frames around the control take of the width.
constexpr int kFrameAllowance = 6;
constexpr int kImageSize = 16;
constexpr int kImageCount = 49;
constexpr COLORREF kImageMask = RGB(255, 255, 255);
constexpr int kPaletteSize = 16;
// The last active test's time holds this value until a test has answered.
constexpr double kNullDate = 2.0;

} // namespace

CTrendTreeCtrl::CTrendTreeCtrl(CDisplayTrend& view)
    : m_View(view), m_TestTimeFormat(ResourceString(IDS_SUMMARY_TEST_TIME)) {}

CTrendTreeCtrl::~CTrendTreeCtrl() = default;

// Without a trend record the type reads as 1; the icon choices here only ask whether it is 2.
int CTrendTreeCtrl::DataType() const { return m_View.GetTrend() ? m_View.GetTrend()->m_DataType : 1; }

int CTrendTreeCtrl::RootImage() const { return m_View.IsNetwork() ? kNetworkImage : kDeviceImage; }

BOOL CTrendTreeCtrl::CreateTree() {
    RECT client{};
    GetClientRect(m_View.m_hWnd, &client);
    return Create(kTreeStyle, TreeExColumnHeader, client, &m_View, kControlId);
}

// Column 0 already exists in the control and is given a title and a width, while the others are
// added. The control is shown and the fixed rows are made only when columns and images are in
// place.
void CTrendTreeCtrl::SetupColumns() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    SetColumnWidth(0, int(width * kShares[0]));
    LV_COLUMN first{};
    first.mask = LVCF_TEXT;
    // Kept in a local because the column structure holds just a pointer to the characters, which
    // must last through SetColumn.
    const std::string title = GetColumnTitle(0);
    first.pszText = const_cast<char*>(title.c_str());
    SetColumn(0, first, FALSE);
    for (int column = 1; column < kColumns; ++column)
        AddColumn(GetColumnTitle(column).c_str(), LVCFMT_RIGHT, int(width * kShares[column]), -1, -1);
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageCount, 0);
    if (HBITMAP strip = LoadBitmap(IDB_TREND_LEGEND)) {
        m_Images.Add(strip, kImageMask);
        DeleteObject(strip);
    }
    for (int type : {TVSIL_NORMAL, TVSIL_STATE, LVSIL_SMALL})
        SetImageList(&m_Images, type);
    ShowWindow(m_hWnd, SW_SHOW);
    CreateRoots();
}

void CTrendTreeCtrl::CreateRoots() {
    CDisplayDoc* doc = m_View.GetDisplayDocument();
    m_Root = AddRow(TVI_ROOT, nullptr, doc ? doc->GetObjectName() : std::string(), RootImage()).item;
    m_Devices = AddRow(m_Root, nullptr, ResourceString(IDS_TREND_DEVICES), kDevicesImage).item;
    m_Sizes = AddRow(m_Root, nullptr, ResourceString(IDS_TREND_SIZES), kSizesImage).item;
    // Decided once, when the roots are made. Without an active test m_ActiveTest has no item, and
    // RefreshHostRows skips that row.
    if (m_View.GetTrend() && m_View.GetTrend()->m_HasActiveTest)
        m_ActiveTest = AddRow(m_Root, nullptr, ResourceString(IDS_TREND_ACTIVE_TEST), kActiveTestImage).item;
    // Until this is set, adding and refreshing do nothing and the callbacks return empty text, so
    // m_Devices and m_Sizes are valid wherever it is tested.
    m_RootsMade = true;
    m_DevicesOpen = true;
    Expand(m_Root, TVE_EXPAND);
}

// The item stores the row's address, which stays put as the owning vectors grow. A null sum marks
// a fixed row; with a sum, the parent decides between hosts and sizes, so m_Devices must be set
// before the first host is added.
CTrendTreeCtrl::Row& CTrendTreeCtrl::AddRow(HTREEITEM parent, CTrendDataSum* sum, const std::string& label, int image) {
    auto row = std::make_unique<Row>();
    row->sum = sum;
    row->cells[0].SetText(label);
    constexpr UINT mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    row->item = InsertItem(mask, LPSTR_TEXTCALLBACK, image, image, 0, 0, LPARAM(row.get()), parent, TVI_LAST);
    auto& rows = !sum ? m_FixedRows : parent == m_Devices ? m_HostRows : m_SizeRows;
    rows.push_back(std::move(row));
    return *rows.back();
}

// A call before the roots exist is dropped and not remembered. The map entry lets SetHostRowIcon
// find the row without a search through the list.
void CTrendTreeCtrl::AddHostRow(CTrendDataSum& sum) {
    if (!m_RootsMade) return;
    Row& row = AddRow(m_Devices, &sum, sum.m_Label, kBlankImage);
    m_HostRowOfSum[&sum] = &row;
    // A row without children cannot be open: "Devices" opens with its first host, unless the
    // user had closed it.
    if (m_HostRows.size() == 1 && m_DevicesOpen) Expand(m_Devices, TVE_EXPAND);
    SetRowIcon(row);
}

void CTrendTreeCtrl::AddSizeRow(CTrendDataSum& sum, int sizeClass) {
    if (!m_RootsMade) return;
    AddRow(m_Sizes, &sum, sum.m_Label, SizeImage(sizeClass)).sizeClass = sizeClass;
}

// Classes 0 and 1 have images of their own. From class 2 on, data type 2 counts from image 0 and
// the other types from image 40: class 5 gives 3 or 43.
int CTrendTreeCtrl::SizeImage(int sizeClass) const {
    if (sizeClass == 0) return kTotalPacketsImage;
    if (sizeClass == 1) return kBroadcastImage;
    return DataType() == 2 ? sizeClass - 2 : sizeClass + 38;
}

void CTrendTreeCtrl::SetHostRowIcon(const CTrendDataSum& sum) {
    const auto found = m_HostRowOfSum.find(&sum);
    if (found != m_HostRowOfSum.end()) SetRowIcon(*found->second);
}

// For host rows only, as it reads the sum without a test. A plotted host takes one of the first 16
// images by its id, so id 18 shows image 2 and shares it with id 2. With data type 2 hosts stay
// blank, for the size rows use those images.
void CTrendTreeCtrl::SetRowIcon(const Row& row) {
    const CTrendDataSum& sum = *row.sum;
    const int image = DataType() != 2 && sum.m_Plotted ? sum.m_Id % kPaletteSize : kBlankImage;
    SetItemImage(row.item, image, image);
}

CTrendTreeCtrl::Row* CTrendTreeCtrl::FindRow(HTREEITEM item) const {
    return item ? reinterpret_cast<Row*>(GetItemData(item)) : nullptr;
}

void CTrendTreeCtrl::Fill(Row& row) const {
    row.cells[0].SetText(row.sum->m_Label);
    row.cells[1].SetNumber(row.sum->m_Accumulated);
    row.cells[2].SetNumber(row.sum->m_Current);
}

// Copies the sums into the host rows and adds them up on the way, so the "Devices" row always
// matches the rows below it.
void CTrendTreeCtrl::RefreshHostRows() {
    if (!m_RootsMade) return;
    double accumulated = 0;
    double current = 0;
    for (const auto& row : m_HostRows) {
        Fill(*row);
        SetRowIcon(*row);
        accumulated += row->sum->m_Accumulated;
        current += row->sum->m_Current;
    }
    Row& devices = *FindRow(m_Devices);
    devices.cells[1].SetNumber(accumulated);
    devices.cells[2].SetNumber(current);
    const TrendRecord* trend = m_View.GetTrend();
    // FindRow turns a missing item into null, which covers a tree made without the active test
    // row.
    Row* test = FindRow(m_ActiveTest);
    if (!test || !trend) return;
    if (trend->m_LastTestTime.Value() == kNullDate) {
        test->cells[1].Clear();
        test->cells[2].Clear();
        return;
    }
    char roundTrip[32];
    std::snprintf(roundTrip, sizeof roundTrip, "%i MSec", int(trend->m_LastTestRoundTrip));
    test->cells[1].SetText(roundTrip);
    test->cells[2].SetText(trend->m_LastTestTime.Format(m_TestTimeFormat.c_str()));
}

// Ends by invalidating the whole control, which RefreshHostRows does not do itself.
void CTrendTreeCtrl::RefreshSizeRows() {
    if (!m_RootsMade) return;
    for (const auto& row : m_SizeRows)
        Fill(*row);
    Invalidate(TRUE);
}

void CTrendTreeCtrl::ResetRows() {
    // Remembered for AddHostRow, which opens the group again with the next first host. With no
    // hosts the childless row would read as closed and wrongly overwrite the user's choice.
    if (!m_HostRows.empty()) m_DevicesOpen = IsExpanded(m_Devices);
    // Last first: only the few size rows sit below the one that goes, so each deletion moves little.
    for (auto row = m_HostRows.rbegin(); row != m_HostRows.rend(); ++row)
        DeleteItem((*row)->item);
    // The rows go only after their items are deleted, as the items still point to them. The map is
    // emptied with them, since it holds the same addresses.
    m_HostRows.clear();
    m_HostRowOfSum.clear();
    for (const auto& row : m_SizeRows) {
        const int image = SizeImage(row->sizeClass);
        SetItemImage(row->item, image, image);
    }
}

// Sets the icons again from the current view and data type; texts and rows stay as they are.
void CTrendTreeCtrl::RefreshIcons() {
    if (!m_RootsMade) return;
    SetItemImage(m_Root, RootImage(), RootImage());
    SetItemImage(m_Devices, kDevicesImage, kDevicesImage);
    SetItemImage(m_Sizes, kSizesImage, kSizesImage);
    for (const auto& row : m_SizeRows) {
        const int j = row->sizeClass;
        const int image = j == 1 ? kBroadcastImage : j >= 2 && DataType() == 2 ? j - 2 : kBlankImage;
        SetItemImage(row->item, image, image);
    }
    for (const auto& row : m_HostRows)
        SetRowIcon(*row);
}

// Gives a sum for host rows only: a size row has a class of 0 or more, and a fixed row has no sum.
CTrendDataSum* CTrendTreeCtrl::GetSelectedSum() {
    const Row* row = FindRow(GetFirstSelectedItem());
    return row && row->sizeClass < 0 ? row->sum : nullptr;
}

HTREEITEM CTrendTreeCtrl::FindHostRow(const std::string& label) const {
    for (const auto& row : m_HostRows)
        if (row->sum->m_Label == label) return row->item;
    return nullptr;
}

void CTrendTreeCtrl::ResizeColumns(int cx) {
    // The rows soon outgrow the pane: room is kept for the vertical scroll bar, so that the last
    // column is not cut when it comes, nor do the columns move.
    const int room = std::max(cx - kFrameAllowance - GetSystemMetrics(SM_CXVSCROLL), 0);
    // With 500 pixels of room the columns get 300, 100, 100 and 0. A pane narrower than the
    // allowances gives zero widths, not negative ones.
    for (int column = 0; column < kColumns; ++column)
        SetColumnWidth(column, int(room * kShares[column]));
    Invalidate(FALSE);
}

// Numbers the hosts first and the sizes after them, leaving out the fixed rows: with 3 hosts, row
// 4 is the second size row.
std::string CTrendTreeCtrl::GetCellText(int row, int column) const {
    if (column < 0 || column >= kColumns || row < 0) return {};
    const auto index = std::size_t(row);
    if (index < m_HostRows.size()) return m_HostRows[index]->cells[std::size_t(column)].Get();
    const std::size_t size = index - m_HostRows.size();
    return size < m_SizeRows.size() ? m_SizeRows[size]->cells[std::size_t(column)].Get() : std::string();
}

std::string CTrendTreeCtrl::GetItemCell(HTREEITEM item, int column) const {
    const Row* row = FindRow(item);
    return row && column >= 0 && column < kColumns ? row->cells[std::size_t(column)].Get() : std::string();
}

std::string CTrendTreeCtrl::GetColumnTitle(int column) {
    return column >= 0 && column < kColumns ? ResourceString(kTitles[column]) : std::string();
}

// A null row or a column out of range writes an empty text, so callers need not test either.
// Longer text is cut to fit, and the last byte is set because strncpy may leave it without a
// terminator.
void CTrendTreeCtrl::CopyText(const Row* row, int column, char* text, int capacity) const {
    if (!text || capacity <= 0) return;
    const std::string& cell = row && column >= 0 && column < kColumns ? row->cells[std::size_t(column)].Get() : "";
    std::strncpy(text, cell.c_str(), std::size_t(capacity) - 1);
    text[capacity - 1] = '\0';
}

void CTrendTreeCtrl::NotifyTreeGetDispInfo(TVITEM* record) {
    if (!(record->mask & TVIF_TEXT)) return;
    CopyText(m_RootsMade ? FindRow(record->hItem) : nullptr, 0, record->pszText, record->cchTextMax);
}

void CTrendTreeCtrl::NotifyGetDispInfo(LV_ITEM* record) {
    // Column 0 is answered through NotifyTreeGetDispInfo; it and requests without text go on to
    // the base class.
    if (record->iSubItem <= 0 || !(record->mask & LVIF_TEXT)) return TkTreeCtrl::NotifyGetDispInfo(record);
    const TreeItemNode* node = NodeOfRow(record->iItem);
    const Row* row = m_RootsMade && node ? reinterpret_cast<const Row*>(node->item.lParam) : nullptr;
    CopyText(row, record->iSubItem, record->pszText, record->cchTextMax);
}

} // namespace vq
