/*
 * Keeps the application's settings, picks the configuration database, shares one mail session,
 * opens help pages and shuts the program down in order. ReadSettings loads the stored values, lets
 * the command-line word override them and hands folder and name to OpenConfigDatabase, which loops
 * until a database is settled or the user cancels. Until a root record is set, the log interval
 * falls back to its default and system events are dropped. LoadMapi must find mail usable before
 * MapiLogon opens a session. Shutdown ends the work of other threads first, then the log, then the
 * mail session that the log uses.
 */
#include "shell/COstrelixApp.h"

#include "capture/ProtocolTable.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_AutoDiscover.h"
#include "events/CPing.h"
#include "events/CEventHandler.h"
#include "events/LogDoc.h"
#include "events/TraceExec.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorStateMessage.h"
#include "monitor/ReplayClock.h"
#include "platform/classlib/CommandLineInfo.h"
#include "platform/classlib/DocManager.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/mail/SimpleMail.h"
#include "platform/sys/HelpLauncher.h"
#include "runtime/HeadlessApp.h"
#include "runtime/NotificationThreadMessage.h"
#include "shell/CDlg_DBPathName.h"
#include "shell/ReportDoc.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "shell/res/VorquelIds.h"
#include "model/COstrelixSystemDoc.h"
#include "model/FileNames.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>
#include <utility>

namespace vq {
namespace {

constexpr const char* kSection = COstrelixApp::kSettingsSection;
constexpr const char* kFatalErrorFormat = "Fatal Error %d - %s";
// 1899 is the year of the OLE zero date, 30 December 1899, so a schedule that holds only a time of
// day carries it. LoadRestartSchedule reads such a value as a period.
constexpr int kEveryYear = 1899;
// Seconds, looked up by the root record's frequency index: index 0 is 1 second, index 5 is 300 and
// index 14 is 43200, twelve hours. The index is what the record holds, so reordering or inserting
// entries changes the meaning of saved configurations.
constexpr std::array<int, 15> kLogIntervals{1, 5, 15, 30, 60, 300, 600, 900, 1800, 3600, 7200, 10800, 14400, 28800, 43200};
constexpr int kDefaultLogInterval = 300;
// A schedule in this year turns restarting on with an empty period, unlike one in kEveryYear.
constexpr int kDailyYear = 1900;

// Help contexts of the dialogs and commands, and the help page of each.
constexpr std::array<std::pair<std::uint16_t, int>, 21> kHelpTopics{{
    {32838, 1}, {1000, 1}, {32800, 2}, {148, 3}, {242, 4}, {245, 5}, {154, 6}, {155, 7}, {157, 8}, {156, 9},
    {158, 10}, {159, 11}, {251, 12}, {196, 13}, {193, 14}, {220, 15}, {194, 16}, {312, 17}, {408, 18},
    {412, 19}, {160, 20},
}};

// Compares the whole text without regard to case: "Prompt" matches PROMPT, "prompt.mdb" does not.
// A file named exactly like a command word can still be given as "./prompt".
bool IsWord(const std::string& text, const char* word) {
    return ::strcasecmp(text.c_str(), word) == 0;
}

// A settings file that cannot be read is moved aside and the settings start from their defaults;
// the user is told where the old file went.
void ReportDamagedSettings(const std::string& file, const std::string& damagedName, const std::string& line) {
    const std::string text = "The settings file " + file + " could not be read at the line \"" + line +
                             "\"; it was kept as " + (damagedName.empty() ? "nothing" : damagedName) +
                             " and the settings start from their defaults.";
    PostNotification(2, 0, text.c_str(), "COstrelixApp", "ReadSettings", file.c_str(), __FILE__, __LINE__);
}

// Handed to the configuration store in the constructor. The box has no owner window, so it can
// appear before the main window exists.
void ShowConfigMessage(const std::string& text) {
    MessageBox(0, text.c_str(), "Vorquel", MB_OK | MB_ICONERROR);
}

} // namespace

// The cast gives null when there is no application object or it is of another class; the message
// and the exit then follow without a monitor to stop.
void FatalError(const std::string& text, int code) {
    // The monitor and the history it runs must not be cut off in the middle of their work.
    if (auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp())) app->StopMonitor();
    char message[1024];
    // A long text is cut to fit the 1024 bytes, its ending zero included, rather than overrunning
    // them.
    std::snprintf(message, sizeof message, kFatalErrorFormat, code, text.c_str());
    MessageBox(0, message, "Vorquel", MB_OK | MB_ICONHAND);
    EndProcess(code);
}

void EndProcess(int code) {
    // _exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    // Other threads may still be running, so no destructor of this process may run under them.
    ::_exit(code);
}

// Members are built in the order the class declares them, not in the order listed here. The event
// handler receives this object before the model exists, and the model receives it before the two
// folders are set, so neither constructor may ask for those.
COstrelixApp::COstrelixApp(CConfig::ConnectionFactory probe)
    : m_EventHandler(std::make_unique<CEventHandler>(*this)),
      m_SystemDoc(std::make_unique<COstrelixSystemDoc>(
          *this, std::make_unique<CConfig>(std::move(probe), ShowConfigMessage))),
      m_ProgramFolder(ProgramFolderOfProcess()), m_DataFolder(UserDataFolder()) {
    // The store is created inside the model before m_ProgramFolder has its value, so the folder is
    // passed on only now.
    GetConfigStore().SetProgramFolder(m_ProgramFolder);
    // Set before ReadSettings runs, so that a damaged file met while the settings load is
    // reported.
    SetRegistryNoticeHook(ReportDamagedSettings);
}

// The store belongs to the model; the reference dies when the destructor resets m_SystemDoc.
CConfig& COstrelixApp::GetConfigStore() {
    return m_SystemDoc->GetStore();
}

void COstrelixApp::RebuildProtocolIndex() {
    // Both maps are emptied first, so no entry from an earlier build survives next to the new
    // ones.
    m_ProtocolsByNumber.clear();
    m_ProtocolsByTreePosition.clear();
    BuildProtocolIndexMaps(m_ProtocolsByNumber, m_ProtocolsByTreePosition);
}

void COstrelixApp::EndWithFatalError(const std::string& text, int code) {
    FatalError(text, code);
}

void COstrelixApp::ArmEvent(EventInfo& event) {
    m_EventHandler->ArmEvent(event, false);
}

void COstrelixApp::DisarmEvent(EventInfo& event) {
    m_EventHandler->DisarmEvent(event);
}

void COstrelixApp::ShowDatabaseError(const std::string& label, const std::string& error) {
    // The qualifier is needed: inside this method the plain name finds the member, not the free
    // function. The label also moves from first argument to last.
    vq::ShowDatabaseError(IDS_DATABASE_ERROR, error, label);
}

void COstrelixApp::RemoveShortcuts(ExplorerInfo& object) {
    if (m_ShortcutWindow) m_ShortcutWindow->RemoveObject(&object);
}

bool COstrelixApp::LoadConfiguration() {
    return !m_SystemDoc->IsDatabaseOpen() && m_SystemDoc->Load();
}

// With MAC-only reporting off the text is dropped here, not remembered. ReadSettings therefore has
// to set the mode before configured devices add their texts.
void COstrelixApp::AddMacFilterEntry(const std::string& macText) {
    if (GetMacOnlyReporting()) m_ThreadObject.AddMacFilterEntry(macText);
}

void COstrelixApp::RemoveMacFilterEntry(const std::string& macText) {
    if (GetMacOnlyReporting()) m_ThreadObject.RemoveMacFilterEntry(macText);
}

// Calls to virtual methods from here reach this class's versions, because a subclass's part is
// already destroyed. A subclass that overrides StopMonitor or StopActiveTests must do its own
// stopping beforehand.
COstrelixApp::~COstrelixApp() {
    StopActiveTests();
    m_ActiveTestManager.reset();
    StopMonitor();
    // The log's mail thread uses the mail session, which goes with this object.
    m_LogDoc.reset();
    SetRegistryNoticeHook({});
    ReleaseMapi();
    // Display documents save their settings under their object's name as they close: they close
    // while the model still holds the objects.
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(TRUE);
    // Reset by hand rather than left to member destruction, so the model goes while every other
    // member, including the object list its records live in, is still alive.
    m_SystemDoc.reset();
}

// The record held before is destroyed here, so pointers taken earlier from GetRootRecord become
// invalid.
void COstrelixApp::SetRootRecord(std::unique_ptr<CCfgOstrelix> root) {
    m_Root = std::move(root);
}

void COstrelixApp::SetLogDoc(std::unique_ptr<LogDoc> logDoc) {
    m_LogDoc = std::move(logDoc);
}

int COstrelixApp::GetLogInterval() const {
    // Without a root record the index becomes -1, which fails the range check like an index of 15
    // does; both give 300. Index 6 gives 600.
    const int index = m_Root ? m_Root->GetCsvFrequency() : -1;
    return index >= 0 && index < int(kLogIntervals.size()) ? kLogIntervals[std::size_t(index)] : kDefaultLogInterval;
}

bool COstrelixApp::IsCsvLoggingEnabled() const {
    return m_Root && m_Root->GetCsvLogging();
}

void COstrelixApp::LogSystemEvent(int code, const std::string& text) {
    // The time is taken at the call. If the event cannot be recorded, the object is simply freed
    // at the end of the method.
    auto event = std::make_unique<SystemEventInfo>(code, OleDateTime::GetCurrentTime(), text);
    // Nothing is recorded before the configuration is loaded: the event log needs its settings.
    if (m_Root && m_LogDoc) m_LogDoc->OnSystemEvent(std::move(event));
}

bool COstrelixApp::LoadMapi() {
    // Mail counts as unavailable while the probe runs, so a logon from another thread returns 0
    // until the outcome is known.
    m_MapiAvailable = false;
    const std::string server = GetProfileString("Mail", "Server", "");
    const std::string from = GetProfileString("Mail", "From", "");
    // Only the first gap is named: with both values empty the message speaks of "Server", and
    // "From" comes up once that is filled in.
    const char* missing = server.empty() ? "Server" : from.empty() ? "From" : nullptr;
    if (missing) {
        const std::string text = std::string("Mail is off: settings section \"Mail\" has no \"") + missing + "\"";
        PostNotification(2, 0, text.c_str(), "COstrelixApp", "LoadMapi", missing, __FILE__, __LINE__);
    } else if (!SetMailServer(server, from)) {
        const std::string text = "Mail is off: settings section \"Mail\" holds a \"Server\" that is not smtp:// "
                                 "or smtps://, or a \"From\" that is not one mail address";
        PostNotification(2, 0, text.c_str(), "COstrelixApp", "LoadMapi", "Server", __FILE__, __LINE__);
    } else if (!MailTransportAvailable()) {
        // Unlike the two settings faults above, this goes to the event log as system event 283,
        // and nothing is reported when there is no log yet.
        if (m_LogDoc) m_LogDoc->PostSystemEvent(kMailTransportMissing, "");
    } else {
        m_MapiAvailable = true;
    }
    m_MapiProbed = true;
    return m_MapiAvailable;
}

MapiCredentials COstrelixApp::GetMapiCredentials() const {
    // Empty credentials stand for the default logon: MapiLogon turns an empty user into a null
    // name.
    if (!m_Root || m_Root->GetUseDefaultLogon()) return {};
    return {m_Root->GetMessagingUser(), m_Root->GetMessagingPassword()};
}

std::uintptr_t COstrelixApp::MapiLogon() {
    return MapiLogon(GetMapiCredentials());
}

std::uintptr_t COstrelixApp::MapiLogon(const MapiCredentials& credentials) {
    if (!m_MapiAvailable) return 0;
    // Held through the whole logon, so two threads mailing at once produce one session, and
    // ReleaseMapi waits until a logon under way has finished.
    std::lock_guard lock(m_MapiMutex);
    // An open session is reused whoever asks; the credentials passed then have no effect until
    // ReleaseMapi has closed it.
    if (m_MapiSession) return m_MapiSession;
    const auto& [user, password] = credentials;
    LHANDLE session = 0;
    const ULONG result = MAPILogon(0, user.empty() ? nullptr : user.c_str(), password.c_str(), 0, 0, &session);
    if (result != SUCCESS_SUCCESS) {
        // Posted: the event mail thread logs on too. A logon given up as the log goes is no failure.
        if (result != MAPI_E_USER_ABORT && m_LogDoc)
            m_LogDoc->PostSystemEvent(kMailLogonFailed, MailFailureText());
        // Zero keeps the failure from being stored as a session, so the next mail tries to log on
        // again.
        session = 0;
    }
    m_MapiSession = session;
    return m_MapiSession;
}

std::uint32_t COstrelixApp::MapiSendMail(const MapiMessage& message) {
    return MAPISendMail(0, 0, &message, 0, 0);
}

std::uint32_t COstrelixApp::MapiFreeBuffer(void* buffer) {
    return MAPIFreeBuffer(buffer);
}

// Can be called repeatedly: ExitInstance and the destructor both do, and the second call finds the
// session already 0.
void COstrelixApp::ReleaseMapi() {
    std::lock_guard lock(m_MapiMutex);
    if (m_MapiAvailable && m_MapiSession) MAPILogoff(m_MapiSession, 0, 0, 0);
    m_MapiSession = 0;
}

void COstrelixApp::SetProgramFolder(std::string folder) {
    // The store keeps the folder too, so both must change together.
    m_ProgramFolder = std::move(folder);
    GetConfigStore().SetProgramFolder(m_ProgramFolder);
}

bool COstrelixApp::ReadSettings(CCommandLineInfo& commandLine, std::string& folder, std::string& name) {
    // Must precede every profile read below, since it selects where the settings are stored.
    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(4);

    m_WorkspaceName.clear();
    m_UseWorkspace = GetProfileInt(kSection, "Use Workspace", 0) != 0;
    if (m_UseWorkspace) {
        m_WorkspaceName = GetProfileString(kSection, "Workspace", "");
        m_WorkspacePath = GetProfileString(kSection, "Workspace Path", "");
    }

    folder = GetProfileString(kSection, "Path", m_DataFolder.c_str());
    name = GetProfileString(kSection, "Name", kDefaultConfigName);

    // Defaults to the configuration folder just read, so it has to follow that line. The
    // command-line word is applied later and does not move the history folder.
    m_HistoryFolder = GetProfileString(kSection, "HistoryPath", folder.c_str());
    m_HistoryName = GetProfileString(kSection, "HistoryName", kDefaultHistoryName);
    m_HistoryRestart = GetProfileInt(kSection, "HistoryRestart", 0) == 1;
    SetMacOnlyReporting(GetProfileInt(kSection, "CheckMACOnlyReporting", 0) != 0);
    SetMacOnlyReportingReverse(GetProfileInt(kSection, "CheckMACOnlyReportingREV", 0) != 0);
    m_UseWorkspace = GetProfileInt(kSection, "Use Workspace", 0) != 0;
    m_MaxMonitorData = int(GetProfileInt(kSection, "MaxMonitorData", 8));
    m_DisableDns = GetProfileInt(kSection, "DisableDNS", 0) != 0;

    bool prompt = false;
    // Comes after the stored settings so that the word wins over them for this run.
    ApplyCommandWord(commandLine.m_strFileName, prompt, folder, name);
    // An empty stored name, or a path that ends without a file name, would otherwise leave nothing
    // to open.
    if (name.empty()) name = kDefaultConfigName;
    name = MakeConfigFileName(name);
    return OpenConfigDatabase(prompt, folder, name);
}

void COstrelixApp::ApplyCommandWord(const std::string& word, bool& prompt, std::string& folder, std::string& name) {
    if (word.empty()) return;
    if (IsWord(word, "PROMPT")) {
        prompt = true;
    } else if (IsWord(word, "MACONLY") || IsWord(word, "MACONLYREV")) {
        SetMacOnlyReporting(true);
        // MACONLY sets the reverse flag to false, so it also overrides a stored reverse setting;
        // MACONLYREV sets both flags.
        SetMacOnlyReportingReverse(IsWord(word, "MACONLYREV"));
    } else {
        // A relative path names a file of the current folder, as in any other program.
        std::error_code error;
        const auto path = std::filesystem::absolute(word, error);
        // SplitPath returns the name and writes the folder. If the path cannot be made absolute,
        // the word is split as it was typed.
        name = SplitPath(error ? word : path.string(), folder);
    }
}

bool COstrelixApp::IsConfigDatabase(const std::string& path) const {
    // Opened for reading only, so a missing file is neither created nor changed by the test; it
    // counts as no database.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool passes = m_SystemDoc->GetStore().CheckDatabaseFile(file);
    ::close(file);
    return passes;
}

// The folder and name are both input and result: they supply the path tried first and come back
// holding the user's choice. Cancel is the one way to get false.
bool COstrelixApp::OpenConfigDatabase(bool prompt, std::string& folder, std::string& name, const std::string&) {
    for (;;) {
        const std::string path = MakeConfigFilePath(folder, name);
        if (!prompt && IsConfigDatabase(path)) return true;
        if (name == kDefaultConfigName && GetConfigStore().CreateDatabase(folder, name)) return true;

        CDlg_DBPathName dialog(path, m_pMainWnd);
        // The request to prompt is used up by one dialog. An answer other than OK, Cancel or
        // Create goes round again, and the path is then accepted without asking if it passes the
        // check.
        prompt = false;
        switch (dialog.DoModal()) {
        case IDOK:
            name = SplitPath(dialog.m_PathName, folder);
            return true;
        case IDCANCEL:
            return false;
        case CDlg_DBPathName::kCreate:
            name = SplitPath(dialog.m_PathName, folder);
            GetConfigStore().CreateDatabase(folder, name);
            return true;
        default:
            break;
        }
    }
}

int COstrelixApp::ExitInstance() {
    // The trace workers' last reports land in the queue before it is drained, and so do the
    // active-test windows' last lines. Pings still out are cut short rather than waited out.
    TraceExec::CancelAndJoinAll();
    CPing::CancelAll();
    // These waits are short only because CancelAll has already cut the pings off; waiting first
    // would last until each ping ended by itself.
    CDlg_ActiveTest::WaitForPings();
    CDlg_AutoDiscover::WaitForPing();
    // Every ping of this run has ended; the program started again in this process pings anew.
    CPing::AllowAll();
    // Follows the waits above, because a worker still running could post another object after the
    // queue was emptied.
    FreeQueuedMessages();
    m_ReportDoc.reset();
    // Needs the model, which supplies the database folder and name and lives until the destructor.
    WriteSettings();
    for (HMENU* menu : {&m_ContextMenu, &m_ShortcutMenu})
        if (*menu) DestroyMenu(std::exchange(*menu, nullptr));
    // The log's mail thread uses the mail session, which goes after it.
    m_LogDoc.reset();
    ReleaseMapi();
    CWinApp::ExitInstance();
    // The status is 4 when the history's last rows were given up, otherwise 0; the base class's
    // own result is not used.
    return m_WritingGivenUp ? kWritingGivenUpStatus : 0;
}

void COstrelixApp::WriteSettings() {
    // Taken from the model rather than from the values read at start-up, so a database chosen
    // during this run is the one offered next time.
    const std::string folder = m_SystemDoc->GetPath();
    WriteProfileString(kSection, "Path", folder.c_str());
    WriteProfileString(kSection, "Name", m_SystemDoc->GetName().c_str());
    WriteProfileString(kSection, "HistoryPath", folder.c_str());
    WriteProfileString(kSection, "HistoryName", m_HistoryName.c_str());
    WriteProfileInt(kSection, "HistoryRestart", m_HistoryRestart ? 1 : 0);
    if (m_UseWorkspace) {
        WriteProfileInt(kSection, "Use Workspace", 1);
        WriteProfileString(kSection, "Workspace", m_WorkspaceName.c_str());
        WriteProfileString(kSection, "Workspace Path", m_WorkspacePath.c_str());
    } else {
        // Only the switch is cleared; the workspace name and path stored earlier stay in the
        // settings.
        WriteProfileInt(kSection, "Use Workspace", 0);
    }
    WriteProfileInt(kSection, "MaxMonitorData", m_MaxMonitorData);
    WriteProfileInt(kSection, "DisableDNS", m_DisableDns ? 1 : 0);
    WriteProfileInt(kSection, "CheckMACOnlyReporting", GetMacOnlyReporting() ? 1 : 0);
    WriteProfileInt(kSection, "CheckMACOnlyReportingRev", GetMacOnlyReportingReverse() ? 1 : 0);
}

// The year chooses the kind of schedule and the time gives its length. With year 1899 and time
// 06:30 the period is 6 hours 30 minutes; seconds are ignored, so the longest is 23:59. Year 1900
// enables restarting with an empty period. Any other year leaves it off and the old period
// untouched.
void COstrelixApp::LoadRestartSchedule(CCfgOstrelix& root) {
    m_RestartSchedule = root.GetMonitorResetTime();
    m_RestartEnabled = false;
    const int year = m_RestartSchedule.GetYear();
    if (year == kEveryYear) {
        m_RestartEnabled = true;
        m_RestartPeriod = OleDateTimeSpan(0, m_RestartSchedule.GetHour(), m_RestartSchedule.GetMinute(), 0);
    } else if (year == kDailyYear) {
        m_RestartEnabled = true;
        m_RestartPeriod = OleDateTimeSpan();
    }
}

void COstrelixApp::WriteEventLogPath(const std::string& path) {
    WriteProfileString(kSection, "EventLog", path.c_str());
}

void COstrelixApp::WriteSettingInt(const std::string& section, const std::string& key, int value) {
    WriteProfileInt(section.c_str(), key.c_str(), value);
}

int COstrelixApp::ReadSettingInt(const std::string& section, const std::string& key, int defaultValue) {
    return int(GetProfileInt(section.c_str(), key.c_str(), defaultValue));
}

void COstrelixApp::WinHelp(std::uint32_t data, std::uint32_t command) {
    const std::string helpFolder = m_ProgramFolder + "/help/";
    std::string page = helpFolder + "index.html";
    if (command == kHelpContext) {
        // Only the low 16 bits identify the context: 65684 is 0x10094, which leaves 148 and leads
        // to topic-3.html.
        const auto context = std::uint16_t(data & 0xFFFF);
        for (const auto& [known, topic] : kHelpTopics) {
            const std::string topicPage = helpFolder + "topic-" + std::to_string(topic) + ".html";
            // The index page stays chosen when the context is unknown or its topic page is not
            // installed.
            if (known == context && std::filesystem::exists(topicPage)) page = topicPage;
        }
    }
    if (m_HelpOpener) {
        // A replaced opener gets the page without a check that it exists, and no message box can
        // follow.
        m_HelpOpener(page);
        return;
    }
    // Help that cannot be shown says why, rather than leaving the command without an answer.
    std::string refusal;
    if (!std::filesystem::exists(page)) {
        refusal = ResourceString(IDS_HELP_NOT_INSTALLED);
    } else if (const pid_t opener = StartHelpOpener(page); opener > 0) {
        ReleaseHelpOpener(opener);
        return;
    } else {
        refusal = ResourceString(IDS_HELP_NO_VIEWER);
        // %2 is filled in before %1, so a page path that happens to contain "%2" is not mistaken
        // for the placeholder.
        if (const std::size_t at = refusal.find("%2"); at != std::string::npos) refusal.replace(at, 2, HelpOpener());
    }
    if (const std::size_t at = refusal.find("%1"); at != std::string::npos) refusal.replace(at, 2, page);
    // Help can be asked for before the main window exists; the box then has no owner.
    MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, refusal.c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
}

} // namespace vq
