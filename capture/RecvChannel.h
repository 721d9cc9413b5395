#pragma once

#include "capture/Channel.h"

namespace vq {

// A receive channel: a ring of buffers whose reads complete in posting order, taken one by one
// from the current position.
class RecvChannel : public Channel {
public:
    explicit RecvChannel(Adapter* adapter) : Channel(adapter, kReceive) {}

    bool Start() override;

    // Takes every completed buffer from the current one on, at most one ring's worth, so that
    // a flood on one adapter leaves the monitor's queue its turn. True also for an event whose
    // buffer was not ready.
    virtual bool Service() { return ServiceRing(*this); }
    // Counts one received frame; false keeps the frame out of the data set.
    virtual bool Process(uint32_t) {
        ++framesReceived_;
        return true;
    }
    virtual bool ScheduleRecv(uint32_t index) = 0;
    virtual bool ScheduleAll() = 0;
    virtual bool BufferReady(uint32_t index) = 0;
    // Whether the read of a buffer is posted; a buffer whose re-post failed is not.
    virtual bool IsPosted(uint32_t index) const = 0;

    // Lost frames before a frame with this sequence number, from the last one's (0: none yet),
    // both on their low 32 bits; a repeated or backward number counts its distance. Inline: the
    // ring asks it for every frame.
    static uint32_t LostBefore(uint32_t sequence, uint32_t last) {
        if (last == 0) return 0;
        const uint32_t expected = last + 1;
        return expected < sequence ? sequence - expected : expected - sequence;
    }

    uint64_t GetBadFrames() const { return badFrames_; }
    uint64_t GetCutFrames() const { return cutFrames_; }
    uint64_t GetShortFrames() const { return shortFrames_; }
    // Frames dropped because counting them ran out of memory.
    uint64_t GetMemoryLostFrames() const { return memoryLostFrames_; }

protected:
    // The loop of Service over a ring of any channel type: a final channel passes itself, so that
    // a frame's way through its buffer costs no virtual call.
    template <typename Ring> static bool ServiceRing(Ring& ring);

    uint64_t badFrames_ = 0;
    uint64_t cutFrames_ = 0;
    uint64_t shortFrames_ = 0;
    uint64_t memoryLostFrames_ = 0;
};

template <typename Ring> bool RecvChannel::ServiceRing(Ring& ring) {
    for (uint32_t step = 0; step < ring.bufferCount_; ++step) {
        const uint32_t index = ring.current_;
        // A buffer whose re-post failed completes nothing: post it again now, behind the others.
        if (ring.IsPosted(index)) {
            if (!ring.BufferReady(index)) return true;
            ring.Process(index);
        }
        ring.ScheduleRecv(index);
        ring.current_ = index + 1 == ring.bufferCount_ ? 0 : index + 1;
    }
    return true;
}

} // namespace vq
