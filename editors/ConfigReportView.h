#pragma once

#include "platform/classlib/FormView.h"
#include "platform/time/OleDateTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <string>

namespace vq {

class CCfgReport;
class ReportDoc;

// The report editor: the form of one scheduled report. There is no edit copy: OK writes the form
// into the document's report record and has the document store it, Cancel leaves the record as it
// was loaded. It can also delete the report, run it at once and choose what it covers.
class ConfigReportView : public CFormView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigReportView)
public:
    ConfigReportView();

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

    void Store();

private:
    ReportDoc& Doc() const;
    void Load();
    void ApplyPrinter();
    void ApplyContent();
    void ApplyMail();
    void SelectItems();
    void CloseFrame();

    CCfgReport* m_Record = nullptr;
    bool m_Initialized = false;

    std::string m_Name;
    int m_Day = 0;
    OleDateTime m_Time;
    int m_Frequency = 0;
    int m_FrequencyUnit = 0;
    int m_Print = 0;
    int m_PrintToFile = 0;
    int m_SendEmail = 0;
    std::string m_EmailAddress;
    int m_Content = 0;

    TkDateTimeCtrl m_TimeCtrl;
};

} // namespace vq
