#pragma once

#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq {

class CCfgReport;
class CTextPrint;

// Runs the scheduled reports: one subject at a time it asks the monitor for the subject's
// interval summaries, protocols and host conversations, writes a text section once the first
// replies are in, and at the end saves and mails the text. As the report editor's document it
// opens, stores and deletes one report record.
//
// A run works on its own copy of the report, so an editor deleting the record mid-run changes
// nothing. A report that comes due during a run waits in line and starts when the run ends.
class ReportDoc : public CDisplayDoc {
    VQ_DECLARE_RUNTIME_CLASS(ReportDoc)
public:
    // A subject still short of replies this long after its requests is written with what came.
    static constexpr int kReplyTimeoutSeconds = 60;
    static constexpr const char* kReportFolder = "Vorquel Reports";

    ReportDoc();
    ~ReportDoc() override;

    // While monitoring runs, posts the first due report of the configuration to this thread.
    static void ScheduleDueReport();
    // The main frame's 20-second tick: ends an overdue subject, then looks for due reports.
    void OnScheduleTick();
    int GetScheduleTicks() const { return m_ScheduleTicks; }
    void StartReport(std::unique_ptr<CCfgReport> report, bool runNow);
    void NextSubject();
    bool IsBusy() const { return m_Busy; }
    std::size_t GetWaitingCount() const { return m_Waiting.size(); }
    // The text of the run under way or of the last one.
    const std::string& GetReportText() const { return m_ReportText; }
    // The file the last run saved; empty when it saved none.
    const std::string& GetSavedFile() const { return m_SavedFile; }

    // Editor operations.
    void OpenReport(const std::string& name);
    const std::string& GetReportName() const { return m_ReportName; }
    CCfgReport* GetReport();
    std::vector<ExplorerInfo*>& GetSubjectList();
    std::vector<ExplorerInfo*>& GetExcludedList() { return m_Excluded; }
    // Stores the report; one stored before and renamed since keeps its row under the new name.
    bool SaveReport();
    // A report never stored is only freed; a stored one loses its row and leaves the model.
    void DeleteReport();
    void RunNow();

    // The report editor's document stands for a report, not for an object of the explorer.
    BOOL OnOpenDocument(const char* name) override;

    void OnSummaryInitialize(const MonitorDataReply& reply, int kind) override;
    void OnConversationInitialize(const MonitorDataReply& reply, int kind) override;
    bool InstallSummary(bool force, bool perTuple) override;
    void CancelSummary(bool notify) override;
    ConversationRecord* InstallProtocols(bool force, bool expand) override;
    void CancelProtocols(bool notify) override;

protected:
    std::string GetDeviceFilter() const override { return m_DeviceName; }
    void AddConversationTuples(MonitorAction& action) override;
    void UpdateHosts(const MonitorConversationReply& reply) override;
    void UpdateProtocolsSent(const MonitorConversationReply& reply) override;
    void UpdateProtocolsReceived(const MonitorConversationReply& reply) override;

private:
    // The summary of a subject per period (5 minutes, 1 hour, 8 hours).
    struct PeriodValues {
        double m_OctetsIn = 0, m_OctetsOut = 0, m_PacketsIn = 0, m_PacketsOut = 0, m_Bandwidth = 0;
    };
    using Summary = std::array<PeriodValues, 3>;

    void BuildSubjects(CCfgReport& report);
    void BeginRun(std::unique_ptr<CCfgReport> report, bool runNow);
    // Requests the subject's data; a subject awaiting nothing is written at once.
    void RequestSubject();
    void ReplyArrived(int kind);
    // Writes the current subject's section and moves on to the next.
    void FinishSubject();
    void CancelSubject();
    void EndRun();
    void FinishReport();
    void SaveToFile();
    void MailReport();

    void WriteDeviceSection(CTextPrint& text);
    void WriteNetworkSection(CTextPrint& text);
    void WriteTitle(CTextPrint& text);
    void WriteStatusRows(CTextPrint& text);
    void WriteEventRows(CTextPrint& text);
    void WriteSummaryTable(CTextPrint& text, bool device);
    void WriteHostsSection(CTextPrint& text);
    void WriteProtocolsSection(CTextPrint& text);
    void WriteSectionEnd(CTextPrint& text);

    bool IsDevice() const;
    bool SendProtocolRequest(OwnerSlot slot, int deviceSide);

    bool m_Busy = false;
    bool m_RunNow = false;
    std::unique_ptr<CCfgReport> m_Report;
    std::deque<std::pair<std::unique_ptr<CCfgReport>, bool>> m_Waiting;
    std::string m_ReportText;
    std::string m_SavedFile;
    std::vector<ExplorerInfo*> m_Excluded;
    std::size_t m_NextSubject = 0;
    std::string m_DeviceName;
    // One bit per owner kind whose first reply is still awaited.
    unsigned m_Awaited = 0;
    // When the current subject's requests went out, while replies are awaited.
    std::optional<OleDateTime> m_Requested;
    std::optional<Summary> m_Summary;
    int m_ScheduleTicks = 0;

    // The report the editor works on, and the name it was opened under.
    std::unique_ptr<CCfgReport> m_EditedReport;
    CCfgReport* m_OpenedReport = nullptr;
    std::string m_ReportName;
};

} // namespace vq
