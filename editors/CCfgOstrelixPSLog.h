#pragma once

#include "editors/SettingsPage.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/SpinButtonCtrl.h"

#include <string>

namespace vq {

// The settings window's "Log" page: the default log group and level, the event list's clearing
// and memory, messaging and CSV logging.
class CCfgOstrelixPSLog : public SettingsPage {
    VQ_DECLARE_RUNTIME_CLASS(CCfgOstrelixPSLog)
public:
    CCfgOstrelixPSLog();

    // False when the user took back a frequent CSV logging: nothing of the window is to be stored.
    bool ConfirmSave();
    void Save();
    void DoDataExchange(CDataExchange* exchange) override;

protected:
    void Load() override;
    void ApplySwitches() override;

private:
    CComboBox m_Level;
    CComboBox m_Frequency;
    CSpinButtonCtrl m_MinutesSpin;
    CSpinButtonCtrl m_EntriesSpin;
    int m_UseDefaultLevel = 0;
    int m_ClearMinutes = 0;
    int m_KeepStatus = 0;
    int m_Entries = 0;
    int m_DisableEventMonitor = 0;
    std::string m_User;
    std::string m_Password;
    int m_DefaultLogon = 0;
    int m_Csv = 0;
    int m_FrequencyIndex = 5;
};

} // namespace vq
