// The application object's control of the monitor and its handling of the other threads' messages.
#include "capture/AdapterInfo.h"
#include "capture/AdapterSet.h"
#include "capture/CaptureReports.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "config/CCfgReport.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/ActiveTestResult.h"
#include "events/CEventHandler.h"
#include "events/IcmpRefusalNotice.h"
#include "events/LogDoc.h"
#include "events/NotificationJob.h"
#include "events/SystemEventInfo.h"
#include "history/History.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/ReplayClock.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarmReply.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorStateMessage.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/core/Format.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoops.h"
#include "platform/packet/LiveSource.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/SystemText.h"
#include "runtime/TimeUnits.h"
#include "shell/CDisplayDoc.h"
#include "events/CDlgTrace.h"
#include "shell/CDlg_AssignAdapter.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "platform/gui/OwningPost.h"
#include "shell/ReportDoc.h"
#include "events/TraceResult.h"
#include "model/COstrelixSystemDoc.h"
#include "model/FileNames.h"
#include "model/MonitorOwnerRecord.h"
#include "model/ShellMessages.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace vq {
namespace {

// Eight hours in milliseconds (8 × 3,600,000), the time span StartMonitor hands to the Monitor's
// constructor.
constexpr std::int64_t kMonitorDataMilliseconds = 28'800'000;
constexpr std::int32_t kHistoryOptions = 25;
constexpr int kAnnounceOptionsOn = 5;
// What the windows build for a host met under a scan, beyond what the monitor holds for it: its
// log rows, conversation row, trend series and the replies that carry it (bench/desktop-memory
// measures about 12 KB). The memory guard keeps that free for the hosts the windows have yet to
// show, so that a display lagging behind a flood does not take the program past its ceiling.
constexpr std::uint64_t kWindowBytesPerTuple = 12 * 1024;
// Image values for a network's ExplorerInfo. SendStartMessage picks one of the two for each
// network it finds, by whether the network's adapter index lies within the reported set.
constexpr int kImageBound = 1;
constexpr int kImageAbsent = 10;
constexpr int kAdapterSaveFailed = 800;

// System events of monitor control and address learning.
constexpr int kMonitorStarted = 493;
constexpr int kMonitorStartFailed = 494;
constexpr int kMacDeviceAdded = 411;
constexpr int kNewLocalDevice = 484;
constexpr int kNewIpDevice = 412;
constexpr int kNewIpxDevice = 413;
constexpr int kIpMisrouted = 414;
constexpr int kIpxMisrouted = 415;
constexpr int kDuplicateIp = 416;
constexpr int kDuplicateIpx = 417;
// The history thread could not open its database and ended: nothing is recorded.
constexpr int kHistoryUnusable = 495;
constexpr int kMemoryLimitReached = 496;
constexpr int kFramesLost = 497;

// Change bits of a learned host.
constexpr std::int32_t kMacBits = 0x03;
// The two IP bits together. OnStateAddress masks with this and then compares for equality: 0x04
// alone is logged as misrouted and 0x08 alone as a duplicate, while 0x0C matches neither and goes
// on to the test for an unknown address. The IPX bits work the same way with 0x10, 0x20 and 0x30.
constexpr std::int32_t kIpBits = 0x0C;
constexpr std::int32_t kIpMisroutedBits = 0x04;
constexpr std::int32_t kIpDuplicateBits = 0x08;
constexpr std::int32_t kIpxBits = 0x30;
constexpr std::int32_t kIpxMisroutedBits = 0x10;
constexpr std::int32_t kIpxDuplicateBits = 0x20;
constexpr int kIpAddressType = 2;
constexpr int kIpxAddressType = 4;

// Accepts a thread message as its handler's; null when it is not one or may not be taken.
ThreadMessage* Accept(LPARAM message) {
    // A zero lParam gives null before Receive is called. A handler that gets a message back must
    // either pass it to Finish or take it over, as OnStateAdapters does with the report it keeps.
    auto* taken = reinterpret_cast<ThreadMessage*>(message);
    return taken && taken->Receive() ? taken : nullptr;
}

// Complete's result decides whether the receiver deletes the message, so a handler must not touch
// the message, or anything inside it, after this call.
void Finish(ThreadMessage* message) {
    if (message->Complete()) delete message;
}

// A report's value as the event handler takes it: toward zero, held within the integer's range.
int TruncateValue(double value) {
    // NaN compares false with both limits below, so without this test it would reach the cast to
    // int, which is undefined for it. Other values are held first and then cut: 99.9 gives 99,
    // -2.7 gives -2, and 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(std::trunc(value));
}

// The monitor's report that opening an adapter was refused for want of the right to capture.
bool IsCaptureRefusal(const NotificationThreadMessage& notice) {
    // Built on the first call and kept. The notice has to match this text exactly as well as the
    // class and method names, so a change to the wording where the monitor reports the failure
    // must be made here too, or the warning no longer appears.
    static const std::string refusal = FrameText(ErrorNumberText(EPERM), "W32N_OpenAdapter:", "", true, false);
    return notice.GetClassNameText() == "WD_Adapter" && notice.GetMethodName() == "Open" &&
           notice.GetText() == refusal;
}

// While a box waits for the user, the start-up dialog is hidden: one box at a time.
class StartupDialogAside {
public:
    // Only a dialog that is visible now is remembered. One that was already hidden stays hidden
    // when this object goes, and a null dialog makes the object do nothing.
    explicit StartupDialogAside(CWnd* dialog)
        : m_Window(dialog && dialog->m_hWnd && IsWindowVisible(dialog->m_hWnd) ? dialog->m_hWnd : 0) {
        if (m_Window) ShowWindow(m_Window, SW_HIDE);
    }
    ~StartupDialogAside() {
        // The box runs a message loop while this object lives, so the dialog may have been
        // destroyed meanwhile; the handle is tested again before it is shown.
        if (m_Window && IsWindow(m_Window)) ShowWindow(m_Window, SW_SHOW);
    }
    StartupDialogAside(const StartupDialogAside&) = delete;
    StartupDialogAside& operator=(const StartupDialogAside&) = delete;

private:
    HWND m_Window;
};

// Why an adapter that would not open does not capture, as its display says it in one line.
std::string CaptureFaultReason(int error) {
    // The error is an errno value taken from the adapter's openError. Both permission errors give
    // the same advice, and a number without a case of its own falls back to the system's text for
    // it.
    switch (error) {
    case EPERM:
    case EACCES:
        return "no capture rights (see Help)";
    case ENETDOWN:
        return "the interface is down";
    case ENODEV:
        return "the adapter is gone";
    default:
        return std::string("the adapter cannot be opened (") + std::strerror(error) + ")";
    }
}

// Only update and initialize messages carry a reply. For another type the result is null, which
// PassReply and OnAlarmTriggered treat as nothing to deliver while still finishing the message.
const MonitorDataReply* ReplyOf(ThreadMessage& message) {
    if (auto* update = dynamic_cast<MonitorActionUpdateMessage*>(&message)) return update->GetReply();
    if (auto* initialize = dynamic_cast<MonitorActionInitializeMessage*>(&message))
        return initialize->GetReply();
    return nullptr;
}

// The files of the network interfaces with capture on, by their adapters' addresses, and the
// record-length and wrap settings of the root record. The monitor thread reads this copy: the
// records stay the main thread's.
CaptureFiles CaptureFilesOf(const CCfgOstrelix& root, const COstrelixSystemDoc& model) {
    CaptureFiles files;
    for (const auto& [name, network] : model.GetNetworkMap())
        if (const CCfgNet* record = network->GetNetwork(); record && record->GetCaptureEnabled())
            files.Add(record->GetAdapterAddress(), record->GetCaptureFile());
    // The sizes are signed in the record and unsigned here. Without the clamp a stored -1 would
    // turn into 4294967295; with it, a negative size becomes 0.
    files.SetFixedLength(root.GetCaptureFixedLength(), uint32_t(std::max(root.GetCaptureFileSize(), 0)),
                         uint32_t(std::max(root.GetCapturePacketSize(), 0)));
    return files;
}

} // namespace

// The handlers differ in what they expect in the parameters. Those that call Accept take a
// ThreadMessage in lParam, the test, trace and log ones mostly an object they own in wParam, the
// report step one in lParam, and the lost-frame ones plain numbers. A new message that carries an
// owned object also needs a case in FreeQueuedMessages.
VQ_BEGIN_MESSAGE_MAP(COstrelixApp, CWinApp)
VQ_ON_THREAD_MESSAGE(WM_General_Notify, OnGeneralNotify)
VQ_ON_THREAD_MESSAGE(WM_Monitor_Start, OnMonitorStartReply)
VQ_ON_THREAD_MESSAGE(WM_Monitor_Restart, OnMonitorRestartReply)
VQ_ON_THREAD_MESSAGE(WM_State_Adapters, OnStateAdapters)
VQ_ON_THREAD_MESSAGE(WM_State_Address, OnStateAddress)
VQ_ON_THREAD_MESSAGE(Monitor::kReplayEnded, OnReplayEnded)
VQ_ON_THREAD_MESSAGE(Monitor::kFramesLost, OnFramesLost)
VQ_ON_THREAD_MESSAGE(Monitor::kIntervalFramesLost, OnIntervalFramesLost)
VQ_ON_THREAD_MESSAGE(WM_Trend_Install, OnMisdirectedRequest)
VQ_ON_THREAD_MESSAGE(WM_Alarm_Install, OnMisdirectedRequest)
VQ_ON_THREAD_MESSAGE(WM_Conversation_Install, OnMisdirectedRequest)
VQ_ON_THREAD_MESSAGE(WM_Summary_Install, OnMisdirectedRequest)
VQ_ON_THREAD_MESSAGE(WM_Trend_Initialize, OnTrendInitialize)
VQ_ON_THREAD_MESSAGE(WM_Trend_Update, OnTrendUpdate)
VQ_ON_THREAD_MESSAGE(WM_Alarm_Initialize, OnAlarmInitialize)
VQ_ON_THREAD_MESSAGE(WM_Alarm_Triggered, OnAlarmTriggered)
VQ_ON_THREAD_MESSAGE(WM_Conversation_Initialize, OnConversationInitialize)
VQ_ON_THREAD_MESSAGE(WM_Conversation_Update, OnConversationUpdate)
VQ_ON_THREAD_MESSAGE(WM_Summary_Initialize, OnSummaryInitialize)
VQ_ON_THREAD_MESSAGE(WM_Summary_Update, OnSummaryUpdate)
VQ_ON_THREAD_MESSAGE(WM_LOG_SYSTEM_EVENT, OnSystemEvent)
VQ_ON_THREAD_MESSAGE(WM_REPORT_STEP, OnReportStep)
VQ_ON_THREAD_MESSAGE(WM_ACTIVETEST_RESULT, OnActiveTestResult)
VQ_ON_THREAD_MESSAGE(WM_ACTIVETEST_EVENT, OnActiveTestEvent)
VQ_ON_THREAD_MESSAGE(WM_ACTIVETEST_OPEN, OnActiveTestOpen)
VQ_ON_THREAD_MESSAGE(WM_ACTIVETEST_OPEN_SHORTCUT, OnActiveTestOpen)
VQ_ON_THREAD_MESSAGE(WM_TRACE_HOP, OnTraceHop)
VQ_ON_THREAD_MESSAGE(WM_TRACE_FINISHED, OnTraceFinished)
VQ_ON_THREAD_MESSAGE(WM_TRACE_FAILED, OnTraceFailed)
VQ_ON_THREAD_MESSAGE(WM_TRACE_HOP_ERROR, OnTraceHopError)
VQ_ON_THREAD_MESSAGE(WM_TRACE_CANCELLED, OnTraceCancelled)
VQ_ON_THREAD_MESSAGE(WM_LOG_NOTIFY, OnLogNotify)
VQ_ON_THREAD_MESSAGE(Monitor::kHistoryWritten, OnHistoryWritten)
VQ_ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
VQ_ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
VQ_ON_COMMAND(ID_APP_EXIT, OnAppExit)
// The class library's standard New and Open; no menu of the program names them.
VQ_ON_COMMAND(ID_FILE_NEW, OnFileNew)
VQ_ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
VQ_END_MESSAGE_MAP()

BOOL COstrelixApp::DispatchThreadMessage(const MSG& msg) {
    // The message map goes first. A message in the thread-message range that no entry took is
    // still accepted and finished here, so that it is completed and not leaked; an id outside the
    // range is reported as not handled.
    if (CWinApp::DispatchThreadMessage(msg)) return TRUE;
    if (msg.message < kFirstThreadMessageId || msg.message > kLastThreadMessageId) return FALSE;
    if (ThreadMessage* taken = Accept(msg.lParam)) Finish(taken);
    return TRUE;
}

void COstrelixApp::RegisterMainThread() {
    // Registers only when the pool does not already hold this object as its main thread, so
    // repeated calls change nothing.
    if (Engine().m_ThreadPool.GetMainThread() != &m_ThreadObject) m_ThreadObject.Register();
}

void COstrelixApp::NoteMonitorStartFault(std::string reason) {
    // An unchanged reason is dropped, so a failure that repeats with each adapter report makes one
    // log entry and not a row of them.
    if (reason.empty() || reason == m_MonitorStartFault) return;
    m_MonitorStartFault = std::move(reason);
    // The log says what the status bar's monitor light shows.
    LogSystemEvent(kMonitorStartFailed, m_MonitorStartFault);
}

std::string COstrelixApp::DescribeCaptureFault(int adapterIndex) const {
    // Reads the adapter report kept by OnStateAdapters. The result is empty when no report is
    // kept, the adapter is not in it, or it opened without an error; ENETDOWN, for example, gives
    // "not capturing: the interface is down".
    const AdapterInfo* adapter = m_KeptAdapters ? m_KeptAdapters->GetAdapters().GetAt(adapterIndex) : nullptr;
    if (!adapter || adapter->openError == 0) return {};
    return "not capturing: " + CaptureFaultReason(adapter->openError);
}

void COstrelixApp::StartMonitor() {
    if (m_DataMonitorDisabled && m_MonitorState != 1)
        m_MonitorStartFault = "Monitor not started: data monitoring is disabled in the system settings.";
    // m_MonitorCreated is set as soon as the thread exists, but m_MonitorState becomes 1 only with
    // the first start reply. Testing both keeps a call made between the two from building a second
    // monitor.
    if (m_MonitorState == 1 || m_DataMonitorDisabled || m_MonitorCreated) return;
    RegisterMainThread();
    try {
        // Everything up to StartWorkerThread sets the monitor up while no thread of its own runs
        // yet. A new setting belongs before that call; after it, the monitor has to be reached by
        // message.
        m_Monitor = std::make_unique<Monitor>(&m_ThreadObject,
                                              TimeSpan(kMonitorDataMilliseconds, Unit::Milliseconds));
        // Switches on the first five announce options, indexes 0 to 4, and leaves the others as
        // they are.
        for (int option = 0; option < kAnnounceOptionsOn; ++option)
            Engine().m_State.m_AnnounceOptions[option] = 1;
        m_HistoryDatabasePath = MakeHistoryFilePath(m_HistoryFolder, m_HistoryName, m_HistoryRestart);
        m_Monitor->SetHistoryDatabase(m_HistoryDatabasePath, kHistoryOptions);
        m_Monitor->ReportLostFrames(CurrentThreadId());
        m_Monitor->SetShownTupleBytes(kWindowBytesPerTuple);
        // Megabytes to bytes: 512 becomes 536,870,912. The cast comes before the shift because
        // 4096 MB is already 4,294,967,296 bytes, more than 32 bits hold. A limit of zero or below
        // leaves the engine's own value in place.
        if (m_Options.memoryLimitMb > 0) Engine().m_State.m_MemoryLimit = std::uint64_t(m_Options.memoryLimitMb) << 20;
        m_LostFrames.clear();
        if (IsReplaying()) {
            m_Monitor->ReportReplayEnd(CurrentThreadId());
            // The replay is held until LetReplayGo posts kReplayGo, so its frames do not run ahead
            // of the start-up.
            m_Monitor->HoldReplay();
            // The clock starts from the first frame's time in the replay file, with the present
            // time passed along to that lookup. The monitor receives only a plain pointer, and the
            // application object keeps the clock.
            m_ReplayClock = std::make_unique<ReplayClock>(
                ReplayClock::FirstFrameTime(m_Options.replayFile, CurrentClock().FileTimeNow()));
            m_Monitor->RunOnReplayClock(m_ReplayClock.get());
        }
        // The recorder lives above the engine: the program says how the monitor makes it.
        TheMonitorGlobals().m_HistoryFactory = history::MakeHistory;
        // Set before the thread starts, which then reads it on its own.
        TheMonitorGlobals().m_Environment->GetHostTable().SetMacFilter(&m_MacFilter);
        m_MonitorCreated = StartWorkerThread(*m_Monitor);
    } catch (const std::exception&) {
        // An exception from any step of the set-up is treated like a thread that would not start.
        m_MonitorCreated = false;
    }
    if (!m_MonitorCreated) {
        // Dropping the object makes the other methods, which test m_Monitor before sending, skip
        // their work. The fault text is set directly and not through NoteMonitorStartFault, since
        // the event posted below already logs the failure.
        m_Monitor.reset();
        m_MonitorStartFault = "Monitor not started: its thread could not be started.";
    }
    if (m_LogDoc) m_LogDoc->PostSystemEvent(m_MonitorCreated ? kMonitorStarted : kMonitorStartFailed, "");
}

void COstrelixApp::LetReplayGo() {
    // The replay needs both the finished start-up and the running monitor, which can come in
    // either order, so a call made before both hold does nothing. OnMonitorStartReply calls this
    // once its own part is done.
    if (!IsReplaying() || m_ReplayLetGo || !m_StartupDone || m_MonitorState != 1 || !m_Monitor) return;
    // The flag takes the result of the post, so a post that failed leaves the replay held and a
    // later call tries again.
    m_ReplayLetGo = PostThreadMessage(m_Monitor->GetThreadId(), Monitor::kReplayGo, 0, 0);
}

void COstrelixApp::WriteCountedTraffic() {
    // Runs once. The flag also makes RestartMonitor return at once from here on.
    if (!m_Monitor || m_CountingStopped) return;
    m_CountingStopped = true;
    // The monitor is given this thread's id to answer to, and the loop below waits for that
    // answer. If the post fails no answer can come, so the method returns instead of waiting
    // without end.
    if (!PostThreadMessage(m_Monitor->GetThreadId(), Monitor::kStopCounting, CurrentThreadId(), 0)) return;
    // A loop of the program's own: the monitor's last replies, the frame's painting and its timers go
    // on meanwhile.
    while (!m_HistoryWritten)
        if (!PumpMessage()) {
            // Kept for the loop that ends the program.
            PostQuitMessage(GetQuitCode());
            return;
        }
}

void COstrelixApp::OnHistoryWritten(WPARAM, LPARAM) {
    // Runs from inside the PumpMessage loop of WriteCountedTraffic, which ends when it sees the
    // flag.
    m_HistoryWritten = true;
}

void COstrelixApp::GiveUpHistoryWriting() {
    TheMonitorGlobals().m_HistoryBacklog.Abandon();
}

void COstrelixApp::StopMonitor() {
    if (!m_Monitor) return;
    // The thread must have stopped before the steps below: it reads the filter, and the backlog is
    // final only then.
    StopWorkerThread(m_Monitor);
    // The host table holds a pointer to a member of this object, set in StartMonitor. It is taken
    // out here so that the table does not keep it beyond the object's life.
    TheMonitorGlobals().m_Environment->GetHostTable().SetMacFilter(nullptr);
    // The history thread has ended: what it did not store is known now.
    const std::string unwritten =
        HistoryBacklog::DescribeUnwritten(TheMonitorGlobals().m_HistoryBacklog.Read(), m_HistoryDatabasePath);
    if (unwritten.empty()) return;
    m_WritingGivenUp = true;
    std::fprintf(stderr, "vorquel: %s\n", unwritten.c_str());
}

bool COstrelixApp::SuspendDisplayUpdates() {
    // Returns whether replies were already blocked. While the flag is set PassReply finishes
    // replies without showing them; RefreshDisplaysAfterRestart clears it.
    return std::exchange(m_RepliesBlocked, true);
}

void COstrelixApp::RestartMonitor() {
    // What the history is writing is what the close counted last.
    if (m_CountingStopped) return;
    // Blocked before the restart is sent, so that replies still queued with figures from before it
    // do not reach the displays. The block ends when the restart reply arrives and the views have
    // been reset.
    SuspendDisplayUpdates();
    auto* restart = new MonitorControlRestartMessage(true, true);
    // A message that was sent belongs to the receiving side; one that was not is still owned here
    // and must be deleted. The other control messages in this file follow the same rule.
    if (!m_Monitor || !restart->Send(m_Monitor.get())) delete restart;
    SendLookupSetting();
}

void COstrelixApp::SendLookupSetting() {
    // Nothing is sent while name lookup stays allowed. The setting is sent again after each start
    // reply and each restart request, so the monitor is told anew each time.
    if (!m_DisableDns) return;
    auto* lookup =
        new MonitorControlLookupMessage(false, MonitorControlLookupMessage::kAllTables, false, true);
    if (!m_Monitor || !lookup->Send(m_Monitor.get())) delete lookup;
}

void COstrelixApp::StartCapture() {
    if (!m_Root || !m_Root->GetCaptureEnabled()) {
        m_CaptureOn = false;
        return;
    }
    auto* start = new MonitorControlStartCaptureMessage(false, true);
    // The files are gathered at the moment of sending. A later change to a network's record or to
    // the root's sizes reaches the monitor only with another call of this method.
    start->SetFiles(CaptureFilesOf(*m_Root, *m_SystemDoc));
    if (m_Monitor && start->Send(m_Monitor.get()))
        m_CaptureOn = true;
    else
        delete start;
}

void COstrelixApp::StopCapture() {
    if (!m_CaptureOn) return;
    auto* stop = new MonitorControlStopCaptureMessage(false, true);
    // The flag is cleared only when the message went out, so after a failed send a later call
    // tries again.
    if (m_Monitor && stop->Send(m_Monitor.get()))
        m_CaptureOn = false;
    else
        delete stop;
}

bool COstrelixApp::StartActiveTests() {
    m_ActiveTestsRunning = false;
    if (!m_Root || m_Root->GetDisableActiveTest()) return false;
    m_ActiveTestManager = std::make_unique<ActiveTestManager>();
    if (!m_ActiveTestManager->CreateThread()) {
        m_ActiveTestManager.reset();
        return false;
    }
    const ThreadId manager = m_ActiveTestManager->GetThreadId();
    // Posted ahead of the tests, so the manager knows the thread to report to before the first
    // WM_ACTIVETEST_ADD reaches it.
    PostThreadMessage(manager, WM_ACTIVETEST_INIT, WPARAM(CurrentThreadId()), 0);
    m_ActiveTestsRunning = true;
    for (const auto& [name, device] : m_SystemDoc->m_DeviceMap) {
        const CCfgDevice* record = device->GetDevice();
        // Devices without a record, or whose record does not ask for tests, are passed over. The
        // method still returns true when none is left, because the manager runs all the same.
        if (!record || !record->GetPerformTest()) continue;
        std::unique_ptr<ActiveTestInfo> test = ActiveTestInfo::ForDevice(*device);
        // The pointer is let go only after the post succeeded, when the manager's queue carries
        // it. If the post fails the unique_ptr still owns the test and frees it.
        if (PostThreadMessage(manager, WM_ACTIVETEST_ADD, WPARAM(test.get()), 0)) test.release();
    }
    return true;
}

void COstrelixApp::StopActiveTests() {
    if (m_ActiveTestsRunning && m_ActiveTestManager) {
        PostThreadMessage(m_ActiveTestManager->GetThreadId(), WM_ACTIVETEST_STOP, 0, 0);
        // Workers ping the devices' records' addresses no more once this returns.
        m_ActiveTestManager->WaitUntilEnded();
    }
    m_ActiveTestsRunning = false;
}

void COstrelixApp::RefreshDisplaysAfterRestart() {
    // Replies stay blocked while the views are reset and flow again afterwards. Clearing the flag
    // here also ends the block that RestartMonitor began.
    m_RepliesBlocked = true;
    CDisplayDoc::ForEach([](CDisplayDoc& document) { document.ResetViews(); });
    m_RepliesBlocked = false;
}

bool COstrelixApp::BindNetworkAdapters(const AdapterInfoSet& adapters) {
    const auto& networks = m_SystemDoc->GetNetworks();
    // With no networks there is nothing to bind, and false sends CheckAdapters on to the
    // assignment dialog.
    if (networks.empty()) return false;
    bool allBound = true;
    for (const auto& network : networks) {
        bool bound = false;
        const std::string mac = network->GetAdapterAddress();
        // A network without an adapter address is given index -1 and saved that way. It counts as
        // unbound, so a single one of these makes the whole result false.
        if (mac.empty()) {
            network->SetAdapterIndex(-1);
            network->SetAdapterAddress("");
            if (!GetConfigStore().SaveNetwork(*network))
                FatalError(GetConfigStore().TakeLastError(), kAdapterSaveFailed);
        } else {
            // Adapters are matched by their address and not by a stored index, since positions in
            // the reported set may differ from one run to the next. The first match wins and ends
            // the search.
            for (int index = 0; index < adapters.GetSize() && !bound; ++index)
                if (adapters.GetAt(index)->FormatCurrentAddress() == mac) {
                    network->SetAdapterIndex(index);
                    bound = true;
                }
        }
        ExplorerInfo* info = m_SystemDoc->FindNetwork(network->GetName());
        if (info && !mac.empty()) info->m_Image = kImageBound;
        allBound = allBound && bound;
    }
    return allBound;
}

bool COstrelixApp::SendStartMessage(const AdapterInfoSet& adapters) {
    auto* start = new MonitorControlStartMessage(true, true);
    bool added = false;
    for (const auto& network : m_SystemDoc->GetNetworks()) {
        const int index = network->GetAdapterIndex();
        const bool present = index >= 0 && index < adapters.GetSize();
        // AddAdapter stands to the left of the || on purpose: the other way round, the short
        // circuit would skip the call once one adapter had been added, and only the first would be
        // started.
        if (present) added = start->AddAdapter(std::uint16_t(index)) || added;
        if (ExplorerInfo* info = m_SystemDoc->FindNetwork(network->GetName()))
            info->m_Image = present ? kImageBound : kImageAbsent;
    }
    // With no adapter added the message is deleted unsent and the result is false, though the
    // networks' images have been updated by then.
    if (added && m_Monitor && start->Send(m_Monitor.get())) return true;
    delete start;
    return false;
}

void COstrelixApp::OnStateAdapters(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    auto* report = dynamic_cast<MonitorStateAdaptersMessage*>(taken);
    // The capture warning is answered first: the first report waits for it, kept.
    if (report && m_FirstAdapterReport && m_CaptureWarningOpen && !m_AdapterCheckWaiting &&
        report != m_KeptAdapters.get()) {
        // The kept pointer now owns the report. It is not completed yet; TellCaptureRefusal runs
        // the check on it once the warning has been answered.
        m_KeptAdapters.reset(report);
        m_AdapterCheckWaiting = true;
        return;
    }
    // A report that arrives while the user answers a box for the one before is only answered.
    if (!report || !m_FirstAdapterReport || m_AssigningAdapters || m_CaptureWarningOpen) {
        // Finish may delete the message, so the report that m_KeptAdapters owns is left out.
        // Reports that come after the first check is done also end here.
        if (taken != m_KeptAdapters.get()) Finish(taken);
        return;
    }
    // Resetting a unique_ptr to the pointer it already holds would delete the report and leave the
    // pointer dangling, hence the comparison.
    if (report != m_KeptAdapters.get()) m_KeptAdapters.reset(report);
    CheckAdapters();
}

void COstrelixApp::CheckAdapters() {
    MonitorStateAdaptersMessage* report = m_KeptAdapters.get();
    const AdapterInfoSet& adapters = report->GetAdapters();
    if (!BindNetworkAdapters(adapters)) {
        CDlg_AssignAdapter dialog(*this);
        // The dialog opens only when SetAdapterList returns false; otherwise the check goes
        // straight on to the start message.
        if (!dialog.SetAdapterList(adapters)) {
            const StartupDialogAside aside(m_StartupDialog);
            // Messages are still dispatched during DoModal. The flag makes OnStateAdapters merely
            // finish a report that arrives then; replacing the kept one would destroy the set that
            // `adapters` refers to.
            m_AssigningAdapters = true;
            const int answer = dialog.DoModal();
            m_AssigningAdapters = false;
            // A cancelled dialog leaves m_FirstAdapterReport set, so the next report from the
            // monitor runs the check again.
            if (answer != IDOK) {
                NoteMonitorStartFault(
                    "Monitor not started: no network adapter is assigned to a network object.");
                return;
            }
        }
    }
    if (SendStartMessage(adapters))
        m_MonitorStartFault.clear();
    else
        NoteMonitorStartFault(
            adapters.GetSize() == 0
                ? "Monitor not started: the system lists no Ethernet adapter."
                : "Monitor not started: no network adapter is assigned to a network object.");
    // Reached whether or not the start message went out: from here on, later reports are only
    // finished, and no dialog opens for them.
    m_FirstAdapterReport = false;
    // Kept: completed, never deleted here.
    report->Complete();
}

void COstrelixApp::TellCaptureRefusal() {
    // The flag is set on the first call, so the user sees the warning once even if several
    // adapters are refused.
    if (std::exchange(m_CaptureRefusalTold, true)) return;
    const std::string text =
        "Vorquel may not open the network adapters to capture on them: " + CapturePermissionAdvice() + ".";
    // Lives to the end of the method, so the start-up dialog stays hidden through the box and
    // through a waiting adapter check with its own dialog.
    const StartupDialogAside aside(m_StartupDialog);
    // While this is set OnStateAdapters keeps the first adapter report for later instead of
    // opening a second box over this one.
    m_CaptureWarningOpen = true;
    MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    m_CaptureWarningOpen = false;
    // The check that waited comes next, before the start-up dialog shows again.
    if (std::exchange(m_AdapterCheckWaiting, false) && m_FirstAdapterReport && m_KeptAdapters)
        CheckAdapters();
}

void COstrelixApp::OnReplayEnded(WPARAM, LPARAM) {
    m_ReplayEnded = true;
    CDisplayDoc::ForEach([](CDisplayDoc& document) { document.OnReplayEnded(); });
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowMonitorState();
}

std::uint64_t COstrelixApp::GetLostFrames(int adapter) const {
    // The list is only as long as the highest adapter reported so far, so an index beyond it, or a
    // negative one, reads as no loss.
    return adapter >= 0 && std::size_t(adapter) < m_LostFrames.size() ? m_LostFrames[std::size_t(adapter)] : 0;
}

void COstrelixApp::OnFramesLost(WPARAM adapter, LPARAM frames) {
    // An index beyond the adapters a set holds is not one of the monitor's messages.
    if (adapter >= WPARAM(AdapterSet::kMaxAdapters) || frames < 0) return;
    // Grows on demand: a first message for adapter 2 makes three entries, with those for 0 and 1
    // at zero.
    if (m_LostFrames.size() <= adapter) m_LostFrames.resize(adapter + 1, 0);
    // The count replaces the old one and is not added to it, so each message has to carry the
    // adapter's total so far. The loss within an interval comes separately to
    // OnIntervalFramesLost.
    m_LostFrames[adapter] = std::uint64_t(frames);
    CDisplayDoc::ForEach([&](CDisplayDoc& document) {
        if (document.GetAdapterIndex() == int(adapter)) document.UpdateAllViews(nullptr, CDisplayDoc::kHintLostFrames);
    });
}

void COstrelixApp::OnIntervalFramesLost(WPARAM adapter, LPARAM frames) {
    // Unlike OnFramesLost, a count of zero is turned away too, since it would log an event about
    // nothing.
    if (adapter >= WPARAM(AdapterSet::kMaxAdapters) || frames <= 0) return;
    // Used when no network has this adapter index. Otherwise the network's name takes its place,
    // giving for instance "120 on Office" instead of "120 on adapter 3".
    std::string where = Format("adapter %u", unsigned(adapter));
    for (const auto& network : m_SystemDoc->GetNetworks())
        if (network->GetAdapterIndex() == int(adapter)) where = network->GetName();
    LogSystemEvent(kFramesLost, Format("%lld on %s", static_cast<long long>(frames), where.c_str()));
}

void COstrelixApp::OnMonitorStartReply(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    if (m_FirstStartReply) {
        // Must come before the calls below: StartEventHandler returns at once, and LetReplayGo
        // does nothing, unless the state is 1.
        m_MonitorState = 1;
        m_MonitorStartFault.clear();
        SendLookupSetting();
        StartEventHandler();
        StartDataLogging();
        CreateReportDoc();
        m_FirstStartReply = false;
        // Last, so that the event handler, the data logging and the report document are in place
        // before the first replayed frame is counted.
        LetReplayGo();
    } else {
        SendLookupSetting();
    }
    Finish(taken);
}

void COstrelixApp::OnMonitorRestartReply(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    // The reply shows that the monitor has restarted, so the views can be emptied and replies let
    // through again.
    RefreshDisplaysAfterRestart();
    Finish(taken);
}

void COstrelixApp::StartEventHandler() {
    // Arms the events only once the monitor runs, and only once: the running flag turns later
    // calls away.
    if (m_MonitorState != 1 || m_EventHandlerRunning) return;
    m_EventHandlerRunning = true;
    m_EventHandler->ArmAll(m_Objects);
    if (CMainFrame* frame = GetMainFrame()) frame->ShowEventHandlerState();
}

void COstrelixApp::StartDataLogging() {
    // Both maps are filtered alike: the entry must be of the expected kind, have a record, and ask
    // for CSV logging in it.
    for (const auto& [name, network] : m_SystemDoc->m_NetworkMap)
        if (network->m_Kind == ExplorerInfo::kNetwork && network->GetNetwork() &&
            network->GetNetwork()->GetCsvLogging())
            m_ViewAdmin.StartNetworkLogging(network);
    for (const auto& [name, device] : m_SystemDoc->m_DeviceMap)
        if (device->m_Kind == ExplorerInfo::kDevice && device->GetDevice() &&
            device->GetDevice()->GetCsvLogging())
            m_ViewAdmin.StartDeviceLogging(device);
}

void COstrelixApp::CreateReportDoc() {
    m_ReportDoc = std::make_unique<ReportDoc>();
}

void COstrelixApp::OnStateAddress(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    auto* address = dynamic_cast<MonitorStateAddressMessage*>(taken);
    // Without a root record there are no settings to decide by, so the message is only finished.
    if (address && m_Root) {
        const std::int32_t bits = address->GetChangeBits();
        const HostAddress& host = address->GetHost();
        const bool report = m_Root->GetReportNewAddresses();
        if ((bits & kMacBits) && host.HasMac()) {
            const std::string mac = address->GetMacAddress().GetText();
            const bool create = m_Root->GetCreateLocalDevices();
            const std::string className = m_Root->GetNewDeviceClass();
            // The address of an adapter assigned to a network is not treated as a new local
            // device. For the others, creating a device takes precedence over merely reporting the
            // address.
            if (!m_SystemDoc->IsAdapterAssigned(mac)) {
                if (create) {
                    if (m_SystemDoc->CreateMacDevice(mac, false, className))
                        LogSystemEvent(kMacDeviceAdded, mac);
                } else if (report) {
                    LogSystemEvent(kNewLocalDevice, mac);
                }
            }
            // A second creation with the other flag, made even for an assigned adapter. An event
            // is logged only when the call returns true.
            if (create && m_SystemDoc->CreateMacDevice(mac, true, className))
                LogSystemEvent(kMacDeviceAdded, mac);
        }
        // The IP and IPX parts only report and create nothing, so both depend on the report
        // setting, while the creation of MAC devices above does not.
        if (report && (bits & kIpBits) && host.HasIp()) {
            const std::string ip = address->GetIpAddress().GetText();
            // Masked so that other changes in the same message do not disturb the comparisons.
            // Bits 0x07, for example, hold both MAC bits and leave 0x04 here, which is logged as
            // misrouted.
            const std::int32_t ipBits = bits & kIpBits;
            if (ipBits == kIpMisroutedBits)
                LogSystemEvent(kIpMisrouted, ip);
            else if (ipBits == kIpDuplicateBits)
                LogSystemEvent(kDuplicateIp, ip);
            else if (!m_SystemDoc->IsDeviceAddressKnown(kIpAddressType, ip))
                LogSystemEvent(kNewIpDevice, ip);
        }
        if (report && (bits & kIpxBits) && host.HasIpx()) {
            const std::string ipx = address->GetIpxAddress().GetText();
            const std::int32_t ipxBits = bits & kIpxBits;
            if (ipxBits == kIpxMisroutedBits)
                LogSystemEvent(kIpxMisrouted, ipx);
            else if (ipxBits == kIpxDuplicateBits)
                LogSystemEvent(kDuplicateIpx, ipx);
            else if (!m_SystemDoc->IsDeviceAddressKnown(kIpxAddressType, ipx))
                LogSystemEvent(kNewIpxDevice, ipx);
        }
    }
    Finish(taken);
}

void COstrelixApp::OnGeneralNotify(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    if (auto* notice = dynamic_cast<NotificationThreadMessage*>(taken)) {
        // The warning box is answered inside this call, so the notice is finished only after the
        // user has closed it.
        if (IsCaptureRefusal(*notice)) TellCaptureRefusal();
        // The history thread says why as it ends at its start; a user who asked for history is shown.
        if (notice->GetClassNameText() == "History" && notice->GetMethodName() == "InitInstance")
            LogSystemEvent(kHistoryUnusable, notice->GetText());
        // The memory guard says so once per pause that ends in new conversations going uncounted.
        if (notice->GetClassNameText() == "Monitor" && notice->GetMethodName() == "StopTakingNew")
            LogSystemEvent(kMemoryLimitReached, "");
    }
    Finish(taken);
}

// Takes the four install requests that were meant for the monitor. They are not passed on: the
// mistake is reported as a notification and the message is deleted.
void COstrelixApp::OnMisdirectedRequest(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    PostNotification(3, 0, "Mishandled message that should be forwarded to the monitor", "COstrelixApp",
                     "OnMisdirectedRequest", nullptr, __FILE__, __LINE__);
    delete taken;
}

void COstrelixApp::PassReply(LPARAM message, ReplyTarget target,
                             void (CDisplayDoc::*operation)(const MonitorDataReply&, int key)) {
    // The shared path of the trend, conversation and summary handlers. Each names the kind of
    // display it is meant for and the document method to call; the owner's key tells the document
    // which of its requests the reply answers.
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    const MonitorDataReply* reply = ReplyOf(*taken);
    // The owner record and its document are found by identity before either is read.
    const MonitorOwnerRecord* owner =
        reply && !m_RepliesBlocked ? MonitorOwnerRecord::Find(reply->GetIdentifier()) : nullptr;
    // The document may have closed since it asked. A reply that finds no live owner, or arrives
    // while replies are blocked, is dropped, but it still reaches Finish below.
    if (owner && IsLiveDocument(owner->m_Document)) {
        CDisplayDoc* document = owner->m_Document;
        // A reply meant for a traffic display is dropped if the document does not show traffic at
        // the moment.
        const bool fits = target == ReplyTarget::AnyDisplay || document->ShowsTraffic();
        if (fits) (document->*operation)(*reply, owner->m_Key);
    }
    Finish(taken);
}

void COstrelixApp::OnTrendInitialize(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::AnyDisplay, &CDisplayDoc::OnTrendInitialize);
}

void COstrelixApp::OnTrendUpdate(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::TrafficDisplay, &CDisplayDoc::OnTrendUpdate);
}

void COstrelixApp::OnConversationInitialize(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::AnyDisplay, &CDisplayDoc::OnConversationInitialize);
}

void COstrelixApp::OnConversationUpdate(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::TrafficDisplay, &CDisplayDoc::OnConversationUpdate);
}

void COstrelixApp::OnSummaryInitialize(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::AnyDisplay, &CDisplayDoc::OnSummaryInitialize);
}

// Unlike the trend and conversation updates, summary updates go to any display, whether it shows
// traffic or not.
void COstrelixApp::OnSummaryUpdate(WPARAM, LPARAM message) {
    PassReply(message, ReplyTarget::AnyDisplay, &CDisplayDoc::OnSummaryUpdate);
}

void COstrelixApp::OnAlarmInitialize(WPARAM, LPARAM message) {
    // The first reply to an installed alarm is not evaluated; it is only finished, so that the
    // message is completed.
    if (ThreadMessage* taken = Accept(message)) Finish(taken);
}

void COstrelixApp::OnAlarmTriggered(WPARAM, LPARAM message) {
    ThreadMessage* taken = Accept(message);
    if (!taken) return;
    // Alarms do not go through PassReply, so they reach the event handler even while display
    // replies are blocked.
    if (const auto* alarm = dynamic_cast<const MonitorAlarmReply*>(ReplyOf(*taken))) {
        // The alarm's identifier is the serial of its event, never its address.
        const auto serial = std::uint64_t(reinterpret_cast<std::uintptr_t>(alarm->GetIdentifier()));
        for (std::size_t index = 0; index < alarm->GetThresholdCount(); ++index) {
            const AlarmThreshold& threshold = alarm->GetThreshold(index);
            // Every threshold is passed on under the same serial, with its current value cut to an
            // integer and a flag that is true only when the rising limit was crossed upward.
            m_EventHandler->OnAlarmValue(serial, TruncateValue(threshold.m_CurrentValue),
                                         threshold.m_RisingLimit.m_State == LIMIT_ROSE);
        }
    }
    Finish(taken);
}

void COstrelixApp::OnSystemEvent(WPARAM event, LPARAM) {
    // Ownership is taken before the tests, so an event that arrives without a root record or log
    // document is freed here.
    std::unique_ptr<SystemEventInfo> taken(reinterpret_cast<SystemEventInfo*>(event));
    if (taken && m_Root && m_LogDoc) m_LogDoc->OnSystemEvent(std::move(taken));
}

void COstrelixApp::OnReportStep(WPARAM step, LPARAM report) {
    // Taken over first, so the report is freed when there is no report document or the step does
    // not use it. Steps 0 and 2 both start a report and differ only in the flag; step 1 moves on
    // to the next subject.
    std::unique_ptr<CCfgReport> taken(reinterpret_cast<CCfgReport*>(report));
    if (!m_ReportDoc) return;
    switch (step) {
    case 0:
        m_ReportDoc->StartReport(std::move(taken), false);
        break;
    case 1:
        m_ReportDoc->NextSubject();
        break;
    case 2:
        m_ReportDoc->StartReport(std::move(taken), true);
        break;
    default:
        break;
    }
}

void COstrelixApp::OnActiveTestResult(WPARAM result, LPARAM) {
    std::unique_ptr<ActiveTestResult> taken(reinterpret_cast<ActiveTestResult*>(result));
    // A result that names no device is freed unused. Otherwise its figures are copied to the
    // device, replacing those of the test before.
    if (!taken || !taken->m_Device) return;
    ExplorerInfo& device = *taken->m_Device;
    device.m_LastTestText = taken->m_Text;
    device.m_LastTestTime = taken->m_TestTime;
    device.m_LastTestRoundTrip = std::uint32_t(taken->m_RoundTrip);
    device.m_LastTestStatus = taken->m_Status;
    // Never on top of a box that waits for the user: the next refused test tells instead.
    if (taken->m_Status == ActiveTestResult::kRefused && ModalLoopCount() == 0)
        IcmpRefusalNotice::TellOnce(m_pMainWnd ? m_pMainWnd->m_hWnd : 0);
}

void COstrelixApp::OnActiveTestOpen(WPARAM request, LPARAM) {
    std::unique_ptr<ActiveTestInfo> taken(reinterpret_cast<ActiveTestInfo*>(request));
    // The request may have waited in the queue, so the device is tested again before the dialog
    // opens for it.
    if (taken && taken->m_Device && taken->m_Device->IsValid())
        m_ViewAdmin.OpenDeviceActiveTestDialog(taken->m_Device);
}

void COstrelixApp::OnActiveTestEvent(WPARAM serial, LPARAM value) {
    // The parameters hold plain numbers here and nothing has to be freed. The last argument is
    // always true, whereas OnAlarmTriggered works it out from the threshold.
    m_EventHandler->OnAlarmValue(std::uint64_t(serial), int(value), true);
}

void COstrelixApp::DeliverTrace(WPARAM report, void (CDlgTrace::*handler)(std::unique_ptr<TraceResult>)) {
    std::unique_ptr<TraceResult> taken(reinterpret_cast<TraceResult*>(report));
    // A report for a dialog closed since the trace started is freed here.
    if (taken && CDlgTrace::HasWindow(taken->m_Dialog)) {
        // Read out before the report is moved into the handler, because `taken` may no longer be
        // used for it after that.
        CDlgTrace* dialog = taken->m_Dialog;
        (dialog->*handler)(std::move(taken));
    }
}

void COstrelixApp::OnTraceHop(WPARAM report, LPARAM) {
    DeliverTrace(report, &CDlgTrace::OnHopResult);
}

void COstrelixApp::OnTraceFinished(WPARAM report, LPARAM) {
    DeliverTrace(report, &CDlgTrace::OnTraceFinished);
}

void COstrelixApp::OnTraceFailed(WPARAM report, LPARAM) {
    DeliverTrace(report, &CDlgTrace::OnTraceError);
}

void COstrelixApp::OnTraceHopError(WPARAM report, LPARAM) {
    DeliverTrace(report, &CDlgTrace::OnHopError);
}

void COstrelixApp::OnTraceCancelled(WPARAM report, LPARAM) {
    DeliverTrace(report, &CDlgTrace::OnTraceCancelled);
}

// Must be called before the monitor's first start reply: StartEventHandler and the alarm handlers
// use m_EventHandler without testing it for null.
void COstrelixApp::SetEventHandler(std::unique_ptr<CEventHandler> handler) {
    m_EventHandler = std::move(handler);
}

void COstrelixApp::OnLogNotify(WPARAM job, LPARAM) {
    std::unique_ptr<NotificationJob> taken(reinterpret_cast<NotificationJob*>(job));
    if (taken && m_LogDoc) m_LogDoc->RunNotification(std::move(taken));
}

void COstrelixApp::FreeQueuedMessages() {
    FreePostedObjects();
    MessageQueue& queue = MessageQueue::Current();
    QueueEntry entry;
    // Peek has to take each entry out of the queue, as the loop ends only when it finds no more.
    // Only thread messages are asked for; those for windows are left alone.
    while (queue.Peek(entry, TargetFilter::ThreadOnly())) {
        if (entry.message >= kFirstThreadMessageId && entry.message <= kLastThreadMessageId) {
            auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
            // Fixed messages, and those that the receiver is not meant to delete, belong to
            // someone else and are only dropped from the queue.
            if (message && !message->IsFixed() && message->GetReceiverDeletes()) delete message;
            continue;
        }
        // Each case must name the type and the parameter its handler takes over, such as wParam
        // for a trace result but lParam for a report step. A null pointer does no harm in delete,
        // and messages that carry only numbers, like WM_ACTIVETEST_EVENT, fall to the default.
        switch (entry.message) {
        case WM_LOG_SYSTEM_EVENT:
            delete reinterpret_cast<SystemEventInfo*>(entry.wParam);
            break;
        case WM_LOG_NOTIFY:
            delete reinterpret_cast<NotificationJob*>(entry.wParam);
            break;
        case WM_REPORT_STEP:
            delete reinterpret_cast<CCfgReport*>(entry.lParam);
            break;
        case WM_ACTIVETEST_RESULT:
            delete reinterpret_cast<ActiveTestResult*>(entry.wParam);
            break;
        case WM_ACTIVETEST_OPEN:
        case WM_ACTIVETEST_OPEN_SHORTCUT:
            delete reinterpret_cast<ActiveTestInfo*>(entry.wParam);
            break;
        case WM_TRACE_HOP:
        case WM_TRACE_FINISHED:
        case WM_TRACE_FAILED:
        case WM_TRACE_HOP_ERROR:
        case WM_TRACE_CANCELLED:
            delete reinterpret_cast<TraceResult*>(entry.wParam);
            break;
        default:
            break;
        }
    }
}

} // namespace vq
