/*
 * Arms, stops and measures a periodic timer that lives in the message queue of its owner window's
 * thread. Start keeps the queue's id in m_TimerId, and a nonzero id is what counts as running;
 * Stop kills the timer and clears the id. Enable must come before Start, which otherwise refuses.
 */
#include "runtime/Timer.h"

#include "platform/thread/MessageQueue.h"
#include "runtime/EngineGlobals.h"
#include "runtime/ThreadWindow.h"
#include "runtime/VQ_Thread.h"

#include <algorithm>

namespace vq {
namespace {

// The platform timer lives in the queue of the window's thread; a timer stopped anywhere else
// died with that thread.
MessageQueue* OwnerQueue(const ThreadWindow* owner) {
    return owner && owner->GetThreadId() == CurrentThreadId() ? &MessageQueue::Current() : nullptr;
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(Timer, Object)

Timer::Timer(ThreadWindow* owner, Callback callback)
    : m_Owner(owner), m_StartTime(NULL_TIME), m_Callback(callback) {}

Timer::~Timer() {
    Stop();
}

bool Timer::Start(const TimeSpan& span) {
    if (!m_Enabled) return false;
    const bool zero = span.GetTicks() == 0;
    if (!(IsRunning() && zero)) {
        // A running timer is armed again under its own id, while a stopped one takes a new number
        // from the engine's counter.
        const std::uint32_t id = IsRunning() ? m_TimerId : ++Engine().m_TimerIdCounter;
        m_Period = zero ? m_DefaultPeriod : span;
        MessageQueue* queue = OwnerQueue(m_Owner);
        // Without a queue on this thread the id becomes 0, so Start returns false although
        // m_Started is set.
        m_TimerId = queue ? queue->SetTimer(m_Owner->GetHandle(), id, m_Period.GetTicks() / 10'000) : 0;
        m_StartTime = Timestamp::Now();
    }
    m_Started = true;
    return IsRunning();
}

bool Timer::Stop() {
    if (IsRunning()) {
        if (MessageQueue* queue = OwnerQueue(m_Owner)) queue->KillTimer(m_Owner->GetHandle(), m_TimerId);
        m_TimerId = 0;
    }
    m_Started = false;
    m_StartTime = NULL_TIME;
    return true;
}

bool Timer::Restart(const TimeSpan& span) {
    Stop();
    // A span of zero or less keeps the last period; if that is zero, Start falls back to the
    // default one.
    if (span.GetTicks() > 0) m_Period = span;
    return Start(m_Period);
}

void Timer::Call(VQ_Thread& thread, const Timestamp& now) const {
    (thread.*m_Callback)(now);
}

Timestamp Timer::GetDueTime() const {
    // Repeats the division made in Start: 25,000 ticks count as 2 ms, that is 20,000 ticks, before
    // the limits apply.
    const std::int64_t milliseconds = std::clamp(m_Period.GetTicks() / 10'000, MessageQueue::kMinimumTimerMilliseconds,
                                                 MessageQueue::kMaximumTimerMilliseconds);
    return Timestamp(m_StartTime.GetTicks() + static_cast<std::uint64_t>(milliseconds) * 10'000);
}

TimeSpan Timer::GetRemaining() const {
    // Zero also stands for a disabled or stopped timer, so it does not by itself mean that the
    // period has run out.
    if (!m_Enabled || !IsRunning()) return TimeSpan();
    const TimeSpan elapsed = Timestamp::Now() - m_StartTime;
    if (m_Period.GetTicks() <= elapsed.GetTicks()) return TimeSpan();
    return TimeSpan(m_Period.GetTicks() - elapsed.GetTicks());
}

} // namespace vq
