#include "app/EngineHarness.h"

#include "app/EngineAdapters.h"
#include "app/EngineMonitor.h"
#include "app/ReplyPrinter.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "history/History.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/HistoryBacklog.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarm.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorDataStatistic.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorSummary.h"
#include "monitor/MonitorTrend.h"
#include "netmodel/Environment.h"
#include "netmodel/HostTable.h"
#include "netmodel/Tuple.h"
#include "platform/core/OwnerOnly.h"
#include "platform/packet/CaptureFileReader.h"
#include "platform/packet/DeviceName.h"
#include "platform/packet/LiveSource.h"
#include "platform/packet/PacketDriver.h"
#include "platform/registry/Registry.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "platform/thread/ThreadName.h"
#include "runtime/ConfigFileNames.h"
#include "runtime/EngineGlobals.h"
#include "runtime/HeadlessApp.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vq {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultConfigName = "engine.vqd";
constexpr const char* kDefaultHistoryName = "history.vqh";
// The history flags the desktop program passes too: create the file when missing, load it.
constexpr int32_t kHistoryFlags = 25;
// The link speed replay adapters claim, for the bandwidth shares of the actions.
constexpr uint64_t kReplayLinkSpeed = 1'000'000'000;

std::string FolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The engine's own folder under the user's data folder, apart from the desktop program's
// databases there; nullopt when the user has no home folder to find it in.
std::optional<fs::path> EngineDataFolder() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "vorquel" / "engine";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (home == nullptr || *home == '\0') return std::nullopt;
    return fs::path(home) / ".local" / "share" / "vorquel" / "engine";
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The error number an adapter's open fails with; 0 when it opens.
int OpenError(const std::string& deviceName) {
    const PacketHandle handle = W32N_OpenAdapter(deviceName.c_str());
    if (handle == kInvalidPacketHandle) return W32N_GetLastError();
    W32N_CloseAdapter(handle);
    return 0;
}

std::string CannotOpen(const std::string& adapter, int error) {
    std::string text = "cannot open adapter " + adapter + ": " + std::strerror(error);
    if (error == EPERM) text += "; " + CapturePermissionAdvice();
    return text;
}

long PeakResidentKilobytes() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

} // namespace

EngineHarness::EngineHarness(EngineOptions options) : m_Options(std::move(options)) {}

EngineHarness::~EngineHarness() {
    SetMachineAdapterList(std::nullopt);
}

std::optional<std::string> EngineHarness::Prepare() {
    if (auto error = m_Options.replay.empty() ? PrepareAdapters() : PrepareReplay()) return error;
    if (auto error = PrepareConfiguration()) return error;
    if (auto error = PrepareHistory()) return error;
    if (!m_Options.capture.empty() && !IsFolder(FolderOf(m_Options.capture)))
        return "no such folder for the capture file: " + FolderOf(m_Options.capture);
    std::fprintf(stderr, "vorquel-engine: configuration %s\nvorquel-engine: history %s\n",
                 m_ConfigPath.c_str(), m_HistoryPath.c_str());
    for (const std::string& interface : m_SkippedInterfaces)
        std::fprintf(stderr,
                     "vorquel-engine: interface %s is down: skipped (`ip link set %s up` lets it capture "
                     "at the next start)\n",
                     interface.c_str(), interface.c_str());
    return std::nullopt;
}

std::optional<std::string> EngineHarness::PrepareReplay() {
    uint64_t firstTime = 0;
    try {
        std::unique_ptr<CaptureFileReader> reader = CaptureFileReader::Open(m_Options.replay);
        RecordedFrame frame;
        if (reader->Next(frame)) firstTime = frame.time;
    } catch (const std::system_error& error) {
        return "cannot replay " + m_Options.replay + ": " + error.code().message();
    }
    m_ReplayClock = std::make_unique<ReplayClock>(firstTime);
    std::string name = std::string(DeviceName::kPrefix) + std::string(DeviceName::kReplayPrefix) +
                       m_Options.replay + "?speed=" + std::to_string(kReplayLinkSpeed);
    if (m_Options.pace > 0.0) name += "&pace=" + FormatNumber(m_Options.pace);
    if (!DeviceName::Parse(name))
        return "cannot replay " + m_Options.replay + ": the name does not make an adapter name";
    m_DeviceNames.push_back(std::move(name));
    SetMachineAdapterList(m_DeviceNames);
    return std::nullopt;
}

std::optional<std::string> EngineHarness::PrepareAdapters() {
    if (m_Options.adapters.empty()) return SkipInterfacesDown();
    for (const std::string& adapter : m_Options.adapters) {
        std::string name =
            adapter.starts_with(DeviceName::kPrefix) ? adapter : std::string(DeviceName::kPrefix) + adapter;
        if (const int error = OpenError(name)) return CannotOpen(adapter, error);
        m_DeviceNames.push_back(std::move(name));
    }
    SetMachineAdapterList(m_DeviceNames);
    return std::nullopt;
}

// An interface that is down would only fail to open in the monitor with a bare driver error: it is
// left out of the capture by name instead, and the run goes on with the others. A process without
// the right to capture stops here, told how to get it.
std::optional<std::string> EngineHarness::SkipInterfacesDown() {
    for (const MachineAdapter& adapter : ListMachineAdapters()) {
        // The monitor opens no hidden adapter (loopback, not Ethernet) either.
        if (adapter.hidden) continue;
        std::string name = std::string(DeviceName::kPrefix) + adapter.serviceName;
        const int error = OpenError(name);
        // Without the right to capture, no interface would give the monitor a frame.
        if (error == EPERM) return CannotOpen(adapter.serviceName, error);
        if (error == ENETDOWN)
            m_SkippedInterfaces.push_back(adapter.serviceName);
        else
            m_DeviceNames.push_back(std::move(name));
    }
    if (m_SkippedInterfaces.empty()) return std::nullopt;
    if (m_DeviceNames.empty())
        return "every Ethernet interface is down (" + Join(m_SkippedInterfaces) +
               "): nothing to capture on; `ip link set NAME up` brings one up";
    SetMachineAdapterList(m_DeviceNames);
    return std::nullopt;
}

std::optional<std::string> EngineHarness::PrepareConfiguration() {
    if (m_Options.config.empty()) {
        const std::optional<fs::path> folder = EngineDataFolder();
        if (!folder) return std::string("no home folder to keep the engine's files in: give --config");
        std::error_code error;
        if (!MakeOwnerOnlyFolders(folder->string(), error))
            return "cannot make the folder for the engine's files " + folder->string() + ": " +
                   error.message();
        // An earlier version left the files there readable by every user; a file the user names
        // elsewhere keeps the mode it has.
        NarrowToOwner(folder->string());
        m_ConfigPath = (*folder / kDefaultConfigName).string();
    } else {
        m_ConfigPath = m_Options.config;
    }
    const std::string folder = FolderOf(m_ConfigPath);
    if (!IsFolder(folder)) return "no such folder for the configuration: " + folder;

    std::string message;
    m_Config = std::make_unique<CConfig>(CConfig::ConnectionFactory{},
                                         [&message](const std::string& text) { message = text; });
    if (!Exists(m_ConfigPath)) {
        const std::string name = fs::path(m_ConfigPath).filename().string();
        if (!IsConfigFileName(name))
            return "cannot create " + m_ConfigPath + ": configuration files end in .vqd";
        m_Config->SetProgramFolder(ProgramFolderOfProcess());
        if (!m_Config->CreateDatabase(folder, name)) return "cannot create " + m_ConfigPath + ": " + message;
    }
    if (!m_Config->Open(m_ConfigPath, folder) || !m_Config->LoadRoot())
        return "cannot read the configuration " + m_ConfigPath + ": " + m_Config->TakeLastError();
    return std::nullopt;
}

std::optional<std::string> EngineHarness::PrepareHistory() {
    m_HistoryPath =
        m_Options.history.empty() ? FolderOf(m_ConfigPath) + "/" + kDefaultHistoryName : m_Options.history;
    const std::string folder = FolderOf(m_HistoryPath);
    if (!IsFolder(folder)) return "no such folder for the history: " + folder;
    return std::nullopt;
}

int EngineHarness::Run() {
    if (auto error = Prepare()) {
        std::fprintf(stderr, "vorquel-engine: %s\n", error->c_str());
        return 2;
    }
    // Every thread started from here on leaves SIGINT and SIGTERM to the watcher.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (m_ReplayClock) {
        InstallClock(m_ReplayClock.get());
        SetMonotonicClock(m_ReplayClock.get());
    }
    const int status = RunEngine(stopSignals);
    if (m_ReplayClock) {
        SetMonotonicClock(nullptr);
        InstallClock(nullptr);
    }
    return status;
}

namespace {

// The main thread of the harness: prints what the actions answer and notices the end of the run.
class EngineApp : public HeadlessApp {
public:
    explicit EngineApp(const ReplyPrinter& printer) : m_Printer(printer) {}

    // Handles one entry; false once the run is over: its last interval is written (or its writing
    // given up), or a stop was asked for again (a third signal, which waits for nothing).
    bool Take(const QueueEntry& entry) {
        if (entry.message == kStopRequested) return ++m_StopRequests == 1;
        if (entry.message == EngineMonitor::kReplayDone) return false;
        Dispatch(entry);
        return true;
    }
    MonitorControlStartMessage* TakeStartAnswer() { return std::exchange(m_StartAnswer, nullptr); }
    // Whether a stop was asked for that the monitor has not been told of yet; true once.
    bool TakeFirstStop() { return m_StopRequests == 1 && !std::exchange(m_FirstStopTaken, true); }
    bool StoppedBySignal() const { return m_StopRequests > 0; }
    bool HistoryUnusable() const { return m_HistoryUnusable; }

    static constexpr uint32_t kStopRequested = 0x0403;

protected:
    void OnThreadMessage(std::uint32_t id, ThreadMessage* message) override {
        if (id == WM_Monitor_Start && message->Receive()) {
            delete m_StartAnswer;
            m_StartAnswer = dynamic_cast<MonitorControlStartMessage*>(message);
            return;
        }
        if (auto* report = dynamic_cast<NotificationThreadMessage*>(message)) {
            if (!m_Printer.PrintMemoryNote(*report) && report->GetSeverity() >= 4)
                std::fprintf(stderr, "vorquel-engine: %s\n", report->GetText().c_str());
            // The history thread says so when it ends before it recorded anything.
            if (report->GetClassNameText() == "History" && report->GetMethodName() == "InitInstance")
                m_HistoryUnusable = true;
        }
        m_Printer.Print(id, *message);
        HeadlessApp::OnThreadMessage(id, message);
    }

private:
    const ReplyPrinter& m_Printer;
    MonitorControlStartMessage* m_StartAnswer = nullptr;
    int m_StopRequests = 0;
    bool m_FirstStopTaken = false;
    bool m_HistoryUnusable = false;
};

// Turns SIGINT and SIGTERM into a stop request for the main thread. Runs on real time, whatever
// the replay clock, and sleeps until a signal comes or the run ends: it wakes no core during a run.
// The first signal lets the history write what was counted, for as long as that takes, and while it
// takes long the watcher says how far it is. A second one gives the writing up: the history stops at
// its next row, and the run ends once the monitor hears it has, knowing what was not written. A
// third one ends the run without waiting for anything.
class Watcher {
public:
    Watcher(const sigset_t& signals, ThreadId main, HistoryBacklog& backlog)
        : m_SignalFd(signalfd(-1, &signals, SFD_CLOEXEC)), m_StopFd(eventfd(0, EFD_CLOEXEC)), m_Backlog(backlog) {
        if (m_SignalFd < 0 || m_StopFd < 0) {
            const int error = errno;
            CloseDescriptors();
            throw std::system_error(error, std::generic_category(), "signal watcher");
        }
        m_Thread = std::thread([this, main] { Watch(main); });
    }
    ~Watcher() {
        const uint64_t one = 1;
        while (write(m_StopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_Thread.join();
        CloseDescriptors();
    }

private:
    void Watch(ThreadId main) {
        NameCurrentThread("Signal watcher");
        if (!WaitForSignal(-1)) return;
        PostThreadMessage(main, EngineApp::kStopRequested, 0, 0);
        for (int waitMs = kQuietMs; !WaitForSignal(waitMs); waitMs = kProgressPeriodMs) {
            if (m_Ended) return;
            const std::string progress = HistoryBacklog::DescribeProgress(m_Backlog.Read());
            if (!progress.empty()) std::fprintf(stderr, "vorquel-engine: %s\n", progress.c_str());
        }
        m_Backlog.Abandon();
        if (!WaitForSignal(-1)) return;
        PostThreadMessage(main, EngineApp::kStopRequested, 0, 0);
    }
    // Whether a signal came within `timeoutMs` (-1: for ever); false on the run's end too, which
    // sets m_Ended.
    bool WaitForSignal(int timeoutMs) {
        pollfd fds[2] = {{m_SignalFd, POLLIN, 0}, {m_StopFd, POLLIN, 0}};
        int ready;
        while ((ready = poll(fds, 2, timeoutMs)) < 0)
            if (errno != EINTR) {
                m_Ended = true;
                return false;
            }
        if (fds[1].revents & POLLIN) m_Ended = true;
        if (ready == 0 || !(fds[0].revents & POLLIN)) return false;
        // Taken, as a wait for the signal would take it, so that it stays no longer pending.
        signalfd_siginfo info;
        [[maybe_unused]] const ssize_t taken = read(m_SignalFd, &info, sizeof info);
        return true;
    }
    void CloseDescriptors() {
        for (int fd : {m_SignalFd, m_StopFd})
            if (fd >= 0) close(fd);
    }

    // A stop says nothing of the write for this long, then how far it is every period; real time.
    static constexpr int kQuietMs = 2000;
    static constexpr int kProgressPeriodMs = 5000;

    const int m_SignalFd;
    const int m_StopFd;
    HistoryBacklog& m_Backlog;
    // Watcher thread only.
    bool m_Ended = false;
    std::thread m_Thread;
};

std::unique_ptr<Tuple> InterfaceSelection(uint16_t adapter) {
    return std::make_unique<Tuple>(adapter, KEY_Interface);
}

std::unique_ptr<AlarmThreshold> ThresholdOf(const AlarmSpec& spec) {
    switch (spec.mode) {
    case AlarmSpec::Mode::Rising:
        return std::make_unique<AlarmThreshold>(spec.rate, MODE_RISING, kLimitNotSet, MODE_UNSET);
    case AlarmSpec::Mode::Falling:
        return std::make_unique<AlarmThreshold>(kLimitNotSet, MODE_UNSET, spec.rate, MODE_FALLING);
    case AlarmSpec::Mode::Crossing:
        break;
    }
    return std::make_unique<AlarmThreshold>(spec.rate, MODE_CROSSING, kLimitNotSet, MODE_UNSET);
}

} // namespace

void EngineHarness::StartCapture(ThreadObject& monitor) const {
    CaptureFiles files;
    files.SetFileOfAnyAdapter(m_Options.capture);
    auto* start = new MonitorControlStartCaptureMessage(false, true);
    start->SetFiles(std::move(files));
    if (!start->Send(&monitor)) delete start;
}

void EngineHarness::InstallActions(ThreadObject& monitor, const std::vector<uint16_t>& adapters,
                                   ThreadObject& replies, ReplyPrinter& printer) {
    constexpr double kPerSecond = 1000.0;
    const auto send = [&](ThreadMessage* request) {
        if (!request->Send(&monitor)) delete request;
    };
    for (const uint16_t adapter : adapters) {
        const std::string on = " on adapter " + std::to_string(adapter);
        const void* id = &m_Identifiers.emplace_back();
        auto summary = std::make_unique<MonitorSummary>(id, SOURCE_LIVE_RING, SCOPE_TUPLES,
                                                        TimeSpan(5, Unit::Minutes), 0);
        summary->AddSelection(InterfaceSelection(adapter));
        for (int64_t minutes : {5, 60, 480})
            summary->AddPeriod(TimeSpan(minutes, Unit::Minutes));
        summary->AddDefaultElement();
        summary->SetReplyThread(&replies);
        printer.Name(id, "summary" + on);
        send(new MonitorSummaryRequestMessage(summary.release(), false, true));

        id = &m_Identifiers.emplace_back();
        auto trend = std::make_unique<MonitorTrend>(id, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                    DATA_PERIODIC, TimeSpan(60, Unit::Seconds), 0);
        trend->AddSelection(InterfaceSelection(adapter));
        trend->SetEvaluation(MODE_PACKETS, EVALUATE_RAW, kPerSecond);
        trend->AddDefaultElement();
        trend->SetReplyThread(&replies);
        printer.Name(id, "trend" + on);
        send(new MonitorTrendRequestMessage(trend.release(), false, true));

        id = &m_Identifiers.emplace_back();
        auto partners = std::make_unique<MonitorConversation>(
            id, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, DATA_PERIODIC, 0, TimeSpan(60, Unit::Seconds), 0);
        partners->AddSelection(InterfaceSelection(adapter));
        partners->SetEvaluation(MODE_OCTETS, EVALUATE_RAW, kPerSecond);
        partners->AddDefaultElement();
        partners->SetReplyThread(&replies);
        printer.Name(id, "conversations" + on);
        send(new MonitorConversationRequestMessage(partners.release(), false, true));

        for (std::size_t i = 0; i < m_Options.alarms.size(); ++i) {
            const AlarmSpec& spec = m_Options.alarms[i];
            id = &m_Identifiers.emplace_back();
            auto alarm = std::make_unique<MonitorAlarm>(id, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                        TimeSpan(spec.periodSeconds, Unit::Seconds), 0);
            alarm->AddSelection(InterfaceSelection(adapter));
            alarm->SetEvaluation(spec.counter == AlarmSpec::Counter::Octets ? MODE_OCTETS : MODE_PACKETS,
                                 EVALUATE_RATE, kPerSecond);
            alarm->AddDefaultElement();
            alarm->SetThreshold(ThresholdOf(spec));
            alarm->SetReplyThread(&replies);
            printer.Name(id, "alarm " + std::to_string(i + 1) + on);
            send(new MonitorAlarmRequestMessage(alarm.release(), false, true));
        }
    }
}

int EngineHarness::RunEngine(const sigset_t& stopSignals) {
    // The engine's state lives and dies inside the run, never among the program's statics.
    ScopedEngineGlobals engine;
    engine.Get().m_State.m_MemoryLimit = uint64_t(m_Options.memoryLimitMb) << 20;
    ReplyPrinter printer(m_Options.json);
    EngineApp app(printer);
    app.Register();
    MonitorGlobals& globals = TheMonitorGlobals();
    ReplayClock* clock = m_ReplayClock.get();
    globals.m_AdaptersFactory = [clock](uint32_t slots) {
        return std::make_unique<EngineAdapters>(slots, clock);
    };
    globals.m_HistoryFactory = history::MakeHistory;
    // The desktop program makes devices and address events of the hosts the live model announces;
    // nothing here reads them. Copying every new station for a reader that only frees the copy took
    // a twentieth of a scan's counting, and the main thread about as much again.
    globals.m_Environment->GetHostTable().SetAnnouncementSink(nullptr);

    EngineFigures figures;
    auto engineMonitor = std::make_unique<EngineMonitor>(&app, clock, RingGeometry::kDefaultIntervalMs, figures,
                                                         m_Options.conversations);
    EngineMonitor& ours = *engineMonitor;
    std::unique_ptr<Monitor> monitor = std::move(engineMonitor);
    monitor->SetHistoryDatabase(m_HistoryPath, kHistoryFlags);
    if (!StartWorkerThread(*monitor)) {
        std::fprintf(stderr, "vorquel-engine: the monitor thread did not start\n");
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    {
        Watcher watcher(stopSignals, app.GetThreadId(), globals.m_HistoryBacklog);
        // Ahead of the start, so that no frame is counted while look-ups are still on.
        if (m_Options.noNameLookups) {
            auto* lookup =
                new MonitorControlLookupMessage(false, MonitorControlLookupMessage::kAllTables, false, true);
            if (!lookup->Send(monitor.get())) delete lookup;
        }
        auto* start = new MonitorControlStartMessage(true, true);
        if (!start->Send(monitor.get())) delete start;
        QueueEntry entry;
        while (app.GetQueue().Get(entry) && app.Take(entry)) {
            if (app.TakeFirstStop()) {
                if (!PostThreadMessage(monitor->GetThreadId(), Monitor::kStopCounting, app.GetThreadId(), 0)) break;
                continue;
            }
            if (MonitorControlStartMessage* answer = app.TakeStartAnswer()) {
                globals.m_RingGeometry.Keep(answer->GetGeometry());
                // Ahead of the replay's first frame.
                if (!m_Options.capture.empty()) StartCapture(*monitor);
                printer.PrintStarted(static_cast<int>(answer->GetAdapters().size()),
                                     static_cast<int>(m_SkippedInterfaces.size()));
                InstallActions(*monitor, answer->GetAdapters(), app, printer);
                // The replay counts from its first frame in every action: it runs only now.
                if (clock) PostThreadMessage(monitor->GetThreadId(), EngineMonitor::kReplayGo, 0, 0);
                if (answer->Complete()) delete answer;
            }
        }
    }
    // A signal asks for the end now: the model, read by nobody from here on, is left to the process's end.
    if (app.StoppedBySignal()) ours.LeaveModelToProcessEnd();
    StopWorkerThread(monitor);
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The history thread has ended with the monitor's: a report that it could not start is here.
    app.PumpPending();
    const std::string unwritten = HistoryBacklog::DescribeUnwritten(globals.m_HistoryBacklog.Read(), m_HistoryPath);
    if (!unwritten.empty()) std::fprintf(stderr, "vorquel-engine: %s\n", unwritten.c_str());
    if (m_Options.conversations) PrintConversations(figures);
    PrintFinalTable(figures, wallSeconds);
    // A history asked for by name and not kept is a failure, even once every frame was counted.
    if (app.HistoryUnusable() && !m_Options.history.empty()) status = kHistoryUnusableStatus;
    if (!unwritten.empty()) status = kWritingGivenUpStatus;
    return status;
}

void EngineHarness::PrintConversations(const EngineFigures& figures) const {
    for (const IpConversationFigures& conversation : figures.conversations) {
        if (m_Options.json)
            std::printf("{\"a\":\"%s\",\"b\":\"%s\",\"frames\":%llu,\"octets\":%llu}\n",
                        conversation.a.c_str(), conversation.b.c_str(),
                        static_cast<unsigned long long>(conversation.frames),
                        static_cast<unsigned long long>(conversation.octets));
        else
            std::printf("conversation %s <-> %s: %llu frames, %llu octets\n", conversation.a.c_str(),
                        conversation.b.c_str(), static_cast<unsigned long long>(conversation.frames),
                        static_cast<unsigned long long>(conversation.octets));
    }
}

void EngineHarness::PrintFinalTable(const EngineFigures& figures, double wallSeconds) const {
    const std::string fps = ReplyPrinter::FormatRate(figures.frames, wallSeconds);
    const auto u = [](uint64_t value) { return static_cast<unsigned long long>(value); };
    if (m_Options.json) {
        std::printf(
            "{\"frames\":%llu,\"octets\":%llu,\"lost\":%llu,\"fps\":%s,\"hosts\":%llu,\"tuples\":%llu,"
            "\"peak_rss_kb\":%ld}\n",
            u(figures.frames), u(figures.octets), u(figures.lost), fps.c_str(), u(figures.hosts),
            u(figures.tuples), PeakResidentKilobytes());
        return;
    }
    std::printf("frames       %llu\n"
                "octets       %llu\n"
                "lost         %llu\n"
                "frames/s     %s\n"
                "hosts        %llu\n"
                "tuples       %llu\n"
                "peak RSS     %ld KB\n",
                u(figures.frames), u(figures.octets), u(figures.lost), fps.c_str(), u(figures.hosts),
                u(figures.tuples), PeakResidentKilobytes());
}

} // namespace vq
