#pragma once

#include "platform/classlib/ComboBox.h"
#include "platform/classlib/FormView.h"
#include "platform/classlib/ListCtrl.h"
#include "toolkit/controls/TkMenuButton.h"

#include <string>

namespace vq {

class CCfgNet;
class COstrelixApp;
class EventInfo;
class NetworkDoc;

// The network interface editor: the form of one interface's edit copy. OK checks an event editor
// it opened, has it store, writes the record and has the document commit it; Cancel closes the
// window and leaves the copy to the document.
class ConfigNetworkView : public CFormView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigNetworkView)
public:
    ConfigNetworkView();

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // OK: false when the window stays open with nothing stored.
    bool Store();
    void Cancel();

private:
    NetworkDoc& Doc() const;
    void Load();
    void NewEvent(int type);
    EventInfo* SelectedEvent() const;
    void EditEvent();
    void DeleteEvent();
    // Closes the event editor this view opened, storing nothing.
    void CloseEventEditor();
    void CloseFrame();

    COstrelixApp* m_App = nullptr;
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
    CListCtrl m_Events;
    TkMenuButton m_NewButton;
};

} // namespace vq
