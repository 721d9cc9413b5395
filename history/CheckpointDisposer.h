#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vq {
class DatabaseCheckpoint;
class TrafficSnapshot;
} // namespace vq

namespace vq::history {

// Frees written checkpoints, and the frozen intervals they were thawed from, on a thread of its own.
// Both go object by object, a tenth of the history thread's time at a million tuples, and nothing
// that thread does next waits for it: the write, or the next checkpoint, goes on meanwhile. One
// thing at a time is being freed, so memory holds at most one model more than without it, never a
// queue of them.
class CheckpointDisposer {
public:
    CheckpointDisposer();
    // Frees what it was given before the thread ends.
    ~CheckpointDisposer();
    CheckpointDisposer(const CheckpointDisposer&) = delete;
    CheckpointDisposer& operator=(const CheckpointDisposer&) = delete;

    // Each waits while what was given before is still being freed. Without a thread (the system
    // refused one) what it is given is freed here.
    void Dispose(std::unique_ptr<DatabaseCheckpoint> checkpoint);
    void Dispose(std::unique_ptr<TrafficSnapshot> frozen);

private:
    struct Garbage {
        std::unique_ptr<DatabaseCheckpoint> checkpoint;
        std::unique_ptr<TrafficSnapshot> frozen;
        explicit operator bool() const { return checkpoint || frozen; }
    };

    void Hand(Garbage garbage);
    void Run();

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    Garbage m_Pending;
    bool m_Freeing = false;
    bool m_Stopping = false;
    // Last: started once the members above exist, joined before they go.
    std::thread m_Thread;
};

} // namespace vq::history
