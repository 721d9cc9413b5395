#pragma once

#include "editors/SettingsPage.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/SpinButtonCtrl.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <string>

namespace vq {

// The settings window's "Monitor" page: the data monitor, its totals' reset schedule, new devices
// and addresses, MAC-only reporting, name look-ups and how many hours of data are kept.
class CCfgOstrelixPSMonitor : public SettingsPage {
    VQ_DECLARE_RUNTIME_CLASS(CCfgOstrelixPSMonitor)
public:
    CCfgOstrelixPSMonitor();

    void Save();
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    TkDateTimeCtrl& GetResetControl() { return m_ResetTime; }

protected:
    void Load() override;
    void ApplySwitches() override;

private:
    void OnKindChanged();
    void OnResetClicked();
    void OnViewAdapters();

    TkDateTimeCtrl m_ResetTime;
    CComboBox m_Kind;
    CComboBox m_Class;
    CSpinButtonCtrl m_HoursSpin;
    int m_Reset = 0;
    int m_DisableMonitor = 0;
    int m_AssignNew = 0;
    int m_ReportNew = 0;
    int m_CreateLocal = 0;
    int m_MacOnly = 0;
    int m_MacOnlyReverse = 0;
    int m_DisableDns = 0;
    int m_Hours = 8;
};

} // namespace vq
