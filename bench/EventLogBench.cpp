// Raises the events of 1,000 devices through the event handler as fast as the log takes them, with
// the CSV file on, two windows told of every change and a worker posting system events, then checks
// that nothing was lost and times disarming the 1,000 events.
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "config/Schedule.h"
#include "events/CEventHandler.h"
#include "events/LogDoc.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorControlMessage.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/EngineGlobals.h"
#include "runtime/ThreadObject.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace vq;
using Clock = std::chrono::steady_clock;

// Drives the real event handler and log on the main thread, against a configuration written to a
// temporary folder and loaded back. In every round each device's event gets a value over its
// threshold, then one under it, and Pump empties the message queue after each half. A worker calls
// the same log meanwhile. Afterwards the log's transactions, its entries and the lines of its CSV
// file are counted and compared with what went in, and the exit status is 0 only if they agree and
// the rate is reached.
constexpr int kDevices = 1000;
constexpr int kRounds = 60;
// As many as the events raised, 1,000 x 60 = 60,000, so a full run comes to 120,000 transactions.
constexpr int kSystemEvents = kDevices * kRounds;

// Plays the monitor's thread under the id of the thread that constructs it, so what the handler
// sends to the monitor arrives in the main thread's own queue, where Pump finds it.
class MonitorQueue : public ThreadObject {
public:
    MonitorQueue() { SetThreadId(CurrentThreadId()); }
};

// Handles what is queued for the calling thread and returns as soon as the queue is empty; it does
// not wait for more.
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // What the event handler sends the monitor is dropped here.
        if ((msg.message == WM_Alarm_Install || msg.message == WM_Alarm_Uninstall) && msg.hwnd == 0) {
            auto* message = reinterpret_cast<ThreadMessage*>(msg.lParam);
            if (auto* request = dynamic_cast<MonitorActionRequestMessage*>(message)) request->TakeAction();
            // The receiver frees a thread message. Its lParam dangles from here on, so the loop
            // must skip DispatchMessage for it.
            delete message;
            continue;
        }
        DispatchMessage(&msg);
    }
}

LRESULT CountChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static long changes = 0;
    if (message == WM_USER + 10) ++changes;
    return DefWindowProc(window, message, wParam, lParam);
}

// Gives each device one event, tied to it by the owner name, which is why main can take event 0 of
// every device. Stops at the first failed save.
bool MakeDatabase(const std::string& folder) {
    CConfig store{{}, [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }};
    store.SetProgramFolder(folder);
    if (!store.CreateDatabase(folder, "bench") || !store.Open(folder + "/bench.vqd", folder)) return false;
    for (int i = 0; i < kDevices; ++i) {
        const std::string name = "d" + std::to_string(i);
        CCfgDevice device;
        device.SetName(name);
        device.SetAddressType(2);
        device.SetAddress("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        device.SetBitmap("Server");
        CCfgDeviceEvent event;
        event.SetOwnerName(name);
        event.SetType(1);
        // The rounds in main send 101 and 99, one on each side of this threshold.
        event.SetThreshold(100);
        event.SetResetWhenNormal(true);
        event.SetSeverity(2);
        event.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 1, 0));
        event.SetFrequency(ScheduleStart(kScheduleOff));
        if (!store.SaveDevice(device) || !store.SaveDeviceEvent(event)) return false;
    }
    return true;
}

double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the default has to be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    // A writable array, because mkdtemp puts the folder's final name over the X characters in
    // place.
    char pattern[] = "/tmp/vq-eventlog-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    std::filesystem::copy_file(VQ_CONFIG_TEMPLATE, folder + "/VorquelIP.tpl");
    if (!MakeDatabase(folder)) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }

    int status = 0;
    {
        // Declared first in the block, so it is destroyed last, after the application and the
        // monitor queue.
        ScopedEngineGlobals engine;
        MonitorQueue monitor;
        COstrelixApp app;
        app.RegisterMainThread();
        app.SetProgramFolder(folder);
        app.GetSystemDoc().SetPath(folder);
        app.GetSystemDoc().SetName("bench.vqd");
        if (!app.LoadConfiguration()) return 1;
        app.GetRootRecord()->SetCsvLogging(true);
        // Room for 120,001 entries, one more than the run's 120,000 transactions, so that reaching
        // the limit cannot pass for a loss.
        app.GetRootRecord()->SetEventEntries(2 * kSystemEvents + 1);
        app.SetLogDoc(std::make_unique<LogDoc>());
        LogDoc& log = *app.GetLogDoc();
        log.Initialize(app);
        WNDCLASS wc;
        wc.lpfnWndProc = &CountChanges;
        wc.lpszClassName = "EventLogBenchWindow";
        RegisterClass(wc);
        const HWND first =
            CreateWindowEx(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, nullptr);
        const HWND second =
            CreateWindowEx(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, nullptr);
        log.AddWindow(first);
        log.AddWindow(second);
        CEventHandler& handler = app.GetEventHandler();
        handler.SetMonitorThread(&monitor);
        (new MonitorControlStartMessage(false, true))->Send(&app.GetThreadObject());
        // Clears the messages of the setup before the clock starts.
        Pump();

        // Looked up ahead of the timed part, which then holds no search by device name.
        std::vector<std::uint64_t> serials;
        for (int i = 0; i < kDevices; ++i)
            serials.push_back(
                app.GetSystemDoc().FindDevice("d" + std::to_string(i))->GetEventAt(0)->GetSerial());

        const Clock::time_point start = Clock::now();
        std::thread worker([&log] {
            for (int i = 0; i < kSystemEvents; ++i)
                log.PostSystemEvent(493, "worker " + std::to_string(i));
        });
        for (int round = 0; round < kRounds; ++round) {
            for (const std::uint64_t serial : serials)
                handler.OnAlarmValue(serial, 101, true);
            Pump();
            // Brings the events back under the threshold so that the next round can raise them
            // again. The final check counts one transaction for each raise and none for this
            // return.
            for (const std::uint64_t serial : serials)
                handler.OnAlarmValue(serial, 99, false);
            Pump();
        }
        // The join comes before the last Pump, so that messages left by the worker's final posts
        // are handled before anything is counted. This time belongs to the measured span.
        worker.join();
        Pump();
        const double elapsed = Seconds(Clock::now() - start);

        const std::size_t raised = std::size_t(kDevices) * kRounds;
        const std::size_t transactions = log.GetTransactions().size();
        std::ifstream csv(log.GetEventFile()->GetPath(), std::ios::binary);
        // A full run gives 120,002 lines. With fewer than two the subtraction below wraps to a
        // huge number, which does not match the transactions, so an empty or unreadable file fails
        // the check.
        std::size_t lines = 0;
        for (std::string line; std::getline(csv, line);)
            ++lines;
        // The header line ends in an extra carriage return before its line feed: two lines.
        const std::size_t records = lines - 2;
        // Read before DisarmAll, so that disarming has no part in the count.
        std::size_t systemEntries = log.GetEntries().size();

        const Clock::time_point disarmStart = Clock::now();
        handler.DisarmAll();
        const double disarm = Seconds(Clock::now() - disarmStart);
        Pump();

        std::printf("raised events            %zu in %.3f s: %.0f per second (goal: at least 1,000)\n",
                    raised, elapsed, double(raised) / elapsed);
        std::printf("system events            %d from a worker\n", kSystemEvents);
        std::printf("transactions             %zu (raised + system: %zu)\n", transactions,
                    raised + kSystemEvents);
        std::printf("CSV records              %zu\n", records);
        std::printf("system entries in the log %zu\n", systemEntries);
        std::printf("DisarmAll of %d events   %.6f s\n", kDevices, disarm);
        const bool whole = transactions == raised + kSystemEvents && records == transactions &&
                           systemEntries == std::size_t(kSystemEvents);
        std::printf("%s\n", whole ? "none lost" : "LOST EVENTS");
        // The rate counts the raised events alone: 60,000 of them must be through within 60
        // seconds, system events included in the time but not in the number.
        status = whole && double(raised) / elapsed >= 1000.0 ? 0 : 1;
        DestroyWindow(first);
        DestroyWindow(second);
    }
    // The block has ended, so the application and its log are destroyed before their folder is
    // deleted.
    std::filesystem::remove_all(folder);
    return status;
}
