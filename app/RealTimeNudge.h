#pragma once

#include "platform/thread/ThreadId.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vq {

// Posts a message to a thread once per period of real time while it is switched on: for a thread
// whose own timers run on a clock that may stand still (a replay's).
class RealTimeNudge {
public:
    RealTimeNudge(ThreadId target, uint32_t message, std::chrono::milliseconds period);
    // Ends the posting thread; no message is posted after it.
    ~RealTimeNudge();
    RealTimeNudge(const RealTimeNudge&) = delete;
    RealTimeNudge& operator=(const RealTimeNudge&) = delete;

    void SetActive(bool active);

private:
    void Run();

    const ThreadId m_Target;
    const uint32_t m_Message;
    const std::chrono::milliseconds m_Period;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Active = false;
    bool m_Stopping = false;
    // Last: started once the members above exist, joined before they go.
    std::thread m_Thread;
};

} // namespace vq
