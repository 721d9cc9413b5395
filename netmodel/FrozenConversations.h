#pragma once

#include "netmodel/TrafficSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vq {

class Environment;

// A frozen interval's conversations once its tuples are imported into a model, without a
// conversation object each: what Environment::ImportSnapshot into an empty pool of conversations
// would have left there, in its order. An entry whose tuple fully matches the tuple of an entry kept
// before it adds its counters to that entry, as the pool's Absorb adds them; every other entry is
// kept. The entries are folded in the snapshot's own vector and then taken from it, so the
// conversations cost no more than the snapshot already held.
class FrozenConversations {
public:
    FrozenConversations() = default;
    FrozenConversations(const FrozenConversations&) = delete;
    FrozenConversations& operator=(const FrozenConversations&) = delete;
    // Moved, so that the conversations may outlive the checkpoint that imported them.
    FrozenConversations(FrozenConversations&&) noexcept = default;
    FrozenConversations& operator=(FrozenConversations&&) noexcept = default;

    // Imports the snapshot's conversations into the model, which must hold no tuple yet (else
    // std::logic_error), and keeps them; the snapshot's entries are taken. Out of memory is passed
    // on, with no conversation kept.
    void Import(TrafficSnapshot& frozen, Environment& model);

    size_t GetCount() const { return m_Entries.size(); }
    // The position of the entry's tuple in the pool of the model the conversations were imported
    // into, so a writer that went through that pool in order finds what it made of the tuple
    // without a search.
    size_t GetTupleNumber(size_t position) const { return m_Numbers[position]; }
    const TrafficSnapshot::Entry& GetEntry(size_t position) const { return m_Entries[position]; }

private:
    std::vector<TrafficSnapshot::Entry> m_Entries;
    // The position of each kept entry's tuple in the model's pool.
    std::vector<uint32_t> m_Numbers;
};

} // namespace vq
