/*
 * Exercises the window layer's message traffic: the order in which sent, posted, paint and timer
 * messages arrive, how windows die, how sends cross threads, and how Qt input turns into mouse,
 * key, wheel, focus and hook messages. Typically a test installs hook to see or answer messages as
 * they are handled, causes something, runs the loop until idle and compares what was logged or
 * recorded in seen. Tests that depend on timers or double clicks move the fixture's clock by hand
 * instead of waiting. The tests with worker threads share results through atomics, or read them
 * after joining.
 */
#include "WindowFixture.h"
#include "platform/gui/Hooks.h"
#include "platform/gui/WindowRecord.h"
#include "platform/gui/WindowWidget.h"
#include "platform/thread/ThreadId.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace vq {
namespace {

using test::WindowTest;

// Message numbers private to these tests. Y, defined further down, has to stay distinct from them,
// since one hook may see several of these.
constexpr UINT X = WM_USER + 1;
constexpr UINT A = WM_USER + 2;
constexpr UINT B = WM_USER + 3;

TEST_F(WindowTest, PostedComeBeforePaintingAndPaintingBeforeOneTimerTick) {
    const HWND w = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    OffscreenHarness::RunUntilIdle();
    std::vector<std::string> log;
    // Everything is set going inside one handler, so the log shows priority and not the order of
    // the requests: the timer is set and the window invalidated before B is sent, yet B runs at
    // once, nested between "X begins" and "X ends". The posted A waits for the loop, then comes
    // the paint, then the timer.
    hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == X) {
            log.push_back("X begins");
            PostMessage(h, A, 0, 0);
            SetTimer(h, 7, 10, nullptr);
            InvalidateRect(h, nullptr, TRUE);
            SendMessage(h, B, 0, 0);
            log.push_back("X ends");
        } else if (m == A) {
            log.push_back("A");
        } else if (m == B) {
            log.push_back("B");
        } else if (m == WM_PAINT) {
            log.push_back("WM_PAINT");
        } else if (m == WM_TIMER) {
            log.push_back("WM_TIMER");
        }
        return false;
    };
    SendMessage(w, X, 0, 0);
    // 25 ms covers two periods of the 10 ms timer, yet one WM_TIMER is expected: ticks that were
    // missed are merged, not queued up.
    clock.AdvanceMilliseconds(25);
    OffscreenHarness::RunUntilIdle();
    const std::vector<std::string> expected{"X begins", "B", "X ends", "A", "WM_PAINT", "WM_TIMER"};
    EXPECT_EQ(log, expected);
    KillTimer(w, 7);
}

TEST_F(WindowTest, WindowlessTimersGetFreshIdsAndTheirProcedureSeesItsOwn) {
    // A TIMERPROC is a plain function pointer, so the lambda cannot capture and the list has to be
    // static. It outlives the test, hence the clear before use.
    static std::vector<std::uintptr_t> fired;
    fired.clear();
    const TIMERPROC proc = [](HWND window, UINT message, std::uintptr_t id, DWORD) {
        EXPECT_EQ(window, HWND{});
        EXPECT_EQ(message, UINT(WM_TIMER));
        fired.push_back(id);
    };
    // Both calls ask for id 5 without a window. The layer picks its own id each time, so the
    // returned value is the one to keep for KillTimer.
    const std::uintptr_t first = SetTimer(0, 5, 10, proc);
    const std::uintptr_t second = SetTimer(0, 5, 10, proc);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first) << "the id asked for is ignored";
    clock.AdvanceMilliseconds(15);
    OffscreenHarness::RunUntilIdle();
    // Both timers fall due together, and their order is not part of the check, so the ids are
    // sorted and compared with the smaller one first.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<std::uintptr_t>{std::min(first, second), std::max(first, second)}));

    EXPECT_TRUE(KillTimer(0, first));
    fired.clear();
    // A further 15 ms is enough for the 10 ms timer that is left to fire once more; the killed one
    // must not show up.
    clock.AdvanceMilliseconds(15);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(fired, (std::vector<std::uintptr_t>{second}));
    KillTimer(0, second);
}

TEST_F(WindowTest, WorkerPostWakesTheGuiThreadInQtsLoop) {
    const HWND w = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    QEventLoop loop;
    // The exit code tells the two endings apart: 0 when the post from the worker is handled, 1
    // when the guard timer runs out. loop.exec() is Qt's own loop, so the post itself has to wake
    // it.
    hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == A) loop.exit(0);
        return false;
    };
    // A guard only: the post must end the loop long before it fires.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    std::thread worker([w] { PostMessage(w, A, 0, 0); });
    EXPECT_EQ(loop.exec(), 0);
    worker.join();
}

TEST_F(WindowTest, PostToADestroyedWindowIsDropped) {
    const HWND w = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    // The window is alive at this point, so the post is accepted; destroying the window must then
    // throw the waiting message away. The later post is refused outright.
    EXPECT_TRUE(PostMessage(w, A, 0, 0));
    DestroyWindow(w);
    EXPECT_FALSE(PostMessage(w, A, 0, 0));
    // The destruction sent messages of its own, so they are cleared to leave only what the loop
    // might still deliver.
    seen.clear();
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowTest, AContextHelpIdIsKeptPerWindow) {
    const HWND parent = Make("Spy", WS_POPUP, {0, 0, 50, 50});
    const HWND child = Make("Spy", WS_CHILD, {0, 0, 10, 10}, parent);
    EXPECT_EQ(GetWindowContextHelpId(child), 0u);
    // 0x20051 does not fit in 16 bits, so reading it back also shows that the id is kept in full.
    EXPECT_TRUE(SetWindowContextHelpId(child, 0x20051));
    EXPECT_EQ(GetWindowContextHelpId(child), 0x20051u);
    EXPECT_EQ(GetWindowContextHelpId(parent), 0u);
    DestroyWindow(parent);
    // The child went with its parent, so setting an id fails and reading one gives 0, the same
    // answer as for a window that never had an id.
    EXPECT_FALSE(SetWindowContextHelpId(child, 7));
    EXPECT_EQ(GetWindowContextHelpId(child), 0u);
}

TEST_F(WindowTest, DestroyOrderAndASecondDestroyOfADyingWindow) {
    const HWND parent = Make("Spy", WS_POPUP, {0, 0, 50, 50});
    const HWND child = Make("Spy", WS_CHILD, {0, 0, 10, 10}, parent);
    // Starts as TRUE so that the FALSE expected below can only come from the nested call; were the
    // hook never reached, the test would fail.
    BOOL second = TRUE;
    hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == child && m == WM_DESTROY) second = DestroyWindow(parent);
        return false;
    };
    seen.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(second);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& s : seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.window, s.message);
    // WM_DESTROY travels from the parent down, WM_NCDESTROY from the child up. The parent's
    // entries appear once, so the nested destroy started no second round.
    const std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, OwnedWindowsGoBeforeTheirOwnerAndWithTheWindowTheyWereGivenAsOwner) {
    // The tree under test: owner has the child and owns tip, tip owns tipOfTip, and child is named
    // as the owner of childsTip. unowned stands apart and must survive both destructions.
    const HWND owner = Make("Spy", WS_POPUP, {0, 0, 50, 50});
    const HWND child = Make("Spy", WS_CHILD, {0, 0, 10, 10}, owner);
    const HWND tip = Make("Spy", WS_POPUP, {60, 0, 70, 10}, owner);
    const HWND tipOfTip = Make("Spy", WS_POPUP, {80, 0, 90, 10}, tip);
    const HWND childsTip = Make("Spy", WS_POPUP, {100, 0, 110, 10}, child);
    const HWND unowned = Make("Spy", WS_POPUP, {120, 0, 130, 10});
    EXPECT_EQ(GetWindow(tip, GW_OWNER), owner);

    // A window owned by a child goes with that child and leaves the rest.
    DestroyWindow(child);
    EXPECT_FALSE(IsWindow(childsTip));
    EXPECT_TRUE(IsWindow(owner));
    EXPECT_TRUE(IsWindow(tip));

    BOOL ownerAgain = TRUE;
    hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == tipOfTip && m == WM_DESTROY) ownerAgain = DestroyWindow(owner);
        return false;
    };
    seen.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_FALSE(ownerAgain);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& s : seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.window, s.message);
    // Unlike a child, an owned window is finished completely, WM_NCDESTROY included, before its
    // owner hears WM_DESTROY. This applies at each level, so the deepest one goes first.
    const std::vector<std::pair<HWND, UINT>> expected{{tipOfTip, WM_DESTROY}, {tipOfTip, WM_NCDESTROY},
                                                      {tip, WM_DESTROY},      {tip, WM_NCDESTROY},
                                                      {owner, WM_DESTROY},    {owner, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_FALSE(IsWindow(tipOfTip));
    EXPECT_TRUE(IsWindow(unowned));
}

TEST_F(WindowTest, WindowDestroyedInItsOwnHandlerLivesUntilTheHandlerReturns) {
    const HWND w = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    bool ranOn = false;
    hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == X) {
            DestroyWindow(h);
            // Once DestroyWindow returns, the handle already counts as dead and its data reads as
            // 0, although the window's own handler is still on the stack and has to be able to run
            // to its end.
            ranOn = !IsWindow(h) && GetWindowLongPtr(h, GWLP_USERDATA) == 0;
        }
        return false;
    };
    SendMessage(w, X, 0, 0);
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(SendMessage(w, X, 0, 0), 0);
}

// A window owned by a worker thread; its handler answers Y with 7 and notes where it ran.
struct WorkerWindow {
    // Written on the worker thread and read on the test's thread, hence atomic. They are static
    // because a window procedure has no object to reach them through, so a test resets the one it
    // checks.
    static inline std::atomic<ThreadId> ranOn{0};
    static inline std::atomic<int> calls{0};

    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The number is written out because Y is declared after this struct; the two must stay
        // equal, or sends of Y would fall through to DefWindowProc and never answer 7.
        if (m != WM_USER + 9) return DefWindowProc(w, m, wp, lp);
        ranOn = CurrentThreadId();
        ++calls;
        return 7;
    }
    // The thread that calls this owns the window and is the one that has to run its handler, so it
    // must be called on the worker and not on the test's thread.
    static HWND Create() {
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "Worker";
        RegisterClass(wc);
        return CreateWindowEx(0, "Worker", "", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr);
    }
};
constexpr UINT Y = WM_USER + 9;

TEST_F(WindowTest, ASendAcrossThreadsRunsOnTheOwnerWhileTheSenderHandlesWhatIsSentBack) {
    const HWND g = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    WorkerWindow::ranOn = 0;
    ThreadId gRanOn = 0;
    // The GUI window's handler sends to the worker's window while the worker waits for it.
    hook = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& result) {
        if (m != X) return false;
        gRanOn = CurrentThreadId();
        result = SendMessage(HWND(lp), Y, 0, 0) + 1;
        return true;
    };
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    std::atomic<LRESULT> answer{0};
    ThreadId workerId = 0;
    std::thread worker([&] {
        workerId = CurrentThreadId();
        const HWND k = WorkerWindow::Create();
        answer = SendMessage(g, X, 0, LPARAM(k));
        // The window is destroyed on the thread that created it, and after the answer has come
        // back, as the handler for X still needs the window.
        DestroyWindow(k);
        // The exit is queued so that it runs on the thread of the loop object rather than on the
        // worker.
        QMetaObject::invokeMethod(
            &loop, [&] { loop.exit(0); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(loop.exec(), 0);
    worker.join();
    EXPECT_EQ(answer, 8);
    // gRanOn and workerId are plain variables: the first is written on this same thread, the
    // second is read after join(), so neither needs to be atomic.
    EXPECT_EQ(gRanOn, CurrentThreadId());
    EXPECT_EQ(WorkerWindow::ranOn, workerId);
}

TEST_F(WindowTest, ASendToAThreadThatEndsWithoutTakingItAnswers0) {
    std::atomic<HWND> k{0};
    std::atomic<bool> release{false};
    WorkerWindow::calls = 0;
    std::thread worker([&] {
        k = WorkerWindow::Create();
        // Never looks at its messages, then ends with its window.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The handle is published through the atomic k, so a value other than 0 means that the window
    // exists and may be sent to.
    while (!k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This thread is about to block in SendMessage, so a third thread has to let the worker go.
    // The 50 ms make it likely that the send is already waiting when the worker ends.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    EXPECT_EQ(SendMessage(k, Y, 0, 0), 0);
    worker.join();
    releaser.join();
    // The 0 came from the thread's end and not from the handler, which never ran.
    EXPECT_EQ(WorkerWindow::calls, 0);
    EXPECT_FALSE(IsWindow(k));
    // The same send again, now to a window that is gone, answers 0 without any thread to wait for.
    EXPECT_EQ(SendMessage(k, Y, 0, 0), 0);
}

// A popup of 200 by 100 at the screen's origin with two children side by side, a and b. The points
// used below follow from that: {20, 20} lies in a, {120, 20} in b, and {80, 80} in the popup but
// in neither child. The strip below y 60 is free for windows that a test adds itself.
class InputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
        a = Make("Spy", WS_CHILD | WS_VISIBLE, {10, 10, 60, 60}, top, 0, 1);
        b = Make("Spy", WS_CHILD | WS_VISIBLE, {100, 10, 150, 60}, top, 0, 2);
        OffscreenHarness::RunUntilIdle();
        seen.clear();
    }

    // Moves are included, so a stray WM_MOUSEMOVE breaks a comparison that expects buttons alone.
    std::vector<UINT> Buttons(HWND w) {
        return MessagesOf(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE});
    }

    HWND top = 0;
    HWND a = 0;
    HWND b = 0;
};

TEST_F(InputTest, PrePostedGestureFollowsTheCaptureItsPressSet) {
    // Press, move and release are all queued before the first is handled. The receiver therefore
    // has to be chosen when an event is taken from the queue, after the press has set the capture;
    // chosen earlier, the release at {120, 20} would go to b.
    hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == a && m == WM_LBUTTONDOWN) SetCapture(a);
        if (h == a && m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::MouseMove({180, 90}, Qt::LeftButton);
    OffscreenHarness::MouseRelease({120, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Buttons(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_TRUE(Buttons(b).empty());
    // Captured input outside the window still comes in client coordinates.
    for (const auto& s : seen) {
        if (s.window == a && s.message == WM_MOUSEMOVE) {
            // a starts at {10, 10}, so the move to {180, 90} arrives as 180 - 10 = 170 and 90 - 10
            // = 80, beyond its 50 by 50 client area.
            EXPECT_EQ(GET_X_LPARAM(s.lParam), 170);
            EXPECT_EQ(GET_Y_LPARAM(s.lParam), 80);
        }
    }
}

TEST_F(InputTest, WithoutCaptureTheReleaseGoesToTheWindowUnderThePoint) {
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::MouseRelease({120, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Buttons(a), (std::vector<UINT>{WM_LBUTTONDOWN}));
    EXPECT_EQ(Buttons(b), (std::vector<UINT>{WM_LBUTTONUP}));
}

TEST_F(InputTest, CaptureChangesAreAnnounced) {
    SetCapture(a);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), HWND(0));
    std::vector<std::pair<HWND, LPARAM>> changes;
    for (const auto& s : seen)
        if (s.message == WM_CAPTURECHANGED) changes.emplace_back(s.window, s.lParam);
    // The window that loses the capture is told, with the new holder in lParam: b when it was
    // taken over, 0 when it was released.
    EXPECT_EQ(changes, (std::vector<std::pair<HWND, LPARAM>>{{a, LPARAM(b)}, {b, 0}}));

    SetCapture(a);
    // Destroying the holder has to give the capture up, or it would be left with a dead handle.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), HWND(0));
}

// A long run of posted messages (a flood's hosts, each announced) does not keep a key waiting
// behind it: Qt reads its input once in a while, and that input goes before what was posted
// earlier. Each posted message here takes a millisecond of the test's clock.
TEST_F(InputTest, AKeyPressedDuringALongRunOfPostedMessagesGoesWithinATurn) {
    SetFocus(a);
    QObject* widget = FindWindowRecord(a)->widget.data();
    constexpr int kPosted = 400;
    constexpr int kPressedAt = 10;
    int handled = 0;
    int keyAt = -1;
    // handled counts the posted messages taken so far and serves as the test's measure of time.
    // The key press and release go into Qt's queue during the tenth message, with 390 still
    // waiting, and keyAt notes the count when WM_KEYDOWN arrives.
    hook = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (h == a && m == X) {
            ++handled;
            clock.AdvanceMilliseconds(1);
            if (handled == kPressedAt) {
                QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "f"));
                QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F, Qt::NoModifier, "f"));
            }
        }
        if (h == a && m == WM_KEYDOWN && w == 'F' && keyAt < 0) keyAt = handled;
        return false;
    };
    for (int i = 0; i < kPosted; ++i)
        PostMessage(a, X, 0, 0);
    MSG msg;
    // The loop is pumped by hand with GetMessage, as a program would do it, and stops once all 400
    // have been handled.
    while (handled < kPosted && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    OffscreenHarness::RunUntilIdle();
    EXPECT_GE(keyAt, kPressedAt);
    // At a millisecond a message, the key may wait for at most 52 of them, so it must arrive by
    // the 62nd. Behind the whole run it would arrive at 400. If it never came, keyAt would still
    // be -1 and fail the check above.
    EXPECT_LE(keyAt, kPressedAt + 52) << "the key waited for the messages posted before it";
    // The sign bit of GetKeyState means that the key is down, so a value of 0 or more shows that
    // the release got through as well.
    EXPECT_GE(GetKeyState('F'), 0);
}

TEST_F(InputTest, ShiftAGivesKeysThenCharacterWithShiftDown) {
    SetFocus(a);
    std::int16_t shiftInChar = 0;
    hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The key state is read inside the handler because it belongs to the moment of the
        // message; after the loop Shift is up again, as the last check shows.
        if (m == WM_CHAR) shiftInChar = GetKeyState(VK_SHIFT);
        return false;
    };
    seen.clear();
    OffscreenHarness::Key(Qt::Key_Shift, Qt::ShiftModifier, "", true);
    OffscreenHarness::Key(Qt::Key_A, Qt::ShiftModifier, "A", true);
    OffscreenHarness::Key(Qt::Key_A, Qt::ShiftModifier, "A", false);
    OffscreenHarness::Key(Qt::Key_Shift, Qt::NoModifier, "", false);
    OffscreenHarness::RunUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> keys;
    // WM_KEYUP lies between WM_KEYDOWN and WM_CHAR, so the range covers all three. Shift carries
    // no text and so yields no WM_CHAR.
    for (const auto& s : seen)
        if (s.window == a && s.message >= WM_KEYDOWN && s.message <= WM_CHAR)
            keys.emplace_back(s.message, s.wParam);
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT}};
    EXPECT_EQ(keys, expected);
    EXPECT_LT(shiftInChar, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, KeypadKeysHaveTheirOwnCodes) {
    SetFocus(a);
    seen.clear();
    // Qt uses Key_Plus for both keys; KeypadModifier alone tells them apart, giving VK_ADD with it
    // and VK_OEM_PLUS without.
    OffscreenHarness::Key(Qt::Key_Plus, Qt::KeypadModifier, "+", true);
    OffscreenHarness::Key(Qt::Key_Plus, Qt::NoModifier, "+", true);
    OffscreenHarness::RunUntilIdle();
    std::vector<WPARAM> codes;
    for (const auto& s : seen)
        if (s.message == WM_KEYDOWN) codes.push_back(s.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{VK_ADD, VK_OEM_PLUS}));
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
    // Both classes get the same two clicks. The plain class sees the second press as another
    // WM_LBUTTONDOWN, while "SpyDbl" gets WM_LBUTTONDBLCLK in its place and not in addition.
    for (const auto& [cls, second] :
         {std::pair{"Spy", WM_LBUTTONDOWN}, std::pair{"SpyDbl", WM_LBUTTONDBLCLK}}) {
        SCOPED_TRACE(cls);
        const HWND w = Make(cls, WS_CHILD | WS_VISIBLE, {10, 70, 40, 95}, top);
        seen.clear();
        OffscreenHarness::MousePress({20, 80});
        OffscreenHarness::MouseRelease({20, 80});
        // 100 ms keeps the second press within the double-click time. The full second at the end
        // of the turn keeps the next class's first press from pairing with the last one here, as
        // it falls on the same point.
        clock.AdvanceMilliseconds(100);
        OffscreenHarness::MousePress({20, 80});
        OffscreenHarness::MouseRelease({20, 80});
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(MessagesOf(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                  (std::vector<UINT>{WM_LBUTTONDOWN, second}));
        DestroyWindow(w);
        clock.AdvanceMilliseconds(1000);
    }
}

TEST_F(InputTest, FocusMovesWithKillBeforeSet) {
    SetFocus(a);
    seen.clear();
    EXPECT_EQ(SetFocus(b), a);
    std::vector<std::tuple<HWND, UINT, WPARAM>> focus;
    for (const auto& s : seen)
        if (s.message == WM_KILLFOCUS || s.message == WM_SETFOCUS)
            focus.emplace_back(s.window, s.message, s.wParam);
    // wParam names the other window: WM_KILLFOCUS says who gets the focus, WM_SETFOCUS who had it.
    const std::vector<std::tuple<HWND, UINT, WPARAM>> expected{{a, WM_KILLFOCUS, b}, {b, WM_SETFOCUS, a}};
    EXPECT_EQ(focus, expected);
}

TEST_F(InputTest, SiblingOrderIsCreationOrderAndRestacks) {
    // A new child joins at the end of the sibling list, so the order is a, b, c until the restack
    // turns it into a, c, b.
    const HWND c = Make("Spy", WS_CHILD, {0, 0, 5, 5}, top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), HWND(0));
    // Directly after a window means next in tab order.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
}

TEST_F(InputTest, WheelGoesToTheFocusWindowInUnitsOf120) {
    SetFocus(b);
    seen.clear();
    // The pointer is over a while the focus is on b, which shows that the position does not choose
    // the receiver.
    OffscreenHarness::Wheel({20, 20}, -120);
    OffscreenHarness::RunUntilIdle();
    const auto wheel = MessagesOf(b, {WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 1u);
    for (const auto& s : seen) {
        if (s.message == WM_MOUSEWHEEL) {
            // HIWORD is unsigned and would give 65416 for -120, so it is cast back to a signed
            // 16-bit value.
            EXPECT_EQ(std::int16_t(HIWORD(s.wParam)), -120);
        }
    }
}

TEST_F(InputTest, AWheelAChildLeavesToDefaultHandlingGoesUpToItsParent) {
    // Placed at {15, 15, 30, 30} on the screen, so the wheel at {20, 20} is over it, and two
    // levels deep, so the message has both a and top to climb through.
    const HWND inner = Make("Spy", WS_CHILD | WS_VISIBLE, {5, 5, 20, 20}, a);
    OffscreenHarness::RunUntilIdle();
    for (const bool innerTakesIt : {false, true}) {
        SCOPED_TRACE(innerTakesIt);
        hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            return h == inner && m == WM_MOUSEWHEEL && innerTakesIt;
        };
        SetFocus(inner);
        seen.clear();
        OffscreenHarness::Wheel({20, 20}, 240);
        OffscreenHarness::RunUntilIdle();
        std::vector<HWND> reached;
        for (const auto& s : seen)
            if (s.message == WM_MOUSEWHEEL) {
                reached.push_back(s.window);
                EXPECT_EQ(std::int16_t(HIWORD(s.wParam)), 240);
                // The point stays in screen coordinates on the way up; it is not converted for
                // each window. The 240 also arrives whole and is not split into two steps of 120.
                EXPECT_EQ(s.lParam, MAKELPARAM(20, 20));
            }
        const std::vector<HWND> expected =
            innerTakesIt ? std::vector<HWND>{inner} : std::vector<HWND>{inner, a, top};
        EXPECT_EQ(reached, expected);
    }
}

TEST_F(InputTest, APressInAnInactiveWindowAsksTheParentFirstThenChoosesTheCursor) {
    const HWND other = Make("Spy", WS_POPUP | WS_VISIBLE, {300, 0, 340, 40});
    OffscreenHarness::RunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other);
    // What top answers to WM_MOUSEACTIVATE, and the two effects that follow from it separately:
    // whether top becomes active and whether the press is delivered. An answer of 0 means that the
    // hook stays out and default handling decides.
    struct Case {
        LRESULT parentAnswer;
        bool activates;
        bool pressArrives;
    };
    for (const Case c : {Case{0, true, true}, Case{MA_NOACTIVATE, false, true},
                         Case{MA_ACTIVATEANDEAT, true, false}, Case{MA_NOACTIVATEANDEAT, false, false}}) {
        SCOPED_TRACE(c.parentAnswer);
        // Activation may have moved to top in the case before, and an active top would change what
        // is asked, so each case starts from the other window again.
        SetActiveWindow(other);
        hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
            if (h != top || m != WM_MOUSEACTIVATE || !c.parentAnswer) return false;
            result = c.parentAnswer;
            return true;
        };
        seen.clear();
        OffscreenHarness::MousePress({20, 20});
        OffscreenHarness::MouseRelease({20, 20});
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(GetActiveWindow(), c.activates ? top : other);
        // a is asked first, and its default handling passes the question to top. An eaten press
        // leaves out its WM_SETCURSOR as well, but the release arrives in all four cases with a
        // WM_SETCURSOR of its own.
        std::vector<UINT> expected{WM_MOUSEACTIVATE};
        if (c.pressArrives) expected.insert(expected.end(), {WM_SETCURSOR, WM_LBUTTONDOWN});
        expected.insert(expected.end(), {WM_SETCURSOR, WM_LBUTTONUP});
        EXPECT_EQ(MessagesOf(a, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}), expected);
        for (const auto& s : seen)
            if (s.window == top && s.message == WM_MOUSEACTIVATE) {
                EXPECT_EQ(HWND(s.wParam), top);
                EXPECT_EQ(s.lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
            }
    }
    // The active window itself is not asked; a child of it is, since a child is never the active
    // window (a view takes its frame's activation that way).
    hook = nullptr;
    SetActiveWindow(top);
    seen.clear();
    OffscreenHarness::MousePress({80, 80});
    OffscreenHarness::MouseRelease({80, 80});
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(MessagesOf(top, {WM_MOUSEACTIVATE}).empty());
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::MouseRelease({20, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(MessagesOf(a, {WM_MOUSEACTIVATE}).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(InputTest, TheCursorIsChosenByTheParentOrTheClassAndNotUnderCapture) {
    WNDCLASS wc;
    wc.lpfnWndProc = SpyProc;
    wc.hCursor = LoadCursor(IDC_IBEAM);
    wc.lpszClassName = "SpyBeam";
    RegisterClass(wc);
    const HWND beam = Make("SpyBeam", WS_CHILD | WS_VISIBLE, {10, 70, 40, 95}, top);
    // Cleared first so that the I-beam found afterwards must have been set by the move.
    SetCursor(nullptr);
    OffscreenHarness::MouseMove({20, 80});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_IBEAM));

    bool parentDecides = true;
    // Default handling in beam offers WM_SETCURSOR to the parent before using the class cursor,
    // and a TRUE answer ends it there. wParam still names beam, the window under the pointer, and
    // not top.
    hook = [&](HWND h, UINT m, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (h != top || m != WM_SETCURSOR || !parentDecides) return false;
        EXPECT_EQ(HWND(wParam), beam);
        EXPECT_EQ(lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        SetCursor(LoadCursor(IDC_CROSS));
        result = TRUE;
        return true;
    };
    OffscreenHarness::MouseMove({21, 80});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_CROSS));

    parentDecides = false;
    // The pointer is still over beam, but a holds the capture: a gets the move, and neither window
    // is asked for a cursor.
    SetCapture(a);
    seen.clear();
    OffscreenHarness::MouseMove({22, 80});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(MessagesOf(a, {WM_SETCURSOR, WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSEMOVE});
    EXPECT_TRUE(MessagesOf(beam, {WM_SETCURSOR}).empty());
    ReleaseCapture();
}

TEST_F(WindowTest, PositionChangesCanBeAdjustedAndTheirDefaultHandlingMovesAndSizes) {
    const HWND w = Make("Spy", WS_POPUP, {0, 0, 50, 50});
    bool swallowChanged = false;
    std::vector<UINT> changedFlags;
    hook = [&](HWND, UINT m, WPARAM, LPARAM lParam, LRESULT&) {
        // The cast is made for every message, but lParam points to a WINDOWPOS only in the two
        // handled here, so pos must not be read outside those conditions.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (m == WM_WINDOWPOSCHANGING) pos->cx = std::max(pos->cx, 30);
        if (m == WM_WINDOWPOSCHANGED) changedFlags.push_back(pos->flags & (SWP_NOMOVE | SWP_NOSIZE));
        return m == WM_WINDOWPOSCHANGED && swallowChanged;
    };
    seen.clear();
    // The width of 10 asked for is raised to 30 by the hook before it takes effect, while the
    // height of 20 stands. SWP_NOMOVE holds the position, so WM_SIZE comes without WM_MOVE.
    SetWindowPos(w, 0, 0, 0, 10, 20, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{0, 0, 30, 20}));
    EXPECT_EQ(MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));

    seen.clear();
    // The size is already 30 by 20, so the layer itself marks the change with SWP_NOSIZE, although
    // MoveWindow passes no such flag, and WM_MOVE comes alone.
    MoveWindow(w, 5, 5, 30, 20, TRUE);
    EXPECT_EQ(MessagesOf(w, {WM_SIZE, WM_MOVE}), std::vector<UINT>{WM_MOVE});

    // WM_SIZE and WM_MOVE are produced by the default handling of WM_WINDOWPOSCHANGED, so a window
    // that keeps that message to itself gets neither, even though both place and size change.
    swallowChanged = true;
    seen.clear();
    MoveWindow(w, 6, 6, 40, 40, TRUE);
    EXPECT_TRUE(MessagesOf(w, {WM_SIZE, WM_MOVE}).empty());
    EXPECT_EQ(changedFlags, (std::vector<UINT>{SWP_NOMOVE, SWP_NOSIZE, 0}));
}

// Hook procedures are plain functions without captures, so the log and the handles they pass to
// CallNextHookEx live at namespace scope.
std::vector<std::pair<int, WPARAM>> hooked;
HHOOK keyboardHook = nullptr;
HHOOK mouseHook = nullptr;
// Logs each call, then answers non-zero for X, which throws the key away before a window sees it.
// Other keys go on to the next hook.
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    hooked.emplace_back(code, wParam);
    if (code == HC_ACTION && wParam == 'X') return 1;
    return CallNextHookEx(keyboardHook, code, wParam, lParam);
}
// Throws away left presses and lets the rest through. It also checks the hit point and area, so it
// suits only a test that presses at {20, 20} in a client area.
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    hooked.emplace_back(code, wParam);
    if (code == HC_ACTION && wParam == WM_LBUTTONDOWN) {
        EXPECT_EQ(info->pt, (POINT{20, 20}));
        EXPECT_EQ(info->wHitTestCode, UINT(HTCLIENT));
        return 1;
    }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}

TEST_F(InputTest, KeyboardAndMouseHooksSeeInputAsItIsTakenAndCanThrowItAway) {
    SetFocus(a);
    hooked.clear();
    keyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
    mouseHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
    seen.clear();
    OffscreenHarness::Key(Qt::Key_X, Qt::NoModifier, "x", true);
    OffscreenHarness::Key(Qt::Key_Y, Qt::NoModifier, "y", true);
    OffscreenHarness::MousePress({20, 20});
    OffscreenHarness::MouseRelease({20, 20});
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(MessagesOf(a, {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_LBUTTONUP}));
    // A key that was thrown away must not count as held, so X reads as up. Y was let through and
    // never released, so it still reads as down.
    EXPECT_GE(GetKeyState('X'), 0);
    EXPECT_LT(GetKeyState('Y'), 0);
    const std::vector<std::pair<int, WPARAM>> taken{
        {HC_ACTION, 'X'}, {HC_ACTION, 'Y'}, {HC_ACTION, WM_LBUTTONDOWN}, {HC_ACTION, WM_LBUTTONUP}};
    std::vector<std::pair<int, WPARAM>> actions;
    // Hooks may also be called with other codes, for input that is looked at and left in the
    // queue; only HC_ACTION marks input being taken. Both discarded events are in the list, since
    // the hook sees them before it refuses them.
    for (const auto& h : hooked)
        if (h.first == HC_ACTION) actions.push_back(h);
    EXPECT_EQ(actions, taken);

    EXPECT_TRUE(UnhookWindowsHookEx(keyboardHook));
    EXPECT_TRUE(UnhookWindowsHookEx(mouseHook));
    // A hook can be removed once; its handle is then no longer valid.
    EXPECT_FALSE(UnhookWindowsHookEx(mouseHook));
    hooked.clear();
    OffscreenHarness::Key(Qt::Key_X, Qt::NoModifier, "x", true);
    OffscreenHarness::RunUntilIdle();
    EXPECT_TRUE(hooked.empty());
}

} // namespace
} // namespace vq
