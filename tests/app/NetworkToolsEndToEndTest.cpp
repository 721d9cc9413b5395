// The running program's network tools as a user reaches them in a small test network: a trace and
// an active test from the explorer's menu, a sweep from the Tool menu and the status of the
// scheduled tests, each window checked where its rows are drawn.
#include "config/CCfgDevice.h"
#include "events/CDlgTrace.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "editors/ConfigDeviceView.h"
#include "events/CDlg_AutoDiscover.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/WindowRecord.h"
#include "platform/net/FakeResolver.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/ThreadLastError.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/events/TraceNetwork.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <QPainter>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// The system's echo library with every echo written down: how many are out to each address and how
// each ended (0 for a reply, else its error).
class RecordedEchoes {
public:
    // The system's binding is fetched before Load is installed, because Load hands out copies of
    // s_System and SendEcho forwards through it.
    RecordedEchoes() {
        s_System = net::LoadIcmpLibrary("ICMP.DLL");
        m_Previous = net::SetIcmpLoader(Load);
    }
    // Puts the earlier loader back. SendEcho and all it touches are static, so a binding handed
    // out before this still works once the object is gone.
    ~RecordedEchoes() { net::SetIcmpLoader(m_Previous); }
    RecordedEchoes(const RecordedEchoes&) = delete;
    RecordedEchoes& operator=(const RecordedEchoes&) = delete;

    // The key is the address in network byte order, as inet_addr gives it and as SendEcho receives
    // it. An address never pinged gets a fresh entry and so reads as 0.
    static int Out(const char* address) {
        std::lock_guard lock(s_Guard);
        return s_Out[inet_addr(address)];
    }
    // Returns a copy made under the lock, so the caller can compare it while ping threads go on
    // adding to the map.
    static std::vector<std::uint32_t> Ended(const char* address) {
        std::lock_guard lock(s_Guard);
        return s_Ended[inet_addr(address)];
    }

private:
    // Swaps a single function of the binding and leaves the others as the system has them. Any
    // other library name gets an empty binding.
    static net::IcmpBinding Load(const std::string& name) {
        if (name != "ICMP.DLL") return {};
        net::IcmpBinding binding = s_System;
        binding.IcmpSendEchoCancellable = SendEcho;
        return binding;
    }
    // Runs on whichever thread sends the echo. The count goes up before the blocking call and down
    // after it, so Out tells how many calls are waiting at that moment.
    static std::uint32_t SendEcho(net::IcmpHandle handle, int cancel, std::uint32_t destination, const void* data,
                                  std::uint16_t size, const net::IpOptionInformation* options, void* reply,
                                  std::uint32_t replySize, std::uint32_t timeout) {
        {
            std::lock_guard lock(s_Guard);
            ++s_Out[destination];
        }
        // The lock is not held here: the call can block for its whole time-out, and holding it
        // would stall Out and every other recorded echo.
        const std::uint32_t replies = s_System.IcmpSendEchoCancellable(handle, cancel, destination, data, size, options,
                                                                       reply, replySize, timeout);
        // Read at once and on the same thread, since the last error belongs to the thread and a
        // later call could overwrite it. No replies means failure.
        const std::uint32_t error = replies ? 0 : net::GetThreadLastError();
        // Both changes are made under one lock, so whoever sees the echo no longer out also finds
        // its result in s_Ended.
        std::lock_guard lock(s_Guard);
        --s_Out[destination];
        s_Ended[destination].push_back(error);
        return replies;
    }

    static inline std::mutex s_Guard;
    static inline net::IcmpBinding s_System;
    // Static because SendEcho is a plain function without an object. The counts are not cleared by
    // the constructor, so they add up over the life of the process.
    static inline std::map<std::uint32_t, int> s_Out;
    static inline std::map<std::uint32_t, std::vector<std::uint32_t>> s_Ended;
    net::IcmpLoader m_Previous = nullptr;
};

// Runs the program inside a small test network with two stored devices: "far", behind the router,
// and "router", which has a scheduled test every minute. The helpers work through mouse, menus and
// window handles, and wait by pumping the program's input from the test's own thread.
class NetworkToolsEndToEnd : public DesktopAppTest {
protected:
    void SetUp() override {
        const std::string reason = network.Build();
        // Skipping leaves SetUp before the desktop exists, yet TearDown still runs; that is why it
        // checks the pointer first.
        if (!reason.empty()) GTEST_SKIP() << reason;
        // The one reverse name given here. The trace shows it for its first hop.
        resolver->AddReverse({198, 51, 100, 2}, net::HostEntry{"router.example", {}, {}});
        DesktopAppTest::SetUp();
        // Linux keeps the network namespace per thread, and a new thread takes over its creator's.
        // Entering before StartReplaying therefore puts threads started later from this one into
        // the test network as well.
        inside = std::make_unique<InNetworkNamespace>(network.end);
        ASSERT_TRUE(inside->Entered());
        ASSERT_TRUE(database->AddDevice("far", "", "203.0.113.2"));
        CCfgDevice router;
        router.SetDefaults();
        router.SetName("router");
        router.SetAddress("198.51.100.2");
        router.SetAddressType(2);
        router.SetPerformTest(true);
        // 30 December 1899 is day zero of an OLE date, so only the time of day counts: one minute,
        // shown as " 00:01" in the status window.
        router.SetTestTime(OleDateTime(1899, 12, 30, 0, 1, 0));
        ASSERT_TRUE(database->Store().SaveDevice(router));
        ASSERT_TRUE(StartReplaying());
    }
    void TearDown() override {
        // A test may have closed the program itself, or stopped early with it still running; only
        // the second case is closed here.
        if (desktop && desktop->IsRunning()) {
            EXPECT_EQ(desktop->Close(), 0);
        }
        // Ping threads are waited for while the fixture and the network namespace still stand;
        // both are given up in the lines that follow.
        CDlg_ActiveTest::WaitForPings();
        DesktopAppTest::TearDown();
        inside.reset();
    }

    // Pumps, with a little real time for the other threads, until `done` holds; bounded.
    template <typename Done> bool Until(Done done, std::chrono::milliseconds limit = 20s) {
        // Measured on the steady clock in real time, apart from the program's own clock, which
        // tests move by hand. With the default limit and 2 ms sleeps this is at most about 10,000
        // turns.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            // The condition is tested before the deadline, so one that already holds succeeds
            // whatever the limit.
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
            desktop->PumpInput();
        }
        // One more idle pass after success, so that work the last messages left behind is done
        // before the caller looks at the windows.
        desktop->Idle();
        return true;
    }
    // Right-clicks the device's node in the explorer and chooses the command of its menu.
    void ChooseForDevice(const std::string& name, UINT command) {
        ExplorerWindow& explorer = *desktop->Frame().GetExplorerWindow();
        TkTreeCtrl& tree = explorer.GetTree();
        const ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice(name);
        ASSERT_NE(device, nullptr);
        const auto node = reinterpret_cast<HTREEITEM>(device->m_TreeItem);
        // The node is scrolled into view first, as an item outside the visible part has no usable
        // rectangle to click.
        tree.EnsureVisible(node);
        desktop->Idle();
        RECT label{};
        tree.GetItemRect(node, &label, LVIR_LABEL);
        // Four pixels inside the label's left edge and halfway down: a label from y 40 to 56 is
        // clicked at y 48. The point is then turned from tree to screen coordinates, which the
        // mouse calls take.
        POINT screen{label.left + 4, (label.top + label.bottom) / 2};
        ClientToScreen(tree.m_hWnd, &screen);
        // The choice is queued before the click, because a popup menu runs its own loop and the
        // test would not get control back to choose from it.
        desktop->WhileIdle({InProcessDesktop::ChoosePopupItem(explorer.m_hWnd, GetSubMenu(desktop->App().GetContextMenu(), 0),
                                                              command)});
        OffscreenHarness::MousePress(screen, Qt::RightButton);
        OffscreenHarness::MouseRelease(screen, Qt::RightButton);
        desktop->Idle();
        // A step left over means the menu did not come up or did not offer the command.
        EXPECT_TRUE(desktop->StepsDone()) << name;
    }
    template <typename Dialog> static Dialog* Find() {
        // FromHandlePermanent gives null for a window without a lasting CWnd, and dynamic_cast
        // passes null on. Hidden windows are passed over, so the first visible dialog of the type
        // wins; a test closes one before looking for the next.
        for (HWND window : TopLevelWindows())
            if (auto* found = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(window)); found && IsWindowVisible(window))
                return found;
        return nullptr;
    }
    void ClickControl(HWND dialog, UINT id) {
        const HWND control = GetDlgItem(dialog, int(id));
        RECT area{};
        GetClientRect(control, &area);
        // A client area starts at 0,0, so half its right and bottom edges is the middle: 80 by 24
        // is clicked at 40,12.
        InProcessDesktop::Click(control, {area.right / 2, area.bottom / 2});
        desktop->Idle();
    }
    // The main window with the dialog drawn over it where it stands on the screen, saved as a PNG;
    // each row of the list must show text in that picture.
    void SaveMainWindowWith(HWND dialog, HWND list, const std::vector<RECT>& rows, const std::string& name) {
        // Pending painting is finished first, otherwise the picture could miss rows just added.
        OffscreenHarness::RunUntilIdle();
        const HWND main = desktop->Frame().m_hWnd;
        QImage shot = OffscreenHarness::Composite(main).convertToFormat(QImage::Format_RGB32);
        RECT frame{}, box{};
        GetWindowRect(main, &frame);
        GetWindowRect(dialog, &box);
        {
            QPainter painter(&shot);
            // The dialog goes where it stands relative to the main window: with the frame at
            // 100,50 and the dialog at 260,170 it is drawn at 160,120. The inner block ends the
            // painter before the picture is saved and read.
            painter.drawImage(QPoint(box.left - frame.left, box.top - frame.top), OffscreenHarness::Composite(dialog));
        }
        EXPECT_TRUE(shot.save(QString::fromStdString(TestOutputFile(name)), "PNG")) << name;
        // An empty list of rows checks nothing here, so the number of rows has to be asserted by
        // the caller.
        for (std::size_t row = 0; row < rows.size(); ++row) {
            POINT corner{rows[row].left, rows[row].top};
            // Row rectangles are in the list's client coordinates; they go to the screen and then,
            // less the frame's corner, into the picture.
            ClientToScreen(list, &corner);
            int dark = 0;
            for (int y = 0; y < rows[row].bottom - rows[row].top; ++y)
                for (int x = 0; x < rows[row].right - rows[row].left; ++x) {
                    const QPoint at(corner.x - frame.left + x, corner.y - frame.top + y);
                    // Parts of a row beyond the main window's picture are left out and cannot
                    // count as text.
                    if (!shot.valid(at)) continue;
                    const QRgb pixel = shot.pixel(at);
                    // A pixel counts as text when all three channels are below 0x60: 50,50,50
                    // does, a pure blue of 0,0,192 does not. A blank light row gives 0 and fails
                    // the check for more than 20.
                    dark += qRed(pixel) < 0x60 && qGreen(pixel) < 0x60 && qBlue(pixel) < 0x60;
                }
            EXPECT_GT(dark, 20) << name << ": row " << row;
        }
    }
    static std::vector<RECT> RowsOf(CListCtrl& list) {
        std::vector<RECT> rows(std::size_t(list.GetItemCount()));
        for (std::size_t row = 0; row < rows.size(); ++row)
            list.GetItemRect(int(row), &rows[row], LVIR_BOUNDS);
        return rows;
    }

    TraceNetwork network;
    std::shared_ptr<net::FakeResolver> resolver = std::make_shared<net::FakeResolver>();
    net::ScopedResolver scope{resolver};
    // Declared after the network, so it is destroyed before it even if TearDown has not reset it.
    std::unique_ptr<InNetworkNamespace> inside;
};

// The parts share one run of the program and build on each other: the sweep's first address is
// stored as "printer", which is then traced.
TEST_F(NetworkToolsEndToEnd, TraceActiveTestDiscoveryAndTestStatusByMouse) {
    // The trace: both hops, then "Trace" again. The window names the device it traces to.
    ChooseForDevice("far", ID_OBJECT_TRACE);
    CDlgTrace* trace = Find<CDlgTrace>();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->GetWindowText(), "Trace Network Device - far");
    EXPECT_EQ(InProcessDesktop::ControlText(trace->m_hWnd, CDlgTrace::kTargetId), "203.0.113.2");
    EXPECT_EQ(InProcessDesktop::ControlText(trace->m_hWnd, CDlgTrace::kDeviceId), "far");
    // The trace runs on while the test pumps, so rows are counted only after it has ended.
    ASSERT_TRUE(Until([&] { return !trace->IsTracing(); }));
    CListCtrl& hops = trace->GetList();
    ASSERT_EQ(hops.GetItemCount(), 2);
    EXPECT_EQ(hops.GetItemText(0, 0), "router.example");
    EXPECT_EQ(hops.GetItemText(0, 1), "198.51.100.2");
    EXPECT_EQ(hops.GetItemText(1, 1), "203.0.113.2");
    SaveMainWindowWith(trace->m_hWnd, hops.m_hWnd, RowsOf(hops), "tools-trace-main.png");
    EXPECT_TRUE(InProcessDesktop::Screenshot(trace->m_hWnd, "tools-trace.png"));
    ClickControl(trace->m_hWnd, IDCANCEL);

    // The active test of the router: its answer line.
    ChooseForDevice("router", ID_OBJECT_ACTIVE_TEST);
    CDlg_ActiveTest* test = nullptr;
    // The window and its line may each appear some turns later, so the lookup is repeated; the
    // pointer it sets is used below.
    ASSERT_TRUE(Until([&] { return (test = Find<CDlg_ActiveTest>()) && test->GetList().GetCount() == 1; }));
    const std::string line = test->GetList().GetText(0);
    // rfind from position 0 is a prefix test. The time that follows varies from run to run, so
    // only the text before it and the last ten characters, "ms TTL: 64", are compared.
    EXPECT_EQ(line.rfind("Ping: 198.51.100.2 Round Trip ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 10), "ms TTL: 64") << line;
    RECT first{};
    test->GetList().GetItemRect(0, &first);
    SaveMainWindowWith(test->m_hWnd, test->GetList().m_hWnd, {first}, "tools-active-test-main.png");
    EXPECT_TRUE(InProcessDesktop::Screenshot(test->m_hWnd, "tools-active-test.png"));
    ClickControl(test->m_hWnd, IDOK);

    // The sweep over the second link: two of three addresses answer.
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, false));
    CDlg_AutoDiscover* discover = desktop->Frame().GetAutoDiscoverDialog();
    ASSERT_NE(discover, nullptr);
    // Both ends are included: .250, .251 and .252 are asked, .251 stays silent and gets no row.
    SetWindowText(GetDlgItem(discover->m_hWnd, int(CDlg_AutoDiscover::kFirstId)), "192.0.2.250");
    SetWindowText(GetDlgItem(discover->m_hWnd, int(CDlg_AutoDiscover::kLastId)), "192.0.2.252");
    ClickControl(discover->m_hWnd, IDOK);
    ASSERT_TRUE(Until([&] {
        // The sweep's timers follow the program's clock, which stands still unless moved. Each
        // turn adds 100 ms to it, while the replies arrive in real time.
        desktop->TimerClock().AdvanceMilliseconds(100);
        desktop->Idle();
        // The window being finished is not enough; the sweep's shared busy state has to clear as
        // well.
        return !discover->IsRunning() && !CDlg_AutoDiscover::IsBusy();
    }));
    desktop->PumpInput();
    CListCtrl& found = discover->GetList();
    ASSERT_EQ(found.GetItemCount(), 2);
    EXPECT_EQ(found.GetItemText(0, 0), "192.0.2.250");
    EXPECT_EQ(found.GetItemText(1, 0), "192.0.2.252");
    SaveMainWindowWith(discover->m_hWnd, found.m_hWnd, RowsOf(found), "tools-discovery-main.png");

    // The first found address made a device from its popup's "Add Device": its editor opens on
    // it, where the user names it "printer" and stores it with Enter.
    RECT firstFound{};
    found.GetItemRect(0, &firstFound, LVIR_BOUNDS);
    POINT onFirst{(firstFound.left + firstFound.right) / 2, (firstFound.top + firstFound.bottom) / 2};
    ClientToScreen(found.m_hWnd, &onFirst);
    // Queued ahead of the right click for the same reason as in ChooseForDevice.
    desktop->WhileIdle({InProcessDesktop::ChoosePopupItem(
        discover->m_hWnd, GetSubMenu(desktop->App().GetShortcutMenu(), 10), ID_AUTODISCOVER_ADD_DEVICE)});
    OffscreenHarness::MousePress(onFirst, Qt::RightButton);
    OffscreenHarness::MouseRelease(onFirst, Qt::RightButton);
    desktop->Idle();
    ASSERT_TRUE(desktop->StepsDone());
    auto* editor = desktop->ActiveView<ConfigDeviceView>();
    ASSERT_NE(editor, nullptr) << "the new device's editor";
    EXPECT_EQ(InProcessDesktop::ControlText(editor->m_hWnd, IDC_DEVICE_NAME), "192.0.2.250");
    EXPECT_EQ(InProcessDesktop::ControlText(editor->m_hWnd, IDC_DEVICE_ADDRESS), "192.0.2.250");
    const HWND name = GetDlgItem(editor->m_hWnd, IDC_DEVICE_NAME);
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, -1);
    InProcessDesktop::Type("printer");
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
    OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", false);
    desktop->PumpInput();
    desktop->Idle();
    const ExplorerInfo* printer = desktop->App().GetSystemDoc().FindDevice("printer");
    ASSERT_NE(printer, nullptr) << "the device stored under its name";
    ASSERT_NE(printer->GetDevice(), nullptr);
    EXPECT_EQ(printer->GetDevice()->GetAddress(), "192.0.2.250");
    EXPECT_EQ(printer->GetDevice()->GetAddressType(), 2);
    // The address served as a provisional name only: no second device is left under it.
    EXPECT_EQ(desktop->App().GetSystemDoc().FindDevice("192.0.2.250"), nullptr);
    ClickControl(discover->m_hWnd, IDCANCEL);

    // The new device traced from the explorer: the window titled and filled with its name.
    ChooseForDevice("printer", ID_OBJECT_TRACE);
    CDlgTrace* toPrinter = Find<CDlgTrace>();
    ASSERT_NE(toPrinter, nullptr);
    EXPECT_EQ(toPrinter->GetWindowText(), "Trace Network Device - printer");
    EXPECT_EQ(InProcessDesktop::ControlText(toPrinter->m_hWnd, CDlgTrace::kTargetId), "192.0.2.250");
    EXPECT_EQ(InProcessDesktop::ControlText(toPrinter->m_hWnd, CDlgTrace::kDeviceId), "printer");
    ASSERT_TRUE(Until([&] { return !toPrinter->IsTracing(); }));
    // Only the last row is checked, since a trace that reaches its target ends with the target's
    // address.
    EXPECT_EQ(toPrinter->GetList().GetItemText(toPrinter->GetList().GetItemCount() - 1, 1), "192.0.2.250");
    SaveMainWindowWith(toPrinter->m_hWnd, toPrinter->GetList().m_hWnd, RowsOf(toPrinter->GetList()),
                       "tools-trace-added-device.png");
    ClickControl(toPrinter->m_hWnd, IDCANCEL);

    // The status of the scheduled tests: the router, with its round trip once the next minute's
    // test has answered.
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_ACTIVE_TEST_STATUS, false));
    CDlg_ActiveTestMonitor* monitor = desktop->App().GetViewAdmin().GetActiveTestMonitor();
    ASSERT_NE(monitor, nullptr);
    // One row, as only the router was set to perform a test; "far" and "printer" do not appear.
    ASSERT_TRUE(Until([&] { return monitor->GetRowCount() == 1; }));
    CListCtrl& tests = monitor->GetList();
    EXPECT_EQ(tests.GetItemText(0, CDlg_ActiveTestMonitor::kDevice), "router");
    EXPECT_EQ(tests.GetItemText(0, CDlg_ActiveTestMonitor::kFrequency), " 00:01");
    const auto roundTripShown = [&] {
        const std::string shown = tests.GetItemText(0, CDlg_ActiveTestMonitor::kLastResult);
        // The cell may be empty or hold other text before an answer comes. Digits alone are taken
        // as a round trip: "0" passes, an error text does not.
        return !shown.empty() && shown.find_first_not_of("0123456789") == std::string::npos;
    };
    // 130 seconds of program time cover two one-minute periods and ten seconds more. Each step
    // leaves the ping up to 50 ms of real time to answer, about 6.5 seconds in all.
    for (int second = 0; second < 130 && !roundTripShown(); ++second) {
        desktop->AdvanceSeconds(1);
        Until(roundTripShown, 50ms);
    }
    // A last wait in real time with the clock left alone, for an answer to a test sent near the
    // end of the loop.
    ASSERT_TRUE(Until(roundTripShown, 10s)) << tests.GetItemText(0, CDlg_ActiveTestMonitor::kLastResult);
    EXPECT_NE(tests.GetItemText(0, CDlg_ActiveTestMonitor::kLastTest), "");
    SaveMainWindowWith(monitor->m_hWnd, tests.m_hWnd, RowsOf(tests), "tools-status-main.png");
    EXPECT_TRUE(InProcessDesktop::Screenshot(monitor->m_hWnd, "tools-status.png"));
}

// The program closed while pings to hosts that ignore echoes are out, the scheduled test of the
// router and the Active Test window's ping of the far host: both are cut short (1223) rather than
// waited out for their time-outs (11010), and no ping thread is left once the program has ended.
TEST_F(NetworkToolsEndToEnd, ClosingCutsShortThePingsOut) {
    ASSERT_TRUE(network.SetFarSilent(true));
    ASSERT_EQ(Failure("ip netns exec " + network.router + " sysctl -w net.ipv4.icmp_echo_ignore_all=1"), "");
    // Installed before the loop below moves the clock, so the scheduled test that it brings on is
    // recorded.
    const RecordedEchoes echoes;
    // Stops as soon as the router's echo is out. The clock is not moved further, so no second
    // scheduled test falls due meanwhile.
    for (int second = 0; second < 130 && RecordedEchoes::Out("198.51.100.2") == 0; ++second) {
        desktop->AdvanceSeconds(1);
        Until([] { return RecordedEchoes::Out("198.51.100.2") > 0; }, 50ms);
    }
    ASSERT_EQ(RecordedEchoes::Out("198.51.100.2"), 1) << "the router's scheduled test is not out";
    ChooseForDevice("far", ID_OBJECT_ACTIVE_TEST);
    // Both echoes now wait for replies that will not come, so closing meets one ping of each kind.
    ASSERT_TRUE(Until([] { return RecordedEchoes::Out("203.0.113.2") == 1; }));

    EXPECT_EQ(desktop->Close(), 0);
    // Asked straight after Close, with no waiting in between: the pings have to be over by the
    // time it returns.
    EXPECT_EQ(CDlg_ActiveTest::PingsRunning(), 0);
    EXPECT_EQ(RecordedEchoes::Out("198.51.100.2") + RecordedEchoes::Out("203.0.113.2"), 0);
    // Exactly one entry, so the comparison also fails if a further echo was sent. One that had run
    // into its time-out would show 11010 here.
    EXPECT_EQ(RecordedEchoes::Ended("198.51.100.2"), std::vector<std::uint32_t>{net::kErrorCancelled});
    EXPECT_EQ(RecordedEchoes::Ended("203.0.113.2"), std::vector<std::uint32_t>{net::kErrorCancelled});
}

} // namespace
} // namespace vq::test
