/*
 * Edits a log group and its levels in one form, showing one level at a time. m_Shown is the level
 * whose values are in the form and on the four notify pages, and the list entries carry pointers
 * to the document's levels. Values travel from the controls through DoDataExchange into members,
 * then through StoreLevel into the level and the document; LoadLevel goes the other way. CheckAll
 * must succeed before StoreLevel, and a switch to another level stores the old one before it loads
 * the new. Only Save has the document save the result.
 */
#include "editors/ConfigLogGroupView.h"

#include "config/CCfgLogGroupLevel.h"
#include "config/CfgName.h"
#include "editors/ConfigFrm.h"
#include "editors/ConfigLogPSNotify.h"
#include "events/LogGroupDoc.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/MessageBox.h"
#include "shell/CDlg_CfgSelect.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

constexpr DWORD kTabStyle = WS_CHILD | WS_VISIBLE | 0x10;
// Corners in dialog units, not a size: the tabs are 272 units wide and 94 high.
constexpr RECT kTabArea{8, 100, 280, 194};
constexpr SIZE kFormSize{345, 206};
constexpr SIZE kFrameAllowance{12, 20};
constexpr int kMostMinutes = 60;
constexpr std::uint32_t kHelpTopic = IDD_CONFIG_LOG_GROUP;

struct PageKind {
    const RuntimeClass& (*pageClass)();
    UINT label;
};

// The order here is the order of the tabs, and the same index is used for m_Pages.
const PageKind kPages[ConfigLogGroupView::kPageCount] = {
    {&ConfigLogPSNotifyEmail::Class, IDS_LOG_TAB_EMAIL},
    {&ConfigLogPSNotifyProg::Class, IDS_LOG_TAB_PROGRAM},
    {&ConfigLogPSNotifyDialog::Class, IDS_LOG_TAB_DIALOG},
    {&ConfigLogPSNotifyMultimedia::Class, IDS_LOG_TAB_MULTIMEDIA},
};

int Show(HWND owner, UINT text, UINT type) {
    return MessageBox(owner, ResourceString(text).c_str(), ResourceString(IDS_APP_TITLE).c_str(), type);
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(ConfigLogGroupFrm, TkWorksheet)
VQ_IMPLEMENT_DYNCREATE(ConfigLogGroupView, CFormView)

ConfigLogGroupView::ConfigLogGroupView() : CFormView(IDD_CONFIG_LOG_GROUP) {}

LogGroupDoc& ConfigLogGroupView::Doc() const {
    return *static_cast<LogGroupDoc*>(GetDocument());
}

void ConfigLogGroupView::OnInitialUpdate() {
    if (m_Initialized) return;
    m_Initialized = true;
    m_App = static_cast<COstrelixApp*>(AfxGetApp());
    m_Ready = true;
    m_Levels.SubclassDlgItem(IDC_LOG_GROUP_LEVEL, this);
    if (m_Tabs.Create(this, kTabStyle, IDC_LOG_GROUP_TABS)) {
        RECT area = kTabArea;
        MapDialogRect(&area);
        ::vq::SetWindowPos(m_Tabs.m_hWnd, 0, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        for (int index = 0; index < kPageCount; ++index) {
            const PageKind& kind = kPages[index];
            // Stopping at the first failure keeps page and tab indexes equal; CheckAll hands its
            // page index to ShowRefusedField as the tab index.
            if (!m_Tabs.AddTab(&kind.pageClass(), ResourceString(kind.label).c_str(), nullptr, UINT(-1))) break;
            CWnd* window = nullptr;
            const char* label = nullptr;
            BOOL selected = FALSE;
            void* extra = nullptr;
            m_Tabs.GetTabInfo(index, label, selected, window, extra);
            m_Pages[std::size_t(index)] = dynamic_cast<ConfigLogPSNotify*>(window);
        }
        m_Tabs.SetNotifyWnd(this);
        m_Tabs.ActivateTab(0);
    }
    m_AutoAckSpin.SubclassDlgItem(IDC_LOG_LEVEL_AUTO_ACK_SPIN, this);
    m_AutoAckSpin.SetRange(0, kMostMinutes);
    m_ResetSpin.SubclassDlgItem(IDC_LOG_LEVEL_RESET_SPIN, this);
    m_ResetSpin.SetRange(0, kMostMinutes);
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
    CFormView::OnInitialUpdate();
    FillLevels();
}

// Each entry keeps its level as item data, so later lookups go by pointer and not by position.
// With no levels m_Ready turns false, which makes SwitchLevel do nothing and Save skip checking
// and storing until AddLevel succeeds.
void ConfigLogGroupView::FillLevels() {
    for (CCfgLogGroupLevel* level : Doc().GetLevels())
        m_Levels.SetItemDataPtr(m_Levels.AddString(level->GetName().c_str()), level);
    ApplyLevelCount();
    if (m_Levels.GetCount() == 0) {
        Show(m_hWnd, IDS_NO_LEVEL_RECORD, MB_OK | MB_ICONEXCLAMATION);
        m_Ready = false;
        return;
    }
    m_Levels.SetCurSel(0);
    m_Shown = static_cast<CCfgLogGroupLevel*>(m_Levels.GetItemDataPtr(0));
    // The first Attach of each page passes true; the one in LoadLevel, which follows at once and
    // on later changes of level, passes false.
    for (ConfigLogPSNotify* page : m_Pages)
        if (page) page->Attach(m_Shown, true);
    LoadLevel();
}

// "Delete Level" acts on the level shown: a group without levels offers none to delete.
void ConfigLogGroupView::ApplyLevelCount() {
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDC_LOG_LEVEL_DELETE), m_Levels.GetCount() > 0);
}

// Runs in both directions, for UpdateData(TRUE) and UpdateData(FALSE). Each limit check stands
// directly after the transfer of its own field, because a failing check puts the focus on the
// control transferred last. Minutes from 0 to 60 pass; 61 makes UpdateData(TRUE) return false.
void ConfigLogGroupView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_GROUP_EDIT_NAME, m_GroupName);
    DDV_MaxChars(exchange, m_GroupName, kCfgNameWidth);
    DDX_Text(exchange, IDC_GROUP_EDIT_DESCRIPTION, m_GroupDescription);
    DDV_MaxChars(exchange, m_GroupDescription, kCfgDescriptionWidth);
    DDX_Text(exchange, IDC_LOG_LEVEL_DESCRIPTION, m_LevelDescription);
    DDV_MaxChars(exchange, m_LevelDescription, kCfgDescriptionWidth);
    DDX_Check(exchange, IDC_LOG_LEVEL_EMAIL, m_ReportEmail);
    DDX_Check(exchange, IDC_LOG_LEVEL_DIALOG, m_ReportDialog);
    DDX_Check(exchange, IDC_LOG_LEVEL_PROGRAM, m_ReportProgram);
    DDX_Check(exchange, IDC_LOG_LEVEL_MULTIMEDIA, m_ReportMultimedia);
    DDX_Check(exchange, IDC_LOG_LEVEL_ACK_REQUIRED, m_AckRequired);
    DDX_Text(exchange, IDC_LOG_LEVEL_AUTO_ACK, m_AutoAckMinutes);
    DDV_MinMaxInt(exchange, m_AutoAckMinutes, 0, kMostMinutes);
    DDX_Text(exchange, IDC_LOG_LEVEL_RESET, m_ResetMinutes);
    DDV_MinMaxInt(exchange, m_ResetMinutes, 0, kMostMinutes);
}

// Brings the form into the members and then checks the group name and the pages, stopping at the
// first failure. No level or document value is changed here.
bool ConfigLogGroupView::CheckAll() {
    if (!UpdateData(TRUE)) return false;
    if (m_GroupName.empty()) {
        Show(m_hWnd, IDS_NAME_NEEDED, MB_OK);
        ::vq::SetFocus(::vq::GetDlgItem(m_hWnd, IDC_GROUP_EDIT_NAME));
        return false;
    }
    for (int index = 0; index < kPageCount; ++index) {
        HWND failed = 0;
        ConfigLogPSNotify* page = m_Pages[std::size_t(index)];
        if (!page || page->CheckFields(failed)) continue;
        ShowRefusedField(*this, m_Tabs, index, failed);
        return false;
    }
    return true;
}

// Writes what the last CheckAll read. The group's name and description go along with the level
// because LoadLevel reads them back from the document, and a switch of level would otherwise undo
// what was typed.
void ConfigLogGroupView::StoreLevel() {
    if (!m_Shown) return;
    for (ConfigLogPSNotify* page : m_Pages)
        if (page) page->Store();
    Doc().SetGroupName(m_GroupName);
    Doc().SetGroupDescription(m_GroupDescription);
    CCfgLogGroupLevel& level = *m_Shown;
    level.SetDescription(m_LevelDescription);
    level.SetReportDialog(m_ReportDialog == 1);
    level.SetReportEmail(m_ReportEmail == 1);
    level.SetReportMultimedia(m_ReportMultimedia == 1);
    level.SetReportProgram(m_ReportProgram == 1);
    level.SetResetMinutes(m_ResetMinutes);
    level.SetAckRequired(m_AckRequired == 1);
    level.SetAutoAckMinutes(m_AutoAckMinutes);
}

void ConfigLogGroupView::LoadLevel() {
    // Without a selection the first entry is taken; if there is still none, the list is empty and
    // m_Shown becomes null.
    if (m_Levels.GetCurSel() < 0) m_Levels.SetCurSel(0);
    const int entry = m_Levels.GetCurSel();
    m_Shown = entry < 0 ? nullptr : static_cast<CCfgLogGroupLevel*>(m_Levels.GetItemDataPtr(entry));
    m_GroupName = Doc().GetGroupName();
    m_GroupDescription = Doc().GetGroupDescription();
    if (m_Shown) {
        const CCfgLogGroupLevel& level = *m_Shown;
        m_LevelDescription = level.GetDescription();
        m_ReportEmail = level.GetReportEmail();
        m_ReportDialog = level.GetReportDialog();
        m_ReportProgram = level.GetReportProgram();
        m_ReportMultimedia = level.GetReportMultimedia();
        m_AckRequired = level.GetAckRequired();
        m_AutoAckMinutes = level.GetAutoAckMinutes();
        m_ResetMinutes = level.GetResetMinutes();
        for (ConfigLogPSNotify* page : m_Pages)
            if (page) page->Attach(m_Shown, false);
    }
    UpdateData(FALSE);
}

// A level that is not in the list leaves the selection alone. SetCurSel sends no CBN_SELCHANGE, so
// this does not start SwitchLevel again.
void ConfigLogGroupView::SelectLevel(const CCfgLogGroupLevel* level) {
    for (int entry = 0; entry < m_Levels.GetCount(); ++entry)
        if (m_Levels.GetItemDataPtr(entry) == level) m_Levels.SetCurSel(entry);
}

void ConfigLogGroupView::SwitchLevel() {
    if (!m_Ready) return;
    auto* chosen = static_cast<CCfgLogGroupLevel*>(m_Levels.GetItemDataPtr(m_Levels.GetCurSel()));
    if (chosen == m_Shown) return;
    // The list already shows the new choice while the form still holds the old level. Going from A
    // to B, the list is set back to A, A is checked and stored, and only then is B selected and
    // loaded. If a field of A is refused, list and form both stay on A.
    SelectLevel(m_Shown);
    if (!CheckAll()) return;
    StoreLevel();
    SelectLevel(chosen);
    LoadLevel();
}

void ConfigLogGroupView::AddLevel() {
    std::string name;
    CDlg_LogGroupLevelName dialog(name, this);
    if (dialog.DoModal() != IDOK || name.empty()) return;
    const auto& levels = Doc().GetLevels();
    if (std::any_of(levels.begin(), levels.end(), [&name](const auto* level) { return level->GetName() == name; })) {
        Show(m_hWnd, IDS_NAME_IN_USE, MB_OK);
        return;
    }
    CCfgLogGroupLevel* level = Doc().AddLevel(name);
    if (!level) {
        Show(m_hWnd, IDS_RECORD_ADD_FAILED, MB_OK);
        return;
    }
    m_Levels.SetItemDataPtr(m_Levels.AddString(name.c_str()), level);
    ApplyLevelCount();
    m_Ready = true;
    // With no level shown there is nothing to check or store first, so the new level is attached
    // and loaded directly.
    if (!m_Shown) {
        SelectLevel(level);
        for (ConfigLogPSNotify* page : m_Pages)
            if (page) page->Attach(level, true);
        LoadLevel();
        return;
    }
    // The new level is the one shown from now on, so the form's edits go where the list says.
    SelectLevel(level);
    // This checks and stores the level shown until now. If one of its fields is refused, the new
    // level stays in the list but the old one stays selected.
    SwitchLevel();
}

// The document removes the level first; if it declines, list and form stay as they are. LoadLevel
// is called directly, since SwitchLevel would store the form into the level just removed.
void ConfigLogGroupView::DeleteLevel() {
    const int entry = m_Levels.GetCurSel();
    if (entry < 0) return;
    auto* level = static_cast<CCfgLogGroupLevel*>(m_Levels.GetItemDataPtr(entry));
    if (!Doc().DeleteLevel(level)) return;
    m_Levels.DeleteString(entry);
    ApplyLevelCount();
    m_Levels.SetCurSel(0);
    LoadLevel();
}

bool ConfigLogGroupView::Save() {
    if (m_Ready) {
        if (!CheckAll()) return false;
        StoreLevel();
    }
    // Each failed save asks again, and anything but Retry returns false with the editor still
    // open.
    while (!Doc().Save())
        if (Show(m_hWnd, IDS_LOG_GROUP_SAVE_FAILED, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) return false;
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
    return true;
}

void ConfigLogGroupView::Cancel() {
    // Switching levels has already written into the document's levels, so closing the frame alone
    // would not drop those changes.
    Doc().Revert();
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

BOOL ConfigLogGroupView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && (id == IDOK || id == IDCANCEL || id == IDC_LOG_LEVEL_ADD || id == IDC_LOG_LEVEL_DELETE)) {
        // With info set the command is only being looked up, so it is claimed but not run.
        if (!info) {
            if (id == IDOK)
                Save();
            else if (id == IDCANCEL)
                Cancel();
            else if (id == IDC_LOG_LEVEL_ADD)
                AddLevel();
            else
                DeleteLevel();
        }
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_LOG_GROUP_LEVEL) {
        if (!info) SwitchLevel();
        return TRUE;
    }
    return CFormView::OnCmdMsg(id, code, extra, info);
}

BOOL ConfigLogGroupView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (SelectRefusedField(message, wParam, result)) return TRUE;
    if (message == WM_HELP) {
        if (m_App) m_App->WinHelp(kHelpTopic, COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
