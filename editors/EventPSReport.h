#pragma once

#include "editors/EventPage.h"
#include "platform/classlib/ComboBox.h"

#include <string>

namespace vq {

// The Report page of every event: the status the event gives its object, the two log group levels
// it is reported to, its message and whether it resets once the condition is normal again.
class EventPSReport : public EventPage {
    VQ_DECLARE_RUNTIME_CLASS(EventPSReport)
public:
    EventPSReport();

    void DoDataExchange(CDataExchange* exchange) override;
    void Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void Load() override;

private:
    // Check and radios by the status: 0 no update, else the radio status - 1.
    void ShowStatus(int status);

    CComboBox m_Primary;
    CComboBox m_Secondary;
    std::string m_Message;
    int m_UpdateStatus = 0;
    int m_Status = 0;
    int m_Reset = 0;
};

} // namespace vq
