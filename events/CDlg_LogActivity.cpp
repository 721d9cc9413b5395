/*
 * Shows the event log's transactions in a list that can be sorted and printed. Each row's item
 * data is the address of the log's own LogTransaction, by which rows are sorted and found again
 * for removal. OnInitDialog fills the list and then registers the window with the log, which from
 * there on reports additions and removals; each report also refreshes the numbers above the list.
 * OnCancel undoes the links to the host and the log before the window is destroyed. As the object
 * deletes itself, it must be created with new.
 */
#include "events/CDlg_LogActivity.h"

#include "config/CCfgEvent.h"
#include "config/CCfgOstrelix.h"
#include "events/CTextPrint.h"
#include "events/LogDoc.h"
#include "events/LogWindowHost.h"
#include "events/SystemEventInfo.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ListColumns.h"
#include "platform/gui/WindowSystem.h"
#include "model/EventInfo.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace vq {

bool CDlg_LogActivity::s_SortAscending = false;

namespace {

constexpr UINT kTemplateId = 349;
constexpr UINT kIconId = 493;
constexpr int kIconSize = 16;
constexpr int kMinimumBand = 20;
constexpr const char* kTitles[] = {"Object Name", "Event", "Time", "Action"};
// Percentages of the list's width, adding up to 100. The column order here and in the titles is
// also the one that InsertRow and Compare use by number.
constexpr int kWidthPercent[] = {25, 20, 30, 25};
constexpr const char* kTimeFormat = "%a %d %b %H:%M";

// Device and network transactions are named by their type, system ones by their code with any
// message added after a space; other kinds leave the cell empty.
std::string EventText(const LogTransaction& transaction) {
    if (transaction.m_Kind == EventInfo::kDevice || transaction.m_Kind == EventInfo::kNetwork)
        return GetEventTypeName(transaction.m_Type);
    if (transaction.m_Kind != EventInfo::kSystem) return {};
    std::string text = SystemEventText(transaction.m_Code);
    if (!transaction.m_Message.empty()) text += " " + transaction.m_Message;
    return text;
}

// Needs nothing but operator< of the type, and yields -1, 0 or 1 as a list's compare function
// should.
template <class T> int Order(const T& first, const T& second) {
    return first < second ? -1 : second < first ? 1 : 0;
}

} // namespace

CDlg_LogActivity::CDlg_LogActivity(LogDoc* log) : CDialog(kTemplateId, nullptr), m_Log(log) {}

CDlg_LogActivity::~CDlg_LogActivity() {
    if (m_Icon) DestroyIcon(m_Icon);
}

bool CDlg_LogActivity::Open() {
    if (!Create(kTemplateId, nullptr)) {
        delete this;
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CDlg_LogActivity::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    RECT area = client;
    // A fifth of the height stays free above the list, but at least 20: a height of 300 puts the
    // list at 60, while 80 would give 16 and so gets 20.
    area.top = std::max(int(client.bottom) / 5, kMinimumBand);
    m_List.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, area, this, kListId);
    // Shares of the room inside the border that a vertical scroll bar leaves.
    const int width = ColumnRoom(m_List.m_hWnd);
    for (int column = 0; column < 4; ++column) {
        // Division rounds down, so the columns together never exceed the room: 400 gives 100, 80,
        // 120 and 100. The widths are appended, so this must run once per object.
        m_ShareWidths.push_back(width * kWidthPercent[column] / 100);
        m_List.InsertColumn(column, kTitles[column], LVCFMT_LEFT, m_ShareWidths.back());
    }
    m_Icon = LoadIcon(kIconId, kIconSize, kIconSize);
    if (m_Icon) {
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_Icon));
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_Icon));
    }
    m_Filling = true;
    if (m_Log) {
        const auto& transactions = m_Log->GetTransactions();
        // Each goes in at the top, so the oldest ends up first.
        for (const LogTransaction& transaction : transactions)
            InsertRow(transaction);
        m_EntryCount = int(transactions.size());
    }
    const LogWindowHost* host = GetLogWindowHost();
    const CCfgOstrelix* root = host ? host->GetRootRecord() : nullptr;
    // Stays 0 when there is no host or no root record.
    m_MaxEntries = root ? root->GetEventEntries() : 0;
    m_Filling = false;
    m_List.FitColumnsToTexts(m_ShareWidths);
    // Registered after the fill, so the log reports only changes to the rows already shown.
    if (m_Log) m_Log->SetActivityDialog(this);
    ShowNumbers();
    // From here on WM_SIZE may move the list; sizes that arrive during set-up are left to CDialog
    // alone.
    m_Ready = true;
    return TRUE;
}

void CDlg_LogActivity::InsertRow(const LogTransaction& transaction) {
    const int row = m_List.InsertItem(0, transaction.m_ObjectName.c_str());
    if (row < 0) return;
    // The row keeps the address, not a copy, so the caller must pass the log's own object, and
    // that object must stay in place for as long as the row exists.
    m_List.SetItemData(row, LPARAM(&transaction));
    m_List.SetItemText(row, 1, EventText(transaction).c_str());
    m_List.SetItemText(row, 2, transaction.m_Time.Format(kTimeFormat).c_str());
    m_List.SetItemText(row, 3, TransactionActionName(transaction.m_Action));
}

void CDlg_LogActivity::ShowNumbers() {
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kEntryCountId)), std::to_string(m_EntryCount).c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kMaxEntriesId)), std::to_string(m_MaxEntries).c_str());
}

// The new row goes to the top whatever the sort order; it takes its sorted place at the next click
// on a heading.
void CDlg_LogActivity::OnTransactionAdded(const LogTransaction& transaction) {
    InsertRow(transaction);
    m_List.FitColumnsToTexts(m_ShareWidths);
    m_EntryCount = m_List.GetItemCount();
    ShowNumbers();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Finds the row by the transaction's address without reading the transaction. The row has to go
// before the object does, or a later sort would read freed memory. A transaction without a row
// changes nothing but the refreshed numbers.
void CDlg_LogActivity::OnTransactionRemoved(const LogTransaction& transaction) {
    LV_FINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = LPARAM(&transaction);
    if (const int row = m_List.FindItem(&find); row >= 0) m_List.DeleteItem(row);
    m_EntryCount = m_List.GetItemCount();
    ShowNumbers();
}

int CDlg_LogActivity::Compare(LPARAM first, LPARAM second, LPARAM dialog) {
    const auto& a = *reinterpret_cast<const LogTransaction*>(first);
    const auto& b = *reinterpret_cast<const LogTransaction*>(second);
    int order = 0;
    switch (reinterpret_cast<const CDlg_LogActivity*>(dialog)->m_SortColumn) {
    case 0:
        order = ::strcasecmp(a.m_ObjectName.c_str(), b.m_ObjectName.c_str());
        break;
    case 1:
        // Orders by the type's value, not by the text the column shows.
        order = Order(a.m_Type, b.m_Type);
        break;
    case 2:
        order = Order(a.m_Time, b.m_Time);
        break;
    case 3:
        order = Order(a.m_Action, b.m_Action);
        break;
    default:
        return 0;
    }
    // The columns are compared in ascending order above; swapping the sign gives the descending
    // one.
    return s_SortAscending ? order : -order;
}

// A second click on the same column turns the direction, while another column keeps it. With the
// flag clear, the first click on column 0 sorts descending, the next ascending, and a click on
// column 2 then sorts ascending as well. m_SortColumn must be set before the sort, since Compare
// reads it through the dialog pointer.
void CDlg_LogActivity::SortByColumn(int column) {
    if (column < 0 || column > 3) return;
    if (column == m_SortColumn) s_SortAscending = !s_SortAscending;
    m_SortColumn = column;
    m_List.SortItems(&CDlg_LogActivity::Compare, LPARAM(this));
}

BOOL CDlg_LogActivity::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SIZE && m_Ready && m_List.m_hWnd) {
        // The height is held at zero or above: a client height of 15 would otherwise give -5.
        MoveWindow(m_List.m_hWnd, 0, kMinimumBand, LOWORD(lParam), std::max(int(HIWORD(lParam)) - kMinimumBand, 0), TRUE);
    } else if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kListId && header->code == LVN_COLUMNCLICK) {
            SortByColumn(reinterpret_cast<const NM_LISTVIEW*>(header)->iSubItem);
            *result = 0;
            return TRUE;
        }
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDlg_LogActivity::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kPrintId && HIWORD(wParam) == BN_CLICKED) {
        Print();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlg_LogActivity::Print() {
    CTextPrint printer;
    if (!printer.OpenPrinter(m_hWnd)) return;
    printer.SetColumns(int(std::size(kTitles)));
    for (const char* heading : kTitles)
        printer.AddQuotedColumn(heading);
    printer.PrintBlankLines(1);
    // Cells are read from the list itself, so the printout has the rows in their present sort
    // order and with the texts shown.
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        for (int column = 0; column < int(std::size(kTitles)); ++column)
            printer.AddColumn(m_List.GetItemText(row, column));
    printer.EndPrint();
}

void CDlg_LogActivity::OnCancel() {
    if (LogWindowHost* host = GetLogWindowHost()) host->ForgetLogActivity();
    if (m_Log) m_Log->ClearActivityDialog();
    m_List.DestroyWindow();
    // Comes last: it leads to PostNcDestroy, which deletes this object, so no member may be used
    // afterwards.
    DestroyWindow();
}

void CDlg_LogActivity::PostNcDestroy() {
    delete this;
}

} // namespace vq
