#pragma once

#include "editors/SettingsPage.h"

#include <string>

namespace vq {

// The settings window's "History" page: the history database's name and whether each start opens
// a new one.
class CCfgOstrlxPSHistory : public SettingsPage {
    VQ_DECLARE_RUNTIME_CLASS(CCfgOstrlxPSHistory)
public:
    CCfgOstrlxPSHistory();

    // Answers whether the program must stop: the user chose another history database.
    bool Save();
    void DoDataExchange(CDataExchange* exchange) override;

protected:
    void Load() override;

private:
    std::string m_Folder;
    std::string m_Name;
    int m_Restart = 0;
};

} // namespace vq
