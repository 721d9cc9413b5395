#pragma once

#include "platform/classlib/Document.h"
#include "runtime/TimeRange.h"
#include "shell/ConversationRecord.h"
#include "shell/LayoutElement.h"
#include "shell/SummaryRecord.h"
#include "shell/TrendRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class CCfgDevice;
class CLogBaseFile;
class COstrelixApp;
class CView;
class ExplorerInfo;
class HostAddress;
class MonitorAction;
class MonitorActionRequestMessage;
class MonitorConversationReply;
class MonitorDataReply;
class MonitorDataStatistic;
class MonitorOwnerRecord;
class MonitorStatisticReply;
class MonitorSummaryReply;
class ThreadObject;
class Tuple;

// The base of every live display of the monitor. Opened under an object's name it binds to the
// object, reads the object's display settings, asks the monitor for the object's trend,
// conversations and summaries, and tells its views what changed through update hints.
//
// Every install makes a fresh owner record whose serial the action carries as its identifier; a
// cancel retires the record at once, so replies still queued for the old action find nothing and
// never reach the stores, and no wait is needed before the stores are freed.
class CDisplayDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(CDisplayDoc)
public:
    // What an action is about; the monitor's replies come back with it.
    enum OwnerKind : int {
        kTrendOwner = 0,
        kHostsOwner = 1,
        kProtocolsOwner = 2,
        kProtocolsSentOwner = 3,
        kProtocolsReceivedOwner = 4,
        kNetworkSummaryOwner = 5,
        kDeviceSummaryOwner = 6,
    };
    // What changed, as the views are told.
    enum Hint : LPARAM {
        kHintTrend = 0,
        kHintHosts = 1,
        kHintProtocols = 2,
        kHintSummaries = 3,
        kHintTitle = 4,
        kHintReset = 8,
        // The frames the subject's adapter lost in the open interval changed.
        kHintLostFrames = 9,
    };
    // The second trend's subject word is the subject's own plus this: a key no object has.
    static constexpr std::uintptr_t kSecondTrendOffset = 128;
    // Column layouts beyond this many columns are not taken from the settings.
    static constexpr int kMaxColumns = 32;
    static constexpr int kMaxSampleSize = 1000000;

    CDisplayDoc();
    ~CDisplayDoc() override;

    // The monitor's replies, by the kind of the owner record they came for.
    virtual void OnSummaryInitialize(const MonitorDataReply& reply, int kind);
    virtual void OnSummaryUpdate(const MonitorDataReply& reply, int kind);
    // The replayed file has ended: every summary period shows what it holds, ready or not.
    void OnReplayEnded();
    virtual void OnConversationInitialize(const MonitorDataReply& reply, int kind);
    virtual void OnConversationUpdate(const MonitorDataReply& reply, int kind);
    virtual void OnTrendInitialize(const MonitorDataReply& reply, int kind);
    virtual void OnTrendUpdate(const MonitorDataReply& reply, int kind);
    void ResetViews();

    // The adapter whose frames the document counts, -1 for none or for several.
    virtual int GetAdapterIndex() const { return -1; }
    // The frames that adapter lost in the open interval.
    std::uint64_t GetLostFrames() const;
    ExplorerInfo* GetExplorerInfo() const { return m_Object; }
    void SetExplorerInfo(ExplorerInfo* object) { m_Object = object; }
    // Binds the document to the object and to the object's record.
    virtual void Bind(ExplorerInfo* object) { SetExplorerInfo(object); }
    // Takes the replacement's record (with none it keeps its own) and looks its object up again
    // by the record's name; the windows close when it is gone.
    virtual void Rebind(ExplorerInfo* /*replacement*/) {}
    // Whether the document is bound to a record: opened for a stored object or made for a new one.
    virtual bool IsAttached() const { return false; }
    // Makes the copy a configuration window edits; false when there is nothing to copy.
    virtual bool BeginEdit() { return false; }
    // Whether the document shows traffic: it takes every kind of the monitor's replies.
    virtual bool ShowsTraffic() const { return false; }
    // Why the display's adapter does not capture, in one line shown in place of its figures;
    // empty when it captures or the display is not bound to one adapter.
    virtual std::string GetCaptureFault() const { return {}; }
    // The summary view registers itself here while it lives; the trend view's sample label goes
    // to it.
    CView* GetSummaryView() const { return m_SummaryView; }
    void SetSummaryView(CView* view) { m_SummaryView = view; }
    // The subject's name; empty without a subject.
    std::string GetObjectName() const;
    // The title becomes the object's display text.
    void RefreshTitle();
    // Binds the document to the configured object of that name and reads its display settings;
    // false when there is none.
    BOOL OnOpenDocument(const char* name) override;
    // Writes the display settings back, retires every request and closes.
    void OnCloseDocument() override;
    // A display holds nothing to save.
    BOOL SaveModified() override { return TRUE; }
    BOOL OnSaveDocument(const char*) override { return TRUE; }
    // A document opened under an object's name keeps the object's display text as its title.
    void SetPathName(const char* path) override;

    // Every display document that exists, in the order they were made.
    static void ForEach(const std::function<void(CDisplayDoc&)>& visit);
    // The thread requests go to instead of the application's monitor (tests); null restores it.
    static void SetMonitorThread(ThreadObject* thread);

    // Logging documents turn update hints into log lines instead of view updates: hint 0 a
    // summary line, 1 a line per active host, 2 a line per active protocol, all of one batch
    // under one time.
    virtual bool IsLogging() const { return m_Logging; }
    virtual void WriteLog(CView* view, LPARAM hint);
    // Opens the object's three dated CSV files in the configuration's log folder, made when
    // missing, and installs the requests that feed them at the log interval; false, with nothing
    // installed, when the folder or a file cannot be had.
    bool OpenLogFiles();
    void NotifyViews(CView* view, LPARAM hint);

    // Settings.
    void SaveViewSettings();
    // 0 trend, 1 host conversations, 2 protocols.
    void SaveColumnLayout(int kind);
    TrendRecord* GetTrendSettings() { return &m_Trend; }
    const std::vector<std::unique_ptr<SummaryRecord>>& GetSummaries() const { return m_Summaries; }
    // Every trend series starts again from nothing; the series themselves stay.
    void ResetTrendElements();
    // Takes the subject's last active test into the trend record and tells the views (hint 0).
    void UpdateActiveTestStatus();
    // The configured device that owns the host: the first in the device map whose address matches.
    static ExplorerInfo* FindDeviceForHost(const HostAddress& host);
    ConversationRecord& GetHostRecord() { return m_Hosts; }
    ConversationRecord& GetProtocolRecord() { return m_Protocols; }
    int GetActiveTab() const { return m_ActiveTab; }
    void SetActiveTab(int tab) { m_ActiveTab = tab; }

    // The layout drawing of the interface and class displays: under "Network\" for every
    // interface, under "Class\<class>\" per class. Loading reads it from that section.
    void LoadLayout();
    // The devices (of the class) first, those without a stored place set out in rows, then the
    // stored lines, boxes, texts and pictures.
    void ReadLayout();
    // Every element under its key: a device under its name, the others numbered from 001.
    void SaveLayout();
    void FreeLayout();
    std::vector<std::unique_ptr<LayoutElement>>& GetLayoutList() { return m_Layout; }
    // The devices read into the layout.
    int GetLayoutCount() const { return m_LayoutCount; }
    // False once a device was added to the model, removed from it or replaced in it (a commit
    // replaces the object) since the layout was read: the drawing must be read again to show the
    // devices the model knows.
    bool IsLayoutCurrent() const;

    // Requests.
    TrendRecord* InstallTrend(bool force);
    void CancelTrend(bool notify);
    ConversationRecord* InstallConversations(bool force);
    void CancelConversations(bool notify);
    virtual bool InstallSummary(bool force, bool perTuple);
    virtual void CancelSummary(bool notify);
    virtual ConversationRecord* InstallProtocols(bool /*force*/, bool /*expand*/) { return nullptr; }
    virtual void CancelProtocols(bool /*notify*/) {}
    // Picks the decimation that keeps a trend series at no more than 900 points.
    virtual void PrepareTrend();
    bool IsTrendInstalled() const { return m_TrendInstalled; }
    bool AreConversationsInstalled() const { return m_ConversationsInstalled; }
    bool IsSummaryInstalled() const { return m_SummaryInstalled; }
    bool AreProtocolsInstalled() const { return m_ProtocolsInstalled; }
    // The identifier the monitor's replies to that kind of request carry now; null when none is
    // installed.
    const void* GetOwnerIdentifier(int slot) const;

protected:
    // The owner records a document holds, one per request it can have installed.
    enum OwnerSlot : int {
        kTrendSlot,
        kSecondTrendSlot,
        kHostsSlot,
        kProtocolsSlot,
        kProtocolsSentSlot,
        kProtocolsReceivedSlot,
        kNetworkSummarySlot,
        kDeviceSummarySlot,
        kOwnerSlots
    };

    // The object of that name among the objects of the document's kind.
    virtual ExplorerInfo* FindObject(const std::string&) const { return nullptr; }
    // Asks every window of the document to close, at once.
    void CloseViews();
    // Reads the settings of the object's section; false when the document cannot show it.
    BOOL ReadSettings();

    virtual std::string GetSectionPrefix() const { return {}; }
    // "Dev" or "Net": the start of the log files' names.
    virtual const char* GetLogPrefix() const { return "Dev"; }
    // The summary line's share of the link.
    virtual std::string FormatLogPercentage(const MonitorDataStatistic& sum) const;
    // Whether a host's line carries its received traffic after its sent traffic.
    virtual bool LogsBothDirections() const { return true; }
    virtual void LoadViewSettings(const std::string& /*section*/) {}
    // The trend keys the device and network documents read, with the trend view's default.
    void ReadTrendSettings(const std::string& section, int viewTypeDefault);
    virtual bool HasActiveTest() const { return false; }
    virtual std::string GetDeviceFilter() const { return {}; }
    virtual std::string GetClassFilter() const { return {}; }
    virtual void AddTrendTuples(MonitorAction&) {}
    virtual void AddConversationTuples(MonitorAction&) {}
    virtual void FinishTrendAction(MonitorAction&) {}
    virtual void InstallSecondTrend() {}
    // Merges of the conversation replies; each ends with its hint.
    virtual void UpdateHosts(const MonitorConversationReply& reply);
    void UpdateHostsAggregated(const MonitorConversationReply& reply);
    void TakeFirstTraffic(CConvData& record) const;
    void UpdateProtocols(const MonitorConversationReply& reply);
    virtual void UpdateProtocolsSent(const MonitorConversationReply&) {}
    virtual void UpdateProtocolsReceived(const MonitorConversationReply&) {}
    // Which pairs of the rows a protocol reply fills: both directions of a two-way request, or
    // the one direction of a one-way request into the first or the second pair. A child row's
    // change also counts in its parent row.
    enum class ProtocolPairs { Both, FirstFromPrimary, SecondFromPrimary };
    void MergeProtocolRows(const MonitorConversationReply& reply, ProtocolPairs pairs);
    // The tuple key that names the protocol at the record's level, and its layer in the table.
    int ProtocolKey() const;
    int ProtocolLayer() const;
    virtual void CancelSecondTrend(bool /*notify*/) {}
    // Takes each reply element's statistic into the series at the same place of the list.
    virtual void UpdateTrendHosts(const MonitorStatisticReply& reply);
    void UpdateDeviceSummaries(const MonitorSummaryReply& reply);
    void UpdateNetworkSummary(const MonitorSummaryReply& reply);

    static COstrelixApp* TheApp();
    static bool HasReplayEnded();
    // A copy of the object, with records of its own, in the application's object list.
    ExplorerInfo* NewEditCopy() const;
    // A selection of the device's address on that side; null for an address without a family.
    static std::unique_ptr<Tuple> AddressTuple(const CCfgDevice& record, int side);
    // The application's monitor while it runs, else null.
    static ThreadObject* RunningMonitor();
    // A fresh owner record for the slot; the identifier the new action carries.
    const void* NewOwner(OwnerSlot slot);
    // Retires the slot's record; with notify the monitor is told to drop the action first.
    template <typename CancelMessage> void Retire(OwnerSlot slot, bool notify);
    // Sends a request; a refused one is freed with its action. True when sent.
    static bool SendRequest(MonitorActionRequestMessage* request);
    // Names the action for a history request and gives it the request range.
    void PrepareAction(MonitorAction& action, const TimeRange& range) const;
    void ApplyTrendEvaluation(MonitorAction& action) const;

    ExplorerInfo* m_Object = nullptr;
    CView* m_SummaryView = nullptr;
    TrendRecord m_Trend;
    std::vector<std::unique_ptr<SummaryRecord>> m_Summaries;
    ConversationRecord m_Hosts;
    ConversationRecord m_Protocols;
    int m_ActiveTab = 1;
    bool m_Expand = false;
    int m_Source = 3;
    int m_Scope = 2;
    std::string m_HistorySource;
    TimeRange m_TrendRange;
    TimeRange m_TrendReplyRange;
    TimeRange m_SecondTrendRange;
    TimeRange m_SecondTrendReplyRange;
    TimeRange m_SummaryReplyRange;
    TimeRange m_HostsRange;
    TimeRange m_ProtocolsRange;
    TimeRange m_ReceivedProtocolsRange;
    TimeRange m_SummaryRange;
    TimeRange m_HostsReplyRange;
    TimeRange m_ProtocolsReplyRange;
    TimeRange m_ReceivedProtocolsReplyRange;
    bool m_TrendInstalled = false;
    bool m_ConversationsInstalled = false;
    bool m_ProtocolsInstalled = false;
    bool m_SummaryInstalled = false;

private:
    std::uintptr_t SubjectWord(OwnerSlot slot) const;
    // Only the interface and class displays have a layout tab.
    bool HasLayout() const;
    void ReadLayoutDevices(COstrelixApp& app);
    void ReadLayoutElements(COstrelixApp& app);
    static int KindOf(OwnerSlot slot);

    void WriteSummaryLine(const std::string& time);
    void WriteConversationLines(const std::string& time);
    void WriteProtocolLines(const std::string& time);

    std::array<std::unique_ptr<MonitorOwnerRecord>, kOwnerSlots> m_Owners;
    // Summary, conversations, protocols.
    std::array<std::unique_ptr<CLogBaseFile>, 3> m_LogFiles;
    bool m_Logging = false;
    std::vector<std::unique_ptr<LayoutElement>> m_Layout;
    int m_LayoutCount = 0;
    std::string m_LayoutSection;
    // How many devices the model knew when the layout was read.
    std::size_t m_LayoutModelDevices = 0;
};

} // namespace vq
