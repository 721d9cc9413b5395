/*
 * Shows the scheduled active tests in a list, one row per test, and follows the manager thread
 * through posted messages that add, update, remove or clear rows. Each row's item data points to a
 * record in m_Tests, which also holds the latest result; sorting compares these records, not the
 * texts on screen. Updates and removals find their row by device name. A row must therefore go
 * before its record does. Closing tells the manager to stop posting, destroys the window and with
 * it deletes the object.
 */
#include "events/CDlg_ActiveTestMonitor.h"

#include "events/ActiveTestInfo.h"
#include "events/ActiveTestResult.h"
#include "events/CTextPrint.h"
#include "events/LogWindowHost.h"
#include "events/ResourceText.h"
#include "platform/core/Format.h"
#include "platform/gui/Icon.h"
#include "platform/gui/OwningPost.h"
#include "platform/thread/QueueRegistry.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"

#include <algorithm>
#include <strings.h>

namespace vq {

// Static, so the direction is shared by all monitor windows and outlasts them; it starts as
// descending.
bool CDlg_ActiveTestMonitor::s_SortAscending = false;

namespace {

// Counts the objects from constructor to destructor, whether or not they have a window. It is a
// plain int, so they must be made and deleted on one thread.
int objects = 0;

constexpr int kIconSize = 16;
// The least height of the strip above the list, whatever the window's size.
constexpr int kMinimumBand = 20;
// The fifth of March at 14:07 shows as "05-Mar - 14:07".
constexpr const char* kTimeFormat = "%d-%b - %H:%M";
constexpr const char* kIntervalFormat = " %H:%M";
constexpr unsigned kNoResponseText = 94;

struct ColumnSpec {
    unsigned text;
    const char* fallback;
    int percent;
    int format;
};
// The entries must stand in the order of the column constants, since the index here is the list's
// column number. The percentages add up to 100.
constexpr ColumnSpec kColumnSpecs[CDlg_ActiveTestMonitor::kColumns] = {
    {109, "Device", 20, LVCFMT_CENTER}, {89, " Freq.", 15, LVCFMT_LEFT},      {93, "Next Test", 20, LVCFMT_LEFT},
    {90, "Last Test", 20, LVCFMT_LEFT}, {91, "Last Result", 25, LVCFMT_LEFT},
};

std::string Heading(int column) {
    return ResourceText(kColumnSpecs[column].text, kColumnSpecs[column].fallback);
}

std::string NoResponse() {
    return ResourceText(kNoResponseText, "No Response");
}

// What the "Last Result" column shows of a result that is no round trip.
std::string Unanswered(int status) {
    // Statuses other than a refusal, kNone and kNotTested among them, read as no response.
    return status == ActiveTestResult::kRefused ? "Not permitted" : NoResponse();
}

// Gives -1, 0 or 1 and needs no operator but "less than", so it serves times, spans, numbers and
// flags alike.
template <class T> int Order(const T& first, const T& second) {
    return first < second ? -1 : second < first ? 1 : 0;
}

bool IsValid(const OleDateTime& time) {
    return time.GetStatus() == OleDateTime::valid;
}

// A missing time counts as the smaller; two missing ones are equal.
int OrderTimes(const OleDateTime& first, const OleDateTime& second) {
    // Compares the two validity flags when a time is missing: false is less than true, so a
    // missing first time against a valid second one gives -1.
    if (!IsValid(first) || !IsValid(second)) return Order(IsValid(first), IsValid(second));
    return Order(first, second);
}

// Answered tests come first, by round trip; those without an answer are equal among themselves.
int OrderResults(const ActiveTestResult& first, const ActiveTestResult& second) {
    const bool firstAnswered = first.m_Status == ActiveTestResult::kAnswered;
    const bool secondAnswered = second.m_Status == ActiveTestResult::kAnswered;
    // The flags are passed in swapped order to put answered tests first: answered against
    // unanswered becomes Order(false, true), which is -1. Two unanswered ones give 0.
    if (!firstAnswered || !secondAnswered) return Order(secondAnswered, firstAnswered);
    return Order(first.m_RoundTrip, second.m_RoundTrip);
}

} // namespace

CDlg_ActiveTestMonitor::CDlg_ActiveTestMonitor(ThreadId manager) : CDialog(kTemplateId, nullptr), m_Manager(manager) {
    ++objects;
}

CDlg_ActiveTestMonitor::~CDlg_ActiveTestMonitor() {
    m_List.Detach();
    if (m_Icon) DestroyIcon(m_Icon);
    --objects;
}

int CDlg_ActiveTestMonitor::Count() {
    return objects;
}

// Deletes the object when the window cannot be made, so it must come from new and must not be used
// after false.
bool CDlg_ActiveTestMonitor::Open() {
    if (!Create(kTemplateId, nullptr)) {
        delete this;
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CDlg_ActiveTestMonitor::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    m_RowCount = 0;
    RECT area{};
    GetClientRect(m_hWnd, &area);
    // The strip above the list is a fifth of the client height but at least 20: a height of 300
    // gives 60, while 80 would give 16 and gets 20. It is fixed here and kept on later resizes.
    m_Band = std::max(int(area.bottom) / 5, kMinimumBand);
    area.top = m_Band;
    m_List.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, area, this, kListId);
    // Column widths are shares of the width at opening: 500 pixels give 100, 75, 100, 100 and 125.
    const int width = area.right - area.left;
    for (int column = 0; column < kColumns; ++column)
        m_List.InsertColumn(column, Heading(column).c_str(), kColumnSpecs[column].format,
                            width * kColumnSpecs[column].percent / 100);
    m_Icon = LoadIcon(kIconId, kIconSize, kIconSize);
    if (m_Icon) {
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_Icon));
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_Icon));
    }
    ShowRowCount();
    return TRUE;
}

void CDlg_ActiveTestMonitor::ShowRowCount() {
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kCountId)), std::to_string(m_RowCount).c_str());
}

void CDlg_ActiveTestMonitor::OnAdded(std::unique_ptr<ActiveTestInfo> test) {
    if (!test) return;
    const int row = m_List.InsertItem(m_List.GetItemCount(), test->m_DeviceName.c_str());
    // Without a row the record is not kept and is freed on return.
    if (row < 0) return;
    ActiveTestInfo& added = *m_Tests.emplace_back(std::move(test));
    // The row keeps a plain pointer. It stays good when m_Tests grows, because the vector moves
    // the owning pointers and not the records.
    m_List.SetItemData(row, LPARAM(&added));
    // The row starts with a fresh result of its own, filled below from what the device has stored.
    added.m_LastResult = std::make_unique<ActiveTestResult>();
    ActiveTestResult& last = *added.m_LastResult;
    m_List.SetItemText(row, kFrequency, added.m_Interval.Format(kIntervalFormat).c_str());
    std::uint32_t roundTrip = 0;
    OleDateTime tested;
    // The call fills the round trip, the test time and the device text. A test without a device
    // counts as status 0 and takes the default branch, where both "last" cells stay empty.
    const int status = added.m_Device ? added.m_Device->GetActiveTestResult(roundTrip, tested, last.m_DeviceText) : 0;
    switch (status) {
    case ActiveTestResult::kAnswered:
        m_List.SetItemText(row, kLastTest, tested.Format(kTimeFormat).c_str());
        m_List.SetItemText(row, kLastResult, Format(" %d msec ", int(roundTrip)).c_str());
        break;
    case ActiveTestResult::kNoAnswer:
    case ActiveTestResult::kRefused:
        m_List.SetItemText(row, kLastTest, tested.Format(kTimeFormat).c_str());
        m_List.SetItemText(row, kLastResult, Unanswered(status).c_str());
        break;
    default:
        last.m_Status = ActiveTestResult::kNotTested;
        break;
    }
    // What the device last stored is what the row sorts by until the first update.
    if (status == ActiveTestResult::kAnswered || status == ActiveTestResult::kNoAnswer ||
        status == ActiveTestResult::kRefused) {
        last.m_Status = status;
        last.m_RoundTrip = std::int32_t(roundTrip);
        last.m_TestTime = tested;
    }
    last.m_Device = added.m_Device;
    // The manager hands over the time left, not a clock time: five minutes left at 14:00 shows
    // 14:05.
    last.m_NextTest = OleDateTime::GetCurrentTime() + added.m_Remaining;
    m_List.SetItemText(row, kNextTest, last.m_NextTest.Format(kTimeFormat).c_str());
    m_RowCount = m_List.GetItemCount();
    ShowRowCount();
}

// A result without a device has no name to look for and is dropped, as is one whose device has no
// row, perhaps because the test was removed in the meantime.
void CDlg_ActiveTestMonitor::OnUpdated(std::unique_ptr<ActiveTestResult> result) {
    if (!result || !result->m_Device) return;
    LV_FINDINFO find{};
    find.flags = LVFI_STRING;
    // This copy must live until FindItem returns, since `find` only points to its characters.
    const std::string name = result->m_Device->m_Name;
    find.psz = name.c_str();
    const int row = m_List.FindItem(&find);
    if (row < 0) return;
    const std::string shown = result->m_Status == ActiveTestResult::kAnswered ? std::to_string(result->m_RoundTrip)
                                                                               : Unanswered(result->m_Status);
    m_List.SetItemText(row, kLastResult, shown.c_str());
    m_List.SetItemText(row, kLastTest, result->m_TestTime.Format(kTimeFormat).c_str());
    m_List.SetItemText(row, kNextTest, result->m_NextTest.Format(kTimeFormat).c_str());
    auto* test = reinterpret_cast<ActiveTestInfo*>(m_List.GetItemData(row));
    // The new result replaces the old one for later sorting. The rows are not sorted again here;
    // they keep their places until a heading is clicked.
    if (test) test->m_LastResult = std::move(result);
    InvalidateRect(m_List.m_hWnd, nullptr, TRUE);
}

// The posted record only supplies the name; the row's own record is a different object, which
// DeleteRow frees.
void CDlg_ActiveTestMonitor::OnRemoved(std::unique_ptr<ActiveTestInfo> test) {
    if (!test) return;
    LV_FINDINFO find{};
    find.flags = LVFI_STRING;
    find.psz = test->m_DeviceName.c_str();
    if (const int row = m_List.FindItem(&find); row >= 0) DeleteRow(row);
    m_RowCount = m_List.GetItemCount();
    ShowRowCount();
}

void CDlg_ActiveTestMonitor::DeleteRow(int row) {
    // Read before the row is deleted, as the pointer is the only link from the row to its record.
    const auto* test = reinterpret_cast<const ActiveTestInfo*>(m_List.GetItemData(row));
    m_List.DeleteItem(row);
    // Matches by address, so another test with the same name is left alone.
    std::erase_if(m_Tests, [test](const std::unique_ptr<ActiveTestInfo>& held) { return held.get() == test; });
}

void CDlg_ActiveTestMonitor::OnClear() {
    // The rows go first, so that none is left pointing to a freed record.
    m_List.DeleteAllItems();
    m_Tests.clear();
    m_RowCount = 0;
    ShowRowCount();
}

// Called by the list with the item data of two rows and the dialog's address that SortByColumn
// passed. A negative result puts the first row above the second.
int CDlg_ActiveTestMonitor::Compare(LPARAM first, LPARAM second, LPARAM dialog) {
    const auto& a = *reinterpret_cast<const ActiveTestInfo*>(first);
    const auto& b = *reinterpret_cast<const ActiveTestInfo*>(second);
    // Stands in for a record without a result: its times are invalid and its status is not an
    // answer, so it sorts with the missing ones.
    static const ActiveTestResult none;
    const ActiveTestResult& aLast = a.m_LastResult ? *a.m_LastResult : none;
    const ActiveTestResult& bLast = b.m_LastResult ? *b.m_LastResult : none;
    int order = 0;
    switch (reinterpret_cast<const CDlg_ActiveTestMonitor*>(dialog)->m_SortColumn) {
    case kDevice:
        order = ::strcasecmp(a.m_DeviceName.c_str(), b.m_DeviceName.c_str());
        break;
    case kFrequency:
        order = Order(a.m_Interval, b.m_Interval);
        break;
    case kNextTest:
        order = OrderTimes(aLast.m_NextTest, bLast.m_NextTest);
        break;
    case kLastTest:
        order = OrderTimes(aLast.m_TestTime, bLast.m_TestTime);
        break;
    case kLastResult:
        order = OrderResults(aLast, bLast);
        break;
    default:
        return 0;
    }
    // Descending order is the negated one, so it also turns the special cases round: missing times
    // move to the end and unanswered tests to the top. Round trips of 12 and 40 compare as -1
    // ascending and 1 descending.
    return s_SortAscending ? order : -order;
}

void CDlg_ActiveTestMonitor::SortByColumn(int column) {
    if (column < 0 || column >= kColumns) return;
    // Only a click on the column already sorted by turns the direction; another column takes over
    // the present one. The old column must be compared before it is overwritten.
    if (column == m_SortColumn) s_SortAscending = !s_SortAscending;
    m_SortColumn = column;
    // Compare reads m_SortColumn through the pointer given here, so the column has to be set
    // first.
    m_List.SortItems(&CDlg_ActiveTestMonitor::Compare, LPARAM(this));
}

BOOL CDlg_ActiveTestMonitor::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    // For the posted records TakePostedObject passes ownership to the handler, which frees or
    // keeps the record. The handlers accept null.
    case WM_ACTIVETEST_ADDED:
        OnAdded(TakePostedObject<ActiveTestInfo>(m_hWnd, message, wParam));
        *result = 0;
        return TRUE;
    case WM_ACTIVETEST_UPDATED:
        OnUpdated(TakePostedObject<ActiveTestResult>(m_hWnd, message, wParam));
        *result = 0;
        return TRUE;
    case WM_ACTIVETEST_CLEAR:
        OnClear();
        *result = 0;
        return TRUE;
    case WM_ACTIVETEST_REMOVED:
        OnRemoved(TakePostedObject<ActiveTestInfo>(m_hWnd, message, wParam));
        *result = 0;
        return TRUE;
    case WM_SIZE:
        // Size messages can come before OnInitDialog has created the list. With a strip of 60, a
        // client height of 300 leaves 240 for the list, and a height under 60 leaves 0.
        if (m_List.m_hWnd)
            MoveWindow(m_List.m_hWnd, 0, m_Band, LOWORD(lParam), std::max(int(HIWORD(lParam)) - m_Band, 0), TRUE);
        break;
    // Reached also when the window is destroyed without End; after End the call finds the work
    // done.
    case WM_DESTROY:
        Detach();
        break;
    case WM_NOTIFY:
        if (lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The larger structure may be read only once the id and the code show that this is a
            // column click from the list.
            if (header->idFrom == kListId && header->code == LVN_COLUMNCLICK) {
                SortByColumn(reinterpret_cast<const NM_LISTVIEW*>(header)->iSubItem);
                *result = 0;
                return TRUE;
            }
        }
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDlg_ActiveTestMonitor::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kPrintId && HIWORD(wParam) == BN_CLICKED) {
        Print();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Prints the cell texts as shown, in the present sort order. When the printer is not opened,
// nothing is printed.
void CDlg_ActiveTestMonitor::Print() {
    CTextPrint printer;
    if (!printer.OpenPrinter(m_hWnd)) return;
    // The cells below are passed one after another with no mark between rows, so the column count
    // has to be given beforehand.
    printer.SetColumns(kColumns);
    for (int column = 0; column < kColumns; ++column)
        printer.AddQuotedColumn(Heading(column));
    printer.PrintBlankLines(1);
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        for (int column = 0; column < kColumns; ++column)
            printer.AddColumn(m_List.GetItemText(row, column));
    printer.EndPrint();
}

void CDlg_ActiveTestMonitor::OnOK() {
    End();
}

void CDlg_ActiveTestMonitor::OnCancel() {
    End();
}

// Detaching comes first, while the object still exists: DestroyWindow leads to PostNcDestroy,
// which deletes it, so nothing may follow that call.
void CDlg_ActiveTestMonitor::End() {
    Detach();
    m_List.DestroyWindow();
    DestroyWindow();
}

// The manager stops posting to the window, and the view administration forgets it, whichever
// way the window goes.
void CDlg_ActiveTestMonitor::Detach() {
    // End and WM_DESTROY both come here in an ordinary close; the flag lets the manager and the
    // host be told once.
    if (m_Detached) return;
    m_Detached = true;
    if (m_Manager) PostThreadMessage(m_Manager, WM_ACTIVETEST_DETACH, 0, 0);
    if (LogWindowHost* host = GetLogWindowHost()) host->ForgetActiveTestMonitor();
}

// Deleting the object also frees the records in m_Tests, whose rows are gone by now with the
// list's window.
void CDlg_ActiveTestMonitor::PostNcDestroy() {
    delete this;
}

} // namespace vq
