#include "monitor/ReplayClock.h"

#include "platform/packet/CaptureFileReader.h"

#include <system_error>

namespace vq {

namespace {

// Waking every queue costs system calls; the replay's frames come microseconds apart, while timers
// run in steps of 10 ms and more. So the queues look again only when the time enters a new step.
constexpr uint64_t kWakeStepTicks = 100'000; // 10 ms

} // namespace

uint64_t ReplayClock::FirstFrameTime(const std::string& path, uint64_t otherwise) {
    try {
        std::unique_ptr<CaptureFileReader> reader = CaptureFileReader::Open(path);
        RecordedFrame frame;
        if (reader && reader->Next(frame)) return frame.time;
    } catch (const std::system_error&) {
        // The adapter that reads the file reports why it cannot.
    }
    return otherwise;
}

uint64_t ReplayClock::StepEnd(uint64_t fileTime) {
    const uint64_t start = fileTime - fileTime % kWakeStepTicks;
    return start > UINT64_MAX - kWakeStepTicks ? UINT64_MAX : start + kWakeStepTicks;
}

// A move into a new step stores sequentially consistent, as the queues' wake requires: either a
// queue's owner sees the new time before it sleeps, or the wake that follows sees it asleep.
void ReplayClock::EnterStep(uint64_t fileTime, int64_t elapsed) {
    m_StepEnd = StepEnd(fileTime);
    m_FileTime.store(fileTime);
    m_Elapsed.store(elapsed);
    MonotonicClockAdvanced();
}

} // namespace vq
