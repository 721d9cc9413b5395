#include "history/CheckpointDisposer.h"

#include "monitor/DatabaseCheckpoint.h"
#include "netmodel/TrafficSnapshot.h"
#include "platform/thread/ThreadName.h"

#include <system_error>
#include <utility>

namespace vq::history {

CheckpointDisposer::CheckpointDisposer() {
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Not joinable: Dispose frees each checkpoint on the thread that wrote it, which loses nothing
        // but the time this thread would have saved.
    }
}

CheckpointDisposer::~CheckpointDisposer() {
    {
        const std::lock_guard lock(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
}

void CheckpointDisposer::Dispose(std::unique_ptr<DatabaseCheckpoint> checkpoint) {
    Hand(Garbage{std::move(checkpoint), nullptr});
}

void CheckpointDisposer::Dispose(std::unique_ptr<TrafficSnapshot> frozen) {
    Hand(Garbage{nullptr, std::move(frozen)});
}

void CheckpointDisposer::Hand(Garbage garbage) {
    if (!garbage || !m_Thread.joinable()) return;
    {
        std::unique_lock lock(m_Lock);
        m_Changed.wait(lock, [this] { return !m_Pending && !m_Freeing; });
        m_Pending = std::move(garbage);
    }
    m_Changed.notify_all();
}

void CheckpointDisposer::Run() {
    NameCurrentThread("History free");
    std::unique_lock lock(m_Lock);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Pending || m_Stopping; });
        // What was handed over before the stop is freed before the thread ends.
        if (!m_Pending) return;
        Garbage freeing = std::exchange(m_Pending, {});
        m_Freeing = true;
        lock.unlock();
        freeing = {};
        lock.lock();
        m_Freeing = false;
        m_Changed.notify_all();
    }
}

} // namespace vq::history
