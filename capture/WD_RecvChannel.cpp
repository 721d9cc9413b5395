#include "capture/WD_RecvChannel.h"

#include "capture/Adapter.h"
#include "capture/AdapterSet.h"
#include "capture/CaptureReports.h"
#include "capture/Packet.h"
#include "platform/packet/PacketDriver.h"
#include "runtime/NdisStatus.h"
#include "runtime/SystemText.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace vq {

WD_RecvChannel::~WD_RecvChannel() {
    if (open_) WD_RecvChannel::Close();
    WD_RecvChannel::FreeBuffers();
}

bool WD_RecvChannel::AllocBuffers() {
    FreeBuffers();
    buffers_ = std::make_unique<Buffer[]>(bufferCount_);
    events_ = std::make_unique<std::unique_ptr<Event>[]>(bufferCount_);
    allocated_ = bufferCount_;
    return true;
}

bool WD_RecvChannel::FreeBuffers() {
    buffers_.reset();
    events_.reset();
    allocated_ = 0;
    return true;
}

bool WD_RecvChannel::OpenBuffers() {
    for (uint32_t i = 0; i < allocated_; ++i) {
        Buffer& buffer = buffers_[i];
        std::memset(&buffer.record, 0, sizeof buffer.record);
        buffer.bytesReturned = 0;
        buffer.posted = false;
        buffer.repostReported = false;
        buffer.overlapped.completed = false;
        events_[i] = std::make_unique<Event>();
        buffer.overlapped.event = events_[i].get();
        buffer.record.capacity = DriverRecord::kDataCapacity;
        adapter_->RegisterEvent(this, events_[i].get(), static_cast<int32_t>(i));
    }
    return true;
}

bool WD_RecvChannel::CloseBuffers() {
    for (uint32_t i = 0; i < allocated_; ++i) {
        if (!events_[i]) continue;
        // The set must not wait on an event that is gone.
        adapter_->RegisterEvent(this, nullptr, static_cast<int32_t>(i));
        buffers_[i].overlapped.event = nullptr;
        buffers_[i].posted = false;
        events_[i].reset();
    }
    return true;
}

Event* WD_RecvChannel::GetEvent(uint32_t index) const {
    return index < allocated_ ? events_[index].get() : nullptr;
}

bool WD_RecvChannel::IsPosted(uint32_t index) const {
    return index < allocated_ && buffers_[index].posted;
}

bool WD_RecvChannel::ScheduleRecv(uint32_t index) {
    if (index >= allocated_) return false;
    Buffer& buffer = buffers_[index];
    if (W32N_PacketRead(adapter_->GetHandle(), &buffer.record, &buffer.bytesReturned, &buffer.overlapped,
                        0) == 0) {
        buffer.posted = true;
        buffer.repostReported = false;
        return true;
    }
    buffer.posted = false;
    if (!buffer.repostReported) {
        buffer.repostReported = true;
        ReportPostFailure();
    }
    return false;
}

// Out of line: the text it builds would otherwise cost every successful post its stack frame.
void WD_RecvChannel::ReportPostFailure() const {
    adapter_->Report(3, FrameText(ErrorNumberText(W32N_GetLastError()), "W32N_PacketRead:", "", true, true),
                     "WD_RecvChannel", "ScheduleRecv");
}

bool WD_RecvChannel::ScheduleAll() {
    for (uint32_t i = 0; i < allocated_; ++i)
        ScheduleRecv(i);
    current_ = 0;
    return true;
}

bool WD_RecvChannel::BufferReady(uint32_t index) {
    if (index >= allocated_) return false;
    // Only whether it completed: the record says how many bytes it holds.
    if (GetOverlappedResult(adapter_->GetHandle(), buffers_[index].overlapped, nullptr)) return true;
    int error = W32N_GetLastError();
    if (error != kErrorIoIncomplete) ReportResultFailure(error);
    return false;
}

void WD_RecvChannel::ReportResultFailure(int error) const {
    adapter_->Report(3, FormatSystemError(error, "GetOverlappedResult:", "", true, false), "WD_RecvChannel",
                     "BuffersRemaining");
}

// Flattened: the ready test, the frame and the post of each buffer are one loop body, so a frame
// pays no call of this file's own; the reports stay apart, out of line.
[[gnu::flatten]] bool WD_RecvChannel::Service() {
    return ServiceRing(*this);
}

// Inline: asked once or twice per frame.
[[gnu::always_inline]] inline PacketSink* WD_RecvChannel::Sink() const {
    const AdapterSet* set = adapter_->GetOwner();
    return set ? set->GetPacketSink() : nullptr;
}

bool WD_RecvChannel::Process(uint32_t index) {
    RecvChannel::Process(index);
    Buffer& buffer = buffers_[index];
    buffer.posted = false;
    const DriverRecord& record = buffer.record;
    if (record.status != 0) {
        ++badFrames_;
        ReportBadStatus(record.status);
        return false;
    }
    uint32_t sequence = static_cast<uint32_t>(record.sequence);
    uint32_t lost = LostBefore(sequence, lastSequence_);
    lastSequence_ = sequence;
    // Paused for want of memory, the adapter still receives so that what it does not take is known.
    if (adapter_->IsCountingLoss()) [[unlikely]] {
        lostTotal_ += lost + 1;
        return false;
    }
    lostTotal_ += lost;
    if (record.originalLength > record.capturedLength) ++cutFrames_;
    PrefetchAhead(index);
    Analyse(record, lost);
    return true;
}

// A frame's counting waits on a few loads from a model far larger than the cache: its stream's
// slot, then the tuple the slot names. So the frame eight buffers on, when it has completed, is
// decoded now and handed to the sink, which starts loading the slot now and the tuple four frames
// later: each load has four frames' time, some microseconds, to arrive.
void WD_RecvChannel::PrefetchAhead(uint32_t index) {
    constexpr uint32_t kAhead = 8;
    if (allocated_ <= kAhead) return;
    const Buffer& buffer = buffers_[(index + kAhead) % allocated_];
    // Acquire: the reader thread's record is complete before it is read.
    if (!buffer.posted || !buffer.overlapped.completed.load(std::memory_order_acquire)) return;
    PacketSink* sink = Sink();
    const DriverRecord& record = buffer.record;
    if (sink == nullptr || record.status != 0) return;
    Packet packet(record.data, record.capturedLength, *adapter_, 0, Timestamp(record.time), record.sequence,
                  record.originalLength);
    packet.DecodeAhead();
    sink->Prefetch(packet);
}

// Out of line, as the report of a failed post, for every good frame's sake.
void WD_RecvChannel::ReportBadStatus(uint32_t status) const {
    adapter_->Report(3, FormatNdisStatus(status, "event buffer:", "", true, false), "WD_RecvChannel",
                     "Process");
}

// Inline in Process: a call per frame fewer.
[[gnu::always_inline]] inline void WD_RecvChannel::Analyse(const DriverRecord& record, uint32_t lost) {
    try {
        // The packet reads the buffer in place and is gone before the buffer is posted again.
        Packet packet(record.data, record.capturedLength, *adapter_, lost, Timestamp(record.time),
                      record.sequence, record.originalLength);
        // A frame the sink does not take (its model takes nothing new) is lost as a paused
        // adapter's frames are.
        if (PacketSink* sink = Sink(); sink != nullptr && !packet.Analyse(*sink)) [[unlikely]]
            ++lostTotal_;
        if (packet.IsShort()) ++shortFrames_;
        WritePacket(packet);
    } catch (const std::bad_alloc&) {
        // The frame is lost, not the monitor.
        if (memoryLostFrames_++ == 0) memoryLossUntold_ = true;
    }
    if (memoryLossUntold_) [[unlikely]]
        ReportMemoryLoss();
}

void WD_RecvChannel::ReportMemoryLoss() {
    try {
        adapter_->Report(3, FormatSystemError(ENOMEM, "Packet::Analyse:", "", true, false), "WD_RecvChannel",
                         "Analyse");
        memoryLossUntold_ = false;
    } catch (const std::bad_alloc&) {
        // The report needs memory as well: the next frame tells it again.
    }
}

} // namespace vq
