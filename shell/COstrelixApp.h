#pragma once

#include "config/CConfig.h"
#include "events/LogWindowHost.h"
#include "netmodel/AppMacFilter.h"
#include "platform/classlib/WinApp.h"
#include "platform/time/OleDateTime.h"
#include "platform/time/OleDateTimeSpan.h"
#include "runtime/HeadlessApp.h"
#include "shell/DesktopOptions.h"
#include "shell/ShortcutSetup.h"
#include "shell/ViewAdmin.h"
#include "model/ExplorerInfo.h"
#include "model/MapiCredentials.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vq {

class ActiveTestManager;
class AdapterInfoSet;
class CCfgOstrelix;
class CCommandLineInfo;
class CConfig;
class CDisplayDoc;
class CDlgTrace;
class CEventHandler;
class CMainFrame;
class CMultiDocTemplate;
class COstrelixSystemDoc;
class LogDoc;
class Monitor;
class MonitorDataReply;
class MonitorStateAdaptersMessage;
class ReplayClock;
class ReportDoc;
class ShortcutWindow;
class ThreadMessage;
struct TraceResult;

// Shows "Fatal Error <code> - <text>" and ends the process with the code, the monitor stopped first.
[[noreturn]] void FatalError(const std::string& text, int code);
// Ends the process with the code at once: other threads may be running, so no destructor runs.
[[noreturn]] void EndProcess(int code);

// The application object of the desktop program: its settings, the choice of the configuration
// database, the help binding, the monitor's control and the main thread's end of the messages of
// the other threads. It is the host of the configuration model, the event handler and the log.
class COstrelixApp : public CWinApp, public LogWindowHost {
    VQ_DECLARE_MESSAGE_MAP()
public:
    // The registry key under which the settings live, below Software.
    static constexpr const char* kRegistryKey = "Vorquel Software\\Vorquel\\Workspace\\v2.01dNetworkMonitor";
    static constexpr const char* kSettingsSection = "Configuration";
    static constexpr const char* kDefaultConfigName = "VorquelConfig";
    static constexpr const char* kDefaultHistoryName = "VorquelHistory.mdb";
    // System events of mail: the transport is missing from this build, a logon failed.
    static constexpr int kMailTransportMissing = 283;
    static constexpr int kMailLogonFailed = 284;
    // Start-up failures that end the process: no configuration database, no database engine.
    static constexpr int kNoConfigDatabase = 778;
    static constexpr int kNoDatabaseEngine = 790;
    // A close whose history writing was given up by a second signal: the history lacks what was
    // counted last.
    static constexpr int kWritingGivenUpStatus = 4;
    static constexpr int kClipboardFormatCount = 5;
    // Registers a clipboard format by name; 0 when it cannot.
    using ClipboardRegistrar = std::function<UINT(const char* name)>;

    // `probe` makes the database connection whose absence the start-up reports; the store's own
    // unless given.
    explicit COstrelixApp(CConfig::ConnectionFactory probe = {});
    ~COstrelixApp() override;

    // Start-up: from an empty process to a running monitor with the main window shown; FALSE when
    // it gives up. The failures that end the process with their code do not return.
    BOOL InitInstance() override;
    // The context menus of the explorer and of the shortcut bars; a missing one is no failure.
    bool LoadContextMenus();
    bool RegisterClipboardFormats();
    void RegisterDocTemplates();
    // The live displays of devices, interfaces and classes live above the shell: the program
    // names their documents, frames and the view of each frame's first tab (the one the view
    // administration looks for) before start-up; a null class keeps the one named before.
    enum class DisplayWindow { kDevice, kNetwork, kClass };
    static void SetDisplayClasses(DisplayWindow window, const RuntimeClass* document, const RuntimeClass* frame,
                                  const RuntimeClass* view);
    // The frame and view of the CSV-logging templates, whose documents are the device's and the
    // interface's display documents; a null class keeps the one named before.
    static void SetLoggingClasses(const RuntimeClass* frame, const RuntimeClass* view);
    // Saves the screenshot asked for once the main window has been painted after start-up.
    BOOL OnIdle(int count) override;
    void SetDesktopOptions(const DesktopOptions& options) { m_Options = options; }
    const DesktopOptions& GetDesktopOptions() const { return m_Options; }
    bool IsReplaying() const { return !m_Options.replayFile.empty(); }
    // Once the monitor has counted the replayed file whole: nothing will change the figures any
    // more, and every display shows all it holds.
    bool HasReplayEnded() const { return m_ReplayEnded; }
    void OnReplayEnded(WPARAM = 0, LPARAM = 0);
    // The frames the adapter lost in the open interval, as the monitor last told.
    std::uint64_t GetLostFrames(int adapter) const;
    void OnFramesLost(WPARAM adapter, LPARAM frames);
    // One system event for an adapter that lost frames in the interval that ended.
    void OnIntervalFramesLost(WPARAM adapter, LPARAM frames);
    void SetClipboardRegistrar(ClipboardRegistrar registrar) { m_RegisterFormat = std::move(registrar); }
    UINT GetClipboardFormat(int index) const { return m_ClipboardFormats[std::size_t(index)]; }
    HMENU GetContextMenu() const { return m_ContextMenu; }
    HMENU GetShortcutMenu() const override { return m_ShortcutMenu; }
    CMainFrame* GetMainFrame() const;
    // The templates in the order they are registered.
    CMultiDocTemplate* GetDeviceTemplate() const { return m_DeviceTemplate; }
    CMultiDocTemplate* GetClassTemplate() const { return m_ClassTemplate; }
    CMultiDocTemplate* GetLogTemplate() const { return m_LogTemplate; }
    CMultiDocTemplate* GetDeviceConfigTemplate() const { return m_DeviceConfigTemplate; }
    CMultiDocTemplate* GetClassConfigTemplate() const { return m_ClassConfigTemplate; }
    CMultiDocTemplate* GetNetworkConfigTemplate() const { return m_NetworkConfigTemplate; }
    CMultiDocTemplate* GetEventTemplate() const { return m_EventTemplate; }
    CMultiDocTemplate* GetLogGroupTemplate() const { return m_LogGroupTemplate; }
    CMultiDocTemplate* GetReportTemplate() const { return m_ReportTemplate; }
    CMultiDocTemplate* GetNetworkTemplate() const { return m_NetworkTemplate; }
    CMultiDocTemplate* GetSystemSettingsTemplate() const { return m_SystemSettingsTemplate; }
    CMultiDocTemplate* GetNetworkLoggingTemplate() const { return m_NetworkLoggingTemplate; }
    CMultiDocTemplate* GetDeviceLoggingTemplate() const { return m_DeviceLoggingTemplate; }

    // Keep the open documents bound after a configuration change: each document of the object's
    // display and logging templates takes the replacement's record, or without one its windows
    // close and its logging stops before the caller lets the object's record go.
    void UpdateNetworkDocuments(ExplorerInfo* network, ExplorerInfo* replacement);
    void UpdateDeviceDocuments(ExplorerInfo* device, ExplorerInfo* replacement);
    void RebindAllNetworkDocuments();

    // The shortcut set-up a workspace restored, until the shortcut window builds its bars.
    void SetShortcutSetup(std::unique_ptr<ShortcutSetupMain> setup);
    std::unique_ptr<ShortcutSetupMain> TakeShortcutSetup();
    const ShortcutSetupMain* GetShortcutSetup() const { return m_ShortcutSetup.get(); }
    // The shortcut window registers itself when it is made; null before and after.
    ShortcutWindow* GetShortcutWindow() const { return m_ShortcutWindow; }
    void SetShortcutWindow(ShortcutWindow* window) { m_ShortcutWindow = window; }
    void OnAppAbout();
    void OnAppExit();

    // Reads the settings and the command-line word, then opens or chooses the configuration
    // database; false only when none was chosen.
    bool ReadSettings(CCommandLineInfo& commandLine, std::string& folder, std::string& name);
    // Opens the database at folder and name or lets the user choose one; false when cancelled.
    // A path chosen with OK comes back unopened.
    bool OpenConfigDatabase(bool prompt, std::string& folder, std::string& name, const std::string& title = {});
    // A thread message without a handler of its own is taken and let go.
    BOOL DispatchThreadMessage(const MSG& msg) override;
    // Shut-down: the settings written back, the context menus, the event log and the mail session
    // let go; answers 0, the exit code after a normal close.
    int ExitInstance() override;
    // Writes the settings back, in the order the settings pages expect to find them.
    void WriteSettings();
    void LoadRestartSchedule(CCfgOstrelix& root);
    void WriteEventLogPath(const std::string& path) override;
    void WriteSettingInt(const std::string& section, const std::string& key, int value);
    int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue);

    void WinHelp(std::uint32_t data, std::uint32_t command) override;
    // Tests watch the pages handed to the opener; by default it is started and left running.
    void SetHelpOpener(std::function<void(const std::string& page)> opener) { m_HelpOpener = std::move(opener); }

    std::uint8_t GetConfigurationMode() const { return m_ConfigurationMode; }
    void SetConfigurationMode(std::uint8_t mode) { m_ConfigurationMode = mode; }
    bool IsEventEditorOpen() const { return m_EventEditorOpen; }
    void SetEventEditorOpen(bool open) { m_EventEditorOpen = open; }
    bool IsLogGroupEditorOpen() const { return m_LogGroupEditorOpen; }
    void SetLogGroupEditorOpen(bool open) override { m_LogGroupEditorOpen = open; }

    // Also copied into the engine's global state, which the monitor thread reads.
    void SetMacOnlyReporting(bool macOnly) { m_ThreadObject.SetMacOnlyReporting(macOnly); }
    bool GetMacOnlyReporting() const { return m_ThreadObject.GetMacOnlyReporting(); }
    void SetMacOnlyReportingReverse(bool reverse) { m_ThreadObject.SetMacOnlyReverse(reverse); }
    bool GetMacOnlyReportingReverse() const { return m_ThreadObject.GetMacOnlyReverse(); }
    // The main thread's end of the engine's messages; it also keeps the MAC-only settings and set
    // that the monitor's MAC filter (AppMacFilter) reads.
    HeadlessApp& GetThreadObject() override { return m_ThreadObject; }
    bool IsDnsDisabled() const { return m_DisableDns; }
    void SetDisableDns(bool disabled) { m_DisableDns = disabled; }
    int GetMaxMonitorData() const { return m_MaxMonitorData; }
    void SetMaxMonitorData(int hours) { m_MaxMonitorData = hours; }
    // The settings window belongs to the editors above the shell, which name its classes before
    // the application starts; until then it does not open.
    static void SetSystemSettingsClasses(const RuntimeClass* document, const RuntimeClass* frame,
                                         const RuntimeClass* view);
    // The record, event and log-group editors live above the shell as well and name their frame
    // and view (and the event editor its document) the same way; a null class keeps the one named
    // before.
    enum class EditorWindow { kDevice, kEvent, kLogGroup, kClass, kNetwork, kReport };
    static void SetEditorClasses(EditorWindow window, const RuntimeClass* document, const RuntimeClass* frame,
                                 const RuntimeClass* view);
    bool GetUseWorkspace() const { return m_UseWorkspace; }
    void SetUseWorkspace(bool use) { m_UseWorkspace = use; }
    const std::string& GetHistoryFolder() const { return m_HistoryFolder; }
    const std::string& GetHistoryName() const { return m_HistoryName; }
    void SetHistoryName(const std::string& name) { m_HistoryName = name; }
    bool GetHistoryRestart() const { return m_HistoryRestart; }
    void SetHistoryRestart(bool restart) { m_HistoryRestart = restart; }

    // Mail. The probe decides once whether mail can go: settings section "Mail" names the
    // "Server" and the "From" address, and the transfer library speaks SMTP.
    bool LoadMapi();
    bool IsMapiAvailable() const { return m_MapiAvailable.load(); }
    // Logs on at the first mail; a failure is logged as system event 284, with the transport's
    // words for why when it has them, and tried again next time.
    // The session is shared with the event mail thread, so it is taken under a lock; that thread
    // passes the credentials it was handed with its mail.
    std::uintptr_t MapiLogon();
    std::uintptr_t MapiLogon(const MapiCredentials& credentials) override;
    MapiCredentials GetMapiCredentials() const override;
    std::uint32_t MapiSendMail(const MapiMessage& message) override;
    std::uint32_t MapiFreeBuffer(void* buffer) override;
    void ReleaseMapi();

    // Records a system event in the event log, once the configuration is loaded.
    void LogSystemEvent(int code, const std::string& text);

    // Monitor control. The monitor reports its adapters, which are matched against the configured
    // interfaces before monitoring is started on them.
    void StartMonitor();
    // A replay runs once the start-up is done and the monitor runs: the displays of the restored
    // layout have sent their requests by then, so they count the file from its first frame.
    void LetReplayGo();
    // Counting stops and what was counted goes to the history as a last short interval, as at an
    // interval's end; answers once the history has handled it and everything sent before, stored
    // or given up. The program's messages are handled meanwhile. Does nothing without a monitor or
    // a second time.
    virtual void WriteCountedTraffic();
    // From now on the history gives its writing up at its next row (a second signal): what it had
    // not stored then stays unstored, and the program ends with kWritingGivenUpStatus.
    void GiveUpHistoryWriting();
    bool IsCountingStopped() const { return m_CountingStopped; }
    virtual void StopMonitor();
    void RestartMonitor();
    void SendLookupSetting();
    bool StartActiveTests();
    virtual void StopActiveTests();
    bool AreActiveTestsRunning() const { return m_ActiveTestsRunning; }
    void StartCapture();
    void StopCapture();
    bool IsCaptureOn() const { return m_CaptureOn; }
    int GetMonitorState() const override { return m_MonitorState; }
    bool IsMonitorCreated() const { return m_MonitorCreated; }
    // Sets the replies-blocked flag; answers its previous value.
    bool SuspendDisplayUpdates();
    bool AreRepliesBlocked() const { return m_RepliesBlocked; }
    void RefreshDisplaysAfterRestart();
    // From now on the other threads' messages are refused.
    virtual void SetClosing() { m_ThreadObject.SetClosing(true); }
    // Every interface finds its adapter in the list; an interface without an adapter address is
    // saved without one.
    bool BindNetworkAdapters(const AdapterInfoSet& adapters);
    // Makes the application the engine's main thread, which its threads report to.
    void RegisterMainThread();
    Monitor* GetMonitor() const override { return m_Monitor.get(); }
    const MonitorStateAdaptersMessage* GetKeptAdapterReport() const { return m_KeptAdapters.get(); }
    // What a display of the interface bound to this adapter shows in place of its figures while
    // the adapter cannot capture ("not capturing: ..."); empty when it captures or is not known.
    std::string DescribeCaptureFault(int adapterIndex) const;
    // Why the monitor does not run and will not start by itself; empty while it runs or may still
    // start.
    const std::string& GetMonitorStartFault() const { return m_MonitorStartFault; }
    // The start-up dialog, while it is open: it stands aside while a box waits for the user.
    void SetStartupDialog(CWnd* dialog) { m_StartupDialog = dialog; }
    const std::string& GetHistoryDatabasePath() const { return m_HistoryDatabasePath; }
    CEventHandler& GetEventHandler() { return *m_EventHandler; }
    // Replaces the event handler (tests watch the calls through a subclass).
    void SetEventHandler(std::unique_ptr<CEventHandler> handler);
    bool IsEventHandlerRunning() const override { return m_EventHandlerRunning; }
    ViewAdmin& GetViewAdmin() { return m_ViewAdmin; }
    ReportDoc* GetReportDoc() const { return m_ReportDoc.get(); }
    ActiveTestManager* GetActiveTestManager() const { return m_ActiveTestManager.get(); }

    // The CSV logging interval in seconds from the root record's frequency index; 300 for an index
    // out of range or before the configuration is loaded.
    int GetLogInterval() const;
    bool IsCsvLoggingEnabled() const override;

    // The root configuration record, owned from the configuration load on.
    CCfgOstrelix* GetRootRecord() const override { return m_Root.get(); }
    void SetRootRecord(std::unique_ptr<CCfgOstrelix> root) override;
    LogDoc* GetLogDoc() const override { return m_LogDoc.get(); }
    ExplorerObjectList& GetObjectList() override { return m_Objects; }
    void SetLogDoc(std::unique_ptr<LogDoc> logDoc);

    // The folder of the program file; the help pages and the database template lie beside it.
    const std::string& GetProgramFolder() const { return m_ProgramFolder; }
    void SetProgramFolder(std::string folder);
    // Where a database goes when the settings name no folder.
    const std::string& GetDataFolder() const { return m_DataFolder; }

    // The configuration model and the database it reads.
    COstrelixSystemDoc& GetSystemDoc() override { return *m_SystemDoc; }
    CConfig& GetConfigStore();
    // Loads the configuration model unless its database is open already; false then or on failure.
    bool LoadConfiguration() override;

    // The MAC texts of configured devices, kept only while MAC-only reporting is on; the monitor
    // thread asks for them while it learns hosts.
    void AddMacFilterEntry(const std::string& macText) override;
    void RemoveMacFilterEntry(const std::string& macText) override;
    bool HasMacFilterEntry(const std::string& macText) const { return m_ThreadObject.HasMacFilterEntry(macText); }
    // The filter the monitor's host learning asks while MAC-only reporting is on.
    const MacFilter& GetMacFilter() const { return m_MacFilter; }

    void RebuildProtocolIndex() override;
    void SetDataMonitorDisabled(bool disabled) override { m_DataMonitorDisabled = disabled; }
    [[noreturn]] void EndWithFatalError(const std::string& text, int code) override;
    void ArmEvent(EventInfo& event) override;
    void DisarmEvent(EventInfo& event) override;
    void ShowDatabaseError(const std::string& label, const std::string& error) override;
    void CloseLogGroupViews(const std::string& group) override { m_ViewAdmin.CloseLogGroupViews(group); }
    void OpenDeviceConfig(ExplorerInfo& device) override { m_ViewAdmin.OpenDeviceConfig(&device); }
    void OpenNetworkConfig(ExplorerInfo& network) override { m_ViewAdmin.OpenNetworkConfig(&network); }
    void OpenLogGroupConfig(CCfgLogGroup& group) override { m_ViewAdmin.OpenLogGroupConfig(&group); }
    void NameLogEvent(EventInfo* event) override;
    void AddObjectImages(CImageList& list) override;
    void OpenLogView(const std::string& groupName) override { m_ViewAdmin.OpenLogView(groupName); }
    void ForgetLogActivity() override { m_ViewAdmin.ForgetLogActivity(); }
    void ForgetActiveTestMonitor() override { m_ViewAdmin.ForgetActiveTestMonitor(); }
    void RemoveShortcuts(ExplorerInfo& object) override;

    std::map<int32_t, int32_t> m_ProtocolsByNumber;
    std::map<int32_t, int32_t> m_ProtocolsByTreePosition;
    bool m_DataMonitorDisabled = false;

    bool m_UseWorkspace = false;
    std::string m_WorkspaceName;
    std::string m_WorkspacePath;
    std::string m_HistoryFolder;
    std::string m_HistoryName = kDefaultHistoryName;
    bool m_HistoryRestart = false;

    bool m_RestartEnabled = false;
    OleDateTime m_RestartSchedule;
    OleDateTimeSpan m_RestartPeriod;

private:
    // The handlers of the other threads' messages; wparam and lparam as posted.
    void OnGeneralNotify(WPARAM, LPARAM message);
    void OnMonitorStartReply(WPARAM, LPARAM message);
    void OnMonitorRestartReply(WPARAM, LPARAM message);
    void OnStateAdapters(WPARAM, LPARAM message);
    void OnStateAddress(WPARAM, LPARAM message);
    void OnMisdirectedRequest(WPARAM, LPARAM message);
    void OnTrendInitialize(WPARAM, LPARAM message);
    void OnTrendUpdate(WPARAM, LPARAM message);
    void OnAlarmInitialize(WPARAM, LPARAM message);
    void OnAlarmTriggered(WPARAM, LPARAM message);
    void OnConversationInitialize(WPARAM, LPARAM message);
    void OnConversationUpdate(WPARAM, LPARAM message);
    void OnSummaryInitialize(WPARAM, LPARAM message);
    void OnSummaryUpdate(WPARAM, LPARAM message);
    void OnSystemEvent(WPARAM event, LPARAM);
    void OnReportStep(WPARAM step, LPARAM report);
    void OnActiveTestResult(WPARAM result, LPARAM);
    void OnActiveTestEvent(WPARAM serial, LPARAM value);
    void OnActiveTestOpen(WPARAM request, LPARAM);
    void OnTraceHop(WPARAM report, LPARAM);
    void OnTraceFinished(WPARAM report, LPARAM);
    void OnTraceFailed(WPARAM report, LPARAM);
    void OnTraceHopError(WPARAM report, LPARAM);
    void OnTraceCancelled(WPARAM report, LPARAM);
    void OnLogNotify(WPARAM job, LPARAM);
    void OnHistoryWritten(WPARAM, LPARAM);

    enum class ReplyTarget { AnyDisplay, TrafficDisplay };
    // Hands a monitor reply to the document that asked for it, when that still exists.
    void PassReply(LPARAM message, ReplyTarget target, void (CDisplayDoc::*operation)(const MonitorDataReply&, int key));
    void DeliverTrace(WPARAM report, void (CDlgTrace::*handler)(std::unique_ptr<TraceResult>));
    void StartEventHandler();
    void StartDataLogging();
    void CreateReportDoc();
    // Sends the start for the interfaces bound to present adapters; false when none is.
    bool SendStartMessage(const AdapterInfoSet& adapters);
    // Binds the interfaces to the kept report's adapters, asking the user when they do not all
    // bind, and starts monitoring.
    void CheckAdapters();
    // Once per start: the adapters refuse capture to the program, and what to do.
    void TellCaptureRefusal();
    void NoteMonitorStartFault(std::string reason);
    // What the queue still holds when the loop ends: each message's object is freed.
    void FreeQueuedMessages();

    bool IsConfigDatabase(const std::string& path) const;
    void ApplyCommandWord(const std::string& word, bool& prompt, std::string& folder, std::string& name);

    HeadlessApp m_ThreadObject;
    AppMacFilter m_MacFilter{m_ThreadObject};
    std::unique_ptr<CEventHandler> m_EventHandler;
    // The replay's time, which the monitor thread runs on: made before the monitor, gone after it.
    std::unique_ptr<ReplayClock> m_ReplayClock;
    std::unique_ptr<Monitor> m_Monitor;
    int m_MonitorState = 0;
    bool m_MonitorCreated = false;
    bool m_CountingStopped = false;
    bool m_HistoryWritten = false;
    // The history lacked what was counted when the monitor stopped: the program's exit status says so.
    bool m_WritingGivenUp = false;
    bool m_RepliesBlocked = false;
    // Set afresh for every application: the first adapter report and the first start reply.
    bool m_FirstAdapterReport = true;
    bool m_FirstStartReply = true;
    // The user was told once that the adapters refuse capture to the program, and what to do.
    bool m_CaptureRefusalTold = false;
    bool m_CaptureWarningOpen = false;
    bool m_AssigningAdapters = false;
    // The first adapter report came while the capture warning waited for the user: it is checked
    // once the warning has gone.
    bool m_AdapterCheckWaiting = false;
    CWnd* m_StartupDialog = nullptr;
    std::string m_MonitorStartFault;
    std::unique_ptr<MonitorStateAdaptersMessage> m_KeptAdapters;
    bool m_EventHandlerRunning = false;
    std::unique_ptr<ActiveTestManager> m_ActiveTestManager;
    bool m_ActiveTestsRunning = false;
    std::unique_ptr<ReportDoc> m_ReportDoc;
    ViewAdmin m_ViewAdmin{*this};
    bool m_CaptureOn = false;
    std::string m_HistoryDatabasePath;
    // Declared before the model, whose records it keeps, so it outlives the model.
    ExplorerObjectList m_Objects;
    std::unique_ptr<COstrelixSystemDoc> m_SystemDoc;
    std::unique_ptr<CCfgOstrelix> m_Root;
    std::unique_ptr<LogDoc> m_LogDoc;
    std::atomic<bool> m_MapiAvailable{false};
    bool m_MapiProbed = false;
    std::mutex m_MapiMutex;
    std::uintptr_t m_MapiSession = 0;
    int m_MaxMonitorData = 8;
    bool m_DisableDns = false;
    std::string m_ProgramFolder;
    std::string m_DataFolder;
    std::uint8_t m_ConfigurationMode = 0;
    bool m_EventEditorOpen = false;
    bool m_LogGroupEditorOpen = false;
    std::function<void(const std::string& page)> m_HelpOpener;

    // Start-up.
    bool ProbeDatabaseEngine();
    // A replay's database gains the interface of the replay adapter before the model loads.
    void AddReplayNetwork(const std::string& folder, const std::string& name);
    void UseReplayAdapter();
    void SaveScreenshot();

    DesktopOptions m_Options;
    bool m_ReplayEnded = false;
    // By adapter index.
    std::vector<std::uint64_t> m_LostFrames;
    bool m_StartupDone = false;
    bool m_ReplayLetGo = false;
    ClipboardRegistrar m_RegisterFormat;
    std::array<UINT, kClipboardFormatCount> m_ClipboardFormats{};
    HMENU m_ContextMenu = nullptr;
    HMENU m_ShortcutMenu = nullptr;
    CMultiDocTemplate* m_DeviceTemplate = nullptr;
    CMultiDocTemplate* m_ClassTemplate = nullptr;
    CMultiDocTemplate* m_LogTemplate = nullptr;
    CMultiDocTemplate* m_DeviceConfigTemplate = nullptr;
    CMultiDocTemplate* m_ClassConfigTemplate = nullptr;
    CMultiDocTemplate* m_NetworkConfigTemplate = nullptr;
    CMultiDocTemplate* m_EventTemplate = nullptr;
    CMultiDocTemplate* m_LogGroupTemplate = nullptr;
    CMultiDocTemplate* m_ReportTemplate = nullptr;
    CMultiDocTemplate* m_NetworkTemplate = nullptr;
    CMultiDocTemplate* m_SystemSettingsTemplate = nullptr;
    CMultiDocTemplate* m_NetworkLoggingTemplate = nullptr;
    CMultiDocTemplate* m_DeviceLoggingTemplate = nullptr;
    bool m_ScreenshotPending = false;
    std::unique_ptr<ShortcutSetupMain> m_ShortcutSetup;
    ShortcutWindow* m_ShortcutWindow = nullptr;
};

} // namespace vq
