#pragma once

#include "editors/SettingsPage.h"

namespace vq {

// The settings window's "Packet Capture" page: capture to file, its format and sizes, and the
// interfaces that capture.
class CCfgOstrelixPSPacket : public SettingsPage {
    VQ_DECLARE_RUNTIME_CLASS(CCfgOstrelixPSPacket)
public:
    CCfgOstrelixPSPacket();

    void Save();
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void Load() override;
    void ApplySwitches() override;

private:
    bool SizesEditable() const;

    int m_Capture = 0;
    int m_FixedLength = 0;
    int m_Format = 0;
    int m_FileSize = 1;
    int m_PacketSize = 1;
};

} // namespace vq
