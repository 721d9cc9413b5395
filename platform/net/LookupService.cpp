#include "platform/net/LookupService.h"

#include "platform/thread/ThreadName.h"

#include <system_error>

namespace vq::net {

LookupService::~LookupService() {
    bool letGo = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->jobs.clear();
        // An answer being delivered reaches its receiver, which may be about to go as well.
        state_->delivered.wait(lock, [&] { return !state_->delivering; });
        letGo = state_->asking;
    }
    state_->wake.notify_all();
    if (!worker_.joinable()) return;
    // A worker outside a resolver call sees the stop at once; one inside may wait for seconds.
    if (letGo)
        worker_.detach();
    else
        worker_.join();
}

bool LookupService::Enqueue(Job job, bool ahead) {
    {
        std::lock_guard lock(state_->mutex);
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([state = state_] { Run(state); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        if (ahead)
            state_->jobs.push_front(std::move(job));
        else
            state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
    return true;
}

void LookupService::Run(const std::shared_ptr<State>& state) {
    NameCurrentThread("Name lookup");
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        if (state->stopping) return;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->asking = true;
        lock.unlock();
        HostAnswer answer = job.ask();
        lock.lock();
        state->asking = false;
        // The service is gone or going: nobody is left to take the answer.
        if (state->stopping) return;
        state->delivering = true;
        lock.unlock();
        job.deliver(std::move(answer));
        lock.lock();
        state->delivering = false;
        state->delivered.notify_all();
    }
}

size_t LookupService::GetPendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->jobs.size();
}

bool LookupService::LookupAddress(const Ipv4Bytes& address, Done done) {
    return Enqueue({[address] { return Resolver::Current()->HostByAddress(address); }, std::move(done)}, false);
}

HostAnswer LookupService::LookupName(const std::string& name, std::chrono::milliseconds limit) {
    // Shared with the job, so a late answer lands in a state nobody waits for any more.
    struct Pending {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<HostAnswer> answer;
    };
    auto pending = std::make_shared<Pending>();
    const bool queued = Enqueue({[name] { return Resolver::Current()->HostByName(name); },
                                 [pending](HostAnswer answer) {
                                     {
                                         std::lock_guard lock(pending->mutex);
                                         pending->answer = std::move(answer);
                                     }
                                     pending->ready.notify_all();
                                 }},
                                true);
    if (!queued) return {LookupTryAgain, {}};
    std::unique_lock lock(pending->mutex);
    if (!pending->ready.wait_for(lock, limit, [&] { return pending->answer.has_value(); }))
        return {LookupTryAgain, {}};
    return std::move(*pending->answer);
}

} // namespace vq::net
