// The ICMP tools of the running program as an ordinary user: when the system refuses the user
// ICMP, the user is told once how to allow it and each tool's rows say so; when the user's group
// may ping, discovery finds the loopback host.
#include "config/CCfgDevice.h"
#include "events/CDlgTrace.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "events/CDlg_AutoDiscover.h"
#include "events/IcmpRefusalNotice.h"
#include "model/COstrelixSystemDoc.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/WindowRecord.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OwnNetwork.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vq::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class IcmpRefusedDesktop : public DesktopAppTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "dropping to the unprivileged user needs root";
    }
    void TearDown() override {}

    // The program started as the unprivileged user in a network namespace of its own whose
    // ping_group_range is `groups`; `work` then drives it. Runs in a child, which made its files
    // as root and gave them to that user, as nothing of the checkout may be read after the drop.
    void AsUser(const char* groups, const std::function<void()>& work) {
        RunInChild([&] {
            ASSERT_EQ(EnterOwnNetwork(groups), "");
            DesktopAppTest::SetUp();
            ASSERT_TRUE(database->AddDevice("loop", "", "127.0.0.1"));
            CCfgDevice tested;
            tested.SetDefaults();
            tested.SetName("tested");
            tested.SetAddress("127.0.0.2");
            tested.SetAddressType(2);
            tested.SetPerformTest(true);
            tested.SetTestTime(OleDateTime(1899, 12, 30, 0, 1, 0));
            ASSERT_TRUE(database->Store().SaveDevice(tested));
            database->Close();
            const std::string replay = folders.File("replay.pcap");
            fs::copy_file(NamespaceCapture(), replay);
            fs::create_directories(Shots());
            GiveToUnprivilegedUser(fs::path(folders.File("")).parent_path());
            BecomeUnprivileged();
            desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
            DesktopOptions options;
            options.replayFile = replay;
            ASSERT_TRUE(desktop->Start(options));
            boxes.texts.clear();
            work();
            if (desktop->IsRunning()) EXPECT_EQ(desktop->Close(), 0);
            CDlg_ActiveTest::WaitForPings();
            DesktopAppTest::TearDown();
        });
        // The pictures the user's run saved, kept with the other tests' output.
        std::error_code none;
        for (const fs::directory_entry& shot : fs::directory_iterator(Shots(), none))
            fs::copy_file(shot.path(), TestOutputFile(shot.path().filename().string()),
                          fs::copy_options::overwrite_existing, none);
    }

    std::string Shots() const { return folders.File("shots"); }
    void Screenshot(HWND window, const std::string& name) {
        OffscreenHarness::RunUntilIdle();
        EXPECT_TRUE(OffscreenHarness::SaveScreenshot(window, Shots() + "/" + name)) << name;
    }

    static void GiveToUnprivilegedUser(const fs::path& folder) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
    }

    // Pumps, with real time for the pinging threads, until `done` holds; bounded.
    template <typename Done> bool Until(Done done, std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
            desktop->PumpInput();
        }
        desktop->Idle();
        return true;
    }
    template <typename Dialog> static Dialog* Find() {
        for (HWND window : TopLevelWindows())
            if (auto* found = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(window));
                found && IsWindowVisible(window))
                return found;
        return nullptr;
    }
    // A sweep of Tool > Auto Discovery over 127.0.0.1-127.0.0.3, to its end: the rows it left.
    std::vector<std::string> Discover() {
        EXPECT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, false));
        CDlg_AutoDiscover* discover = desktop->Frame().GetAutoDiscoverDialog();
        if (!discover) return {};
        SetWindowText(GetDlgItem(discover->m_hWnd, int(CDlg_AutoDiscover::kFirstId)), "127.0.0.1");
        SetWindowText(GetDlgItem(discover->m_hWnd, int(CDlg_AutoDiscover::kLastId)), "127.0.0.3");
        discover->OnOK();
        EXPECT_TRUE(Until([&] {
            desktop->TimerClock().AdvanceMilliseconds(100);
            desktop->Idle();
            return !discover->IsRunning() && !CDlg_AutoDiscover::IsBusy();
        }));
        desktop->PumpInput();
        std::vector<std::string> rows;
        for (int row = 0; row < discover->GetList().GetItemCount(); ++row)
            rows.push_back(discover->GetList().GetItemText(row, 0));
        return rows;
    }
    // Boxes that speak of ICMP.
    int IcmpBoxes() const {
        return int(std::count_if(boxes.texts.begin(), boxes.texts.end(), [](const std::string& text) {
            return text.find("ICMP") != std::string::npos;
        }));
    }
};

TEST_F(IcmpRefusedDesktop, RefusedIcmpIsToldOnceAndEveryToolsRowsSaySo) {
    AsUser("1 0", [&] {
        // Discovery stops at its first address with a row that says why, never an empty list.
        EXPECT_EQ(Discover(), std::vector<std::string>{"127.0.0.1: ICMP echo not permitted"});
        ASSERT_EQ(boxes.texts.size(), 1u);
        const std::string& told = boxes.texts[0];
        EXPECT_EQ(told, IcmpRefusalNotice::Text());
        for (const char* way :
             {"as root", "setcap cap_net_raw", "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\""})
            EXPECT_NE(told.find(way), std::string::npos) << way;
        CDlg_AutoDiscover* discover = desktop->Frame().GetAutoDiscoverDialog();
        EXPECT_EQ(InProcessDesktop::ControlText(discover->m_hWnd, IDOK), "Find");
        Screenshot(discover->m_hWnd, "icmp-refused-discovery.png");

        // The Active Test window of a device: its line an error, and no second box.
        ExplorerInfo* loop = desktop->App().GetSystemDoc().FindDevice("loop");
        ASSERT_NE(loop, nullptr);
        desktop->App().GetViewAdmin().OpenDeviceActiveTestDialog(loop);
        CDlg_ActiveTest* test = nullptr;
        ASSERT_TRUE(
            Until([&] { return (test = Find<CDlg_ActiveTest>()) && test->GetList().GetCount() == 1; }));
        EXPECT_EQ(test->GetList().GetText(0), "Ping Error: ACCESS_DENIED: ICMP echo not permitted");
        Screenshot(test->m_hWnd, "icmp-refused-active-test.png");

        // A trace: its one row says why it could not run.
        desktop->App().GetViewAdmin().OpenTraceDialog("127.0.0.1", "loop", "");
        CDlgTrace* trace = nullptr;
        ASSERT_TRUE(Until([&] { return (trace = Find<CDlgTrace>()) && !trace->IsTracing(); }));
        ASSERT_EQ(trace->GetList().GetItemCount(), 1);
        EXPECT_EQ(trace->GetList().GetItemText(0, 0), "ICMP echo not permitted");
        Screenshot(trace->m_hWnd, "icmp-refused-trace.png");

        // The scheduled test: "Not permitted", not "No Response".
        ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_ACTIVE_TEST_STATUS, false));
        CDlg_ActiveTestMonitor* monitor = desktop->App().GetViewAdmin().GetActiveTestMonitor();
        ASSERT_NE(monitor, nullptr);
        ASSERT_TRUE(Until([&] { return monitor->GetRowCount() == 1; }));
        const auto shown = [&] {
            return monitor->GetList().GetItemText(0, CDlg_ActiveTestMonitor::kLastResult);
        };
        for (int second = 0; second < 130 && shown().empty(); ++second) {
            desktop->AdvanceSeconds(1);
            Until([&] { return !shown().empty(); }, 50ms);
        }
        EXPECT_EQ(shown(), "Not permitted");
        Screenshot(monitor->m_hWnd, "icmp-refused-test-status.png");

        EXPECT_EQ(IcmpBoxes(), 1) << "told once, whichever tool met the refusal";
    });
}

TEST_F(IcmpRefusedDesktop, AUserWhoseGroupMayPingDiscoversTheLoopbackHost) {
    AsUser("0 2147483647", [&] {
        const std::vector<std::string> rows = Discover();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], "127.0.0.1");
        EXPECT_EQ(IcmpBoxes(), 0);
    });
}

} // namespace
} // namespace vq::test
