/*
 * Checks the order, time-out and shutdown of lookups that a worker thread passes to the resolver.
 * The fixture puts a fake resolver in place, and holding it stops the worker inside a call, so a
 * test can arrange the queue or the destruction before letting go.
 */
#include "platform/net/LookupService.h"

#include "platform/net/FakeResolver.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <gtest/gtest.h>

namespace vq::net {
namespace {

class LookupServiceTest : public ::testing::Test {
protected:
    LookupServiceTest() {
        resolver_->AddReverse({10, 0, 0, 1}, {"gw", {"router"}, {{10, 0, 0, 1}}});
        resolver_->AddHost("gw", {{10, 0, 0, 1}});
    }
    // Must stay declared before the scope object, which is built from it: members are initialised
    // in order of declaration.
    std::shared_ptr<FakeResolver> resolver_ = std::make_shared<FakeResolver>();
    ScopedResolver scoped_{resolver_};
};

TEST_F(LookupServiceTest, ReverseAnswersArriveOnTheWorkerInOrder) {
    LookupService service;
    std::mutex mutex;
    std::vector<int> codes;
    std::promise<void> done;
    auto record = [&](HostAnswer answer) {
        std::lock_guard lock(mutex);
        codes.push_back(answer.code);
        // A promise can be set only once, so this waits for exactly the second answer.
        if (codes.size() == 2) done.set_value();
    };
    ASSERT_TRUE(service.LookupAddress({10, 0, 0, 1}, record));
    ASSERT_TRUE(service.LookupAddress({10, 0, 0, 2}, record));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(codes, (std::vector<int>{LookupOk, LookupHostNotFound}));
}

TEST_F(LookupServiceTest, ForwardLookupGoesAheadOfQueuedReverseOnes) {
    LookupService service;
    resolver_->Hold();
    auto record = [](HostAnswer) {};
    service.LookupAddress({10, 0, 0, 1}, record); // occupies the worker
    // Without this wait the worker might not have taken the first job before the others are
    // queued.
    ASSERT_TRUE(resolver_->WaitUntilHeld(1));
    service.LookupAddress({10, 0, 0, 3}, record); // waits behind it
    auto forward =
        std::async(std::launch::async, [&] { return service.LookupName("gw", std::chrono::seconds(10)); });
    // The forward lookup starts on another thread. Releasing the worker before it is queued could
    // let the second reverse lookup go first.
    while (service.GetPendingCount() < 2)
        std::this_thread::yield();
    resolver_->Release();
    const HostAnswer answer = forward.get();
    EXPECT_EQ(answer.code, LookupOk);
    EXPECT_EQ(answer.entry.addresses.front(), (Ipv4Bytes{10, 0, 0, 1}));
    // The forward answer returns before the last reverse lookup has run, so the log is read only
    // after three calls.
    while (resolver_->HostCalls() < 3)
        std::this_thread::yield();
    EXPECT_EQ(resolver_->CallLog(), (std::vector<std::string>{"10.0.0.1", "gw", "10.0.0.3"}));
}

TEST_F(LookupServiceTest, ForwardLookupThatTakesTooLongIsTryAgain) {
    LookupService service;
    resolver_->Hold();
    // The held resolver cannot answer, so the 20 milliseconds must run out.
    const HostAnswer answer = service.LookupName("gw", std::chrono::milliseconds(20));
    EXPECT_EQ(answer.code, LookupTryAgain);
    resolver_->Release(); // the late answer goes nowhere
}

// A name server that never answers holds a resolver call for its whole time-out: quitting must not.
TEST_F(LookupServiceTest, DestructionLetsGoOfAResolverCallAndDropsItsAnswer) {
    resolver_->Hold();
    // Shared with the callback, since the job may outlive the service.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    auto token = std::make_shared<int>();
    // The token is moved into the callback, so this expires when the last copy of the callback is
    // gone.
    const std::weak_ptr<int> jobAlive = token;
    auto service = std::make_unique<LookupService>();
    ASSERT_TRUE(service->LookupAddress({10, 0, 0, 1}, [delivered, token = std::move(token)](HostAnswer) {
        *delivered = true;
    }));
    ASSERT_TRUE(resolver_->WaitUntilHeld(1));
    // Runs on another thread so that a destructor that hangs can be noticed after ten seconds.
    auto destroyed = std::async(std::launch::async, [&] { service.reset(); });
    const bool returned = destroyed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Comes before any check of the result: if destruction did wait for the call, get() below
    // would block for good without it.
    resolver_->Release();
    destroyed.get();
    EXPECT_TRUE(returned) << "destruction waited for the resolver call";
    // The worker let go drops its job once the call returns: the answer goes nowhere.
    for (int i = 0; i < 10000 && !jobAlive.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(jobAlive.expired());
    // Read only after the job is gone, when no delivery can follow.
    EXPECT_FALSE(*delivered);
}

// The receiver of an answer may be destroyed right after the service: destruction waits for it.
TEST_F(LookupServiceTest, DestructionWaitsForAnAnswerBeingDelivered) {
    std::promise<void> entered;
    std::promise<void> leave;
    auto service = std::make_unique<LookupService>();
    // Keeps the delivery open until the test sets the second promise. Capturing by reference
    // relies on the very wait being tested.
    ASSERT_TRUE(service->LookupAddress({10, 0, 0, 1}, [&](HostAnswer) {
        entered.set_value();
        leave.get_future().wait();
    }));
    entered.get_future().wait();
    auto destroyed = std::async(std::launch::async, [&] { service.reset(); });
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Has to precede get(), as the destructor returns only once the callback has.
    leave.set_value();
    destroyed.get();
}

} // namespace
} // namespace vq::net
