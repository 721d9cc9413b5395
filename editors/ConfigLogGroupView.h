#pragma once

#include "platform/classlib/ComboBox.h"
#include "platform/classlib/FormView.h"
#include "platform/classlib/SpinButtonCtrl.h"
#include "toolkit/frames/TkWorkbook.h"
#include "toolkit/lists/TkTabWnd.h"

#include <array>
#include <string>

namespace vq {

class CCfgLogGroupLevel;
class COstrelixApp;
class ConfigLogPSNotify;
class LogGroupDoc;

class ConfigLogGroupFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogGroupFrm)
};

// The log group editor: the group's name and description, and per level its notifications, with
// the four notification pages on tabs. Edits go into the document's working levels as the user
// moves between levels; OK saves them all at once, Cancel has the document revert them.
class ConfigLogGroupView : public CFormView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigLogGroupView)
public:
    enum Page { kEmail, kProgram, kDialog, kMultimedia, kPageCount };

    ConfigLogGroupView();

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // OK: false while the editor stays open.
    bool Save();
    void Cancel();
    ConfigLogPSNotify* GetPage(Page page) const { return m_Pages[page]; }
    TkTabWnd& GetTabs() { return m_Tabs; }

private:
    LogGroupDoc& Doc() const;
    void FillLevels();
    void ApplyLevelCount();
    // The form and every page read back and checked; on a failure the message was shown and the
    // failing field is selected, on its page's tab.
    bool CheckAll();
    void StoreLevel();
    void LoadLevel();
    // Shows the chosen level after storing the one shown; refused (the choice goes back) while a
    // field fails its check.
    void SwitchLevel();
    void AddLevel();
    void DeleteLevel();
    void SelectLevel(const CCfgLogGroupLevel* level);

    COstrelixApp* m_App = nullptr;
    bool m_Initialized = false;
    bool m_Ready = false;
    // The level the form shows, by its record: the sorted list moves entries as levels come and go.
    CCfgLogGroupLevel* m_Shown = nullptr;

    std::string m_GroupName;
    std::string m_GroupDescription;
    std::string m_LevelDescription;
    int m_ReportEmail = 0;
    int m_ReportDialog = 0;
    int m_ReportProgram = 0;
    int m_ReportMultimedia = 0;
    int m_AckRequired = 0;
    int m_AutoAckMinutes = 0;
    int m_ResetMinutes = 0;

    CComboBox m_Levels;
    CSpinButtonCtrl m_AutoAckSpin;
    CSpinButtonCtrl m_ResetSpin;
    TkTabWnd m_Tabs;
    std::array<ConfigLogPSNotify*, kPageCount> m_Pages{};
};

} // namespace vq
