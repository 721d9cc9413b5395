#include "netmodel/ReferenceSessionMap.h"

#include "netmodel/GrowingRoom.h"

#include <new>
#include <type_traits>
#include <utility>

namespace vq {

std::optional<uint16_t> ReferenceSessionMap::Lookup(uint32_t address, uint16_t port) const {
    const Entry* entry = m_Entries.Find(KeyOf(address, port));
    if (entry == nullptr) return std::nullopt;
    return entry->GetId();
}

void ReferenceSessionMap::Set(uint32_t address, uint16_t port, uint16_t id) {
    const uint64_t key = KeyOf(address, port);
    m_Entries.Emplace(key).first->SetId(id);
    // Even an entry made here counts: a frame that found this end missing may answer otherwise.
    Altered(key);
}

void ReferenceSessionMap::Store(const FrameView::Endpoint& endpoint, uint16_t id) {
    const uint64_t key = KeyOf(endpoint.address, endpoint.port);
    auto [entry, created] = m_Entries.Emplace(key);
    // Setting the id an entry already holds stores nothing: the entry stays with its tuple.
    if (!created && entry->GetId() == id) return;
    entry->SetId(id);
    if (!created) Altered(key);
    m_Pending[m_PendingCount++] = key;
}

uint16_t ReferenceSessionMap::Compute(const FrameView& frame) {
    m_PendingCount = 0;
    m_AnsweredByAbsence = false;
    const uint16_t fallback = frame.GetProtocolId(FrameView::Transport);
    FrameView::Endpoint source, destination;
    if (!frame.GetTransportEndpoints(source, destination)) return fallback;
    if (source == destination) return fallback;
    if (auto id = Lookup(destination.address, destination.port)) {
        Store(source, *id);
        return *id;
    }
    if (auto id = Lookup(source.address, source.port)) {
        Store(destination, *id);
        return *id;
    }
    const bool sourceKnown = frame.IsWellKnownPort(source.port);
    const bool destinationKnown = frame.IsWellKnownPort(destination.port);
    if (sourceKnown && destinationKnown) {
        m_AnsweredByAbsence = true;
        return fallback;
    }
    const uint16_t id = destinationKnown ? destination.port : sourceKnown ? source.port : fallback;
    Store(destination, id);
    Store(source, id);
    return id;
}

bool ReferenceSessionMap::Held::Place(uint64_t key) {
    switch (InPlace()) {
    case 0:
        m_Words[0] = key;
        m_Words[1] |= uint64_t(1) << kTakenShift;
        return true;
    case 1:
        m_Words[0] |= key << 48;
        m_Words[1] |= key >> 16 | uint64_t(2) << kTakenShift;
        return true;
    default:
        return false;
    }
}

void ReferenceSessionMap::Reserve(const Tuple* tuple, Held& held, size_t extra) {
    const size_t free = size_t(2 - held.InPlace());
    if (extra <= free) return;
    auto [more, created] = m_MoreKeys.Emplace(tuple);
    const size_t needed = more->size() + extra - free;
    try {
        ReserveGrowing(*more, needed);
    } catch (...) {
        if (created) m_MoreKeys.Erase(tuple);
        throw;
    }
    held.MarkMore();
}

void ReferenceSessionMap::Push(const Tuple* tuple, Held& held, uint64_t key) {
    if (!held.Place(key)) m_MoreKeys.Find(tuple)->push_back(key);
}

ReferenceSessionMap::Held& ReferenceSessionMap::HeldBy(uint32_t number) {
    while (m_Held.size() <= number)
        m_Held.emplace_back();
    return m_Held[number];
}

void ReferenceSessionMap::Tie(Tuple* tuple, uint32_t number) {
    // Out of the address range an entry can name, the tuple is refused as if memory had run out.
    if (!Entry::CanHold(tuple)) throw std::bad_alloc();
    // Found once: making room for the keys below leaves the entries where they are.
    Entry* entries[std::extent_v<decltype(m_Pending)>];
    size_t changing = 0;
    for (int i = 0; i < m_PendingCount; ++i) {
        entries[i] = m_Entries.Find(m_Pending[i]);
        if (entries[i] != nullptr && entries[i]->GetTuple() != tuple) ++changing;
    }
    // Room for the keys first: running out of memory leaves every entry as it was, still pending.
    // Places made for lower numbers on the way hold no key, as if their tuples had stored none.
    Held* keys = nullptr;
    if (tuple != nullptr && changing > 0) {
        keys = &HeldBy(number);
        Reserve(tuple, *keys, changing);
    }
    for (int i = 0; i < m_PendingCount; ++i) {
        Entry* entry = entries[i];
        if (entry == nullptr || entry->GetTuple() == tuple) continue;
        entry->SetTuple(tuple);
        if (keys != nullptr) Push(tuple, *keys, m_Pending[i]);
    }
    m_PendingCount = 0;
}

void ReferenceSessionMap::Abandon() {
    const int pending = std::exchange(m_PendingCount, 0);
    for (int i = 0; i < pending; ++i) {
        const Entry* entry = m_Entries.Find(m_Pending[i]);
        if (entry != nullptr && entry->GetTuple() == nullptr) {
            m_Entries.Erase(m_Pending[i]);
            Altered(m_Pending[i]);
        }
    }
}

void ReferenceSessionMap::Untie(const Tuple* tuple, uint32_t number) {
    if (number >= m_Held.size()) return;
    Held& held = m_Held[number];
    auto drop = [&](uint64_t key) {
        const Entry* entry = m_Entries.Find(key);
        if (entry != nullptr && entry->GetTuple() == tuple) {
            m_Entries.Erase(key);
            Altered(key);
        }
    };
    held.ForEachInPlace(drop);
    if (held.HasMore()) {
        for (uint64_t key : *m_MoreKeys.Find(tuple))
            drop(key);
        m_MoreKeys.Erase(tuple);
    }
    held = Held();
}

void ReferenceSessionMap::Renumber(const std::vector<uint32_t>& earlier) {
    BlockVector<Held, 12> renumbered;
    renumbered.reserve(earlier.size());
    // Reserved: nothing below allocates, so nothing has changed when memory runs out.
    for (const uint32_t number : earlier)
        renumbered.emplace_back() = number < m_Held.size() ? m_Held[number] : Held();
    m_Held = std::move(renumbered);
}

void ReferenceSessionMap::Clear() {
    m_Entries = {};
    m_Held.release();
    m_MoreKeys = {};
    m_PendingCount = 0;
    ++m_Clears;
}

} // namespace vq
