#pragma once

#include "platform/thread/MessageQueue.h"
#include "platform/thread/ThreadId.h"

#include <atomic>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace vq {

// The queues of all living threads by thread id. The queues of ended threads are kept for the
// next threads and never freed.
class QueueRegistry {
public:
    static QueueRegistry& Instance();

    std::shared_ptr<MessageQueue> Create(ThreadId owner);
    void Remove(ThreadId owner, const MessageQueue* queue);
    // False when the thread has no queue (never made one, or has ended) or its queue is closed.
    bool Post(ThreadId thread, const QueueEntry& entry);

    template <typename Fn> void ForEach(Fn&& fn) {
        std::shared_lock lock(mutex_);
        for (auto& [id, queue] : queues_)
            fn(*queue);
    }

    // Every queue ever made, closed ones too, without a lock: a replay's clock wakes them all
    // every few thousand frames. The load of the newest link and its store in Create are
    // sequentially consistent, as are the clock's store of a new time before this and a new
    // queue's first announcement of a sleep and its look at the time after Create: a queue this
    // misses saw the new time before it slept. The store also publishes the link whole.
    template <typename Fn> void ForEachEverMade(Fn&& fn) {
        for (const Made* made = newest_.load(); made; made = made->older)
            fn(*made->queue);
    }

private:
    // A link of the list of queues ever made. Queues are never freed while the registry lives, so
    // the list only grows and a link, once published, never changes.
    struct Made {
        MessageQueue* queue;
        const Made* older;
    };

    std::shared_mutex mutex_;
    std::unordered_map<ThreadId, std::shared_ptr<MessageQueue>> queues_;
    std::vector<std::shared_ptr<MessageQueue>> closed_;
    std::deque<Made> made_; // under the mutex; a deque keeps the links where they are
    std::atomic<const Made*> newest_{nullptr};
};

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

} // namespace vq
