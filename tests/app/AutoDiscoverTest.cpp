/*
 * Tests the address range search of the Tool menu against a network built for the test, where some
 * hosts answer and others stay silent. The fixture enters that network, starts the program and
 * opens the window; without the network the tests are skipped. A test sets a range, presses Find
 * and drives the sweep by moving the timer clock by hand while the pings take real time. It then
 * compares the addresses shown, the rows found and the message boxes.
 */
#include "config/CCfgDevice.h"
#include "events/CDlg_AutoDiscover.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/events/TraceNetwork.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

class AutoDiscoverTest : public DesktopAppTest {
protected:
    void SetUp() override {
        const std::string reason = network.Build();
        if (!reason.empty()) GTEST_SKIP() << reason;
        DesktopAppTest::SetUp();
        // The namespace is entered before the program starts, so that its threads are created
        // inside it.
        inside = std::make_unique<InNetworkNamespace>(network.end);
        ASSERT_TRUE(inside->Entered());
        ASSERT_TRUE(StartReplaying());
        ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, false));
        ASSERT_NE(Dialog(), nullptr);
    }
    void TearDown() override {
        // A skipped SetUp leaves no desktop to close.
        if (desktop && desktop->IsRunning()) {
            EXPECT_EQ(desktop->Close(), 0);
        }
        DesktopAppTest::TearDown();
        inside.reset();
    }

    // Fetched from the frame on each use, because choosing the menu command again makes a new
    // dialog and an old pointer would no longer do.
    CDlg_AutoDiscover* Dialog() { return desktop->Frame().GetAutoDiscoverDialog(); }
    std::string Text(UINT id) { return InProcessDesktop::ControlText(Dialog()->m_hWnd, id); }
    void Range(const std::string& first, const std::string& last) {
        SetWindowText(GetDlgItem(Dialog()->m_hWnd, int(CDlg_AutoDiscover::kFirstId)), first.c_str());
        SetWindowText(GetDlgItem(Dialog()->m_hWnd, int(CDlg_AutoDiscover::kLastId)), last.c_str());
    }
    void ClickFind() {
        // The same button starts and stops a sweep, so this must not be called during one if a new
        // search is meant.
        const HWND button = GetDlgItem(Dialog()->m_hWnd, IDOK);
        RECT area{};
        GetClientRect(button, &area);
        InProcessDesktop::Click(button, {area.right / 2, area.bottom / 2});
        desktop->Idle();
    }
    // Timer ticks, with real time for the pings, until the sweep ends; each address shown under
    // "Testing:" once, in turn.
    std::vector<std::string> Sweep(std::chrono::milliseconds limit = 20s) {
        std::vector<std::string> tested;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Both conditions are needed: the first belongs to the current dialog, while the second
        // also covers a ping left by an earlier one. Reaching the limit just ends the loop, so
        // callers check the outcome.
        while ((Dialog()->IsRunning() || CDlg_AutoDiscover::IsBusy()) && std::chrono::steady_clock::now() < deadline) {
            // The dialog's timer follows the test's clock, but a ping needs real time, so each
            // round moves both.
            desktop->TimerClock().AdvanceMilliseconds(100);
            desktop->Idle();
            std::this_thread::sleep_for(5ms);
            desktop->PumpInput();
            const std::string shown = Text(CDlg_AutoDiscover::kTestingId);
            // The same address is read over several rounds, and only a change is recorded: .250,
            // .250, .251 gives two entries.
            if (!shown.empty() && (tested.empty() || tested.back() != shown)) tested.push_back(shown);
        }
        desktop->PumpInput();
        return tested;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < Dialog()->GetList().GetItemCount(); ++row)
            rows.push_back(Dialog()->GetList().GetItemText(row, 0));
        return rows;
    }

    TraceNetwork network;
    std::unique_ptr<InNetworkNamespace> inside;
};

TEST_F(AutoDiscoverTest, ASweepPingsEachAddressOnceAndListsTheAnsweringOnes) {
    Range("192.0.2.250", "192.0.2.252");
    ClickFind();
    EXPECT_EQ(Text(IDOK), "Stop");
    int lower = -1, upper = -1;
    Dialog()->GetProgress().GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    // The upper end is the distance between the addresses, 252 less 250, and not their count of
    // three.
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(Sweep(), (std::vector<std::string>{"192.0.2.250", "192.0.2.251", "192.0.2.252"}));
    // No host answers at .251, so it is tested but not listed.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"192.0.2.250", "192.0.2.252"}));
    EXPECT_EQ(Text(IDOK), "Find");
    OffscreenHarness::RunUntilIdle();
    for (int row = 0; row < 2; ++row)
        EXPECT_GT(InProcessDesktop::DarkPixelsOfRow(Dialog()->GetList(), row), 20) << "row " << row << " is drawn";
    EXPECT_TRUE(InProcessDesktop::Screenshot(Dialog()->m_hWnd, "auto-discover.png"));

    Range("192.0.2.250", "192.0.2.250");
    ClickFind();
    EXPECT_EQ(Sweep(), std::vector<std::string>{"192.0.2.250"});
    // The rows of the first sweep are gone: .252 would still be here if a new search did not clear
    // the list.
    EXPECT_EQ(Rows(), std::vector<std::string>{"192.0.2.250"});

    // The whole address steps, the third octet taking the carry.
    Range("10.0.0.254", "10.0.1.1");
    ClickFind();
    // Addresses ending in 255 and 0 are not left out, so the range has four steps.
    EXPECT_EQ(Sweep().size(), 4u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}));
}

TEST_F(AutoDiscoverTest, InvalidRangesAreRefusedWithoutAPing) {
    // In turn: last before first, an empty box, a well-formed range of 65,538 addresses, and an
    // octet that is not a number.
    const std::pair<std::string, std::string> ranges[] = {
        {"192.168.1.20", "192.168.1.10"}, {"", "192.168.1.10"}, {"10.0.0.0", "10.1.0.1"}, {"10.0.0.x", "10.0.0.9"}};
    for (const auto& [first, last] : ranges) {
        // Cleared for each range, so that exactly one box must come from each press.
        boxes.texts.clear();
        Range(first, last);
        ClickFind();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Invalid IP address(es) configured"}) << first << " " << last;
        EXPECT_FALSE(Dialog()->IsRunning());
        EXPECT_FALSE(CDlg_AutoDiscover::IsBusy());
        EXPECT_EQ(Text(CDlg_AutoDiscover::kTestingId), "");
    }
}

TEST_F(AutoDiscoverTest, ADialogMadeAgainWhileAPingRunsDropsThatRow) {
    Range("203.0.113.2", "203.0.113.2");
    // The far host is silenced before the press, so its ping is sure to be still out when the
    // dialog is made again.
    ASSERT_TRUE(network.SetFarSilent(true));
    ClickFind();
    // One timer tick, which starts the only ping of the range.
    desktop->TimerClock().AdvanceMilliseconds(100);
    desktop->Idle();
    ASSERT_TRUE(CDlg_AutoDiscover::IsBusy());
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, false));
    EXPECT_FALSE(Dialog()->IsRunning());
    // The ping ends after its time-out; the new window neither steps nor lists anything.
    Sweep(10s);
    // The flag is not tied to a dialog, so it also shows that the old window's ping has ended.
    EXPECT_FALSE(CDlg_AutoDiscover::IsBusy());
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Text(CDlg_AutoDiscover::kTestingId), "");
}

TEST_F(AutoDiscoverTest, AddDeviceFromAFoundRowMakesAnIpDeviceOnce) {
    Range("192.0.2.250", "192.0.2.250");
    ClickFind();
    Sweep();
    ASSERT_EQ(Rows(), std::vector<std::string>{"192.0.2.250"});
    CListCtrl& list = Dialog()->GetList();
    const auto addDevice = [&] {
        const HMENU popup = GetSubMenu(desktop->App().GetShortcutMenu(), 10);
        ASSERT_EQ(GetMenuItemID(popup, 0), UINT(ID_AUTODISCOVER_ADD_DEVICE));
        // The menu choice is queued before the right click, since the popup keeps control while it
        // is open.
        desktop->WhileIdle({InProcessDesktop::ChoosePopupItem(Dialog()->m_hWnd, popup, ID_AUTODISCOVER_ADD_DEVICE)});
        RECT row{};
        list.GetItemRect(0, &row, LVIR_BOUNDS);
        POINT screen{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        ClientToScreen(list.m_hWnd, &screen);
        OffscreenHarness::MousePress(screen, Qt::RightButton);
        OffscreenHarness::MouseRelease(screen, Qt::RightButton);
        desktop->Idle();
        // Shows that the popup did open and the queued choice was used.
        EXPECT_TRUE(desktop->StepsDone());
    };
    addDevice();
    ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice("192.0.2.250");
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->GetDevice(), nullptr);
    // The found address serves as both the device's name and its address.
    EXPECT_EQ(device->GetDevice()->GetAddress(), "192.0.2.250");
    EXPECT_EQ(device->GetDevice()->GetAddressType(), 2);
    EXPECT_EQ(desktop->App().GetDeviceConfigTemplate()->GetDocuments().size(), 1u) << "its configuration window";
    EXPECT_TRUE(boxes.texts.empty());
    // A double click on the row asks the same: the device is there already.
    RECT row{};
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    POINT screen{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ClientToScreen(list.m_hWnd, &screen);
    // Two clicks at one point with no pumping between them count as a double click.
    for (int click = 0; click < 2; ++click) {
        OffscreenHarness::MousePress(screen);
        OffscreenHarness::MouseRelease(screen);
    }
    desktop->Idle();
    // A refusal by name, so no second device is made for the address.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Name 192.0.2.250 is already in use."});
}

} // namespace
} // namespace vq::test
