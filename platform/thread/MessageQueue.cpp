/*
 * Keeps each thread's posted messages and timers, and puts the owner to sleep on an eventfd until
 * there is something to take. Posters append under the mutex and then wake the owner, now or later
 * through a WakeBatch. Get and Wait set sleeping_ before they look at the queue, so a post is
 * either seen by that look or finds the owner marked asleep. Ticks are not stored: TakeLocked
 * makes one from a due timer slot when no posted entry matches. Changes to entries and timers end
 * in SyncDescriptorLocked, which keeps the optional epoll descriptor in step.
 */
#include "platform/thread/MessageQueue.h"

#include "platform/thread/Event.h"
#include "platform/thread/MonotonicClock.h"
#include "platform/thread/QueueRegistry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace vq {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

// Non-blocking, so that Drain returns at once when the counter is zero instead of hanging its
// thread.
int MakeEventFd() {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

void Signal(int fd) {
    std::uint64_t one = 1;
    // A full counter (never reached) or an interrupted write leaves the descriptor readable anyway.
    [[maybe_unused]] auto n = write(fd, &one, sizeof one);
}

// One read takes the whole counter back to zero, so several signals since the last drain count as
// one.
void Drain(int fd) {
    std::uint64_t value;
    [[maybe_unused]] auto n = read(fd, &value, sizeof value);
}

// The cast keeps the low 32 bits: the stamp starts again at 0 after 2^32 ms, about 49.7 days, so
// ages must be taken by unsigned subtraction.
std::uint32_t MessageTime(std::int64_t nowNs) {
    return static_cast<std::uint32_t>(nowNs / kNsPerMs);
}

struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        // Closed first: by the time the registry is told, the queue refuses posts and holds no
        // entries or timers.
        queue->Close();
        QueueRegistry::Instance().Remove(queue->Owner(), queue.get());
    }
};

} // namespace

MessageQueue::MessageQueue(ThreadId owner) : owner_(owner), wakeFd_(MakeEventFd()) {}

MessageQueue::~MessageQueue() {
    close(wakeFd_);
    for (int fd : {epollFd_, inputFd_, timerFd_})
        if (fd >= 0) close(fd);
}

MessageQueue& MessageQueue::Current() {
    thread_local QueueHolder holder;
    if (!holder.queue) holder.queue = QueueRegistry::Instance().Create(CurrentThreadId());
    return *holder.queue;
}

int MessageQueue::Descriptor() {
    std::lock_guard lock(mutex_);
    if (epollFd_ >= 0) return epollFd_;
    inputFd_ = MakeEventFd();
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (timerFd_ < 0 || epollFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "queue descriptor");
    for (int fd : {inputFd_, timerFd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0)
            throw std::system_error(errno, std::generic_category(), "epoll_ctl");
    }
    // SyncDescriptorLocked returns early while there is no epoll set, so entries and timers that
    // came before this call are signalled only here.
    SyncDescriptorLocked(MonotonicNow());
    return epollFd_;
}

bool MessageQueue::Post(const QueueEntry& entry, bool wake) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        const std::int64_t now = MonotonicNow();
        entries_.push_back(entry);
        entries_.back().time = MessageTime(now);
        SyncDescriptorLocked(now);
    }
    // Done outside the lock, so the woken owner does not run straight into a mutex the poster
    // still holds.
    if (wake) WakeIfSleeping();
    return true;
}

bool MessageQueue::Get(QueueEntry& out, TargetFilter filter, MessageRange range) {
    for (;;) {
        // Set before the look, not after it: a post landing between the look and the poll then
        // finds true here and signals wakeFd_, so the poll returns at once. The other way round,
        // that wake would be lost. Waking clears the flag, so each turn sets it again.
        sleeping_.store(true);
        std::optional<std::int64_t> wake;
        {
            std::lock_guard lock(mutex_);
            const std::int64_t now = MonotonicNow();
            if (TakeLocked(out, filter, range, PeekRemove, now)) {
                sleeping_.store(false);
                return out.message != WM_QUIT;
            }
            wake = WakeForTimerLocked(filter, range);
        }
        // A wake promises no match: the new entry may fall outside the filter or range, and then
        // the next turn finds nothing and sleeps again.
        SleepUntil(wake);
    }
}

bool MessageQueue::Peek(QueueEntry& out, TargetFilter filter, MessageRange range, unsigned flags) {
    std::lock_guard lock(mutex_);
    return TakeLocked(out, filter, range, flags, MonotonicNow());
}

WaitResult MessageQueue::Wait(std::span<Event* const> events, std::uint32_t timeoutMilliseconds) {
    if (events.size() > kMaxWaitEvents) return {WaitResult::Kind::Failed, 0};
    // An event stays bound to the last queue that waited on it, so a thread that waits on the same
    // events again and again writes nothing here.
    for (Event* event : events)
        if (event->waiter_.load(std::memory_order_relaxed) != this) event->waiter_.store(this);

    std::optional<std::int64_t> deadline;
    if (timeoutMilliseconds != kInfinite) deadline = MonotonicNow() + timeoutMilliseconds * kNsPerMs;
    // Stored before NoteClockDue and before the first sleep, because OnClockAdvanced reads it
    // without the lock to decide whether this wait must be woken.
    sleepDeadlineNs_.store(deadline.value_or(kNoDeadline));
    if (deadline) NoteClockDue(*deadline);

    WaitResult result;
    for (;;) {
        sleeping_.store(true);
        std::optional<std::int64_t> wake = deadline;
        std::int64_t now;
        {
            std::lock_guard lock(mutex_);
            now = MonotonicNow();
            if (HasInputLocked(now)) {
                result = {WaitResult::Kind::Input, 0};
                break;
            }
            // The earlier time ends the sleep: with a deadline at 900 ms and a timer due at 400
            // ms, the owner wakes at 400 and the next turn reports Input.
            if (auto due = WakeForTimerLocked(TargetFilter::Any(), {})) wake = wake ? std::min(*wake, *due) : *due;
        }
        // Reached only when no input is held, so a wait that reports input leaves an auto-reset
        // event set for a later wait.
        auto ready = std::find_if(events.begin(), events.end(), [](Event* e) { return e->TryConsume(); });
        if (ready != events.end()) {
            result = {WaitResult::Kind::Event, static_cast<std::size_t>(ready - events.begin())};
            break;
        }
        // Tested last, so a time-out of 0 still looks once at the input and once at the events
        // before it gives up.
        if (deadline && now >= *deadline) {
            result = {WaitResult::Kind::Timeout, 0};
            break;
        }
        SleepUntil(wake);
    }
    // A poster may already have signalled wakeFd_ for this turn. That count stays and only makes a
    // later sleep return early, after which its loop looks again.
    sleeping_.store(false);
    sleepDeadlineNs_.store(kNoDeadline);
    return result;
}

std::uint32_t MessageQueue::SetTimer(WindowHandle target, std::uint32_t id, std::int64_t milliseconds) {
    // A request of 3 ms, 0 or a negative number runs at 10 ms.
    const std::int64_t interval =
        std::clamp(milliseconds, kMinimumTimerMilliseconds, kMaximumTimerMilliseconds) * kNsPerMs;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return 0;
        const std::int64_t now = MonotonicNow();
        // Due times are readings of the timer clock, whereas `now` stays monotonic for the
        // descriptor; the two differ once SetTimerClock has been given a clock.
        const std::int64_t due = TimerNowLocked(now) + interval;
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const TimerSlot& t) { return t.target == target && t.id == id; });
        if (it == timers_.end()) {
            timers_.push_back({target, id, interval, due});
        } else {
            it->intervalNs = interval;
            it->dueNs = due;
        }
        PublishTimerDueLocked();
        SyncDescriptorLocked(now);
    }
    return id;
}

bool MessageQueue::KillTimer(WindowHandle target, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const TimerSlot& t) { return t.target == target && t.id == id; });
    if (it == timers_.end()) return false;
    // Since ticks are made only when taken, erasing the slot leaves no queued tick of this timer
    // to clear away.
    timers_.erase(it);
    PublishTimerDueLocked();
    SyncDescriptorLocked(MonotonicNow());
    return true;
}

std::optional<std::int64_t> MessageQueue::NextTimerDue() const {
    std::lock_guard lock(mutex_);
    return NextDueLocked(TargetFilter::Any(), {});
}

void MessageQueue::SetTimerClock(MonotonicClock* clock) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = MonotonicNow();
    // Both clocks are read for the same `now`. A timer due at 1500 when the old clock shows 1200
    // has 300 left, so with the new clock at 50 it falls due at 350; an overdue one has 0 left and
    // is due at once.
    const std::int64_t onOld = TimerNowLocked(now);
    timerClock_ = clock;
    const std::int64_t onNew = TimerNowLocked(now);
    // The two clocks' readings have nothing in common: a running timer keeps the wait it had left.
    for (TimerSlot& timer : timers_)
        timer.dueNs = onNew + std::clamp(timer.dueNs - onOld, std::int64_t{0}, timer.intervalNs);
    PublishTimerDueLocked();
    SyncDescriptorLocked(now);
}

void MessageQueue::SetTargetResolver(std::function<WindowHandle(const QueueEntry&)> resolver) {
    std::lock_guard lock(mutex_);
    resolver_ = std::move(resolver);
}

void MessageQueue::Close() {
    CloseAndTake();
}

std::deque<QueueEntry> MessageQueue::CloseAndTake() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    std::deque<QueueEntry> taken = std::move(entries_);
    // A moved-from deque is only promised to be valid, not empty, hence the clear.
    entries_.clear();
    timers_.clear();
    PublishTimerDueLocked();
    SyncDescriptorLocked(MonotonicNow());
    return taken;
}

// Does not touch entries_ or timers_: it relies on CloseAndTake having emptied them. Descriptors
// are closed, so the number an earlier Descriptor call returned is no longer valid.
void MessageQueue::Reopen(ThreadId owner) {
    std::lock_guard lock(mutex_);
    owner_.store(owner);
    closed_ = false;
    resolver_ = nullptr;
    timerClock_ = nullptr;
    for (int* fd : {&epollFd_, &inputFd_, &timerFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    inputSignalled_ = false;
    // Matches a newly made timerfd, which is disarmed; a stale value equal to the next due time
    // would make SyncDescriptorLocked skip arming it.
    timerArmedNs_ = 0;
    sleeping_.store(false);
    // Removes a wake meant for the previous owner, which would cut the new owner's first sleep
    // short.
    Drain(wakeFd_);
}

std::uint32_t MessageQueue::OldestWaitMilliseconds() const {
    std::lock_guard lock(mutex_);
    // Unsigned subtraction survives the wrap: an entry stamped 4294967290 and looked at when the
    // stamp reads 5 has waited 11 ms.
    return entries_.empty() ? 0 : MessageTime(MonotonicNow()) - entries_.front().time;
}

bool MessageQueue::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void MessageQueue::WakeIfSleeping() {
    // The exchange lets just one of several simultaneous wakers write to the descriptor; the plain
    // load before it spares an awake owner's flag the write.
    if (sleeping_.load() && sleeping_.exchange(false)) Signal(wakeFd_);
}

void MessageQueue::OnClockChanged() {
    bool due;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now = MonotonicNow();
        SyncDescriptorLocked(now);
        due = HasInputLocked(now) || sleepDeadlineNs_.load() <= now;
    }
    if (due) WakeIfSleeping();
}

// The clock's store of the new time comes before these loads, and the owner's announcement of its
// sleep before its last look at the time, all sequentially consistent: either the owner sees the
// new time and does not sleep, or this sees it asleep. A timer set or a wait begun before that
// sleep is published before it.
std::int64_t MessageQueue::OnClockAdvanced(std::int64_t now) {
    const std::int64_t timerDue = timerDueNs_.load();
    const std::int64_t deadline = sleepDeadlineNs_.load();
    // A wake for nothing due would cost a sleeper a turn of its loop for nothing.
    if (timerDue <= now || deadline <= now) {
        {
            std::lock_guard lock(mutex_);
            // A manual clock never arms timerFd_, so a timer that has just fallen due shows on the
            // descriptor only through this call.
            SyncDescriptorLocked(MonotonicNow());
        }
        WakeIfSleeping();
    }
    // With a timer due at 40, a deadline at 70 and `now` at 50, the owner is woken for the timer
    // and 70 is returned.
    std::int64_t next = kNoDeadline;
    if (timerDue > now) next = timerDue;
    if (deadline > now) next = std::min(next, deadline);
    return next;
}

bool MessageQueue::TakeLocked(QueueEntry& out, TargetFilter filter, MessageRange range, unsigned flags,
                              std::int64_t now) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // An entry is resolved once, when a look first reaches it, even if it then fails the
        // filter or is only peeked at. Without a resolver it stays open and is matched by its
        // posted target.
        if (it->targetOpen && resolver_) {
            it->target = resolver_(*it);
            it->targetOpen = false;
        }
        if (!filter.Matches(it->target) || !range.Matches(it->message)) continue;
        if ((flags & PeekInputOnly) && !it->input) continue;
        out = *it;
        if (flags & PeekRemove) {
            entries_.erase(it);
            SyncDescriptorLocked(now);
        }
        return true;
    }
    // Ticks come into play only after no posted entry matched. The default range 0..0 admits
    // WM_TIMER.
    if ((flags & (PeekPostedOnly | PeekInputOnly)) || !range.Matches(WM_TIMER)) return false;

    const std::int64_t timerNow = TimerNowLocked(now);
    TimerSlot* due = nullptr;
    // The longest overdue timer goes first; on a tie the strict comparison keeps the one earlier
    // in the vector.
    for (TimerSlot& timer : timers_)
        if (timer.dueNs <= timerNow && filter.Matches(timer.target) && (!due || timer.dueNs < due->dueNs))
            due = &timer;
    if (!due) return false;
    out = QueueEntry{};
    out.target = due->target;
    out.message = WM_TIMER;
    out.wParam = due->id;
    out.time = MessageTime(now);
    // A tick that is only peeked at stays due. A 100 ms timer due at 1000 and taken at 1350 falls
    // due next at 1450, not at 1100.
    if (flags & PeekRemove) {
        // The countdown starts again when the tick is taken: a slow owner gets one tick, not a
        // backlog.
        due->dueNs = timerNow + due->intervalNs;
        PublishTimerDueLocked();
        SyncDescriptorLocked(now);
    }
    return true;
}

bool MessageQueue::HasInputLocked(std::int64_t now) const {
    const std::int64_t timerNow = TimerNowLocked(now);
    return !entries_.empty() ||
           std::any_of(timers_.begin(), timers_.end(), [timerNow](const TimerSlot& t) { return t.dueNs <= timerNow; });
}

std::optional<std::int64_t> MessageQueue::WakeForTimerLocked(TargetFilter filter, MessageRange range) const {
    if (timerClock_) return std::nullopt;
    return NextDueLocked(filter, range);
}

std::optional<std::int64_t> MessageQueue::NextDueLocked(TargetFilter filter, MessageRange range) const {
    std::optional<std::int64_t> next;
    if (!range.Matches(WM_TIMER)) return next;
    for (const TimerSlot& timer : timers_)
        if (filter.Matches(timer.target) && (!next || timer.dueNs < *next)) next = timer.dueNs;
    return next;
}

void MessageQueue::SyncDescriptorLocked(std::int64_t now) {
    if (epollFd_ < 0) return;
    const bool input = HasInputLocked(now);
    // Written only on a change, so the counter stays at 1 however many entries are queued and a
    // single drain clears it.
    if (input != inputSignalled_) {
        input ? Signal(inputFd_) : Drain(inputFd_);
        inputSignalled_ = input;
    }
    // On the real clock the kernel makes the descriptor readable when the next timer falls due;
    // a manual clock does it through OnClockChanged.
    std::int64_t arm = 0;
    // With input held the descriptor is readable already, so the timer is left at 0, which disarms
    // it.
    if (!input && !CurrentMonotonicClock().IsManual())
        if (auto next = WakeForTimerLocked(TargetFilter::Any(), {})) arm = *next;
    if (arm == timerArmedNs_) return;
    itimerspec expiry{};
    // An absolute time fits because the real clock also reads CLOCK_MONOTONIC: 2,500,000,000 ns
    // becomes 2 s and 500,000,000 ns.
    expiry.it_value.tv_sec = arm / 1'000'000'000;
    expiry.it_value.tv_nsec = arm % 1'000'000'000;
    // Setting the timer again also clears an expiry that was already counted.
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &expiry, nullptr);
    timerArmedNs_ = arm;
}

void MessageQueue::PublishTimerDueLocked() {
    const std::optional<std::int64_t> due = WakeForTimerLocked(TargetFilter::Any(), {});
    // The store must precede NoteClockDue, whose ordering with the look at all queues depends on
    // it.
    timerDueNs_.store(due.value_or(kNoDeadline));
    if (due) NoteClockDue(*due);
}

void MessageQueue::SleepUntil(std::optional<std::int64_t> wakeNs) {
    WakeBatch::WakeHeld();
    int timeout = -1;
    if (wakeNs && !CurrentMonotonicClock().IsManual()) {
        const std::int64_t remaining = *wakeNs - MonotonicNow();
        // Rounded up to whole milliseconds: 1,500,000 ns left gives 2. Rounding down would end the
        // poll early and leave the caller's loop spinning through the last fraction.
        timeout =
            remaining <= 0
                ? 0
                : static_cast<int>(std::min<std::int64_t>((remaining + kNsPerMs - 1) / kNsPerMs, 0x7FFFFFFF));
    }
    if (timeout == 0) {
        sleeping_.store(false);
        return;
    }
    pollfd pfd{wakeFd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, timeout);
    sleeping_.store(false);
    if (ready > 0) Drain(wakeFd_);
}

namespace {

thread_local WakeBatch* tl_wakeBatch = nullptr;

// How long wakes wait is a matter of the real clock, whatever clock the program runs on.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// A nested batch leaves the thread's pointer alone, so its queues gather in the outer batch and
// are not woken when the inner one ends.
WakeBatch::WakeBatch() : outermost_(tl_wakeBatch == nullptr) {
    if (outermost_) tl_wakeBatch = this;
}

WakeBatch::~WakeBatch() {
    // A batch ended on another thread than its own has nothing of that thread's to wake.
    if (!outermost_ || tl_wakeBatch != this) return;
    WakeHeld();
    tl_wakeBatch = nullptr;
}

bool WakeBatch::Defer(const std::shared_ptr<MessageQueue>& queue) {
    WakeBatch* batch = tl_wakeBatch;
    if (batch == nullptr) return false;
    auto& held = batch->held_;
    // A queue already noted needs no second place, since one wake covers all entries posted to it
    // in the burst.
    if (std::find(held.begin(), held.end(), queue) != held.end()) return true;
    try {
        held.push_back(queue);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Timed from the first queue held, so later posts in the burst do not push back the limit
    // WakeHeldAfter applies.
    if (held.size() == 1) batch->heldSinceNs_ = SteadyNowNs();
    return true;
}

void WakeBatch::WakeHeldAfter(std::int64_t nanoseconds) {
    // Acts only on the thread's outermost batch; on a nested one it does nothing.
    if (tl_wakeBatch != this || held_.empty()) return;
    if (SteadyNowNs() - heldSinceNs_ >= nanoseconds) WakeHeld();
}

void WakeBatch::WakeHeld() {
    WakeBatch* batch = tl_wakeBatch;
    if (batch == nullptr) return;
    for (const auto& queue : batch->held_)
        queue->WakeIfSleeping();
    // The room stays for the next burst.
    batch->held_.clear();
}

} // namespace vq
