/*
 * Runs active tests through the whole application: a posted tick or open request goes to the
 * manager's thread, and the outcome comes back as messages that the test dispatches on its own
 * thread. Devices and events are saved first, then StartTests loads them and starts the manager,
 * and only then can ticks be posted. Two tests replace the ICMP loader with scripted echoes, and
 * the third pings inside a network built for it.
 */
#include "platform/net/FakeResolver.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_ActiveTest.h"
#include "platform/gui/WindowRecord.h"
#include "platform/thread/QueueRegistry.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"
#include "tests/events/EventsFixture.h"
#include "tests/events/TestNetwork.h"
#include "tests/shell/ScriptedEchoes.h"

namespace vq::test {
namespace {

// The application with its real event handler and log, active tests started from the loaded
// configuration, the manager's clock ticked by the test.
class ActiveTestAppTest : public EventsFixture {
protected:
    // The tests stop before the base fixture takes the application down. m_App is null if a test
    // failed before creating it, and a test that has already stopped its active tests gets a
    // second stop here.
    void TearDown() override {
        if (m_App) m_App->StopActiveTests();
        EventsFixture::TearDown();
    }

    // The test time is midnight on 30 December 1899, the zero of OLE dates. A failed ASSERT leaves
    // only this helper, so the calling test runs on with the failure recorded.
    void SaveTestedDevice(const std::string& name, const std::string& address) {
        CCfgDevice record;
        record.SetName(name);
        record.SetAddressType(2);
        record.SetAddress(address);
        record.SetBitmap("Server");
        record.SetPerformTest(true);
        record.SetTestTime(OleDateTime(1899, 12, 30, 0, 0, 0));
        ASSERT_TRUE(m_Store.SaveDevice(record)) << m_Store.TakeLastError();
    }
    // A "Device does not respond" event that fires at the first failure.
    void SaveNoResponseEvent(const std::string& device) {
        CCfgDeviceEvent event = DeviceEvent(device);
        event.SetType(ActiveTestEvent::kNoResponse);
        event.SetThreshold(1);
        SaveEvent(event);
    }
    // Call this after saving the devices and events, since the active tests come from the
    // configuration loaded here. Manager() may be used only once this has succeeded.
    void StartTests() {
        Start();
        StartMonitoring();
        TakeInstalls();
        ASSERT_TRUE(m_App->StartActiveTests());
    }
    ActiveTestManager& Manager() { return *m_App->GetActiveTestManager(); }
    // Posting only queues the ticks for the manager's thread, so the results are not there yet
    // when this returns. Callers have to pump until they arrive.
    void Tick(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(PostThreadMessage(Manager().GetThreadId(), WM_ACTIVETEST_TICK, 0, 0));
    }
    // Dispatches the application's messages one by one until `done` holds; `each` looks on after
    // every message.
    template <typename Done, typename Each = bool (*)()>
    bool PumpUntil(Done done, Each each = [] { return true; }) {
        // Only messages from WM_USER to WM_USER + 0x7000 are taken, and others stay queued. If
        // `each` returns false the wait ends with true, even though `done` was not asked.
        return Eventually([&] {
            MSG msg;
            while (PeekMessage(&msg, 0, WM_USER, WM_USER + 0x7000, PM_REMOVE)) {
                DispatchMessage(&msg);
                if (!each()) return true;
            }
            return done();
        });
    }
    static bool Raised(EventInfo& event) { return event.m_ActiveEntry != nullptr; }

    // Declared before the scope that installs it, which is built from it.
    std::shared_ptr<FakeResolver> m_Resolver = std::make_shared<FakeResolver>();
    ScopedResolver m_ResolverScope{m_Resolver};
};

// The Active Test windows open now.
std::vector<CDlg_ActiveTest*> ActiveTestDialogs() {
    std::vector<CDlg_ActiveTest*> dialogs;
    // FromHandlePermanent finds only windows that have a lasting C++ object, and the cast then
    // drops windows of other classes. The result is a separate list, so callers can destroy the
    // dialogs while walking it.
    for (HWND window : TopLevelWindows())
        if (auto* dialog = dynamic_cast<CDlg_ActiveTest*>(CWnd::FromHandlePermanent(window))) dialogs.push_back(dialog);
    return dialogs;
}

TEST_F(ActiveTestAppTest, OpeningADevicesDialogGoesThroughTheManagerToTheApplicationThread) {
    ScriptedEchoes::Reset();
    ScriptedEchoes::Answer("10.0.0.7", 3);
    IcmpLoader previous = SetIcmpLoader(&ScriptedEchoes::Load);
    SaveTestedDevice("pc7", "10.0.0.7");
    StartTests();
    for (UINT open : {WM_ACTIVETEST_OPEN, WM_ACTIVETEST_OPEN_SHORTCUT}) {
        auto request = ActiveTestInfo::Naming(Device("pc7"));
        // release() hands the request over to the receiver of the message, which gets it as a bare
        // pointer in WPARAM.
        ASSERT_TRUE(PostThreadMessage(Manager().GetThreadId(), open, WPARAM(request.release()), 0));
    }
    // Each window pings once as it opens; its line comes back to the window.
    const auto answered = [] {
        const auto dialogs = ActiveTestDialogs();
        // The count is compared first, so neither index is used before both dialogs exist.
        return dialogs.size() == 2 && dialogs[0]->GetList().GetCount() == 1 && dialogs[1]->GetList().GetCount() == 1;
    };
    EXPECT_TRUE(Eventually([&] {
        MSG msg;
        // The filter is open here, unlike in PumpUntil, so ordinary window messages are dispatched
        // too.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        return answered();
    }));
    for (CDlg_ActiveTest* dialog : ActiveTestDialogs()) {
        for (auto [id, text] : {std::pair{CDlg_ActiveTest::kAddressId, "10.0.0.7"}, {CDlg_ActiveTest::kNameId, "pc7"},
                                {CDlg_ActiveTest::kDetailId, ""}}) {
            char shown[64] = {};
            GetWindowText(GetDlgItem(dialog->m_hWnd, int(id)), shown, sizeof shown);
            EXPECT_STREQ(shown, text);
        }
        EXPECT_EQ(dialog->GetList().GetText(0), "Ping: 10.0.0.7 Round Trip 3ms TTL: 64");
        dialog->DestroyWindow();
    }
    // Pings run beyond the life of the dialog windows, so they are waited for before the scripted
    // loader is taken away.
    CDlg_ActiveTest::WaitForPings();
    SetIcmpLoader(previous);
}

TEST_F(ActiveTestAppTest, AFiredEventIsRaisedBeforeTheResultReachesTheDevice) {
    ScriptedEchoes::Reset();
    IcmpLoader previous = SetIcmpLoader(&ScriptedEchoes::Load);
    SaveTestedDevice("pc7", "10.0.0.7");
    SaveNoResponseEvent("pc7");
    StartTests();
    EventInfo& event = EventOf("pc7");
    Tick(60);
    bool raisedFirst = false;
    EXPECT_TRUE(PumpUntil([&] { return !Device("pc7").m_LastTestText.empty(); },
                          [&] {
                              // Looks between two messages: the flag is set only if the event is
                              // already raised while the device has no result text. If the result
                              // came first, or both came in one message, it would stay false.
                              if (Raised(event) && Device("pc7").m_LastTestText.empty()) raisedFirst = true;
                              return true;
                          }));
    EXPECT_TRUE(raisedFirst);
    EXPECT_EQ(Device("pc7").m_LastTestStatus, ActiveTestResult::kNoAnswer);
    // Stopped before the loader goes back, so that the running tests do not switch to the previous
    // one.
    m_App->StopActiveTests();
    SetIcmpLoader(previous);
}

TEST_F(ActiveTestAppTest, DevicesInATestNetworkGetTheirResultLinesAndTheSilentOneRaisesItsEvent) {
    TestNetwork network;
    const std::string reason = network.Build();
    if (!reason.empty()) GTEST_SKIP() << reason;
    // Entered before StartTests because on Linux a new thread begins in the network namespace of
    // the thread that creates it. The manager's thread can then reach the test addresses.
    InNetworkNamespace inside(network.pinger);
    ASSERT_TRUE(inside.Entered());
    SaveTestedDevice("answering", "192.0.2.2");
    SaveTestedDevice("ignoring", "198.51.100.2");
    SaveTestedDevice("unresolvable", "nosuch.example");
    SaveNoResponseEvent("ignoring");
    StartTests();
    // The devices hold slots 1 to 3 in name order: slot 1 comes round at the 60th tick.
    Tick(60);
    const auto tested = [&] {
        for (const char* name : {"answering", "ignoring", "unresolvable"})
            if (Device(name).m_LastTestText.empty()) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(tested));
    const std::string answer = Device("answering").m_LastTestText;
    // The round trip time varies from run to run, so only the text before it and the last 10
    // characters, "ms TTL: 64", are compared.
    EXPECT_EQ(answer.rfind(" 192.0.2.2 Round Trip ", 0), 0u) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 10), "ms TTL: 64") << answer;
    EXPECT_EQ(Device("answering").m_LastTestStatus, ActiveTestResult::kAnswered);
    EXPECT_EQ(Device("ignoring").m_LastTestText, "Ping Error: IP_REQ_TIMED_OUT: Request timed out");
    EXPECT_EQ(Device("unresolvable").m_LastTestText, "Ping Error: IP_BUFF_TOO_SMALL: Buffer too small");
    EXPECT_TRUE(Raised(EventOf("ignoring")));
    m_App->StopActiveTests();
}

} // namespace
} // namespace vq::test
