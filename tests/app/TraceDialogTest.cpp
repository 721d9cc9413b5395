/*
 * Drives the trace window with mouse and keys over a real route of two hops, a router and a far
 * host, and checks its rows, its controls and how it ends. The fixture builds the network, enters
 * it and installs a resolver with fixed answers before a trace window opens. Traces run on worker
 * threads in real time and report through the application's messages, so the tests must keep
 * pumping while they wait. Making the far host silent gives traces that time out or stay busy long
 * enough to be cancelled.
 */
#include "events/CDlgTrace.h"
#include "events/TraceExec.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/net/FakeResolver.h"
#include "shell/ViewAdmin.h"
#include "tests/app/DesktopFixture.h"
#include "tests/events/TraceNetwork.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;
// The window names whose route it follows.
constexpr const char* kTitle = "Trace Network Device - far";

class TraceDialogTest : public DesktopAppTest {
protected:
    // The network comes first, because without it the test is skipped before a desktop is started.
    // The namespace is entered before any trace window opens, so that the workers start from
    // inside it.
    void SetUp() override {
        const std::string reason = network.Build();
        if (!reason.empty()) GTEST_SKIP() << reason;
        // Gives the router's address the name that the first row of the route is expected to show.
        resolver->AddReverse({198, 51, 100, 2}, net::HostEntry{"router.example", {}, {}});
        DesktopAppTest::SetUp();
        inside = std::make_unique<InNetworkNamespace>(network.end);
        ASSERT_TRUE(inside->Entered());
        ASSERT_TRUE(StartReplaying());
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no running desktop
        // to close.
        if (desktop && desktop->IsRunning()) {
            EXPECT_EQ(desktop->Close(), 0);
        }
        DesktopAppTest::TearDown();
        // Left last, once the desktop has been closed.
        inside.reset();
    }

    // The trace window opened for the far host, once its first trace has ended.
    CDlgTrace* Open() {
        // A trace starts with the window and may still run on return, so callers wait with Until
        // before they read a finished route. The result is null when no window has the title or it
        // is not a trace dialog.
        desktop->App().GetViewAdmin().OpenTraceDialog("203.0.113.2", "far", "far host");
        const HWND window = InProcessDesktop::FindWindowByTitle(kTitle);
        return window ? dynamic_cast<CDlgTrace*>(CWnd::FromHandlePermanent(window)) : nullptr;
    }
    // Pumps, with a little real time for the workers, until `done` holds; bounded in real time.
    template <typename Done> bool Until(Done done, std::chrono::milliseconds limit = 15s) {
        // Measured on the real clock and not on the desktop's timer clock, since the workers wait
        // for real network answers.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            // The condition is tested before the deadline, so one that already holds succeeds
            // without a wait. On a timeout the function returns without the final Idle.
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
            desktop->PumpInput();
        }
        desktop->Idle();
        return true;
    }
    static bool Enabled(const CDlgTrace& dialog, UINT id) { return IsWindowEnabled(GetDlgItem(dialog.m_hWnd, int(id))); }
    // Clicks the middle of the control as a user would: in one of 75 by 23 pixels, the point (37,
    // 11).
    void ClickControl(const CDlgTrace& dialog, UINT id) {
        const HWND control = GetDlgItem(dialog.m_hWnd, int(id));
        RECT area{};
        GetClientRect(control, &area);
        InProcessDesktop::Click(control, {area.right / 2, area.bottom / 2});
        desktop->Idle();
    }

    TraceNetwork network;
    std::shared_ptr<net::FakeResolver> resolver = std::make_shared<net::FakeResolver>();
    // Built from the resolver above, so it must stay declared after it. It lasts as long as the
    // fixture.
    net::ScopedResolver scope{resolver};
    std::unique_ptr<InNetworkNamespace> inside;
};

TEST_F(TraceDialogTest, TheRouteHopByHopThenTraceEnabledAgain) {
    CDlgTrace* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Enabled(*dialog, IDOK)) << "a trace starts as the window opens";
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
    CListCtrl& list = dialog->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "router.example");
    EXPECT_EQ(list.GetItemText(0, 1), "198.51.100.2");
    // The hop column counts from 1 and its text ends with a space, so row 0 shows "1 ".
    EXPECT_EQ(list.GetItemText(0, 5), "1 ");
    EXPECT_EQ(list.GetItemText(1, 1), "203.0.113.2");
    EXPECT_EQ(list.GetItemText(1, 5), "2 ");
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    EXPECT_FALSE(Enabled(*dialog, CDlgTrace::kCancelId));
    // The values that a newly opened window offers. The later tests start from them.
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kTargetId), "203.0.113.2");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kHopsId), "30");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kRetriesId), "3");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kTimeoutId), "3000");
    OffscreenHarness::RunUntilIdle();
    // Shows that the rows are really painted, not just stored in the list. Painting has to be
    // finished first, hence the run until idle above.
    EXPECT_GT(InProcessDesktop::DarkPixelsOfRow(list, 0), 20);
    EXPECT_GT(InProcessDesktop::DarkPixelsOfRow(list, 1), 20);
    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog->m_hWnd, "trace-dialog.png"));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "trace-dialog-main.png"));

    // The far host silent, ten hops of 100 ms: the router, then an error row per hop.
    ASSERT_TRUE(network.SetFarSilent(true));
    // Small values keep the silent trace short: nine hops of three tries at 100 ms take about 2.7
    // seconds, well within the 15 that Until allows. The window's own 30 hops and 3000 ms would
    // take minutes.
    SetWindowText(GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kHopsId)), "10");
    SetWindowText(GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kTimeoutId)), "100");
    ClickControl(*dialog, IDOK);
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
    // The new trace replaces the two rows of the old one.
    ASSERT_EQ(list.GetItemCount(), 10);
    EXPECT_EQ(list.GetItemText(0, 1), "198.51.100.2");
    for (int row = 1; row < 10; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), "Error") << row;
        EXPECT_EQ(list.GetItemText(row, 1), "");
        // The three time columns joined together: one star for each try that got no answer.
        EXPECT_EQ(list.GetItemText(row, 2) + list.GetItemText(row, 3) + list.GetItemText(row, 4), "***");
        EXPECT_EQ(list.GetItemText(row, 5), std::to_string(row + 1) + " ");
    }
    ClickControl(*dialog, IDCANCEL);
}

TEST_F(TraceDialogTest, AnUnknownNameGivesTheSingleErrorRow) {
    desktop->App().GetViewAdmin().OpenTraceDialog("nosuch.example", "far", "");
    auto* dialog = dynamic_cast<CDlgTrace*>(CWnd::FromHandlePermanent(InProcessDesktop::FindWindowByTitle(kTitle)));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
    // A failed start ends the trace by itself with one row and leaves the start button ready for
    // another try.
    ASSERT_EQ(dialog->GetList().GetItemCount(), 1);
    EXPECT_EQ(dialog->GetList().GetItemText(0, 0), "Error initializing trace function.");
    EXPECT_TRUE(Enabled(*dialog, IDOK));
}

TEST_F(TraceDialogTest, CancelAndCloseByMouseEndTheTraceAtOnce) {
    ASSERT_TRUE(network.SetFarSilent(true));
    CDlgTrace* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CListCtrl& list = dialog->GetList();
    ClickControl(*dialog, CDlgTrace::kCancelId);
    desktop->Idle();
    // Checked without Until: cancelling must take effect at once and not when the worker gets
    // round to ending.
    EXPECT_FALSE(dialog->IsTracing());
    // With a minute per probe, waiting out the probe could not be mistaken for a prompt cancel.
    SetWindowText(GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kTimeoutId)), "60000");
    ClickControl(*dialog, IDOK);
    // The one row is the router's. Once it is there, the worker is held up at the silent second
    // hop.
    ASSERT_TRUE(Until([&] { return list.GetItemCount() == 1; }));
    // The second hop's probe waits up to a minute for the silent host.
    ClickControl(*dialog, CDlgTrace::kCancelId);
    desktop->Idle();
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    EXPECT_FALSE(Enabled(*dialog, CDlgTrace::kCancelId));
    // A trace started at once keeps its worker when the cancelled one's last report comes in.
    ClickControl(*dialog, IDOK);
    ASSERT_TRUE(dialog->IsTracing());
    ASSERT_TRUE(Until([&] { return list.GetItemCount() == 1; }));
    // The condition never holds, so this simply pumps for half a second, giving the cancelled
    // worker's late report time to arrive.
    Until([] { return false; }, 500ms);
    EXPECT_TRUE(dialog->IsTracing());
    EXPECT_FALSE(Enabled(*dialog, IDOK));
    EXPECT_TRUE(Enabled(*dialog, CDlgTrace::kCancelId));
    EXPECT_EQ(list.GetItemCount(), 1);

    // "Close" mid-trace: window and dialog gone at once, the worker ends.
    ClickControl(*dialog, IDCANCEL);
    desktop->Idle();
    // The pointer serves just for the lookup here. The dialog is gone and must not be used through
    // it.
    EXPECT_FALSE(CDlgTrace::HasWindow(dialog));
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(kTitle), HWND(0));
    const auto closed = std::chrono::steady_clock::now();
    TraceExec::CancelAndJoinAll();
    // Far below the 60 seconds of the probe's timeout, so the join cannot have waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 3s);
    // Its last report reaches the application and is freed there (LeakSanitizer).
    Until([] { return false; }, 200ms);
}

// The text goes with the press alone, so one stroke types a character once.
void Stroke(int qtKey, const std::string& text) {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, QString::fromStdString(text), true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
}

void TypeNumber(const std::string& digits) {
    // Takes the digits 0 to 9: '7' becomes Qt::Key_0 + 7 with the text "7".
    for (const char c : digits)
        Stroke(Qt::Key_0 + (c - '0'), std::string(1, c));
}

TEST_F(TraceDialogTest, SpinsClampByMouseKeysAndTypedValues) {
    CDlgTrace* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
    const HWND hops = GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kHopsId));
    const HWND timeout = GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kTimeoutId));

    // Down in the edit of "Hops:" steps 30 to 29.
    SetFocus(hops);
    Stroke(Qt::Key_Down, "");
    desktop->Idle();
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kHopsId), "29");

    // At 50 its up arrow leaves 50.
    SetWindowText(hops, "50");
    const HWND spin = GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kHopsSpinId));
    RECT arrows{};
    GetClientRect(spin, &arrows);
    // A quarter of the way down lies in the upper arrow: with a height of 20, y is 5.
    InProcessDesktop::Click(spin, {arrows.right / 2, arrows.bottom / 4});
    desktop->Idle();
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kHopsId), "50");

    // Typed values out of range read back clamped when the next trace starts.
    SetFocus(hops);
    // Selects the old text so that typing replaces it. Otherwise the digits would be added to the
    // 50.
    SendMessage(hops, EM_SETSEL, 0, -1);
    TypeNumber("70");
    desktop->Idle();
    SetFocus(timeout);
    SendMessage(timeout, EM_SETSEL, 0, -1);
    TypeNumber("70000");
    desktop->Idle();
    // The edit keeps the typed value as it is until a trace starts. Then 70 hops become 50 and
    // 70000 ms become 60000.
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kTimeoutId), "70000");
    ClickControl(*dialog, IDOK);
    desktop->Idle();
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kHopsId), "50");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, CDlgTrace::kTimeoutId), "60000");
    // Lets the trace end before TearDown closes the desktop.
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
}

// F1 with the focus in one of the dialog's edits opens the dialog's own help page, which the help
// folder beside the program has.
TEST_F(TraceDialogTest, F1AsksForTheDialogsHelpPage) {
    CDlgTrace* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Until([&] { return !dialog->IsTracing(); }));
    TempDir program;
    std::filesystem::create_directory(program.File("help"));
    // The page is created in a folder of the test's own, so the result does not depend on an
    // installed help folder.
    WriteFile(program.File("help/topic-18.html"), "<html></html>");
    const std::string installed = desktop->App().GetProgramFolder();
    desktop->App().SetProgramFolder(program.Path().string());
    std::vector<std::string> opened;
    // Records the page instead of opening it. The function refers to a local list, so it is taken
    // out again before the test ends.
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });

    SetFocus(GetDlgItem(dialog->m_hWnd, int(CDlgTrace::kRetriesId)));
    Stroke(Qt::Key_F1, "");
    desktop->Idle();
    desktop->App().SetHelpOpener({});
    desktop->App().SetProgramFolder(installed);
    // One key press must ask for the page exactly once.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], program.File("help/topic-18.html"));
    // Asking for help must leave the trace window open.
    EXPECT_TRUE(IsWindow(dialog->m_hWnd));
}

} // namespace
} // namespace vq::test
