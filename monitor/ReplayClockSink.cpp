#include "monitor/ReplayClockSink.h"

#include "monitor/ReplayClock.h"

namespace vq {

void ReplayClockSink::RefreshDue() {
    m_NextDueNs = m_RunDueTimers ? m_RunDueTimers() : INT64_MAX;
}

bool ReplayClockSink::AddPacket(Packet& packet) {
    // Replay time never goes back: a frame stamped earlier than the clock counts at its time.
    const uint64_t stamp = packet.GetTimeStamp().GetTicks();
    const uint64_t now = m_Clock.AdvanceTo(stamp);
    if (now != stamp) packet.SetTimeStamp(Timestamp(now));
    // The tick that falls due by this frame's time comes before the frame, as it would live.
    if (m_RunDueTimers && m_Clock.NowNanoseconds() >= m_NextDueNs) m_NextDueNs = m_RunDueTimers();
    return m_Target && m_Target->AddPacket(packet);
}

} // namespace vq
