#pragma once

#include "netmodel/FlatMap.h"
#include "platform/core/Prefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vq {

// An open-addressed index of objects kept elsewhere under numbers, whose keys are read from the
// objects themselves: a slot is one word, the object's number and the low 32 bits of its key's
// hash, so that a table of large keys files each in 11 to 21 bytes (at most three quarters full, at
// least three eighths) instead of slots holding the keys. The bits kept hold a slot's home, so that
// the index grows and erases without reading an object; a probe passes the keys of other homes on
// those bits and reads an object only where they are the key's. `matches(number)` says whether the
// object of that number has the key looked for.
class NumberIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Up to this many keys the index has at most 2^32 slots: the bits kept hold every bit of a place.
    static constexpr size_t kMostKeys = size_t(1) << 31;

    // The number filed under the key of that hash that `matches`, or kNone.
    template <typename Matches> uint32_t Find(size_t hash, Matches&& matches) const {
        if (m_Count == 0) return kNone;
        const size_t at = SlotOf(hash, matches);
        return m_Slots[at] == kFree ? kNone : NumberIn(m_Slots[at]);
    }
    // Starts loading the slot where a probe for a key of that hash begins, for a look-up a little
    // later.
    [[gnu::always_inline]] void Prefetch(size_t hash) const {
        if (!m_Slots.empty()) PrefetchLine(m_Slots.data() + (hash & (m_Slots.size() - 1)));
    }
    // Files a number under a hash whose key is not filed yet. Growing may run out of memory (or of
    // numbers), before anything has changed.
    void Insert(size_t hash, uint32_t number) {
        if (m_Count >= kMostKeys) throw std::bad_alloc();
        if (4 * (m_Count + 1) > 3 * m_Slots.size()) Rehash(m_Slots.empty() ? 16 : 2 * m_Slots.size());
        m_Slots[FreeSlotAt(hash)] = uint64_t(uint32_t(hash)) << 32 | (uint64_t(number) + 1);
        ++m_Count;
    }
    // Unfiles the number filed under the key that `matches`; kNone when none is.
    template <typename Matches> uint32_t Erase(size_t hash, Matches&& matches) {
        if (m_Count == 0) return kNone;
        const size_t at = SlotOf(hash, matches);
        if (m_Slots[at] == kFree) return kNone;
        const uint32_t number = NumberIn(m_Slots[at]);
        EraseAt(at);
        return number;
    }
    // Room for `count` keys in all, so that filing up to them never grows the index.
    void Reserve(size_t count) {
        const size_t size = OpenTableSize(count, m_Slots.empty() ? 16 : m_Slots.size());
        if (size > m_Slots.size()) Rehash(size);
    }
    // Unfiles every number, keeping the room.
    void Clear() {
        std::fill(m_Slots.begin(), m_Slots.end(), kFree);
        m_Count = 0;
    }
    // Unfiles every number, and the room goes too.
    void Release() {
        std::vector<uint64_t>().swap(m_Slots);
        m_Count = 0;
    }
    size_t Size() const { return m_Count; }

private:
    // A slot holds the number plus one, so that zero is a free slot.
    static constexpr uint64_t kFree = 0;
    static uint32_t TagIn(uint64_t slot) { return uint32_t(slot >> 32); }
    static uint32_t NumberIn(uint64_t slot) { return uint32_t(slot) - 1; }

    // The slot of the key that `matches` when it is filed, else the free slot that ends its run.
    template <typename Matches> size_t SlotOf(size_t hash, Matches& matches) const {
        const size_t mask = m_Slots.size() - 1;
        size_t i = hash & mask;
        while (m_Slots[i] != kFree && !(TagIn(m_Slots[i]) == uint32_t(hash) && matches(NumberIn(m_Slots[i]))))
            i = (i + 1) & mask;
        return i;
    }
    size_t FreeSlotAt(size_t hash) const {
        const size_t mask = m_Slots.size() - 1;
        size_t i = hash & mask;
        while (m_Slots[i] != kFree)
            i = (i + 1) & mask;
        return i;
    }
    void Rehash(size_t size) {
        std::vector<uint64_t> old(size, kFree);
        old.swap(m_Slots);
        for (const uint64_t slot : old)
            if (slot != kFree) m_Slots[FreeSlotAt(TagIn(slot))] = slot;
    }
    // Backward shift: later slots of the run move up, so that no probe stops early at the gap.
    void EraseAt(size_t at) {
        const size_t mask = m_Slots.size() - 1;
        size_t gap = at;
        for (size_t i = (at + 1) & mask; m_Slots[i] != kFree; i = (i + 1) & mask) {
            const size_t home = TagIn(m_Slots[i]) & mask;
            if (((i - home) & mask) >= ((i - gap) & mask)) {
                m_Slots[gap] = m_Slots[i];
                gap = i;
            }
        }
        m_Slots[gap] = kFree;
        --m_Count;
    }

    std::vector<uint64_t> m_Slots;
    size_t m_Count = 0;
};

} // namespace vq
