#include "app/EngineAdapters.h"

#include "capture/Adapter.h"
#include "capture/AdapterInfo.h"
#include "capture/AdapterSet.h"
#include "capture/RecvChannel.h"
#include "monitor/ReplayClock.h"
#include "platform/core/Format.h"
#include "platform/packet/DeviceName.h"
#include "platform/packet/PacketDriver.h"
#include "runtime/NotificationThreadMessage.h"

namespace vq {

EngineAdapters::EngineAdapters(uint32_t slotCount, ReplayClock* clock)
    : MonitorAdapters(slotCount, nullptr), m_Clock(clock) {
    if (m_Clock) m_ClockSink = std::make_unique<ReplayClockSink>(*m_Clock);
}

void EngineAdapters::SetPacketSink(PacketSink* sink) {
    if (!m_ClockSink) {
        MonitorAdapters::SetPacketSink(sink);
        return;
    }
    m_ClockSink->SetTarget(sink);
    MonitorAdapters::SetPacketSink(sink ? m_ClockSink.get() : nullptr);
}

void EngineAdapters::SetReplayCalls(std::function<int64_t()> runDueTimers, std::function<void()> atEnd) {
    if (!m_ClockSink) return;
    m_ClockSink->SetRunDueTimers(std::move(runDueTimers));
    m_AtEnd = std::move(atEnd);
}

bool EngineAdapters::IsReceiving() const {
    return (!m_Clock || m_Released) && MonitorAdapters::IsReceiving();
}

void EngineAdapters::ReleaseReplay() {
    if (!m_Clock || m_Released) return;
    m_Released = true;
    // A file with no frames, or one delivered whole while the buffers waited, completes no
    // further read: what is in the buffers is counted now.
    if (!IsReplayFinished()) return;
    std::vector<Event*> events;
    std::vector<int32_t> slots;
    CollectWaitSlots(events, slots);
    if (slots.empty())
        EndIfComplete();
    else
        ServiceSlot(slots.front());
}

bool EngineAdapters::ServiceSlot(int32_t slot) {
    if (!m_Clock) return MonitorAdapters::ServiceSlot(slot);
    m_ClockSink->RefreshDue();
    const bool serviced = MonitorAdapters::ServiceSlot(slot);
    EndIfComplete();
    return serviced;
}

// Posting a read again resets its event, so the buffer of the last frame may have been taken and
// posted again by the service that counted it: no event tells of the end. The reader marks a file
// finished only after completing its last read, and reads complete in ring order, so a finished
// file whose oldest posted read is not complete has had every frame counted.
void EngineAdapters::EndIfComplete() {
    if (m_Ended || !IsReplayFinished() || HasCompletedReads()) return;
    m_Ended = true;
    ReportCuts();
    if (m_AtEnd) m_AtEnd();
}

void EngineAdapters::ReportCuts() {
    for (int index = 0; index < GetSet().GetSize(); ++index) {
        const Adapter* adapter = GetSet().GetAdapter(index);
        const std::optional<FileCut> cut = ReplayCut(adapter->GetHandle());
        if (!cut) continue;
        ++m_CutRecords;
        const std::optional<DeviceName> name = DeviceName::Parse(adapter->GetInfo().deviceName);
        const std::string path = name ? name->Path() : adapter->GetInfo().deviceName;
        const auto u = [](uint64_t value) { return static_cast<unsigned long long>(value); };
        PostNotification(4, 0,
                         Format("%s is cut at byte %llu, %llu bytes into its last record (at byte %llu): the "
                                "frames before it were read, that record is counted as lost",
                                path.c_str(), u(cut->fileBytes), u(cut->fileBytes - cut->recordOffset),
                                u(cut->recordOffset))
                             .c_str(),
                         "EngineAdapters", "ReportCuts", nullptr, nullptr, -1);
    }
}

uint64_t EngineAdapters::GetLostTotal() const {
    return MonitorAdapters::GetLostTotal() + m_CutRecords;
}

bool EngineAdapters::IsReplayFinished() const {
    return m_Clock && GetSet().IsReplayFinished();
}

} // namespace vq
