/*
 * Forwards the monitor's capture requests to one AdapterSet and reads wait slots, loss counts and
 * link speeds back from its adapters. The set is handed m_Reports and a pointer to m_CaptureFiles,
 * so it keeps working with members of this object. The queries by index answer zero or false where
 * the set has no adapter at that position.
 */
#include "monitor/MonitorAdapters.h"

#include "capture/Adapter.h"
#include "capture/AdapterInfo.h"
#include "capture/RecvChannel.h"
#include "monitor/MonitorStateMessage.h"

namespace vq {

// m_Set is declared last, so the two members it is given exist before it is built and are
// destroyed after it.
MonitorAdapters::MonitorAdapters(uint32_t slotCount, PacketSink* sink)
    : m_Set(std::make_unique<AdapterSet>(slotCount, m_Reports, sink)) {
    m_Set->SetCaptureSettings(&m_CaptureFiles);
}

void MonitorAdapters::StartCapture(const List& list, const CaptureFiles& files) {
    // Assigned before the set starts, because the set reads these settings through the pointer it
    // got in the constructor.
    m_CaptureFiles = files;
    m_Set->StartCapture(list);
}

MonitorAdapters::~MonitorAdapters() = default;

// Adapters hold contiguous runs of slots in adapter order, so the slots come out ascending.
void MonitorAdapters::CollectWaitSlots(std::vector<Event*>& events, std::vector<int32_t>& slots) const {
    const std::span<Event* const> all = m_Set->GetEvents();
    for (int index = 0; index < m_Set->GetSize(); ++index) {
        const Adapter* adapter = m_Set->GetAdapter(index);
        if (!adapter || !adapter->IsReceiving() || adapter->GetFirstSlot() < 0) continue;
        const int32_t end = adapter->GetFirstSlot() + adapter->GetSlotCount();
        // An adapter with first slot 4 and 3 slots covers 4, 5 and 6; if the set has only 6
        // events, the walk ends after slot 5.
        for (int32_t slot = adapter->GetFirstSlot(); slot < end && slot < int32_t(all.size()); ++slot) {
            // A slot without an event adds to neither vector, so vectors passed in with equal
            // lengths keep each event and its slot at the same position.
            if (!all[size_t(slot)]) continue;
            events.push_back(all[size_t(slot)]);
            slots.push_back(slot);
        }
    }
}

bool MonitorAdapters::IsCapturing(int index) const {
    const Adapter* adapter = m_Set->GetAdapter(index);
    return adapter && adapter->IsReceiving();
}

uint64_t MonitorAdapters::GetLostTotal() const {
    uint64_t lost = 0;
    for (int index = 0; index < m_Set->GetSize(); ++index)
        lost += GetLost(index);
    return lost;
}

uint64_t MonitorAdapters::GetLost(int index) const {
    const Adapter* adapter = m_Set->GetAdapter(index);
    const RecvChannel* channel = adapter ? adapter->GetChannel() : nullptr;
    // A missing adapter or channel counts as zero, which lets GetLostTotal add up every position.
    return channel ? channel->GetLostTotal() : 0;
}

void MonitorAdapters::Reports::Announce(std::unique_ptr<AdapterInfoSet> adapters, int value) {
    MonitorStateAdaptersMessage::Announce(std::move(adapters), value);
}

uint64_t MonitorAdapters::GetLinkSpeed(int index) const {
    const Adapter* adapter = m_Set->GetAdapter(index);
    return adapter ? adapter->GetInfo().linkSpeed : 0;
}

bool MonitorAdapters::HasCompletedReads() const {
    for (int index = 0; index < GetSet().GetSize(); ++index) {
        RecvChannel* channel = GetSet().GetAdapter(index)->GetChannel();
        if (!channel || channel->GetBufferCount() == 0) continue;
        const uint32_t oldest = channel->GetCurrent();
        // Looking at the oldest buffer is enough: reads complete in ring order, so while it is not
        // ready no later one is.
        if (channel->IsPosted(oldest) && channel->BufferReady(oldest)) return true;
    }
    return false;
}

} // namespace vq
