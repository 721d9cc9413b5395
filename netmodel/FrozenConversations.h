#pragma once

#include "netmodel/ThawedTuple.h"
#include "netmodel/TrafficSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vq {

class Environment;

// A frozen interval's conversations once its hosts are imported into a model, without a
// conversation object each, and their tuples as keys on the model's hosts (ThawedTuple) rather than
// tuple objects in its pool: what Environment::ImportSnapshot into an empty pool of conversations
// would have left there, in its order. An entry whose tuple fully matches the tuple of an entry kept
// before it adds its counters to that entry, as the pool's Absorb adds them; every other entry is
// kept. The snapshot's packed entries are taken as they are, with the few that were folded noted
// beside them, so the conversations cost no more than the snapshot already held.
class FrozenConversations {
public:
    using Entry = FrozenEntries::Entry;
    // A kept conversation: the number of its tuple among GetTuples(), so that a writer that went
    // through them in order finds what it made of the tuple without a search, and its counters with
    // every entry folded into it.
    using Visit = std::function<void(size_t tupleNumber, const Entry& entry)>;

    FrozenConversations() = default;
    FrozenConversations(const FrozenConversations&) = delete;
    FrozenConversations& operator=(const FrozenConversations&) = delete;
    // Moved, so that the conversations may outlive the checkpoint that imported them.
    FrozenConversations(FrozenConversations&&) noexcept = default;
    FrozenConversations& operator=(FrozenConversations&&) noexcept = default;

    // Imports the snapshot's hosts and interfaces into the model, which must be empty (else
    // std::logic_error), and keeps the conversations with their tuples; the snapshot's entries are
    // taken, and its hosts go as they are imported. Out of memory is passed on, with no
    // conversation kept.
    void Import(TrafficSnapshot& frozen, Environment& model);
    size_t GetCount() const { return m_Numbers.size(); }
    // Every tuple of the snapshot once, folded ones too, in the order a pool would have filed them.
    // Their hosts are the model's: read them only while it lives.
    const std::vector<ThawedTuple>& GetTuples() const { return m_Tuples; }
    // Each kept conversation, in order.
    void ForEach(const Visit& visit) const;

private:
    // A folded entry, and the kept one it was folded into.
    struct Fold {
        uint32_t kept = 0;
        Entry entry;
    };

    // Every entry of the snapshot, those folded into others included.
    FrozenEntries m_Entries;
    std::vector<ThawedTuple> m_Tuples;
    // The number of each kept entry's tuple.
    std::vector<uint32_t> m_Numbers;
    // The positions of the folded entries, in order.
    std::vector<uint32_t> m_Folded;
    // By the kept entry they were folded into, then in the order they came.
    std::vector<Fold> m_Folds;
};

} // namespace vq
