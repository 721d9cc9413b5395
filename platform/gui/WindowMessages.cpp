#include "platform/gui/WindowManagerState.h"

#include "platform/gui/Help.h"
#include "platform/gui/OwningPost.h"
#include "platform/gui/SentMessageInbox.h"
#include "platform/thread/MonotonicClock.h"
#include "platform/thread/QueueRegistry.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace vq {

using namespace wm;

namespace {

std::atomic<std::uintptr_t> nextWindowlessTimer{0x8000};

LRESULT CallProc(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
    ++record.dispatchDepth;
    const LRESULT result = record.proc(record.handle, message, wParam, lParam);
    --record.dispatchDepth;
    if (record.destroyed && record.dispatchDepth == 0) {
        auto& dying = M().dying;
        // The record goes once the outermost dispatch to it has returned.
        std::erase_if(dying, [&](const auto& r) { return r.get() == &record; });
    }
    return result;
}

void PaintOrder(const std::vector<HWND>& windows, std::vector<HWND>& out) {
    for (HWND h : windows)
        if (WindowRecord* r = Live(h); r && (r->style & WS_VISIBLE)) {
            out.push_back(h);
            PaintOrder(r->children, out);
        }
}

HWND WindowNeedingPaint(HWND filter) {
    std::vector<HWND> order;
    PaintOrder(M().topLevels, order);
    for (HWND h : order) {
        WindowRecord* r = Live(h);
        if (r->NeedsPaint() && (!filter || filter == h)) return h;
    }
    return 0;
}

// Dispatches everything queued when Qt's own loop runs; a quit message ends that loop.
bool PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            QCoreApplication::exit(int(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

} // namespace

namespace wm {

bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void EnsureNotifier() {
    auto& m = M();
    if (m.notifier || !OnGuiThread()) return;
    m.notifier =
        std::make_unique<QSocketNotifier>(MessageQueue::Current().Descriptor(), QSocketNotifier::Read);
    QObject::connect(m.notifier.get(), &QSocketNotifier::activated, [] {
        if (M().loopDepth == 0) PumpMessages();
    });
}

void SchedulePump() {
    auto& m = M();
    if (m.pumpScheduled || !OnGuiThread()) return;
    m.pumpScheduled = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            M().pumpScheduled = false;
            if (M().loopDepth == 0) PumpMessages();
        },
        Qt::QueuedConnection);
}

} // namespace wm

void ProcessQtEvents() {
    if (!OnGuiThread()) return;
    auto& m = M();
    ++m.loopDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    --m.loopDepth;
}

void SchedulePaint() {
    SchedulePump();
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (WindowRecord* r = Live(window)) return r->destroyed ? 0 : CallProc(*r, message, wParam, lParam);
    ThreadId owner = 0;
    {
        std::shared_lock lock(WindowOwners().mutex);
        auto it = WindowOwners().threads.find(window);
        if (it == WindowOwners().threads.end()) return 0;
        owner = it->second;
    }
    // A window of another thread handles the message there while this thread waits.
    return SentMessageInbox::Send(owner, window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QueueEntry e;
    e.target = window;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    if (!window) return MessageQueue::Current().Post(e);
    ThreadId thread = 0;
    {
        std::shared_lock lock(WindowOwners().mutex);
        auto it = WindowOwners().threads.find(window);
        if (it == WindowOwners().threads.end()) return FALSE;
        thread = it->second;
    }
    return QueueRegistry::Instance().Post(thread, e);
}

namespace {

// An entry that woke this thread for sent messages says nothing more once it is reached. Peeked
// without removal it is the first one a look for it meets, so taking that one takes it.
void DropWake(MessageQueue& q, bool removed) {
    constexpr MessageRange wakes{SentMessageInbox::kWakeMessage, SentMessageInbox::kWakeMessage};
    QueueEntry e;
    if (!removed) q.Peek(e, TargetFilter::Any(), wakes, PeekRemove | PeekPostedOnly);
}

} // namespace

void PostQuitMessage(int exitCode) {
    QueueEntry e;
    e.message = WM_QUIT;
    e.wParam = WPARAM(exitCode);
    MessageQueue::Current().Post(e);
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    EnsureResolver();
    auto& q = MessageQueue::Current();
    // Messages other threads sent are handled before anything queued is looked at.
    SentMessageInbox::Current().HandleWaiting();
    const TargetFilter filter = window ? TargetFilter::ForWindow(window) : TargetFilter::Any();
    const MessageRange range{first, last};
    const unsigned take = (remove & PM_REMOVE) ? PeekRemove : PeekKeep;
    QueueEntry e;
    // An entry taken that leaves nothing to deliver (a wake) sends the look on to the next.
    const auto deliver = [&] {
        if (e.message == SentMessageInbox::kWakeMessage) DropWake(q, take == PeekRemove);
        return Complete(e, msg, take == PeekRemove) ? TRUE : PeekMessage(msg, window, first, last, remove);
    };
    if (M().inputFirst) {
        if (q.Peek(e, filter, range, take | PeekInputOnly)) return deliver();
        M().inputFirst = false;
    }
    // Posted messages first, then painting, then timers.
    if (q.Peek(e, filter, range, take | PeekPostedOnly)) return deliver();
    if (range.Matches(WM_PAINT))
        if (const HWND paint = WindowNeedingPaint(window)) {
            *msg = {paint, WM_PAINT, 0, 0, GetTickCount(), M().cursor};
            return TRUE;
        }
    if (q.Peek(e, filter, range, take)) return deliver();
    return FALSE;
}

namespace {

// A backlog of posted messages (the hosts of a flood, each announced) must not keep the user
// waiting for it: once the oldest has waited this long, and once in this while after that, Qt reads
// the window system's input, and the input queued then goes before the messages posted earlier.
// A queue taken in time keeps its order.
constexpr std::uint32_t kInputTurnMs = 50;

void TakeInputTurn() {
    auto& m = M();
    const std::int64_t now = MonotonicNow();
    if (now - m.inputTurnNs < std::int64_t(kInputTurnMs) * 1'000'000) return;
    if (MessageQueue::Current().OldestWaitMilliseconds() < kInputTurnMs) return;
    ProcessQtEvents();
    m.inputTurnNs = now;
    m.inputFirst = true;
}

} // namespace

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    auto& m = M();
    if (OnGuiThread()) TakeInputTurn();
    while (!PeekMessage(msg, window, first, last, PM_REMOVE)) {
        if (OnGuiThread()) {
            // Qt's input and our queue's descriptor both end this wait.
            EnsureNotifier();
            ++m.loopDepth;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            --m.loopDepth;
            m.inputTurnNs = MonotonicNow();
        } else {
            MessageQueue::Current().Wait({}, MessageQueue::kInfinite);
        }
    }
    return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* msg) {
    constexpr LPARAM kRepeat = LPARAM(1) << 30;
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_F1 || (msg->lParam & kRepeat) || !Live(msg->hwnd))
        return FALSE;
    HELPINFO info;
    info.iCtrlId = GetDlgCtrlID(msg->hwnd);
    info.hItemHandle = msg->hwnd;
    info.dwContextId = GetWindowContextHelpId(msg->hwnd);
    GetCursorPos(&info.MousePos);
    SendMessage(msg->hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

namespace {
thread_local ThreadMessageHandler threadMessageHandler = nullptr;
} // namespace

ThreadMessageHandler SetThreadMessageHandler(ThreadMessageHandler handler) {
    return std::exchange(threadMessageHandler, handler);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    owning_post::Claim(*msg);
    if (!msg->hwnd && msg->message != WM_TIMER) {
        if (threadMessageHandler) threadMessageHandler(*msg);
        owning_post::Release(*msg);
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        if (msg->hwnd && !Live(msg->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // Messages for a window destroyed since they were posted are dropped, and so is what they own.
    WindowRecord* r = Live(msg->hwnd);
    const LRESULT result = r ? CallProc(*r, msg->message, msg->wParam, msg->lParam) : 0;
    owning_post::Release(*msg);
    return result;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() {
    return M().messageTime;
}

DWORD GetMessagePos() {
    const POINT p = M().messagePos;
    return DWORD(std::uint16_t(p.x)) | (DWORD(std::uint16_t(p.y)) << 16);
}

DWORD GetTickCount() {
    return DWORD(std::uint64_t(MonotonicNow()) / 1'000'000);
}

// ---- Timers ----

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds, TIMERPROC proc) {
    auto& m = M();
    if (window) {
        WindowRecord* r = Live(window);
        if (!r) return 0;
        if (std::find(r->timers.begin(), r->timers.end(), id) == r->timers.end()) r->timers.push_back(id);
    } else {
        id = nextWindowlessTimer.fetch_add(1);
    }
    MessageQueue::Current().SetTimer(window, std::uint32_t(id), milliseconds);
    if (proc)
        m.timerProcs[{window, id}] = proc;
    else
        m.timerProcs.erase({window, id});
    SchedulePump();
    return id ? id : 1;
}

BOOL KillTimer(HWND window, std::uintptr_t id) {
    auto& m = M();
    m.timerProcs.erase({window, id});
    if (WindowRecord* r = Live(window)) std::erase(r->timers, id);
    return MessageQueue::Current().KillTimer(window, std::uint32_t(id));
}

} // namespace vq
