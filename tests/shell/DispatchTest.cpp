/*
 * Drives the application's main-thread dispatch: a test queues messages on its own thread, pumps
 * them, and checks which document, dialog, handler or log received the content. The fixture
 * registers the test thread as the main thread, so posting and delivery happen on one thread and
 * their order is fixed. Monitor replies find their document through the identifier of a
 * MonitorOwnerRecord, and the recording documents note each call with that record's number. Other
 * reports carry their target as a pointer in the message parameter. Later tests send the same
 * reply through the nested loops of a dialog, a menu and a message box, or leave messages queued
 * when the main loop ends.
 */
#include "config/CCfgOstrelix.h"
#include "displays/DeviceDoc.h"
#include "displays/NetworkDoc.h"
#include "events/ActiveTestResult.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarmReply.h"
#include "monitor/MonitorControlMessage.h"
#include "platform/classlib/Dialog.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"
#include "runtime/NotificationThreadMessage.h"
#include "events/CDlgTrace.h"
#include "shell/COstrelixApp.h"
#include "shell/ReportDoc.h"
#include "events/TraceResult.h"
#include "model/ExplorerInfo.h"
#include "model/MonitorOwnerRecord.h"
#include "model/ShellMessages.h"
#include "tests/shell/EventRecording.h"
#include "tests/shell/RecordingDisplays.h"
#include "tests/shell/ShellFixture.h"

#include <QTimer>

#include <optional>

namespace vq {
namespace {

using Call = test::RecordedCall;
using test::Recording;

// A plain top-level window for the tests to own.
HWND PlainWindow() {
    // The window class is registered on the first call only, because registering the same name
    // again would fail; later calls reuse the stored result.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "DispatchTestWindow";
        return RegisterClass(wc) != 0;
    }();
    // Gives 0 when the class could not be registered, so a caller that depends on the window has
    // to check for it.
    return registered ? CreateWindowEx(0, "DispatchTestWindow", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100,
                                       100, 0, 0, nullptr)
                      : 0;
}

class DispatchTest : public test::ShellFixture {
protected:
    // The engine globals are built before the application and outlive it; TearDown takes them
    // apart in the opposite order.
    void SetUp() override {
        ShellFixture::SetUp();
        m_Engine = std::make_unique<ScopedEngineGlobals>();
        m_App = std::make_unique<COstrelixApp>();
        m_App->RegisterMainThread();
        m_App->SetLogDoc(std::make_unique<LogDoc>());
        m_App->SetRootRecord(std::make_unique<CCfgOstrelix>());
    }
    // Pumps while the application still exists, so that messages a test left behind are dispatched
    // rather than carried into the next test.
    void TearDown() override {
        Pump();
        m_App.reset();
        m_Engine.reset();
        ShellFixture::TearDown();
    }

    // Sends a message to the main thread as another thread would.
    void Post(ThreadMessage* message) { ASSERT_TRUE(message->Send(&m_App->GetThreadObject())); }
    // Returns as soon as the queue is empty, without waiting. Messages that a handler queues
    // during the pump are taken as well.
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // The owner is the value of GetIdentifier, not the address of the record. The message is
    // handed on by sending it; the tests do not delete it.
    static ThreadMessage* SummaryUpdate(const void* owner) {
        return new MonitorSummaryUpdateMessage(new MonitorDataReply(owner, MODE_UPDATE, TimeRange()), false,
                                               true);
    }

    std::unique_ptr<ScopedEngineGlobals> m_Engine;
    // Declared after the engine globals, so plain member destruction would also release the
    // application first.
    std::unique_ptr<COstrelixApp> m_App;
};

TEST_F(DispatchTest, RepliesReachOnlyLiveDocumentsOfTheirClass) {
    Recording<DeviceDoc> device;
    Recording<CDisplayDoc> plain;
    MonitorOwnerRecord deviceOwner(&device, 7);
    MonitorOwnerRecord plainOwner(&plain, 9);
    Post(new MonitorTrendUpdateMessage(
        new MonitorDataReply(deviceOwner.GetIdentifier(), MODE_UPDATE, TimeRange()), false, true));
    // This trend update goes to a document that is not a DeviceDoc and must not arrive. The
    // initialize reply after it does, which leaves exactly one call on the plain document.
    Post(new MonitorTrendUpdateMessage(
        new MonitorDataReply(plainOwner.GetIdentifier(), MODE_UPDATE, TimeRange()), false, true));
    Post(new MonitorTrendInitializeMessage(
        new MonitorDataReply(plainOwner.GetIdentifier(), MODE_INITIALIZE, TimeRange()), false, true));
    Post(SummaryUpdate(deviceOwner.GetIdentifier()));
    Pump();
    // The 7 is the number the owner record was made with, so the comparison shows both the kind of
    // reply and the record it came through, in the order of posting.
    EXPECT_EQ(device.m_Calls, (std::vector<Call>{{"trend", 7}, {"summary", 7}}));
    EXPECT_EQ(plain.m_Calls, (std::vector<Call>{{"trend init", 9}}));

    // The document goes with its owner record after the action was installed: its reply is
    // freed unread (ASan watches).
    auto closed = std::make_unique<NetworkDoc>();
    auto closedOwner = std::make_unique<MonitorOwnerRecord>(closed.get(), 1);
    // Built now because the identifier can only be read from a live record; it is sent after the
    // record and the document are gone.
    ThreadMessage* late = SummaryUpdate(closedOwner->GetIdentifier());
    closedOwner.reset();
    closed.reset();
    Post(late);
    Pump();
    EXPECT_EQ(device.m_Calls.size(), 2u);

    // A record made where a retired one stood does not take the retired one's late replies.
    std::optional<MonitorOwnerRecord> slot(std::in_place, &device, 1);
    const void* retired = slot->GetIdentifier();
    const MonitorOwnerRecord* address = &*slot;
    // Destroys record 1 and builds record 2 in the same storage. The address check that follows
    // makes sure the case really occurs: with equal addresses, only the identifier tells the two
    // records apart.
    slot.emplace(&device, 2);
    ASSERT_EQ(&*slot, address);
    Post(SummaryUpdate(retired));
    Post(SummaryUpdate(slot->GetIdentifier()));
    Pump();
    // Two replies were posted but the count rises only from 2 to 3, and the new call carries 2.
    // The reply for record 1 was therefore dropped, not credited to its successor.
    EXPECT_EQ(device.m_Calls.back(), (Call{"summary", 2}));
    EXPECT_EQ(device.m_Calls.size(), 3u);
}

TEST_F(DispatchTest, RepliesWaitOutARestartAndEveryDisplayResets) {
    Recording<NetworkDoc> network;
    Recording<DeviceDoc> device;
    MonitorOwnerRecord owner(&network, 3);
    // Replies are blocked at once, before anything is pumped, and stay blocked until the monitor's
    // restart message has been dispatched.
    m_App->RestartMonitor();
    EXPECT_TRUE(m_App->AreRepliesBlocked());
    Post(SummaryUpdate(owner.GetIdentifier()));
    Pump();
    EXPECT_TRUE(network.m_Calls.empty());

    Post(new MonitorControlRestartMessage(false, true));
    Pump();
    EXPECT_FALSE(m_App->AreRepliesBlocked());
    EXPECT_EQ(network.m_Resets, 1);
    // The device has no owner record in this test, so the reset of a display does not depend on
    // having one.
    EXPECT_EQ(device.m_Resets, 1);
    Post(SummaryUpdate(owner.GetIdentifier()));
    Pump();
    // One call, not two: the reply posted during the restart was discarded, not held back for
    // delivery afterwards.
    EXPECT_EQ(network.m_Calls, (std::vector<Call>{{"summary", 3}}));
}

TEST_F(DispatchTest, AMisdirectedInstallIsReportedWithItsText) {
    Post(new MonitorSummaryRequestMessage(nullptr, false, true));
    QueueEntry entry;
    MSG msg;
    // The filter takes the install message alone, so the notification its handler queues is still
    // there to be examined.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_Summary_Install, WM_Summary_Install, PM_REMOVE));
    DispatchMessage(&msg);
    ASSERT_TRUE(MessageQueue::Current().Peek(entry, TargetFilter::ThreadOnly(),
                                             {WM_General_Notify, WM_General_Notify}));
    auto* notice = reinterpret_cast<NotificationThreadMessage*>(entry.lParam);
    EXPECT_EQ(notice->GetText(), "Mishandled message that should be forwarded to the monitor");
    // Nobody dispatches this notice, so the test plays the receiver: it calls Receive, then
    // Complete, and deletes the message when Complete returns true.
    ASSERT_TRUE(notice->Receive());
    if (notice->Complete()) delete notice;
}

TEST_F(DispatchTest, AlarmValuesAreTruncatedTowardZeroAndTestEventsCarryTheirSerial) {
    AlarmThresholds thresholds;
    thresholds.Add(std::make_unique<AlarmThreshold>(2.0, MODE_RISING, kLimitNotSet, MODE_UNSET));
    thresholds.Add(std::make_unique<AlarmThreshold>(-1.0, MODE_FALLING, kLimitNotSet, MODE_UNSET));
    // 2.9 passes the rising limit of 2.0 and arrives as 2. The next value, -1.5, is below the
    // falling limit of -1.0 and arrives as -1, where rounding down would give -2.
    thresholds.GetAt(0)->Update(2.9);
    thresholds.GetAt(1)->Update(-1.5);
    // A number in pointer form, not an address: the handler gets 41 back as the alarm's serial.
    const auto* serial = reinterpret_cast<const void*>(std::uintptr_t(41));
    Post(new MonitorAlarmUpdateMessage(
        new MonitorAlarmReply(serial, nullptr, thresholds, MODE_UPDATE, TimeRange()), false, true));
    // The first parameter is the serial and the second the value, so 42 and 256 arrive as {42,
    // 256, true}.
    PostThreadMessage(CurrentThreadId(), WM_ACTIVETEST_EVENT, 42, 256);
    // The messages are already queued, but the handler is looked up when they are dispatched, so
    // installing it before Pump is early enough. Suspended display updates do not hold the values
    // back either.
    auto& handler = test::RecordEventHandler(*m_App);
    m_App->SuspendDisplayUpdates();
    Pump();
    EXPECT_EQ(handler.values,
              (std::vector<test::RecordingEventHandler::AlarmValue>{{41, 2, true}, {41, -1, false}, {42, 256, true}}));
}

TEST_F(DispatchTest, WindowlessReportsGoToTheirTargetsOrAreFreed) {
    CDlgTrace open;
    // The dialog is given a real window because only a dialog with a window counts as open when
    // its reports arrive.
    open.m_hWnd = PlainWindow();
    auto closed = std::make_unique<CDlgTrace>();
    PostThreadMessage(CurrentThreadId(), WM_TRACE_HOP, WPARAM(new TraceResult{&open, "hop 1"}), 0);
    PostThreadMessage(CurrentThreadId(), WM_TRACE_FINISHED, WPARAM(new TraceResult{closed.get(), "lost"}), 0);
    // The report queued above now holds a pointer to a deleted dialog. Dispatch must look the
    // address up among the open dialogs before using it.
    closed.reset();
    PostThreadMessage(CurrentThreadId(), WM_TRACE_CANCELLED, WPARAM(new TraceResult{&open, "stop"}), 0);

    ExplorerInfo device;
    auto* result = new ActiveTestResult;
    result->m_Device = &device;
    result->m_Text = "Reply";
    result->m_TestTime = OleDateTime(2026, 12, 8, 22, 30, 0);
    result->m_RoundTrip = 12;
    result->m_Status = ActiveTestResult::kAnswered;
    PostThreadMessage(CurrentThreadId(), WM_ACTIVETEST_RESULT, WPARAM(result), 0);
    PostThreadMessage(CurrentThreadId(), WM_LOG_SYSTEM_EVENT, WPARAM(new SystemEventInfo{493, {}, "x"}), 0);
    Pump();
    // The open dialog took its reports and the closed one's was freed (the sanitizer builds see a leak
    // or a read of the deleted dialog); what the dialog shows of them is its own test's business.
    EXPECT_TRUE(CDlgTrace::HasWindow(&open));
    EXPECT_EQ(device.m_LastTestText, "Reply");
    EXPECT_EQ(device.m_LastTestRoundTrip, 12u);
    EXPECT_EQ(device.m_LastTestStatus, 2);
    EXPECT_EQ(test::SystemEventCodes(*m_App->GetLogDoc()), std::vector<int>{493});

    // Without a root record nothing is recorded, and the event is freed.
    m_App->SetRootRecord(nullptr);
    PostThreadMessage(CurrentThreadId(), WM_LOG_SYSTEM_EVENT, WPARAM(new SystemEventInfo{494, {}, ""}), 0);
    Pump();
    // Still the single 493 from before: the second event left no entry.
    EXPECT_EQ(test::SystemEventCodes(*m_App->GetLogDoc()), std::vector<int>{493});
    DestroyWindow(open.m_hWnd);
}

// A reply that arrives while a nested loop runs reaches its document there.
class NestedLoopTest : public DispatchTest {
protected:
    void SendReply() { Post(SummaryUpdate(m_Owner.GetIdentifier())); }
    // Compares the whole list, so a reply delivered twice fails just as one that never arrived.
    bool Reached() const { return m_Document.m_Calls == std::vector<Call>{{"summary", 5}}; }

    Recording<DeviceDoc> m_Document;
    // Declared after the document it points to, so it is destroyed first.
    MonitorOwnerRecord m_Owner{&m_Document, 5};
};

// Runs a callback during initialization and then ends itself through a posted message, so DoModal
// returns without a user.
class EndingDialog : public CDialog {
public:
    EndingDialog(DialogTemplate dialogTemplate, std::function<void()> onInit)
        : CDialog(std::move(dialogTemplate)), m_OnInit(std::move(onInit)) {}
    BOOL OnInitDialog() override {
        const BOOL result = CDialog::OnInitDialog();
        m_OnInit();
        // Posted after the reply, so the reply is taken first.
        PostMessage(WM_USER + 1);
        return result;
    }
    // Ending waits for the posted message because the modal loop has to run at least once to
    // deliver the reply queued before it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            EndDialog(IDOK);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void()> m_OnInit;
};

TEST_F(NestedLoopTest, AModalDialogsLoopPassesTheReply) {
    DialogTemplate t;
    t.caption = "Modal";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.rect = {20, 20, 220, 120};
    EndingDialog dialog(t, [this] { SendReply(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(Reached());
}

TEST_F(NestedLoopTest, APopupMenusLoopPassesTheReply) {
    const HWND owner = PlainWindow();
    ASSERT_TRUE(owner);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 100, "Item");
    // Nothing is pumped between here and TrackPopupMenu, so only the menu's own loop can deliver
    // the reply. The cancel message queued behind it then closes the menu.
    SendReply();
    PostMessage(owner, WM_CANCELMODE, 0, 0);
    TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
    EXPECT_TRUE(Reached());
    DestroyMenu(menu);
    DestroyWindow(owner);
}

TEST_F(NestedLoopTest, AMessageBoxsLoopPassesTheReply) {
    // Without a provider the call below opens a real box with its own loop. The previous provider
    // is put back before the results are checked.
    auto* previous = SetMessageBoxProvider(nullptr);
    SendReply();
    bool closed = false;
    // Checks from inside the box's loop and arms itself again after 1 ms until the box is active
    // and the reply has arrived. It captures itself and the locals by reference, which holds
    // because MessageBox does not return before the box is closed.
    std::function<void()> closeWhenReached = [&] {
        if (const HWND box = GetActiveWindow(); box && Reached()) {
            PostMessage(box, WM_CLOSE, 0, 0);
            closed = true;
        } else {
            QTimer::singleShot(1, closeWhenReached);
        }
    };
    QTimer::singleShot(0, closeWhenReached);
    MessageBox(0, "Waiting", "Vorquel", MB_OK);
    SetMessageBoxProvider(previous);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Reached());
}

} // namespace
} // namespace vq

namespace vq {
namespace {

TEST_F(DispatchTest, WhatIsQueuedWhenTheLoopEndsIsFreed) {
    Recording<NetworkDoc> network;
    MonitorOwnerRecord owner(&network, 1);
    // Quit is queued ahead of the other three messages, so Run ends with them undelivered and has
    // to release what they own.
    PostQuitMessage(3);
    Post(SummaryUpdate(owner.GetIdentifier()));
    PostThreadMessage(CurrentThreadId(), WM_LOG_SYSTEM_EVENT, WPARAM(new SystemEventInfo{493, {}, ""}), 0);
    PostThreadMessage(CurrentThreadId(), WM_TRACE_HOP, WPARAM(new TraceResult{nullptr, "hop"}), 0);
    // The application's exit answers 0 whatever the quit message carried.
    EXPECT_EQ(m_App->Run(), 0);
    EXPECT_TRUE(network.m_Calls.empty());
}

} // namespace
} // namespace vq
