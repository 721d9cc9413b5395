#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vq {

class AdapterList;
class CaptureFiles;
class Event;
class PacketSink;

// What the monitor thread uses of its adapter set: the receive slots it waits on, servicing one of
// them, switching adapters between states, and the link speeds.
class CaptureAdapters {
public:
    // Adapter indexes; an empty list means every adapter.
    using List = std::vector<uint16_t>;

    virtual ~CaptureAdapters() = default;

    // Whether reads are posted on any adapter.
    virtual bool IsReceiving() const = 0;
    // Appends the event of every registered slot whose adapter receives and the slot number it
    // stands for, lowest slot first.
    virtual void CollectWaitSlots(std::vector<Event*>& events, std::vector<int32_t>& slots) const = 0;
    // Changes whenever what CollectWaitSlots appends may have changed, never back to a number it
    // had; 0 when the adapters do not keep count, and the slots are collected for every wait.
    virtual uint64_t GetWaitSlotsVersion() const { return 0; }
    virtual bool ServiceSlot(int32_t slot) = 0;
    // Posts the receive buffers of the listed adapters.
    virtual bool Start(const List& list) = 0;
    virtual void Stop(const List& list) = 0;
    virtual void AfterStop(const List& list) = 0;
    // Pausing every adapter clears the global capture flag, resuming sets it.
    virtual void Pause(const List& list) = 0;
    virtual void Resume(const List& list) = 0;
    // Pausing for want of memory: a live adapter's frames are counted as lost meanwhile, a replay
    // waits. Resume ends it.
    virtual void PauseCountingLoss(const List& list) { Pause(list); }
    // For a stop, before the pause: counts what the receiving adapters' drivers still hold, and
    // lets in nothing new.
    virtual void Drain() {}
    // Whether every adapter replays a file and every frame of the files has been counted.
    virtual bool HasCountedWholeReplay() const { return false; }
    // Frames the adapters lost, those not taken while paused for want of memory included.
    virtual uint64_t GetLostTotal() const { return 0; }
    // The frames one adapter lost, counted as in the total.
    virtual uint64_t GetLost(int /*index*/) const { return 0; }
    // Writing the frames of the listed adapters to the capture files that `files` names for them.
    virtual void StartCapture(const List& list, const CaptureFiles& files) = 0;
    virtual void StopCapture(const List& list) = 0;
    // Whether reads are posted on the adapter.
    virtual bool IsCapturing(int index) const = 0;
    virtual int GetAdapterCount() const = 0;
    // Bits per second.
    virtual uint64_t GetLinkSpeed(int index) const = 0;
    // What the network model reads of the adapters; null when there is nothing to read.
    virtual const AdapterList* GetAdapterList() const { return nullptr; }
    // Where the adapters deliver their analysed frames; adapters that deliver none ignore it.
    virtual void SetPacketSink(PacketSink*) {}
};

// Opens the adapters with the given number of event slots.
using CaptureAdaptersFactory = std::function<std::unique_ptr<CaptureAdapters>(uint32_t slotCount)>;

} // namespace vq
