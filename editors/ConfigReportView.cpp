/*
 * Edits a scheduled report directly in the document's record. Load copies the record into the
 * members and the exchange shows them; Store reverses this, and since there is no copy to fall
 * back on, it makes its checks before the first setter. Buttons and fields that depend on a check
 * box or radio button follow the control's live state, both at opening and after each click.
 * Printing now, deleting and choosing items go to the document without passing through Store.
 */
#include "editors/ConfigReportView.h"

#include "config/CCfgReport.h"
#include "editors/ConfigFrm.h"
#include "editors/RefuseField.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/UpDown.h"
#include "platform/mail/SimpleMail.h"
#include "shell/CDlg_PrintSelection.h"
#include "shell/ReportDoc.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vq {
namespace {

constexpr SIZE kFormSize{251, 175};
constexpr SIZE kFrameAllowance{15, 30};
// Bounds both the typed value and the spin button, so the arrows cannot reach a number the check
// refuses.
constexpr int kMaxFrequency = 31;
// The record stores the position in this list, so the order is part of the saved data: Sunday is
// 0, Saturday 6.
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The count of hours or days between runs; 0 runs the report at its day and time alone. The
// message names the field, where the exchange's own would not.
void ExchangeFrequency(CDataExchange* exchange, int& frequency) {
    // PrepareCtrl also notes the box as the current control, the one a failure refers to.
    const HWND box = exchange->PrepareCtrl(IDC_REPORT_FREQUENCY);
    if (!exchange->m_bSaveAndValidate) {
        ::vq::SetWindowText(box, std::to_string(frequency).c_str());
        return;
    }
    std::string text(std::size_t(::vq::GetWindowTextLength(box)) + 1, '\0');
    text.resize(std::size_t(std::max(0, ::vq::GetWindowText(box, text.data(), int(text.size())))));
    const std::string_view typed(text);
    // from_chars leaves the value alone when it finds no number, so it stays at -1, outside the
    // range.
    int value = -1;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    // The whole text has to be a number from 0 to 31. "12h" stops after two characters, "-1" and
    // "32" miss the range, a blank in front does not parse, and a number too large for an int sets
    // the error; "07" passes as 7.
    if (typed.empty() || error != std::errc() || end != typed.data() + typed.size() || value < 0 ||
        value > kMaxFrequency) {
        std::string refusal = ResourceString(IDS_REPORT_FREQUENCY_RANGE);
        // Fills the bounds into the message, "%1" with 0 and "%2" with 31; a text without one of
        // the marks is left as it is.
        for (const auto& [mark, bound] : {std::pair{"%1", 0}, std::pair{"%2", kMaxFrequency}})
            if (const std::size_t at = refusal.find(mark); at != std::string::npos)
                refusal.replace(at, 2, std::to_string(bound));
        exchange->Fail(refusal);
    }
    frequency = value;
}

// Asks the control itself, so the answer is right even when the members have not been exchanged
// since the click.
bool IsChecked(HWND dialog, UINT id) {
    return ::vq::SendMessage(::vq::GetDlgItem(dialog, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(ConfigReportView, CFormView)

ConfigReportView::ConfigReportView() : CFormView(IDD_CONFIG_REPORT) {}

ReportDoc& ConfigReportView::Doc() const {
    return *static_cast<ReportDoc*>(GetDocument());
}

void ConfigReportView::OnInitialUpdate() {
    // A second initial update would replace the time control and add the weekdays again.
    if (m_Initialized) return;
    m_Initialized = true;
    CFormView::OnInitialUpdate();
    // The time control has to exist before Load, as the exchange leaves the time out while it has
    // no window.
    m_TimeCtrl.ReplaceDlgItem(IDC_REPORT_TIME, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, WS_EX_CLIENTEDGE);
    m_TimeCtrl.SetFormat(std::string("HH:mm"));
    m_TimeCtrl.SizeToContent();
    const HWND days = ::vq::GetDlgItem(m_hWnd, IDC_REPORT_DAY);
    // The days are added before Load, which selects one by its index.
    for (const char* day : kWeekdays)
        ::vq::SendMessage(days, CB_ADDSTRING, 0, LPARAM(day));
    m_Record = Doc().GetReport();
    if (m_Record) Load();
    // These three go by the buttons' states on the form, so they come after Load has set them.
    ApplyPrinter();
    ApplyContent();
    ApplyMail();
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_REPORT_FREQUENCY_SPIN), UDM_SETRANGE32, 0, kMaxFrequency);
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
    // Unlike the other editors this one opens at the top left corner of the program's client.
    if (CFrameWnd* frame = GetParentFrame())
        ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ConfigReportView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_REPORT_NAME, m_Name);
    DDX_CBIndex(exchange, IDC_REPORT_DAY, m_Day);
    ExchangeFrequency(exchange, m_Frequency);
    // Both radio members hold the index within their group, 0 for hours and 0 for all data. The
    // record stores these numbers unchanged, so reordering the buttons would change the meaning of
    // saved reports.
    DDX_Radio(exchange, IDC_REPORT_HOURS, m_FrequencyUnit);
    DDX_Check(exchange, IDC_REPORT_PRINT, m_Print);
    DDX_Check(exchange, IDC_REPORT_PRINT_TO_FILE, m_PrintToFile);
    DDX_Check(exchange, IDC_REPORT_SEND_EMAIL, m_SendEmail);
    DDX_Text(exchange, IDC_REPORT_EMAIL_ADDRESS, m_EmailAddress);
    DDX_Radio(exchange, IDC_REPORT_ALL_DATA, m_Content);
    // CFormView's initial update can run the exchange before the time control has been created.
    if (!m_TimeCtrl.m_hWnd) return;
    if (exchange->m_bSaveAndValidate)
        m_Time = m_TimeCtrl.GetDateTime();
    else
        m_TimeCtrl.SetDateTime(m_Time);
}

// Needs a record; the caller tests for null.
void ConfigReportView::Load() {
    CCfgReport& record = *m_Record;
    m_Name = record.GetName();
    m_Day = record.GetDay();
    m_Time = record.GetTime();
    m_FrequencyUnit = record.GetFrequencyUnit();
    m_Frequency = record.GetFrequency();
    m_Print = record.GetPrint();
    m_PrintToFile = record.GetPrintToFile();
    m_SendEmail = record.GetSendEmail();
    m_EmailAddress = record.GetEmailAddress();
    m_Content = record.GetContent();
    UpdateData(FALSE);
}

void ConfigReportView::ApplyPrinter() {
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDC_REPORT_PRINT_NOW), IsChecked(m_hWnd, IDC_REPORT_PRINT));
}

// The recipient matters only while the report is mailed.
void ConfigReportView::ApplyMail() {
    FollowSwitch(m_hWnd, IDC_REPORT_SEND_EMAIL, {IDC_REPORT_EMAIL_ADDRESS});
}

void ConfigReportView::ApplyContent() {
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDC_REPORT_SELECT), IsChecked(m_hWnd, IDC_REPORT_ITEMS));
}

// The dialog works with the document's lists, and its result is not looked at. Store copies
// nothing from these lists into the record.
void ConfigReportView::SelectItems() {
    CDlg_PrintSelection selection(this);
    selection.SetLists(Doc().GetSubjectList(), Doc().GetExcludedList());
    selection.DoModal();
}

void ConfigReportView::CloseFrame() {
    // Posted, not sent, so that the command handler running in this view returns before the window
    // is destroyed.
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

void ConfigReportView::Store() {
    // Without a record, as after a delete, nothing is written and the window is not closed from
    // here.
    if (!m_Record || !UpdateData(TRUE)) return;
    // A report is stored, listed and saved to files under its name: without one it is a blank row.
    if (m_Name.find_first_not_of(" \t") == std::string::npos) {
        RefuseField(m_hWnd, IDC_REPORT_NAME, IDS_REPORT_NAME_NEEDED);
        return;
    }
    // The address is only sent to while the report is mailed; greyed, it may stay as it is.
    if (m_SendEmail == BST_CHECKED && !IsMailAddress(m_EmailAddress)) {
        RefuseField(m_hWnd, IDC_REPORT_EMAIL_ADDRESS, IDS_REPORT_EMAIL_FORM);
        return;
    }
    CCfgReport& record = *m_Record;
    record.SetName(m_Name);
    record.SetDay(m_Day);
    record.SetTime(m_Time);
    record.SetFrequencyUnit(m_FrequencyUnit);
    record.SetFrequency(m_Frequency);
    record.SetPrint(m_Print);
    record.SetPrintToFile(m_PrintToFile);
    record.SetSendEmail(m_SendEmail);
    record.SetEmailAddress(m_EmailAddress);
    record.SetContent(m_Content);
    // Saved once, after the last setter, so that the stored report has all the new values
    // together.
    Doc().SaveReport();
    CloseFrame();
}

BOOL ConfigReportView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // The first switch picks out the commands this form handles and passes the rest on; the second
    // carries them out.
    if (code != CN_COMMAND) return CFormView::OnCmdMsg(id, code, extra, info);
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case IDC_REPORT_PRINT:
    case IDC_REPORT_SEND_EMAIL:
    case IDC_REPORT_ALL_DATA:
    case IDC_REPORT_ITEMS:
    case IDC_REPORT_SELECT:
    case IDC_REPORT_PRINT_NOW:
    case IDC_REPORT_DELETE:
        break;
    default:
        return CFormView::OnCmdMsg(id, code, extra, info);
    }
    // With `info` set, the caller only asks whether there is a handler; TRUE reports one without
    // running the command.
    if (info) return TRUE;
    switch (id) {
    case IDOK:
        Store();
        break;
    case IDCANCEL:
        CloseFrame();
        break;
    case IDC_REPORT_PRINT:
        // ApplyPrinter reads the check box itself, so the button follows it whether or not this
        // exchange passes.
        UpdateData(TRUE);
        ApplyPrinter();
        break;
    case IDC_REPORT_SEND_EMAIL:
        ApplyMail();
        break;
    case IDC_REPORT_ALL_DATA:
    case IDC_REPORT_ITEMS:
        UpdateData(TRUE);
        ApplyContent();
        break;
    case IDC_REPORT_SELECT:
        SelectItems();
        break;
    case IDC_REPORT_PRINT_NOW:
        // Nothing is written from the form to the record first, so edits not yet confirmed with OK
        // are not passed on.
        Doc().RunNow();
        break;
    // This is IDC_REPORT_DELETE, the one id the first switch lets through that has no case here.
    // An id added above without a case of its own would end up here and delete the report.
    default:
        Doc().DeleteReport();
        // The close is only posted, so another command can arrive before it; with the pointer
        // cleared, Store returns at once and does not touch the deleted record.
        m_Record = nullptr;
        CloseFrame();
        break;
    }
    return TRUE;
}

} // namespace vq
