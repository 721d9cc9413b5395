#pragma once

#include "platform/net/Resolver.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vq::net {

// Runs host look-ups on one worker thread so that no caller waits for the resolver unless it asks
// to. The worker starts with the first look-up. Each look-up asks the resolver in place at the time
// it runs.
//
// Destroying the service drops the queued look-ups and waits for an answer being delivered, never
// for a resolver call: a name server that does not answer holds a call for its whole time-out,
// seconds on end, and quitting must not wait for it. A worker inside such a call is let go; it
// keeps only the state it shares with the service and the job it runs, and ends when the call
// returns, without delivering the answer.
class LookupService {
public:
    using Done = std::function<void(HostAnswer)>;

    LookupService() = default;
    ~LookupService();
    LookupService(const LookupService&) = delete;
    LookupService& operator=(const LookupService&) = delete;

    // Queues a reverse look-up behind the others; `done` runs on the worker thread with the answer.
    // False when no worker thread can be started.
    bool LookupAddress(const Ipv4Bytes& address, Done done);
    // Runs a forward look-up ahead of every queued reverse one and waits at most `limit` for it;
    // when the answer is late the result is LookupTryAgain (the late answer is dropped).
    HostAnswer LookupName(const std::string& name, std::chrono::milliseconds limit);

    // Look-ups waiting for the worker (not counting the one it runs).
    size_t GetPendingCount() const;

private:
    // A look-up in two steps: the resolver call, which may take as long as the resolver's time-out,
    // and the delivery of its answer, which the service's destruction waits for.
    struct Job {
        std::function<HostAnswer()> ask;
        std::function<void(HostAnswer)> deliver;
    };
    // What the worker shares with the service and may outlive it with.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;      // a job queued, or the service stopping
        std::condition_variable delivered; // an answer's delivery finished
        std::deque<Job> jobs;
        bool stopping = false;
        bool asking = false;     // the worker is inside a resolver call
        bool delivering = false; // the worker is delivering an answer
    };

    bool Enqueue(Job job, bool ahead);
    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_; // started by the first look-up, under the state's mutex
};

} // namespace vq::net
