/*
 * Lists the model's reports in three columns and passes the chosen name to the view admin, which
 * opens the editor. The rows hold no pointers: the text in the name column is the one tie back to
 * a report. FillList selects the first row, and from then on item changes reported by the list
 * drive the state of the OK button through ApplySelection. An empty name asks for a new report.
 */
#include "shell/CDlg_ReportSelect.h"

#include "config/CCfgReport.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vq {
namespace {

// The numbers serve as column indexes and as subitem indexes. The name has to be 0, since
// InsertItem sets the text of the first column.
enum Column { kName = 0, kTrigger = 1, kPeriod = 2 };
constexpr std::pair<Column, UINT> kColumns[] = {
    {kName, IDS_REPORT_COLUMN_NAME}, {kTrigger, IDS_REPORT_COLUMN_TRIGGER}, {kPeriod, IDS_REPORT_COLUMN_PERIOD}};
constexpr int kDays = 7;

// "Sunday 08:30": the weekday and the time of day the report first runs.
std::string TriggerText(CCfgReport& report) {
    const int day = report.GetDay();
    // The weekday texts have consecutive ids, so day 3 is IDS_REPORT_SUNDAY + 3. A day outside 0
    // to 6 gives no weekday and the text begins with a space, as in " 08:30".
    const std::string weekday = day >= 0 && day < kDays ? ResourceString(IDS_REPORT_SUNDAY + UINT(day)) : std::string();
    const OleDateTime time = report.GetTime();
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2d:%.2d", weekday.c_str(), time.GetHour(), time.GetMinute());
    return text;
}

// "2 Day(s)": how often the report repeats after its trigger; empty when it runs once.
std::string PeriodText(const CCfgReport& report) {
    if (report.GetFrequency() == 0) return std::string();
    // Unit 1 means days; any other value is shown as hours.
    const std::string unit = ResourceString(report.GetFrequencyUnit() == 1 ? IDS_REPORT_DAYS : IDS_REPORT_HOURS);
    char text[64];
    std::snprintf(text, sizeof text, "%d %s", report.GetFrequency(), unit.c_str());
    return text;
}

} // namespace

CDlg_ReportSelect::CDlg_ReportSelect(COstrelixApp& app, CWnd* parent)
    : HelpDialog(UINT(IDD_REPORT_SELECT), parent), m_App(app) {}

BOOL CDlg_ReportSelect::OnInitDialog() {
    HelpDialog::OnInitDialog();
    // Without the list control the dialog still opens, but OnOK then finds no row and does
    // nothing.
    if (!m_List.SubclassDlgItem(IDC_REPORT_LIST, this)) return TRUE;
    RECT client{};
    GetClientRect(m_List.m_hWnd, &client);
    // Whole pixels: a client 400 wide gives three columns of 133 and leaves one pixel over.
    const int third = (client.right - client.left) / 3;
    for (const auto& [column, heading] : kColumns)
        m_List.InsertColumn(column, ResourceString(heading).c_str(), LVCFMT_LEFT, third);
    FillList();
    return TRUE;
}

void CDlg_ReportSelect::FillList() {
    // Each report goes in at the top, so the list shows the newest report first.
    for (const auto& report : m_App.GetSystemDoc().GetReports()) {
        const int row = m_List.InsertItem(0, report->GetName().c_str());
        if (row < 0) continue;
        m_List.SetItemText(row, kTrigger, TriggerText(*report).c_str());
        m_List.SetItemText(row, kPeriod, PeriodText(*report).c_str());
    }
    // The last argument is the mask of state bits to change; the newest report is thus ready to be
    // edited at once.
    if (m_List.GetItemCount() > 0) m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ApplySelection();
}

// "Edit" opens the chosen report: with none chosen it is greyed, not offered to do nothing.
void CDlg_ReportSelect::ApplySelection() {
    const bool chosen = m_List.m_hWnd && m_List.GetNextItem(-1, LVNI_SELECTED) >= 0;
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDOK), chosen);
}

BOOL CDlg_ReportSelect::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The notification also comes while the list is being filled and for changes other than
        // selection. ApplySelection reads the selection afresh, so extra calls do no harm, and the
        // message still goes on to the base class.
        if (header && header->idFrom == IDC_REPORT_LIST && header->code == LVN_ITEMCHANGED) ApplySelection();
    }
    return HelpDialog::OnWndMsg(message, wParam, lParam, result);
}

void CDlg_ReportSelect::OnOK() {
    const int row = m_List.m_hWnd ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
    // OnOK checks the selection itself rather than rely on the greyed button, and stays open
    // without one.
    if (row < 0) return;
    m_App.GetViewAdmin().OpenReportConfig(m_List.GetItemText(row, kName));
    EndDialog(IDOK);
}

BOOL CDlg_ReportSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kNew || HIWORD(wParam) != BN_CLICKED) return HelpDialog::OnCommand(wParam, lParam);
    m_App.GetViewAdmin().OpenReportConfig(std::string());
    EndDialog(IDOK);
    return TRUE;
}

} // namespace vq
