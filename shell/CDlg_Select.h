#pragma once

#include "shell/HelpDialog.h"
#include "model/COstrelixSystemDoc.h"

namespace vq {

class COstrelixApp;
class ExplorerInfo;

// The View dialogs: pick a configured object of one kind and open its display. OK opens and
// closes, "Apply" opens and stays.
class CDlg_Select : public HelpDialog {
public:
    static constexpr UINT kApply = 1045;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

protected:
    CDlg_Select(COstrelixApp& app, UINT templateId, UINT listId, CWnd* parent);

    virtual const COstrelixSystemDoc::NameMap& Names() const = 0;
    // Opens the display of the chosen entry; true when OK ends the dialog, whether or not a
    // display could open.
    virtual bool OpenChosen() = 0;
    // A button of the dialog's own; false for one it does not know.
    virtual bool OnButton(UINT) { return false; }
    // The object of the chosen entry while it is still configured, of that kind.
    ExplorerInfo* Chosen(int kind) const;
    std::string ChosenText() const;

    COstrelixApp& m_App;
    UINT m_ListId;
};

// Also runs the chosen device's active test and its trace route.
class CDlg_DeviceSelect : public CDlg_Select {
public:
    static constexpr UINT kTest = 1030;
    static constexpr UINT kTraceRoute = 4;

    CDlg_DeviceSelect(COstrelixApp& app, CWnd* parent);

protected:
    const COstrelixSystemDoc::NameMap& Names() const override;
    bool OpenChosen() override;
    bool OnButton(UINT id) override;

private:
    void TraceRoute(ExplorerInfo& device);
};

class CDlg_ClassSelect : public CDlg_Select {
public:
    CDlg_ClassSelect(COstrelixApp& app, CWnd* parent);

protected:
    const COstrelixSystemDoc::NameMap& Names() const override;
    bool OpenChosen() override;
};

// Interfaces are found by the chosen text, the list holding names only.
class CDlg_Network_Select : public CDlg_Select {
public:
    CDlg_Network_Select(COstrelixApp& app, CWnd* parent);

protected:
    const COstrelixSystemDoc::NameMap& Names() const override;
    bool OpenChosen() override;
};

// "All" (every event) and the log groups in the model's order; Apply opens the chosen log window
// and stays, OK opens it and closes.
class CDlg_LogSelect : public HelpDialog {
public:
    CDlg_LogSelect(COstrelixApp& app, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void OpenChosen();

    COstrelixApp& m_App;
};

} // namespace vq
