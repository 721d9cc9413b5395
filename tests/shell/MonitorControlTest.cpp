/*
 * Checks how the application starts and stops the monitor and turns its messages into interface
 * states, log entries, devices and dialogs. Load writes a configuration database and builds the
 * application from it, with the test thread as main thread. Where the monitor runs, it reads a
 * capture file replayed as an adapter while the test pumps its reports; other tests send the
 * monitor's messages themselves. Providers and scripts answer the boxes and dialogs. The machine's
 * adapter list has to be set before StartMonitor, and StopMonitor is followed by a pump so that
 * the last messages are handled before results are read.
 */
#include "capture/AdapterInfo.h"
#include "capture/AdapterSet.h"
#include "capture/CaptureReports.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "displays/NetworkDoc.h"
#include "events/SystemEventInfo.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorStateMessage.h"
#include "platform/db/Database.h"
#include "platform/gui/DialogManager.h"
#include "platform/registry/Registry.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/EngineGlobals.h"
#include "runtime/NotificationThreadMessage.h"
#include "shell/CDlg_AssignAdapter.h"
#include "platform/classlib/DocTemplate.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "tests/netmodel/ModelFixtures.h"
#include "tests/shell/EventRecording.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vq {
namespace {

constexpr const char* kReplayMac = "02:00:00:00:00:01";
constexpr const char* kAbsentMac = "02:00:00:00:00:99";
constexpr const char* kDeviceIp = "10.0.0.9";

// The adapter's name carries the capture file and, as a query, the MAC it claims. Tests append
// "&denied" to get an adapter that refuses to open for want of capture rights.
std::string ReplayAdapter(const std::string& mac = kReplayMac) {
    return "\\Device\\replay:" + test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap?mac=" + mac;
}

// A configuration database with the given interfaces (name, adapter MAC, CSV logging) and one
// device at a known IP address, and an application loaded from it.
class MonitorControlTest : public test::ShellFixture {
protected:
    struct Interface {
        std::string name;
        std::string mac;
        bool csv;
    };

    // Builds no application yet: Load does that, once the test has chosen its adapters and
    // interfaces.
    void SetUp() override {
        ShellFixture::SetUp();
        m_Engine = std::make_unique<ScopedEngineGlobals>();
    }
    // The adapter list and the dialog script outlive the application, so both are put back for the
    // next test. The script also refers to locals of a test body that has already returned.
    void TearDown() override {
        m_App.reset();
        SetMachineAdapterList(std::nullopt);
        CDlg_AssignAdapter::SetScript({});
        m_Engine.reset();
        ShellFixture::TearDown();
    }

    std::string Path() const { return m_Dir.File("net.vqd"); }

    // Saves the records through a store of its own, then lets the application read the same file
    // with LoadConfiguration, so the tests start from what really went through the database.
    void Load(const std::vector<Interface>& interfaces) {
        CConfig store{{}, [](const std::string&) {}};
        store.SetProgramFolder(ProgramFolder());
        ASSERT_TRUE(store.CreateDatabase(m_Dir.Path().string(), "net"));
        ASSERT_TRUE(store.Open(Path(), m_Dir.Path().string()));
        for (const Interface& i : interfaces) {
            CCfgNet network;
            network.SetName(i.name);
            network.SetAdapterAddress(i.mac);
            network.SetAdapterIndex(-1);
            network.SetCsvLogging(i.csv);
            ASSERT_TRUE(store.SaveNetwork(network)) << store.TakeLastError();
        }
        CCfgDevice device;
        device.SetName("pc7");
        // Type 2 goes with the IP address on the next line; devices that the application makes
        // from a MAC have type 1.
        device.SetAddressType(2);
        device.SetAddress(kDeviceIp);
        device.SetBitmap("Server");
        ASSERT_TRUE(store.SaveDevice(device)) << store.TakeLastError();

        m_App = std::make_unique<COstrelixApp>();
        m_App->GetSystemDoc().SetPath(m_Dir.Path().string());
        m_App->GetSystemDoc().SetName("net.vqd");
        m_App->SetLogDoc(std::make_unique<LogDoc>());
        ASSERT_TRUE(m_App->LoadConfiguration());
        m_App->RegisterMainThread();
        // Keeps the monitor's history folder inside the test's own directory.
        m_App->m_HistoryFolder = m_Dir.Path().string();
        m_Handler = &test::RecordEventHandler(*m_App);
    }

    std::vector<int> Codes() const {
        std::vector<int> codes;
        codes = test::SystemEventCodes(*m_App->GetLogDoc());
        return codes;
    }
    // The name must be one that was passed to Load, since the result of FindNetwork is used
    // directly.
    int Image(const std::string& network) const {
        return m_App->GetSystemDoc().FindNetwork(network)->m_Image;
    }
    // Returns when the queue is empty, even if the monitor thread is still working. Tests that
    // wait for the monitor repeat it up to a deadline or block in GetMessage.
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    std::unique_ptr<ScopedEngineGlobals> m_Engine;
    std::unique_ptr<COstrelixApp> m_App;
    // Not owned: the application holds the handler, so the pointer ends with m_App.
    test::RecordingEventHandler* m_Handler = nullptr;
};

// One run of the real monitor over a replay adapter, "Lan" on it and "Spare" on an absent MAC.
class MonitorStartTest : public MonitorControlTest, public testing::WithParamInterface<bool> {};

TEST_P(MonitorStartTest, AReplayAdapterStartsMonitoringOnTheInterfacesBoundToIt) {
    const bool dnsDisabled = GetParam();
    SetMachineAdapterList(std::vector<std::string>{ReplayAdapter()});
    // No adapter in the list has the MAC of "Spare", so only "Lan" can start. Their images end as
    // 1 and 10.
    Load({{"Lan", kReplayMac, true}, {"Spare", kAbsentMac, false}});
    m_App->SetDisableDns(dnsDisabled);
    // CSV logging on, with its folder, so that the interface's logging document opens its file.
    m_App->RegisterDocTemplates();
    m_App->GetRootRecord()->SetCsvLogging(true);
    std::filesystem::create_directories(LogDoc::LogFolder(m_Dir.Path().string(), "net.vqd"));
    Environment& live = *TheMonitorGlobals().m_Environment;
    // Switched on beforehand, so that the last check can tell a look-up turned off by the start
    // from one that was never on.
    live.GetMacTable().SetLookup(true);

    m_App->StartMonitor();
    ASSERT_TRUE(m_App->IsMonitorCreated());
    std::vector<std::vector<std::uint16_t>> starts;
    MSG msg;
    while (m_App->GetMonitorState() != 1 && GetMessage(&msg, 0, 0, 0)) {
        // The adapters are read before the message is dispatched, because the message object need
        // not exist afterwards.
        if (msg.message == WM_Monitor_Start)
            starts.push_back(reinterpret_cast<MonitorControlMessage*>(msg.lParam)->GetAdapters());
        DispatchMessage(&msg);
    }
    // The monitor handles its queue in order: once this is answered, what was sent before is done.
    ASSERT_TRUE((new MonitorControlPauseMessage(true, true))->Send(m_App->GetMonitor()));
    while (GetMessage(&msg, 0, 0, 0) && msg.message != WM_Monitor_Pause)
        DispatchMessage(&msg);
    // The loop above stopped with the pause's answer taken from the queue but not yet dispatched.
    DispatchMessage(&msg);
    m_App->StopMonitor();
    Pump();

    // One start message in all, naming only adapter 0.
    EXPECT_EQ(starts, (std::vector<std::vector<std::uint16_t>>{{0}}));
    EXPECT_EQ(Image("Lan"), 1);
    EXPECT_EQ(Image("Spare"), 10);
    // The hosts of the capture follow as new addresses.
    const std::vector<int> codes = Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], 493);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 493), 1);
    EXPECT_EQ(m_Handler->armAllCalls, 1);
    const auto& logging = m_App->GetNetworkLoggingTemplate()->GetDocuments();
    // Only "Lan" was saved with CSV logging on, so one logging document is expected although two
    // interfaces exist.
    ASSERT_EQ(logging.size(), 1u);
    EXPECT_EQ(dynamic_cast<NetworkDoc*>(logging.front())->GetExplorerInfo(), m_App->GetSystemDoc().FindNetwork("Lan"));
    EXPECT_TRUE(dynamic_cast<NetworkDoc*>(logging.front())->IsLogging());
    ASSERT_NE(m_App->GetKeptAdapterReport(), nullptr);
    // Name look-ups go off only when they are disabled.
    EXPECT_EQ(live.GetMacTable().GetLookup(), !dnsDisabled);
}

// Runs the test twice, with name look-ups left enabled and with them disabled.
INSTANTIATE_TEST_SUITE_P(DnsDisabledOrNot, MonitorStartTest, testing::Bool());

// Gives the AdapterSet somewhere to report and drops it all, so that the only adapter messages in
// the test are the ones it sends itself. Announce takes ownership of the set, which is freed on
// return.
class SilentReports : public CaptureReports {
public:
    void Report(int, const std::string&, const char*, const char*) override {}
    void Announce(std::unique_ptr<AdapterInfoSet>, int) override {}
};

TEST_F(MonitorControlTest, ACancelledAssignmentStartsNothingAndIsOfferedAgain) {
    SetMachineAdapterList(std::vector<std::string>{ReplayAdapter(), ReplayAdapter(kAbsentMac)});
    Load({});
    SilentReports reports;
    AdapterSet adapters(48, reports);
    // One answer for each time the dialog opens: two refusals, then an acceptance.
    std::vector<int> answers{IDCANCEL, IDCANCEL, IDOK};
    int asked = 0;
    CDlg_AssignAdapter::SetScript([&](CDlg_AssignAdapter& dialog) {
        EXPECT_EQ(dialog.GetAdapters()->GetSize(), 2);
        return answers[std::size_t(asked++)];
    });
    // Sends a fresh adapter report and pumps it, so the dialog has opened and been answered by the
    // time this returns.
    const auto report = [&] {
        auto* message =
            new MonitorStateAdaptersMessage(std::make_unique<AdapterInfoSet>(adapters), 1, false, true);
        ASSERT_TRUE(message->Send(&m_App->GetThreadObject()));
        Pump();
    };
    report();
    report();
    // Each cancelled dialog leaves the question open, so the second report asks again.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_App->GetMonitorState(), 0);
    EXPECT_EQ(m_App->GetMonitorStartFault(),
              "Monitor not started: no network adapter is assigned to a network object.");
    // Answered at last: there is still no interface to start, and the reports after it are only
    // answered.
    report();
    report();
    // Two more reports came but only the first of them opened the dialog: once accepted, the
    // assignment is not offered again.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(m_App->GetMonitorState(), 0);
}

// The boxes of a start by a user without capture rights: the warning, once for both adapters, with
// the adapter report arriving while it waits; the assignment only after it, offering both adapters
// that would not open. An interface bound to one of them starts monitoring, and its display would
// say why it shows no figures.
TEST_F(MonitorControlTest, WithoutCaptureRightsTheWarningComesAloneThenTheAdapterCheck) {
    SetMachineAdapterList(
        std::vector<std::string>{ReplayAdapter() + "&denied", ReplayAdapter(kAbsentMac) + "&denied"});
    Load({});
    std::vector<std::string> shown;
    // Runs a function in place of showing a box, so the test can keep the warning open for as long
    // as it needs.
    struct WarningThatWaits : MessageBoxProvider {
        std::function<int(const std::string&)> show;
        int Show(HWND, const std::string& text, const std::string&, UINT) override { return show(text); }
    } boxes;
    bool warningOpen = false;
    boxes.show = [&](const std::string& text) {
        shown.push_back(text);
        warningOpen = true;
        // The report comes while the box waits, as in the box's own loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits for the monitor thread's adapter report, but for no more than 30 seconds, so a
        // start that fails ends the test instead of hanging it.
        while (!m_App->GetKeptAdapterReport() && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Pumps once more with the warning still open, so that anything queued behind the report
        // gets its chance to open the assignment too early. The script checks the flag for exactly
        // that.
        Pump();
        warningOpen = false;
        return IDOK;
    };
    // The provider and its function are locals, so the fixture's own provider is restored before
    // they go out of scope.
    SetMessageBoxProvider(&boxes);
    int assigned = 0;
    // Cancels the assignment, so no interface is bound and monitoring cannot start.
    CDlg_AssignAdapter::SetScript([&](CDlg_AssignAdapter& dialog) {
        EXPECT_FALSE(warningOpen) << "the assignment opened over the warning";
        ++assigned;
        EXPECT_EQ(dialog.GetAdapters()->GetSize(), 2);
        return IDCANCEL;
    });

    m_App->StartMonitor();
    ASSERT_TRUE(m_App->IsMonitorCreated());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The assignment opens only after StartMonitor has created the monitor and the warning has
    // been answered, so the test goes on pumping until the script has run or the time is up.
    while (assigned == 0 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SetMessageBoxProvider(&m_Boxes);
    EXPECT_EQ(assigned, 1);
    ASSERT_EQ(shown.size(), 1u) << "one warning for every adapter";
    EXPECT_NE(shown[0].find("setcap cap_net_raw,cap_net_admin=eip"), std::string::npos) << shown[0];
    EXPECT_EQ(m_App->GetMonitorState(), 0);
    EXPECT_EQ(m_App->GetMonitorStartFault(),
              "Monitor not started: no network adapter is assigned to a network object.");
    EXPECT_EQ(m_App->DescribeCaptureFault(0), "not capturing: no capture rights (see Help)");
    EXPECT_EQ(m_App->DescribeCaptureFault(1), "not capturing: no capture rights (see Help)");
    // Adapters are numbered from 0, so 2 lies past the two in the list and gives an empty text
    // instead of a fault.
    EXPECT_EQ(m_App->DescribeCaptureFault(2), "");
    const AdapterInfoSet& adapters = m_App->GetKeptAdapterReport()->GetAdapters();
    ASSERT_EQ(adapters.GetSize(), 2);
    EXPECT_EQ(adapters.GetAt(0)->FormatCurrentAddress(), kReplayMac);
    EXPECT_EQ(adapters.GetAt(1)->FormatCurrentAddress(), kAbsentMac);
    m_App->StopMonitor();
    Pump();
    // The log says what the monitor light shows: the thread started, monitoring did not.
    const std::vector<int> codes = Codes();
    EXPECT_EQ(codes, (std::vector<int>{493, 494}));
}

// With an interface bound, the same start monitors: the monitor runs with no adapter capturing.
TEST_F(MonitorControlTest, WithoutCaptureRightsABoundInterfaceStillStartsTheMonitor) {
    SetMachineAdapterList(std::vector<std::string>{ReplayAdapter() + "&denied"});
    Load({{"Lan", kReplayMac, false}});
    m_App->StartMonitor();
    ASSERT_TRUE(m_App->IsMonitorCreated());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_App->GetMonitorState() != 1 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // State 1 with an empty start fault, although adapter 0 reports that it is not capturing: the
    // two conditions are kept apart.
    EXPECT_EQ(m_App->GetMonitorState(), 1);
    EXPECT_EQ(m_App->GetMonitorStartFault(), "");
    EXPECT_EQ(Image("Lan"), 1);
    EXPECT_EQ(m_App->DescribeCaptureFault(0), "not capturing: no capture rights (see Help)");
    // The warning is still shown, once, and is answered here by the fixture's own provider.
    ASSERT_EQ(m_Boxes.texts.size(), 1u);
    m_App->StopMonitor();
    Pump();
}

TEST_F(MonitorControlTest, AnInterfaceWithoutAnAdapterThatCannotBeSavedEndsTheProgramWith800) {
    SetMachineAdapterList(std::vector<std::string>{ReplayAdapter()});
    Load({{"Lan", "", false}});
    // The application has already loaded the interface. Dropping the table behind its back makes
    // the save of the adapter assignment fail during the start.
    db::Database::Open(Path())->Execute("DROP TABLE CFGNETWORK");
    // The expected outcome is the end of the process, so the start runs in a child and the parent
    // reads its exit status.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(30);
        // The alarm set just before ends a child that does not exit by itself. Death by a signal
        // then fails the WIFEXITED check in the parent.
        m_App->StartMonitor();
        for (;;) {
            Pump();
            // Blocks until a message arrives, so the loop does not spin. It has no exit of its
            // own: the child leaves through the program's exit or the alarm.
            MessageQueue::Current().Wait({}, MessageQueue::kInfinite);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // An exit status keeps only the low 8 bits, so 800 arrives as 32 (800 - 3 * 256).
    EXPECT_EQ(WEXITSTATUS(status), 800 & 0xFF);
}

TEST_F(MonitorControlTest, LearnedAddressesRaiseTheirSystemEvents) {
    Load({{"Lan", kReplayMac, false}});
    CCfgOstrelix& root = *m_App->GetRootRecord();
    // The class that devices made from a learned MAC should get; it is checked at the end of each
    // case that makes one.
    root.SetNewDeviceClass("New");
    MacAddress stranger("00:a0:c9:12:34:56", false);
    MacAddress adapter(kReplayMac, false);
    IpAddress knownIp(kDeviceIp, false);
    IpAddress newIp("10.0.0.77", false);
    // Four bytes of network number, here 1, followed by the six bytes of the node, which are the
    // same as the stranger's MAC.
    const std::uint8_t ipxBytes[10] = {0, 0, 0, 1, 0, 0xa0, 0xc9, 0x12, 0x34, 0x56};
    IpxAddress ipx(ipxBytes, false);
    const std::string ipxText = ipx.GetText();

    const struct {
        const char* name;
        // Two bits for each kind of address: 0x01 and 0x02 for MAC, 0x04 and 0x08 for IP, 0x10 and
        // 0x20 for IPX. For IP, 0x04 alone gives event 414, 0x08 alone gives 416, and both
        // together, 0x0C, give 412 and neither of the others.
        std::int32_t bits;
        bool create;
        bool report;
        MacAddress* mac;
        IpAddress* ip;
        // The exact events expected from this case, in order, each with its code and detail text.
        std::vector<std::pair<int, std::string>> events;
        std::vector<std::string> devices;
    } cases[] = {
        {"new MAC reported", 0x03, false, true, &stranger, nullptr, {{484, "00:a0:c9:12:34:56"}}, {}},
        {"new MAC silent", 0x03, false, false, &stranger, nullptr, {}, {}},
        // The local device is refused: the MAC device just made holds the MAC.
        {"new MAC made into a device",
         0x01,
         true,
         true,
         &stranger,
         nullptr,
         {{411, "00:a0:c9:12:34:56"}},
         {"MAC-00:a0:c9:12:34:56"}},
        {"new MAC made into a device once", 0x01, true, true, &stranger, nullptr, {}, {}},
        {"adapter MAC",
         0x03,
         true,
         true,
         &adapter,
         nullptr,
         {{411, "02:00:00:00:00:01"}},
         {"LOCAL MAC-02:00:00:00:00:01"}},
        {"adapter MAC reported", 0x03, false, true, &adapter, nullptr, {}, {}},
        {"misrouted IP", 0x04, false, true, nullptr, &newIp, {{414, "10.0.0.77"}}, {}},
        {"duplicate IP", 0x08, false, true, nullptr, &newIp, {{416, "10.0.0.77"}}, {}},
        {"new IP", 0x0C, false, true, nullptr, &newIp, {{412, "10.0.0.77"}}, {}},
        {"new IP of a device", 0x0C, false, true, nullptr, &knownIp, {}, {}},
        {"new IP silent", 0x0C, false, false, nullptr, &newIp, {}, {}},
        {"misrouted IPX", 0x10, false, true, nullptr, nullptr, {{415, ipxText}}, {}},
        {"duplicate IPX", 0x20, false, true, nullptr, nullptr, {{417, ipxText}}, {}},
        {"new IPX", 0x30, false, true, nullptr, nullptr, {{413, ipxText}}, {}},
        {"everything new",
         0x3F,
         false,
         true,
         &stranger,
         &newIp,
         {{484, "00:a0:c9:12:34:56"}, {412, "10.0.0.77"}, {413, ipxText}},
         {}},
    };
    // The cases share one application and run in order. "new MAC made into a device once" expects
    // nothing because the case before it already made the device, so moving or removing a case can
    // change the results of later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root.SetCreateLocalDevices(c.create);
        root.SetReportNewAddresses(c.report);
        HostAddress host(0);
        // A null MAC or IP leaves that address out of the host. The IPX address is set in every
        // case, which shows that the bits, and not its mere presence, decide whether it is
        // reported.
        if (c.mac) host.SetMacCopy(*c.mac, 0);
        if (c.ip) host.SetIpCopy(*c.ip, 0);
        host.SetIpxCopy(ipx, 0);
        // The log and the device list grow from case to case, so their sizes are noted here and
        // only what is added afterwards is compared.
        const auto before = test::SystemEvents(*m_App->GetLogDoc()).size();
        const auto devicesBefore = m_App->GetSystemDoc().GetDevices().size();
        ASSERT_TRUE(
            (new MonitorStateAddressMessage(c.bits, host, false, true))->Send(&m_App->GetThreadObject()));
        Pump();
        auto events = test::SystemEvents(*m_App->GetLogDoc());
        events.erase(events.begin(), events.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(events, c.events);
        // Comparing the count also catches a device that was made without the case naming it.
        EXPECT_EQ(m_App->GetSystemDoc().GetDevices().size(), devicesBefore + c.devices.size());
        for (const std::string& name : c.devices) {
            ExplorerInfo* device = m_App->GetSystemDoc().FindDevice(name);
            ASSERT_NE(device, nullptr) << name;
            EXPECT_EQ(device->GetDevice()->GetClassName(), "New");
            EXPECT_EQ(device->GetDevice()->GetAddressType(), 1);
        }
    }
}

// The memory guard's note that new conversations go uncounted is also a system event, once per
// note; its other notes are not.
TEST_F(MonitorControlTest, TheMemoryLimitsStopOfNewConversationsIsASystemEvent) {
    Load({{"Lan", kReplayMac, false}});
    // The four notes differ only in method and text and are sent one after the other. Just one of
    // them may turn into a system event.
    const struct {
        const char* method;
        const char* text;
    } notes[] = {{"CompactHeap", "Capture paused for want of memory"},
                 {"StopTakingNew", Monitor::kNotTakingNewText},
                 {"ResetMemoryLevel", "Capture resumed"},
                 {"CheckMemory", "memory is free again: new conversations are counted"}};
    const auto before = test::SystemEvents(*m_App->GetLogDoc()).size();
    for (const auto& note : notes)
        ASSERT_TRUE(SendNotification(CreateNotification(4, 0, note.text, "Monitor", note.method, nullptr, nullptr, -1)));
    Pump();
    auto events = test::SystemEvents(*m_App->GetLogDoc());
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(before));
    // The entry has code 496 and no detail; its wording comes from the code through
    // SystemEventText, which must match the monitor's own text.
    EXPECT_EQ(events, (std::vector<std::pair<int, std::string>>{{496, ""}}));
    EXPECT_EQ(SystemEventText(496), Monitor::kNotTakingNewText);
}

TEST_F(MonitorControlTest, MacOnlyReportingPassesAConfiguredPeerOnTheConfiguredSideOnly) {
    Load({});
    m_App->SetMacOnlyReporting(true);
    m_App->AddMacFilterEntry("00:a0:c9:00:00:01");
    // The configured MAC is the frame's destination and the source is unknown to the filter. The
    // same frame is therefore refused when asked about its source and passes when asked about its
    // destination.
    const auto frame = test::IpFrame("00:a0:c9:12:34:56", "10.0.0.7", "00:a0:c9:00:00:01", "10.0.0.1");
    EXPECT_FALSE(m_App->GetMacFilter().PassesMacFilter(frame, FrameView::Source));
    EXPECT_TRUE(m_App->GetMacFilter().PassesMacFilter(frame, FrameView::Destination));
}

// The main thread edits the configured MACs while the monitor learns hosts through the filter.
TEST_F(MonitorControlTest, TheConfiguredMacsChangeWhileAFilteredReplayRuns) {
    SetMachineAdapterList(std::vector<std::string>{ReplayAdapter()});
    Load({{"Lan", kReplayMac, false}});
    m_App->SetMacOnlyReporting(true);
    m_App->StartMonitor();
    MSG msg;
    int edits = 0;
    // The edits begin only once monitoring has started, so that they overlap with the monitor
    // thread's use of the filter.
    while (m_App->GetMonitorState() != 1 && GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    for (; edits < 2000; ++edits) {
        // Even edits add the address and odd ones remove it, so the last edit, number 1999, leaves
        // it out. The reverse flag is on in every third edit and off after the last, since 1999 %
        // 3 is 1.
        if (edits % 2 == 0)
            m_App->AddMacFilterEntry("00:a0:c9:12:34:56");
        else
            m_App->RemoveMacFilterEntry("00:a0:c9:12:34:56");
        m_App->SetMacOnlyReportingReverse(edits % 3 == 0);
    }
    m_App->StopMonitor();
    Pump();
    // Checked after the monitor has stopped. The test asks whether the learned hosts are still
    // consistent, not how many got through, since that depends on timing.
    EXPECT_TRUE(TheMonitorGlobals().m_Environment->CheckIntegrity(0, true));
}

} // namespace
} // namespace vq
