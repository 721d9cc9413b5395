#include "app/RealTimeNudge.h"

#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

constexpr uint32_t kNudge = 0x0405;

// The nudges reach the thread they are for only while switched on, and ending the nudge waits for
// its thread wherever it stands.
TEST(RealTimeNudgeTest, PostsWhileActiveAndEndsAtOnce) {
    MessageQueue& queue = MessageQueue::Current();
    QueueEntry entry;
    {
        RealTimeNudge nudge(CurrentThreadId(), kNudge, std::chrono::milliseconds(1));
        nudge.SetActive(true);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.Get(entry));
            EXPECT_EQ(entry.message, kNudge);
        }
        nudge.SetActive(false);
        nudge.SetActive(true);
        ASSERT_TRUE(queue.Get(entry));
        EXPECT_EQ(entry.message, kNudge);
    }
    while (queue.Peek(entry)) {
    }
    {
        // Ended while waiting to be switched on.
        RealTimeNudge idle(CurrentThreadId(), kNudge, std::chrono::hours(1));
    }
    EXPECT_FALSE(queue.Peek(entry));
}

} // namespace
} // namespace vq
