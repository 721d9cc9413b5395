/*
 * Starts a receive channel by posting its whole ring, even after the base start has failed.
 */
#include "capture/RecvChannel.h"

namespace vq {

bool RecvChannel::Start() {
    bool started = Channel::Start();
    return ScheduleAll() && started;
}

} // namespace vq
