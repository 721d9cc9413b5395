#pragma once

#include "editors/RecordEditorView.h"
#include "platform/classlib/ComboBox.h"
#include "platform/time/OleDateTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <string>

namespace vq {

class CCfgClass;
class ClassDoc;

// The device class editor: the form of one class's edit copy, whose events its devices may copy.
// OK checks the form (and an event editor it opened) before anything is stored, writes the record
// and has the document commit it; Cancel discards the copy.
class ConfigClassView : public RecordEditorView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigClassView)
public:
    ConfigClassView();

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

    bool Store() override;
    void Cancel() override;

private:
    ClassDoc& Doc() const;
    ExplorerInfo* GetEditCopy() const override;
    void OnEventEditorClosed() override;
    void ReadRecord();
    void Load();
    // Formats the test time's control for the kind of schedule the test time holds, shows that
    // kind, and enables the schedule's labels while the access test is on.
    void ApplyScheduleKind();
    void OnScheduleKindChange();
    // False, with the message shown, for an empty name or one another class has.
    // The type code of the chosen entry; none when the text typed is no entry's.
    int ChosenType() const;

    CCfgClass* m_Record = nullptr;
    bool m_Initialized = false;

    std::string m_Name;
    std::string m_Description;
    int m_Type = -1;
    int m_PerformTest = 0;
    int m_Kind = 0;
    // Held in the form only.
    int m_Locked = 0;
    OleDateTime m_TestTime;

    CComboBox m_TypeList;
    CComboBox m_KindList;
    TkDateTimeCtrl m_TestTimeCtrl;
};

} // namespace vq
