#pragma once

#include "shell/HelpDialog.h"

#include <string>
#include <vector>

namespace vq {

class COstrelixApp;
class ExplorerInfo;

// The Configure dialogs: pick an object of one kind to edit, or name a new one. "Edit" opens the
// editor of a configured name and otherwise makes the object; "New" always makes it. Names are
// looked up as the record stores them.
class CDlg_CfgSelect : public HelpDialog {
public:
    static constexpr UINT kNew = 1078;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    std::string m_Name;

protected:
    CDlg_CfgSelect(COstrelixApp& app, UINT templateId, UINT comboId, CWnd* parent);

    // The configured object of that stored name, if any.
    virtual ExplorerInfo* Find(const std::string& stored) const = 0;
    virtual void OpenEditor(ExplorerInfo& object) = 0;
    // Makes the named object and opens its editor; false when the name was refused.
    virtual bool Create(const std::string& stored) = 0;
    virtual std::vector<std::string> Names() const = 0;
    // "New": true when the dialog may close.
    virtual bool OnNew();
    // "Edit" with a name no object has.
    virtual void EditUnknown() { OnNew(); }
    void ShowNameNeeded() const;
    void ShowNameInUse(UINT icon) const;

    COstrelixApp& m_App;

private:
    UINT m_ComboId;
};

class CDlg_CfgDeviceSelect : public CDlg_CfgSelect {
public:
    CDlg_CfgDeviceSelect(COstrelixApp& app, CWnd* parent);

protected:
    ExplorerInfo* Find(const std::string& stored) const override;
    void OpenEditor(ExplorerInfo& object) override;
    bool Create(const std::string& stored) override;
    std::vector<std::string> Names() const override;
};

class CDlg_CfgClassSelect : public CDlg_CfgSelect {
public:
    CDlg_CfgClassSelect(COstrelixApp& app, CWnd* parent);

protected:
    ExplorerInfo* Find(const std::string& stored) const override;
    void OpenEditor(ExplorerInfo& object) override;
    bool Create(const std::string& stored) override;
    std::vector<std::string> Names() const override;
};

// Interfaces are made from "Edit" only: "New" stays disabled, and a refusal shows no icon.
class CDlg_CfgNetworkSelect : public CDlg_CfgSelect {
public:
    CDlg_CfgNetworkSelect(COstrelixApp& app, CWnd* parent);

protected:
    ExplorerInfo* Find(const std::string& stored) const override;
    void OpenEditor(ExplorerInfo& object) override;
    bool Create(const std::string& stored) override;
    std::vector<std::string> Names() const override;
    bool OnNew() override;
    void EditUnknown() override;
};

// Log groups are offered in the model's order; a new one opens its editor.
class CDlg_LogGroupSelect : public CDlg_CfgSelect {
public:
    CDlg_LogGroupSelect(COstrelixApp& app, CWnd* parent);

protected:
    ExplorerInfo* Find(const std::string& stored) const override;
    void OpenEditor(ExplorerInfo& object) override;
    bool Create(const std::string& stored) override;
    std::vector<std::string> Names() const override;
};

// Asks for a new level name of the log-group editor, at most 32 characters.
class CDlg_LogGroupLevelName : public HelpDialog {
public:
    explicit CDlg_LogGroupLevelName(std::string& name, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string& m_Name;
};

} // namespace vq
