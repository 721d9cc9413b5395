/*
 * Runs a thread that sleeps on a condition variable while switched off and, while on, posts the
 * message after each full period. SetActive and the destructor only change a flag under the lock
 * and wake it.
 */
#include "app/RealTimeNudge.h"

#include "platform/thread/QueueRegistry.h"
#include "platform/thread/ThreadName.h"

namespace vq {

RealTimeNudge::RealTimeNudge(ThreadId target, uint32_t message, std::chrono::milliseconds period)
    : m_Target(target), m_Message(message), m_Period(period), m_Thread([this] { Run(); }) {}

RealTimeNudge::~RealTimeNudge() {
    {
        std::lock_guard lock(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    // The lock is released by now; joining while holding it would deadlock with Run, which needs
    // it to wake.
    m_Thread.join();
}

void RealTimeNudge::SetActive(bool active) {
    {
        std::lock_guard lock(m_Lock);
        m_Active = active;
    }
    m_Changed.notify_all();
}

void RealTimeNudge::Run() {
    NameCurrentThread("Real-time nudge");
    std::unique_lock lock(m_Lock);
    while (!m_Stopping) {
        if (!m_Active) {
            m_Changed.wait(lock, [this] { return m_Active || m_Stopping; });
            continue;
        }
        // Spurious wakes and switches only post early or late by a period: the receiver looks again.
        if (m_Changed.wait_for(lock, m_Period, [this] { return m_Stopping || !m_Active; })) continue;
        // Posted under the lock, so once SetActive(false) has returned no further message goes
        // out.
        PostThreadMessage(m_Target, m_Message, 0, 0);
    }
}

} // namespace vq
