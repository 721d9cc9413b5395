#pragma once

#include "editors/RecordEditorView.h"
#include "platform/classlib/ComboBox.h"

#include <string>

namespace vq {

class CCfgNet;
class NetworkDoc;

// The network interface editor: the form of one interface's edit copy. OK checks an event editor
// it opened, has it store, writes the record and has the document commit it; Cancel closes the
// window and leaves the copy to the document.
class ConfigNetworkView : public RecordEditorView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigNetworkView)
public:
    ConfigNetworkView();

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

    bool Store() override;
    void Cancel() override;

private:
    NetworkDoc& Doc() const;
    ExplorerInfo* GetEditCopy() const override;
    // A new event and the event editor's close both reload the whole form from the record.
    void OnEventAdded() override { Load(); }
    void OnEventEditorClosed() override { Load(); }
    void Load();
    void ApplyAssign();

    CCfgNet* m_Record = nullptr;
    bool m_Initialized = false;

    std::string m_Name;
    std::string m_Description;
    std::string m_AdapterAddress;
    std::string m_InUse;
    int m_AssignDiscovered = 0;
    int m_CsvLogging = 0;
    int m_Class = 0;

    CComboBox m_ClassList;
};

} // namespace vq
