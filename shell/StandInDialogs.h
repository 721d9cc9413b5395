#pragma once

#include "platform/classlib/Dialog.h"

#include <string>
#include <vector>

namespace vq {

class ExplorerInfo;

// The modeless tool dialogs, standing in until the active-test dialogs are built:
// each shows the texts it was given in the controls of its template and deletes itself with its
// window. Each kind counts the dialogs that exist, so a caller can see what was opened.
class StandInToolDialog : public CDialog {
public:
    StandInToolDialog(UINT templateId, std::vector<std::string> texts);
    ~StandInToolDialog() override;
    StandInToolDialog(const StandInToolDialog&) = delete;
    StandInToolDialog& operator=(const StandInToolDialog&) = delete;

    // Creates the window from the template and shows it; false (and the object deleted) when it
    // cannot be made.
    bool Open();
    BOOL OnInitDialog() override;
    const std::vector<std::string>& GetTexts() const { return m_Texts; }
    // The dialogs of that template that exist now, oldest first.
    static std::vector<StandInToolDialog*> Existing(UINT templateId);

protected:
    void PostNcDestroy() override;

private:
    UINT m_TemplateId;
    std::vector<std::string> m_Texts;
};

// Pings the device (or the address) once when it opens.
class CDlg_ActiveTest : public StandInToolDialog {
public:
    CDlg_ActiveTest(const std::string& address, const std::string& name, const std::string& detail);
    explicit CDlg_ActiveTest(const ExplorerInfo& device);
};

class CDlg_ActiveTestMonitor : public StandInToolDialog {
public:
    CDlg_ActiveTestMonitor();

protected:
    // The view administration forgets the dialog as it goes.
    void PostNcDestroy() override;
};

} // namespace vq
