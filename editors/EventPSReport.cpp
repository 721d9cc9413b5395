/*
 * Edits how an event is reported, splitting its single severity number into a check box and a
 * radio group and joining them again on storing. Load fills the two level lists and the members
 * from the event, DoDataExchange moves the simple fields between members and controls, and Store
 * writes the event. The chosen levels have no members: Store reads them straight from the lists.
 */
#include "editors/EventPSReport.h"

#include "config/CCfgEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "platform/classlib/DataExchange.h"
#include "shell/ShellFunctions.h"
#include "shell/res/EventEditorIds.h"

namespace vq {
namespace {

constexpr int kNoStatusUpdate = 0;

// Builds the text that picks the current entry in a list, such as "Ops:Major" from "Ops" and
// "Major"; two empty names give an empty text instead of a lone colon.
std::string LevelText(const std::string& group, const std::string& level) {
    return group.empty() && level.empty() ? std::string() : group + ":" + level;
}

// The chosen level's group and name, both empty for the empty entry or none.
void StoreLevel(const CComboBox& list, std::string& group, std::string& level) {
    group.clear();
    level.clear();
    const int chosen = list.GetCurSel();
    if (chosen < 0) return;
    if (const auto* record = static_cast<const CCfgLogGroupLevel*>(list.GetItemDataPtr(chosen))) {
        group = record->GetGroupName();
        level = record->GetName();
    }
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(EventPSReport, CFormView)

EventPSReport::EventPSReport() : EventPage(IDD_EVENT_REPORT) {}

void EventPSReport::Load() {
    const CCfgEvent* event = Event();
    m_Primary.SubclassDlgItem(IDC_REPORT_PRIMARY, this);
    m_Secondary.SubclassDlgItem(IDC_REPORT_SECONDARY, this);
    FillLogLevelCombo(m_Primary, event ? LevelText(event->GetPrimaryGroup(), event->GetPrimaryLevel()) : "", App());
    FillLogLevelCombo(m_Secondary, event ? LevelText(event->GetSecondaryGroup(), event->GetSecondaryLevel()) : "",
                      App());
    if (!event) return;
    m_Message = event->GetMessage();
    m_Reset = event->GetResetWhenNormal() ? 1 : 0;
    ShowStatus(event->GetSeverity());
}

// Severity 3 checks the box and picks radio 2; severity 0 clears the box, goes back to radio 0 and
// disables the radios.
void EventPSReport::ShowStatus(int status) {
    const bool update = status != kNoStatusUpdate;
    m_UpdateStatus = update ? 1 : 0;
    m_Status = update ? status - 1 : 0;
    for (UINT id : {IDC_REPORT_OK, IDC_REPORT_WARNING, IDC_REPORT_FAULT}) EnableControl(id, update);
}

void EventPSReport::DoDataExchange(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_REPORT_UPDATE_STATUS, m_UpdateStatus);
    DDX_Radio(exchange, IDC_REPORT_OK, m_Status);
    DDX_Text(exchange, IDC_REPORT_MESSAGE, m_Message);
    DDX_Check(exchange, IDC_REPORT_RESET, m_Reset);
}

void EventPSReport::Store() {
    CCfgEvent* event = Event();
    if (!event) return;
    // The reverse of ShowStatus: radio 2 becomes severity 3, and a cleared box or no chosen radio
    // becomes 0.
    event->SetSeverity(m_UpdateStatus && m_Status >= 0 ? m_Status + 1 : kNoStatusUpdate);
    std::string group, level;
    StoreLevel(m_Primary, group, level);
    event->SetPrimaryGroup(group);
    event->SetPrimaryLevel(level);
    StoreLevel(m_Secondary, group, level);
    event->SetSecondaryGroup(group);
    event->SetSecondaryLevel(level);
    event->SetMessage(m_Message);
    event->SetResetWhenNormal(m_Reset == 1);
}

BOOL EventPSReport::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_REPORT_UPDATE_STATUS && HIWORD(wParam) == BN_CLICKED) {
        // The members have to take in the click first, since ShowStatus is given a status worked
        // out from them.
        HWND failed = 0;
        CheckFields(failed);
        ShowStatus(m_UpdateStatus ? m_Status + 1 : kNoStatusUpdate);
        // The first radio is chosen when the status goes off; the controls show it at once.
        CDataExchange exchange(this, FALSE);
        DoDataExchange(&exchange);
        return TRUE;
    }
    return EventPage::OnCommand(wParam, lParam);
}

} // namespace vq
