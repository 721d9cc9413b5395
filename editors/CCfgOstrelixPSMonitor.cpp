/*
 * Carries the monitor settings between their two stores, the root record and the application
 * object, and the controls of one form. Load fills members and controls, and the data exchange
 * moves the members. Save reads the members together with the class, kind and time controls, so an
 * exchange has to run first, while the window still exists. The reset schedule is a single
 * date-time whose year tells off, daily and periodic apart, so the tick box, the kind list and the
 * time control are kept in step by the handlers OnCommand calls.
 */
#include "editors/CCfgOstrelixPSMonitor.h"

#include "config/CCfgOstrelix.h"
#include "config/Schedule.h"
#include "editors/ScheduleControls.h"
#include "editors/SwitchedControls.h"
#include "monitor/MonitorStateMessage.h"
#include "platform/classlib/DataExchange.h"
#include "shell/CDlg_AssignAdapter.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

// One pair of limits serves the clamp on loading, the spin button and the check on leaving the
// field, so the three cannot disagree.
constexpr int kFewestHours = 1;
constexpr int kMostHours = 8;

} // namespace

VQ_IMPLEMENT_DYNCREATE(CCfgOstrelixPSMonitor, CFormView)

CCfgOstrelixPSMonitor::CCfgOstrelixPSMonitor() : SettingsPage(UINT(IDD_SETTINGS_MONITOR)) {}

void CCfgOstrelixPSMonitor::Load() {
    COstrelixApp& app = App();
    CCfgOstrelix& root = *app.GetRootRecord();
    m_Kind.SubclassDlgItem(IDC_SETTINGS_RESET_KIND, this);
    m_Kind.AddString(ResourceString(IDS_SETTINGS_EVERY).c_str());
    m_Kind.AddString(ResourceString(IDS_SETTINGS_DAILY).c_str());
    m_ResetTime.ReplaceDlgItem(IDC_SETTINGS_RESET_TIME, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 0);
    const OleDateTime reset = root.GetMonitorResetTime();
    m_ResetTime.SetFormat(std::string("HH:mm"));
    m_ResetTime.SetDateTime(reset);
    // The kind is not stored on its own: ApplyScheduleFormat sets the control up for the loaded
    // time and answers the list entry to select.
    m_Kind.SetCurSel(ApplyScheduleFormat(m_ResetTime, reset));
    m_Reset = reset.GetYear() != kScheduleOff;
    m_AssignNew = root.GetAssignNewDevices();
    m_DisableMonitor = root.GetDisableDataMonitor();
    m_ReportNew = root.GetReportNewAddresses();
    m_CreateLocal = root.GetCreateLocalDevices();
    m_MacOnly = app.GetMacOnlyReporting();
    m_MacOnlyReverse = app.GetMacOnlyReportingReverse();
    // Without the clamp a stored value outside the range would fail the field's own check and hold
    // up an untouched page. A stored 24 shows as 8 and is saved as 8.
    m_Hours = std::clamp(app.GetMaxMonitorData(), kFewestHours, kMostHours);
    m_DisableDns = app.IsDnsDisabled();
    m_HoursSpin.SubclassDlgItem(IDC_SETTINGS_HOURS_SPIN, this);
    m_HoursSpin.SetRange(kFewestHours, kMostHours);
    m_Class.SubclassDlgItem(IDC_SETTINGS_NEW_CLASS, this);
    FillClassCombo(m_Class, app);
    // A class that is no longer in the list falls back to entry 0, which Save stores as an empty
    // class name.
    const int chosen = m_Class.FindStringExact(-1, root.GetNewDeviceClass().c_str());
    m_Class.SetCurSel(chosen >= 0 ? chosen : 0);
}

// The class, the kind and the reset time are not exchanged here; Save asks their controls
// directly.
void CCfgOstrelixPSMonitor::DoDataExchange(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_SETTINGS_NO_MONITOR, m_DisableMonitor);
    DDX_Check(exchange, IDC_SETTINGS_RESET, m_Reset);
    DDX_Check(exchange, IDC_SETTINGS_ASSIGN_NEW, m_AssignNew);
    DDX_Check(exchange, IDC_SETTINGS_REPORT_NEW, m_ReportNew);
    DDX_Check(exchange, IDC_SETTINGS_CREATE_LOCAL, m_CreateLocal);
    DDX_Check(exchange, IDC_SETTINGS_MAC_ONLY, m_MacOnly);
    DDX_Check(exchange, IDC_SETTINGS_MAC_REVERSE, m_MacOnlyReverse);
    DDX_Check(exchange, IDC_SETTINGS_NO_DNS, m_DisableDns);
    DDX_Text(exchange, IDC_SETTINGS_HOURS, m_Hours);
    DDV_MinMaxInt(exchange, m_Hours, kFewestHours, kMostHours);
}

void CCfgOstrelixPSMonitor::Save() {
    COstrelixApp& app = App();
    CCfgOstrelix& root = *app.GetRootRecord();
    root.SetAssignNewDevices(m_AssignNew != 0);
    root.SetDisableDataMonitor(m_DisableMonitor != 0);
    root.SetReportNewAddresses(m_ReportNew != 0);
    const int chosen = m_Class.GetCurSel();
    root.SetNewDeviceClass(chosen > 0 ? m_Class.GetLBText(chosen) : std::string());
    app.SetMacOnlyReporting(m_MacOnly != 0);
    app.SetMacOnlyReportingReverse(m_MacOnlyReverse != 0);
    app.SetMaxMonitorData(m_Hours);
    app.SetDisableDns(m_DisableDns != 0);
    OleDateTime reset = m_ResetTime.GetDateTime();
    if (m_Reset) {
        // Only the year is chosen here, and month, day, hour and minute come from the control. A
        // daily reset at 14:30:25 becomes kScheduleDaily with the same day at 14:30:00. An empty
        // selection counts as periodic.
        const int year = m_Kind.GetCurSel() == kScheduleIndexDaily ? kScheduleDaily : kSchedulePeriod;
        reset = OleDateTime(year, reset.GetMonth(), reset.GetDay(), reset.GetHour(), reset.GetMinute(), 0);
    } else {
        SetScheduleKind(10, reset);
    }
    root.SetMonitorResetTime(reset);
    root.SetCreateLocalDevices(m_CreateLocal != 0);
    // Comes last because it is handed the root record, which must already hold the new reset time.
    app.LoadRestartSchedule(root);
}

// Rewrites the shown time for the chosen kind and ticks the reset box: picking a kind switches the
// reset on.
void CCfgOstrelixPSMonitor::OnKindChanged() {
    OleDateTime value = m_ResetTime.GetDateTime();
    SetScheduleKind(m_Kind.GetCurSel(), value);
    m_ResetTime.SetDateTime(value);
    ApplyScheduleFormat(m_ResetTime, value);
    SetChecked(IDC_SETTINGS_RESET, true);
}

void CCfgOstrelixPSMonitor::OnResetClicked() {
    OleDateTime value = m_ResetTime.GetDateTime();
    // Ticking leaves the value alone, even one that still has the off year, since Save takes the
    // year from the kind list.
    if (IsChecked(IDC_SETTINGS_RESET)) {
        ApplyScheduleFormat(m_ResetTime, value);
        return;
    }
    // Off keeps the day and month; its own range holds the new year.
    value = OleDateTime(kScheduleOff, value.GetMonth(), value.GetDay(), 0, 0, 0);
    ApplyScheduleFormat(m_ResetTime, value);
    m_ResetTime.SetDateTime(value);
}

void CCfgOstrelixPSMonitor::OnViewAdapters() {
    const MonitorStateAdaptersMessage* report = App().GetKeptAdapterReport();
    if (!report) return;
    CDlg_AssignAdapter dialog(App(), this);
    // The quiet creation belongs to the start-up check: here the user looks at the set.
    dialog.KeepAdapterList(report->GetAdapters());
    dialog.DoModal();
}

// The class for new devices matters only while they are assigned to one, the reverse reporting
// only while reporting is by MAC address.
void CCfgOstrelixPSMonitor::ApplySwitches() {
    FollowSwitch(m_hWnd, IDC_SETTINGS_ASSIGN_NEW, {IDC_SETTINGS_NEW_CLASS});
    FollowSwitch(m_hWnd, IDC_SETTINGS_MAC_ONLY, {IDC_SETTINGS_MAC_REVERSE});
}

// The base class gets the two schedule notifications before the page acts on them, and its answer
// is dropped because the page has handled them. The adapter button goes straight to its dialog.
BOOL CCfgOstrelixPSMonitor::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_SETTINGS_RESET_KIND && code == CBN_SELCHANGE) {
        SettingsPage::OnCommand(wParam, lParam);
        OnKindChanged();
        return TRUE;
    }
    if (id == IDC_SETTINGS_RESET && code == BN_CLICKED) {
        SettingsPage::OnCommand(wParam, lParam);
        OnResetClicked();
        return TRUE;
    }
    if (id == IDC_SETTINGS_VIEW_ADAPTERS && code == BN_CLICKED) {
        OnViewAdapters();
        return TRUE;
    }
    return SettingsPage::OnCommand(wParam, lParam);
}

} // namespace vq
