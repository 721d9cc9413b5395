#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vq {

class CaptureAdapters;
class FrameView;
class Traffic;
class TrafficCounters;
class Tuple;

// The counters of one data root: the network model's traffic, one conversation per tuple.
class TrafficStore {
public:
    virtual ~TrafficStore() = default;

    // Counts one analysed frame on the conversation of its tuple.
    virtual void AddPacket(const FrameView& frame) = 0;
    // A frame that will be counted a few frames from now: starts loading what counting it will read.
    virtual void Prefetch(const FrameView&) const {}
    virtual void Clear() = 0;
    // Becomes an exact copy of the other's conversations.
    virtual void CopyFrom(const TrafficStore& other) = 0;
    // Adds the other's counters, conversation by conversation.
    virtual void Add(const TrafficStore& other) = 0;
    // Adds these counters to both others, ending as first.Add(*this) and then second.Add(*this) do.
    virtual void AddTo(TrafficStore& first, TrafficStore& second) const {
        first.Add(*this);
        second.Add(*this);
    }
    // These counters were moved in where a copy of them was due: they become what CopyFrom would have
    // made of them.
    virtual void SettleAsCopy() {}
    // SettleAsCopy and then AddTo(first, second), in one walk where the counters allow.
    virtual void SettleAndAddTo(TrafficStore& first, TrafficStore& second) {
        SettleAsCopy();
        AddTo(first, second);
    }
    // The network model's conversations behind the counters; null for counters that keep none.
    // Checkpoints and history replies copy and fill them.
    virtual Traffic* GetConversations() const { return nullptr; }
    // Nothing merges into these counters until they are cleared, and they are read rarely: a store
    // may keep them packed, and makes the conversations again when GetConversations asks for them.
    // The heir, when given, is an emptied store of the same factory that fills next with about as
    // many conversations: it may take over the room that packing leaves unused.
    virtual void Seal(TrafficStore* /*heir*/ = nullptr) {}
    using Visit = std::function<void(const Tuple* tuple, const TrafficCounters& traffic)>;
    // Each conversation's tuple and counters, in the order of GetConversations, without making
    // sealed conversations again.
    virtual void ForEachConversation(const Visit& visit) const;
    // The adapter set when it is set, and again on every tick; nothing counted depends on it.
    virtual void SetAdapters(const CaptureAdapters&) {}
    virtual void UpdateAdapters(const CaptureAdapters&) {}
};

// Makes the counters of a data root of a kind (1 for interval data). An empty factory gives data
// roots that count nothing.
using TrafficStoreFactory = std::function<std::unique_ptr<TrafficStore>(int32_t kind)>;

} // namespace vq
