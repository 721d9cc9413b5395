/*
 * Carries one log level's notification settings between its record and the fields of four tab
 * forms. Attach is the way in: it stores the level shown so far if its fields pass, then has the
 * page's Load fill the members and the exchange put them into the controls. The way back is a
 * check that reads the controls into the members, then Store, which hands them to the page's Save.
 * The base class alone keeps the level pointer, so the pages work only on the level passed to
 * them.
 */
#include "editors/ConfigLogPSNotify.h"

#include "config/CCfgLogGroupLevel.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "shell/COstrelixApp.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <iterator>

namespace vq {
namespace {

constexpr int kMaxAddress = 80;
constexpr int kMaxEmailText = 240;
constexpr int kMaxText = 80;
// The position among the context menu's popups, counted from 0 as GetSubMenu does; a popup
// inserted before it in the menu resource shifts it.
constexpr int kLogParametersPopup = 15;
// The record's own values for the dialog type, one higher than the radio index in m_Kind.
constexpr int kDialogInfo = 1;
constexpr int kDialogConfirm = 2;

struct Placeholder {
    UINT id;
    const char* text;
};

// Each text ends in a blank so that placeholders picked one after another stay apart, as in "[OT]
// [NM] ".
constexpr Placeholder kPlaceholders[] = {
    {ID_LOG_PARAMETER_OBJECT_TYPE, "[OT] "}, {ID_LOG_PARAMETER_OBJECT_NAME, "[NM] "},
    {ID_LOG_PARAMETER_EVENT_TIME, "[TM] "},  {ID_LOG_PARAMETER_EVENT_TYPE, "[ET] "},
    {ID_LOG_PARAMETER_LOG_GROUP, "[LG] "},   {ID_LOG_PARAMETER_LOG_LEVEL, "[LL] "},
};

} // namespace

void ConfigLogPSNotify::OnInitialUpdate() {
    // The window sends the first update to every view below it: the fields show the level the
    // editor attached, not what the exchange would put back.
    if (m_Level) UpdateData(FALSE);
}

// With `first` set, the fields are not stored even if a level is attached. Otherwise fields that
// fail their check leave the old level as it was, and the switch still goes ahead.
void ConfigLogPSNotify::Attach(CCfgLogGroupLevel* level, bool first) {
    if (!first && m_Level) {
        HWND failed = 0;
        if (CheckFields(failed)) Store();
    }
    // A null level detaches the page: the fields keep their text, but Store does nothing until the
    // next Attach.
    m_Level = level;
    if (!m_Level) return;
    Load(*m_Level);
    UpdateData(FALSE);
}

// Writes the members as the last exchange left them; text typed since then is still in the
// controls and is not included.
void ConfigLogPSNotify::Store() {
    if (m_Level) Save(*m_Level);
}

VQ_IMPLEMENT_DYNCREATE(ConfigLogPSNotifyEmail, CFormView)

ConfigLogPSNotifyEmail::ConfigLogPSNotifyEmail() : ConfigLogPSNotify(IDD_LOG_NOTIFY_EMAIL) {}

// Each length check follows its own field's exchange directly, because a failed check refers to
// the control exchanged last.
void ConfigLogPSNotifyEmail::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_LOG_EMAIL_ADDRESS, m_Address);
    DDV_MaxChars(exchange, m_Address, kMaxAddress);
    DDX_Text(exchange, IDC_LOG_EMAIL_TEXT, m_Text);
    DDV_MaxChars(exchange, m_Text, kMaxEmailText);
}

void ConfigLogPSNotifyEmail::Load(const CCfgLogGroupLevel& level) {
    m_Address = level.GetEmailAddress();
    m_Text = level.GetEmailText();
}

void ConfigLogPSNotifyEmail::Save(CCfgLogGroupLevel& level) {
    level.SetEmailAddress(m_Address);
    level.SetEmailText(m_Text);
}

VQ_IMPLEMENT_DYNCREATE(ConfigLogPSNotifyProg, CFormView)

ConfigLogPSNotifyProg::ConfigLogPSNotifyProg() : ConfigLogPSNotify(IDD_LOG_NOTIFY_PROGRAM) {}

void ConfigLogPSNotifyProg::OnInitialUpdate() {
    // The menu button is attached once, however often the initial update arrives.
    if (!m_ParameterMenu.m_hWnd)
        if (auto* app = static_cast<COstrelixApp*>(AfxGetApp()))
            m_ParameterMenu.AttachButton(IDC_LOG_PROGRAM_PARAMETER_MENU, this,
                                         GetSubMenu(app->GetContextMenu(), kLogParametersPopup), 0, 0);
    ConfigLogPSNotify::OnInitialUpdate();
}

void ConfigLogPSNotifyProg::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_LOG_PROGRAM, m_Program);
    DDV_MaxChars(exchange, m_Program, kMaxText);
    DDX_Text(exchange, IDC_LOG_PROGRAM_PARAMETERS, m_Parameters);
    DDV_MaxChars(exchange, m_Parameters, kMaxText);
}

// A non-null `info` only asks whether the command has a handler, so the answer is TRUE with the
// text left alone. The placeholder goes to the end of the text, not to the caret: "-n " becomes
// "-n [NM] ". The length limit is not applied here but at the next exchange.
BOOL ConfigLogPSNotifyProg::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    const auto placeholder = std::find_if(std::begin(kPlaceholders), std::end(kPlaceholders),
                                          [id](const Placeholder& entry) { return entry.id == id; });
    if (code == CN_COMMAND && placeholder != std::end(kPlaceholders)) {
        if (!info) {
            // The text comes from the control, as m_Parameters may lack what was typed since the
            // last exchange.
            const HWND edit = ::vq::GetDlgItem(m_hWnd, IDC_LOG_PROGRAM_PARAMETERS);
            // One more character for the terminator, cut off again by the count returned: "abc"
            // needs a buffer of 4 and ends with size 3.
            std::string text(std::size_t(::vq::GetWindowTextLength(edit)) + 1, '\0');
            text.resize(std::size_t(::vq::GetWindowText(edit, text.data(), int(text.size()))));
            m_Parameters = text + placeholder->text;
            ::vq::SetWindowText(edit, m_Parameters.c_str());
        }
        return TRUE;
    }
    return ConfigLogPSNotify::OnCmdMsg(id, code, extra, info);
}

void ConfigLogPSNotifyProg::Load(const CCfgLogGroupLevel& level) {
    m_Program = level.GetProgram();
    m_Parameters = level.GetProgramParameters();
}

void ConfigLogPSNotifyProg::Save(CCfgLogGroupLevel& level) {
    level.SetProgram(m_Program);
    level.SetProgramParameters(m_Parameters);
}

VQ_IMPLEMENT_DYNCREATE(ConfigLogPSNotifyDialog, CFormView)

ConfigLogPSNotifyDialog::ConfigLogPSNotifyDialog() : ConfigLogPSNotify(IDD_LOG_NOTIFY_DIALOG) {}

void ConfigLogPSNotifyDialog::DoDataExchange(CDataExchange* exchange) {
    // The index counts from the group's first button, so m_Kind is 0 for IDC_LOG_DIALOG_INFO.
    DDX_Radio(exchange, IDC_LOG_DIALOG_INFO, m_Kind);
    DDX_Text(exchange, IDC_LOG_DIALOG_MESSAGE, m_Message);
    DDV_MaxChars(exchange, m_Message, kMaxText);
}

void ConfigLogPSNotifyDialog::Load(const CCfgLogGroupLevel& level) {
    // A stored 2 selects button 1 and is saved as 2 again. Other values show as "Info", so a
    // stored 0 selects button 0 and becomes 1 at the next Save.
    m_Kind = level.GetDialogType() == kDialogConfirm ? 1 : 0;
    m_Message = level.GetDialogMessage();
}

void ConfigLogPSNotifyDialog::Save(CCfgLogGroupLevel& level) {
    level.SetDialogType(m_Kind == 1 ? kDialogConfirm : kDialogInfo);
    level.SetDialogMessage(m_Message);
}

VQ_IMPLEMENT_DYNCREATE(ConfigLogPSNotifyMultimedia, CFormView)

ConfigLogPSNotifyMultimedia::ConfigLogPSNotifyMultimedia() : ConfigLogPSNotify(IDD_LOG_NOTIFY_MULTIMEDIA) {}

// Only the length is checked, not whether the clip exists.
void ConfigLogPSNotifyMultimedia::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_LOG_CLIP, m_Clip);
    DDV_MaxChars(exchange, m_Clip, kMaxText);
}

void ConfigLogPSNotifyMultimedia::Load(const CCfgLogGroupLevel& level) {
    m_Clip = level.GetClip();
}

void ConfigLogPSNotifyMultimedia::Save(CCfgLogGroupLevel& level) {
    level.SetClip(m_Clip);
}

} // namespace vq
