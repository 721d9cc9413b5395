/*
 * Keeps the answers of streams in an open-addressing table whose size is a power of two, and
 * sightings of streams in a second array probed over a few places. Sight returns true once a hash
 * has been sighted twice before, which tells the caller to Store the answer; Refresh renews a
 * filed one in place. Slots hold their stamps as distances from two shared bases, so the bases may
 * change only while no slot is filed.
 */
#include "netmodel/StreamTable.h"

#include <algorithm>

namespace vq {

void StreamTable::Store(const StreamKey& key, Tuple* tuple, uint64_t stamp, uint64_t finderStamp,
                        bool byFinder) {
    if (m_Count == 0 || !FitsBases(stamp, finderStamp)) {
        if (m_Count != 0) Clear();
        // The min keeps the subtraction from wrapping: stamp 5 gives base 0, while 2^31 + 10 gives
        // base 10, so another key's stamp as old as 10 still fits.
        m_Base = stamp - std::min(stamp, kTrailingRoom);
        m_FinderBase = finderStamp;
    }
    size_t at = m_Slots.empty() ? 0 : FreeSlotFor(key);
    if (m_Slots.empty() || !m_Slots[at].key.IsFiled()) {
        // At most three quarters of the slots fill, so that every probe meets an empty one: with
        // 64 slots the 49th key (4 * 49 = 196 > 192) doubles the table. That changes the mask, so
        // the key's place is sought again.
        if (4 * (m_Count + 1) > 3 * m_Slots.size()) {
            Rehash(m_Slots.empty() ? 64 : 2 * m_Slots.size());
            at = FreeSlotFor(key);
        }
        ++m_Count;
    }
    Slot& slot = m_Slots[at];
    slot.key = key;
    // The copy overwrote the tag, and a slot left with tag 0 would read as empty to a probe.
    slot.key.m_Tag = TagOf(key.Hash());
    Fill(slot, tuple, stamp, finderStamp, byFinder);
}

bool StreamTable::Refresh(const Slot& slot, Tuple* tuple, uint64_t stamp, uint64_t finderStamp,
                          bool byFinder) {
    // New bases would mean emptying the table, this slot included, so that case is left to Store.
    if (!FitsBases(stamp, finderStamp)) return false;
    Fill(m_Slots[size_t(&slot - m_Slots.data())], tuple, stamp, finderStamp, byFinder);
    return true;
}

void StreamTable::Fill(Slot& slot, Tuple* tuple, uint64_t stamp, uint64_t finderStamp, bool byFinder) {
    slot.key.m_Stamp = uint32_t(stamp - m_Base);
    slot.key.m_FinderStamp = byFinder ? uint16_t(finderStamp - m_FinderBase) : kNoFinderStamp;
    slot.tuple = tuple;
}

bool StreamTable::Sight(size_t hash, Tuple* tuple, uint64_t finderStamp, bool byFinder) {
    const size_t found = FindSighting(hash);
    Sighting* sighting;
    if (found == kNoSighting) {
        if (m_Sightings.size() < kMostSightings && 2 * (m_SightingCount + 1) > m_Sightings.size())
            GrowSightings();
        sighting = PlaceSighting(hash);
        // Tested before the hash is written: a sighting that displaces another leaves the count as
        // it was.
        if (sighting->hash == 0) ++m_SightingCount;
        sighting->hash = SightingHashOf(hash) & ~kSeenAgain;
    } else {
        sighting = &m_Sightings[found];
        if ((sighting->hash & kSeenAgain) != 0) return true;
        sighting->hash |= kSeenAgain;
    }
    sighting->tuple = byFinder ? tuple : nullptr;
    sighting->finderStamp = finderStamp;
    return false;
}

bool StreamTable::GetSighting(size_t hash, Tuple*& tuple, uint64_t& finderStamp) const {
    const size_t found = FindSighting(hash);
    if (found == kNoSighting) return false;
    tuple = m_Sightings[found].tuple;
    finderStamp = m_Sightings[found].finderStamp;
    return true;
}

size_t StreamTable::FindSighting(size_t hash) const {
    if (m_Sightings.empty()) return kNoSighting;
    const uint64_t filed = SightingHashOf(hash);
    const size_t mask = m_Sightings.size() - 1;
    for (size_t step = 0; step < kSightingProbes; ++step) {
        const size_t at = (hash + step) & mask;
        if (IsOf(m_Sightings[at], filed)) return at;
        // Places are never freed singly, so a free one ends the search.
        if (m_Sightings[at].hash == 0) return kNoSighting;
    }
    return kNoSighting;
}

StreamTable::Sighting* StreamTable::PlaceSighting(size_t hash) {
    const size_t mask = m_Sightings.size() - 1;
    for (size_t step = 0; step < kSightingProbes; ++step) {
        Sighting& sighting = m_Sightings[(hash + step) & mask];
        if (sighting.hash == 0) return &sighting;
    }
    return &m_Sightings[hash & mask];
}

void StreamTable::GrowSightings() {
    std::vector<Sighting> sightings(m_Sightings.empty() ? kFirstSightings : 2 * m_Sightings.size());
    sightings.swap(m_Sightings);
    m_SightingCount = 0;
    for (const Sighting& sighting : sightings) {
        if (sighting.hash == 0) continue;
        Sighting* place = PlaceSighting(size_t(sighting.hash));
        // Sightings crowded into the same four places can displace each other here too, so the
        // count is taken afresh.
        if (place->hash == 0) ++m_SightingCount;
        *place = sighting;
    }
}

void StreamTable::Clear() {
    for (Slot& slot : m_Slots)
        slot = Slot();
    m_Count = 0;
}

void StreamTable::Release() {
    std::vector<Slot>().swap(m_Slots);
    m_Count = 0;
    std::vector<Sighting>().swap(m_Sightings);
    m_SightingCount = 0;
}

size_t StreamTable::FreeSlotFor(const StreamKey& key) const {
    // The key's own slot when it is filed, else the empty one that ends its run.
    const size_t hash = key.Hash();
    const uint8_t tag = TagOf(hash);
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].key.m_Tag != kEmpty && !(m_Slots[i].key.m_Tag == tag && m_Slots[i].key == key))
        i = (i + 1) & mask;
    return i;
}

void StreamTable::Rehash(size_t size) {
    std::vector<Slot> slots(size);
    slots.swap(m_Slots);
    // Whole slots move, tags and stamp distances included, so the bases stay valid.
    for (const Slot& slot : slots)
        if (slot.key.IsFiled()) m_Slots[FreeSlotFor(slot.key)] = slot;
}

} // namespace vq
