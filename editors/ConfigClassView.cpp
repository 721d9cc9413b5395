/*
 * Edits one device class through the edit copy its document holds. OnInitialUpdate sets up the
 * controls once and loads the record into members and form; Store checks everything, writes the
 * record and lets the document commit, while Cancel drops the copy. The test schedule is one
 * date-time that holds both the time and the kind, so the kind list is derived from it again after
 * each change. Handlers must therefore read the time control into m_TestTime before
 * ApplyScheduleKind writes m_TestTime back.
 */
#include "editors/ConfigClassView.h"

#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "config/CfgName.h"
#include "config/Schedule.h"
#include "displays/ClassDoc.h"
#include "editors/ConfigDeviceView.h"
#include "editors/ConfigFrm.h"
#include "editors/ScheduleControls.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <iterator>

namespace vq {
namespace {

constexpr SIZE kFormSize{321, 184};
constexpr SIZE kFrameAllowance{10, 5};
constexpr int kDeviceEventsPopup = 1;
// Stored as the type when the type box's text matches none of its entries.
constexpr const char* kDefaultType = "Default";
// The "Edit" button opens the selected event as a double click on the list does.
constexpr RecordEditorView::EventControls kEventControls{
    IDC_CLASS_EVENTS, IDC_CLASS_EVENT_NEW, IDC_CLASS_EVENT_EDIT, IDC_CLASS_EVENT_DELETE,
    kDeviceEventsPopup, false, &NewClassEvent};

} // namespace

VQ_IMPLEMENT_DYNCREATE(ConfigClassView, RecordEditorView)

ConfigClassView::ConfigClassView() : RecordEditorView(IDD_CONFIG_CLASS, kEventControls) {}

ClassDoc& ConfigClassView::Doc() const {
    return *static_cast<ClassDoc*>(GetDocument());
}

ExplorerInfo* ConfigClassView::GetEditCopy() const {
    return Doc().GetEditCopy();
}

void ConfigClassView::OnInitialUpdate() {
    // A second pass would subclass the controls again and add every list entry twice.
    if (m_Initialized) return;
    m_Initialized = true;
    CFormView::OnInitialUpdate();
    InitEventControls();
    m_TypeList.SubclassDlgItem(IDC_CLASS_TYPE, this);
    FillDeviceTypeList(m_TypeList);
    m_KindList.SubclassDlgItem(IDC_CLASS_SCHEDULE_KIND, this);
    for (const char* kind : kScheduleKindTexts)
        m_KindList.AddString(kind);
    m_TestTimeCtrl.ReplaceDlgItem(IDC_CLASS_TEST_TIME, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, WS_EX_CLIENTEDGE);
    m_TestTimeCtrl.SetFormat(std::string("HH:mm:ss"));
    m_TestTimeCtrl.SizeToContent();
    // Gives the control a usable time when the document has no record to load.
    m_TestTime = ScheduleStart(kSchedulePeriod);
    m_Record = Doc().GetCfgClass();
    if (m_Record) Load();
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
}

void ConfigClassView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_CLASS_NAME, m_Name);
    DDV_MaxChars(exchange, m_Name, kCfgNameWidth);
    DDX_Text(exchange, IDC_CLASS_DESCRIPTION, m_Description);
    DDV_MaxChars(exchange, m_Description, kCfgDescriptionWidth);
    DDX_CBIndex(exchange, IDC_CLASS_TYPE, m_Type);
    DDX_Check(exchange, IDC_CLASS_ACTIVE_TEST, m_PerformTest);
    DDX_CBIndex(exchange, IDC_CLASS_SCHEDULE_KIND, m_Kind);
    DDX_Check(exchange, IDC_CLASS_LOCKED, m_Locked);
    // The exchange can run before OnInitialUpdate has put the time control in place; the other
    // fields come from the form's template.
    if (!m_TestTimeCtrl.m_hWnd) return;
    if (exchange->m_bSaveAndValidate)
        m_TestTime = m_TestTimeCtrl.GetDateTime();
    else
        m_TestTimeCtrl.SetDateTime(m_TestTime);
}

// Fills members only and touches no control, so the caller decides what becomes visible. The type
// is found by the code kept as item data and stays -1 when no entry has it.
void ConfigClassView::ReadRecord() {
    const CCfgClass& record = *m_Record;
    m_Name = record.GetName();
    m_Description = record.GetDescription();
    m_PerformTest = record.GetPerformTest();
    m_TestTime = record.GetTestTime();
    m_Type = -1;
    const int code = DeviceTypeFromName(record.GetBitmap());
    for (int entry = 0; entry < m_TypeList.GetCount(); ++entry)
        if (int(m_TypeList.GetItemData(entry)) == code) {
            m_Type = entry;
            break;
        }
}

void ConfigClassView::Load() {
    ReadRecord();
    RefreshEvents();
    UpdateData(FALSE);
    // Follows the exchange because it looks at the active test box, which must already show the
    // record's value, and because it replaces the kind the exchange has just shown.
    ApplyScheduleKind();
}

void ConfigClassView::ApplyScheduleKind() {
    m_Kind = ApplyScheduleFormat(m_TestTimeCtrl, m_TestTime);
    m_TestTimeCtrl.SetDateTime(m_TestTime);
    m_KindList.SetCurSel(m_Kind);
    // The test's schedule matters only while the class's devices are tested.
    FollowSwitch(m_hWnd, IDC_CLASS_ACTIVE_TEST,
                 {IDC_CLASS_TEST_LABEL, IDC_CLASS_TIME_LABEL, IDC_CLASS_SCHEDULE_KIND, IDC_CLASS_TEST_TIME});
    Invalidate();
}

// Reads the control first so that a time typed but not yet exchanged survives the change of kind.
void ConfigClassView::OnScheduleKindChange() {
    const int kind = m_KindList.GetCurSel();
    if (kind < 0) return;
    m_TestTime = m_TestTimeCtrl.GetDateTime();
    SetScheduleKind(kind, m_TestTime);
    ApplyScheduleKind();
}

// The event editor changes events only: the typed fields stay, and the schedule shows the stored
// test time again, its kind and its value together.
void ConfigClassView::OnEventEditorClosed() {
    if (!m_Record) return;
    // The members now hold the stored values while the name and description boxes keep what was
    // typed. An UpdateData(FALSE) here would overwrite that text.
    ReadRecord();
    ApplyScheduleKind();
    RefreshEvents();
}

int ConfigClassView::ChosenType() const {
    const int entry = m_TypeList.GetCurSel();
    if (entry < 0) return -1;
    // Typing into the box leaves the last chosen entry selected under a text that is no entry's.
    std::string text(std::size_t(::vq::GetWindowTextLength(m_TypeList.m_hWnd)) + 1, '\0');
    // The buffer has one extra character for the terminator, and the returned count cuts it off:
    // "Router" needs 7 and ends as 6.
    text.resize(std::size_t(::vq::GetWindowText(m_TypeList.m_hWnd, text.data(), int(text.size()))));
    return text == m_TypeList.GetLBText(entry) ? int(m_TypeList.GetItemData(entry)) : -1;
}

// Each check comes before the first write, so a refusal leaves the record as it was and the form
// open.
bool ConfigClassView::Store() {
    if (!m_Record || !UpdateData(TRUE)) return false;
    const std::string name = CfgObjectName(m_Name);
    if (!CheckName(name, m_Record->GetName(), m_App->GetSystemDoc().FindClass(name), IDC_CLASS_NAME)) return false;
    if (!SettleEventEditor()) return false;

    CCfgClass& record = *m_Record;
    ExplorerInfo* copy = Doc().GetEditCopy();
    // The class's events are stored under their owner's name: a renamed class takes them along.
    if (copy && name != record.GetName())
        for (int index = 0; index < copy->GetEventCount(); ++index)
            if (auto* event = dynamic_cast<CCfgClassEvent*>(copy->GetEventAt(index)->m_CfgEvent))
                event->SetOwnerName(name);
    // Has to follow the loop above, which recognises a rename by the record still having its old
    // name.
    record.SetName(name);
    if (copy) copy->m_Name = record.GetName();
    record.SetDescription(m_Description);
    record.SetPerformTest(m_PerformTest == 1);
    record.SetTestTime(m_TestTimeCtrl.GetDateTime());
    const int type = ChosenType();
    record.SetBitmap(type < 0 ? std::string(kDefaultType) : DeviceTypeName(type));
    if (!Doc().CommitEdit()) return false;
    CloseFrame();
    return true;
}

void ConfigClassView::Cancel() {
    // Closed first, since it edits events of the copy that is discarded next.
    CloseEventEditor();
    Doc().DiscardEdit();
    CloseFrame();
}

BOOL ConfigClassView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && id == IDC_CLASS_ACTIVE_TEST) {
        // A non-null info only asks whether the command has a handler; nothing may be changed
        // then.
        if (!info) {
            // Brings the typed time into m_TestTime; ApplyScheduleKind would otherwise put the
            // older time back into the control.
            UpdateData(TRUE);
            ApplyScheduleKind();
        }
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_CLASS_SCHEDULE_KIND && !info) {
        UpdateData(TRUE);
        OnScheduleKindChange();
        return TRUE;
    }
    return RecordEditorView::OnCmdMsg(id, code, extra, info);
}

} // namespace vq
