#pragma once

#include "monitor/TrafficStore.h"
#include "netmodel/PackedConversations.h"
#include "netmodel/Traffic.h"

#include <cstdint>
#include <memory>

namespace vq {

class Environment;

// The counters of a live data root: one conversation per tuple of the live model. A frame counted
// here is learned by the model first (hosts, interface, tuple), then reaches the actions that
// watch its tuple.
class LiveTraffic final : public TrafficStore {
public:
    LiveTraffic(int32_t kind, Environment& environment);

    void AddPacket(const FrameView& frame) override;
    void Prefetch(const FrameView& frame) const override;
    void Clear() override;
    void CopyFrom(const TrafficStore& other) override;
    void SettleAsCopy() override { Conversations().SettleAsCopy(); }
    void Add(const TrafficStore& other) override;
    // Into two live stores, in one walk of these conversations.
    void AddTo(TrafficStore& first, TrafficStore& second) const override;
    void SettleAndAddTo(TrafficStore& first, TrafficStore& second) override;
    Traffic* GetConversations() const override { return &Conversations(); }
    // Packs the conversations and gives the pool's memory back: a closed interval keeps its
    // counters for the whole history span. The emptied pool, with its room for conversations and
    // its tables at their size, goes to the heir instead when it is an empty live store on the same
    // model: the interval opened next fills again with about as many.
    void Seal(TrafficStore* heir) override;
    void ForEachConversation(const Visit& visit) const override;
    void SetAdapters(const CaptureAdapters& adapters) override;
    void UpdateAdapters(const CaptureAdapters& adapters) override;

private:
    // The pool, with the sealed conversations made again first.
    Traffic& Conversations() const {
        if (!m_Sealed.IsEmpty()) [[unlikely]]
            Unseal();
        return *m_Traffic;
    }
    void Unseal() const;
    // A pool without a conversation, search tables or kept room.
    void MakeEmptyPool() const;
    // Whether this store, empty and unsealed, can take over the pool of `other`.
    bool CanInherit(const LiveTraffic& other) const;
    // Both as live stores, when one walk can serve the two: distinct pools, neither this store's.
    bool AsTwoTargets(TrafficStore& first, TrafficStore& second, LiveTraffic*& one, LiveTraffic*& other) const;

    // Always there; an empty pool while the conversations are sealed. Held by pointer so that an
    // emptied pool can change hands: its conversations and indexes name the pool by its address.
    mutable std::unique_ptr<Traffic> m_Traffic;
    mutable PackedConversations m_Sealed;
    int32_t m_Kind;
    Environment& m_Environment;
};

// Live counters on the environment, for every data root of the monitor's data set.
TrafficStoreFactory LiveTrafficFactory(Environment& environment);

} // namespace vq
