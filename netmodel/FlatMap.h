#pragma once

#include "platform/core/Prefetch.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace vq {

// A hash whose keys include one that is never filed (`Hash::FreeKey<Key>()`) lets that key mark the
// free slots: a slot is then its key and value alone, without a flag and the padding it brings.
template <typename Hash, typename Key>
concept MarksFreeSlots = requires {
    { Hash::template FreeKey<Key>() } -> std::same_as<Key>;
};

// The size of an open-addressed table that holds `count` entries at most three quarters full:
// `size` doubled as often as that takes, so that a power of two stays one.
constexpr size_t OpenTableSize(size_t count, size_t size) {
    while (4 * count > 3 * size)
        size *= 2;
    return size;
}

// A hash map in one array, for look-ups that run on every frame: open addressing with linear
// probing, no node per entry, at most three quarters full. Values move when the map grows or an
// entry is erased, so nobody keeps a pointer to one across an Emplace or an Erase. `FirstSize`, a
// power of two, is the table its first entry makes: smaller for a map kept by each of many objects
// that mostly hold one or two entries.
template <typename Key, typename Value, typename Hash, size_t FirstSize = 16> class FlatMap {
    static_assert(FirstSize >= 2 && (FirstSize & (FirstSize - 1)) == 0);

public:
    Value* Find(const Key& key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }
    const Value* Find(const Key& key) const {
        if (m_Count == 0) return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash{}(key)&mask;; i = (i + 1) & mask) {
            const Slot& slot = m_Slots[i];
            if (!slot.IsUsed()) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    // Starts loading the slot where the key's probe begins, for a look-up a little later.
    [[gnu::always_inline]] void Prefetch(const Key& key) const {
        if (!m_Slots.empty()) PrefetchLine(m_Slots.data() + (Hash{}(key) & (m_Slots.size() - 1)));
    }
    // The value under the key, default-made when new (true). Growing may run out of memory, before
    // anything has changed.
    std::pair<Value*, bool> Emplace(const Key& key) {
        // One walk from the key's home finds it, or the free slot that ends its run: where the key
        // goes unless the map grows first. The key is hashed once either way.
        const size_t hash = Hash{}(key);
        size_t free = 0;
        if (!m_Slots.empty()) {
            const size_t mask = m_Slots.size() - 1;
            for (free = hash & mask; m_Slots[free].IsUsed(); free = (free + 1) & mask)
                if (m_Slots[free].key == key) return {&m_Slots[free].value, false};
        }
        if (4 * (m_Count + 1) > 3 * m_Slots.size()) {
            Grow();
            free = FreeSlotAt(hash);
        }
        Slot& slot = m_Slots[free];
        slot.Take(key);
        ++m_Count;
        return {&slot.value, true};
    }
    // Room for `count` entries in all, so that filling up to them never grows the map.
    void Reserve(size_t count) {
        const size_t size = OpenTableSize(count, m_Slots.empty() ? FirstSize : m_Slots.size());
        if (size > m_Slots.size()) Rehash(size);
    }
    bool Erase(const Key& key) {
        if (m_Count == 0) return false;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash{}(key)&mask;; i = (i + 1) & mask) {
            if (!m_Slots[i].IsUsed()) return false;
            if (m_Slots[i].key == key) {
                EraseAt(i);
                return true;
            }
        }
    }
    // Keeps the room, for maps emptied and filled again.
    void Clear() {
        for (Slot& slot : m_Slots)
            slot = Slot();
        m_Count = 0;
    }
    size_t Size() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    // `visit(key, value)` for every entry, in no particular order.
    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const Slot& slot : m_Slots)
            if (slot.IsUsed()) visit(slot.key, slot.value);
    }
    template <typename Visit> void ForEach(Visit&& visit) {
        for (Slot& slot : m_Slots)
            if (slot.IsUsed()) visit(slot.key, slot.value);
    }

private:
    // The flag sits in the value's tail padding where it has some (a pointer and a 32-bit number),
    // else it takes a word of its own wherever the key or the value is aligned to one: a hash that
    // can name a free key saves it.
    struct FlaggedSlot {
        Key key{};
        [[no_unique_address]] Value value{};
        bool used = false;
        bool IsUsed() const { return used; }
        void Take(const Key& filed) {
            key = filed;
            value = Value();
            used = true;
        }
    };
    struct MarkedSlot {
        Key key = Hash::template FreeKey<Key>();
        Value value{};
        bool IsUsed() const { return !(key == Hash::template FreeKey<Key>()); }
        void Take(const Key& filed) {
            key = filed;
            value = Value();
        }
    };
    using Slot = std::conditional_t<MarksFreeSlots<Hash, Key>, MarkedSlot, FlaggedSlot>;

    size_t FreeSlotAt(size_t hash) const {
        const size_t mask = m_Slots.size() - 1;
        size_t i = hash & mask;
        while (m_Slots[i].IsUsed())
            i = (i + 1) & mask;
        return i;
    }
    void Grow() { Rehash(m_Slots.empty() ? FirstSize : 2 * m_Slots.size()); }
    void Rehash(size_t size) {
        std::vector<Slot> old(size);
        old.swap(m_Slots);
        for (Slot& slot : old)
            if (slot.IsUsed()) m_Slots[FreeSlotAt(Hash{}(slot.key))] = std::move(slot);
    }
    // Backward shift: later entries of the run move up, so that no search stops early at the gap.
    void EraseAt(size_t index) {
        const size_t mask = m_Slots.size() - 1;
        size_t gap = index;
        for (size_t i = (index + 1) & mask; m_Slots[i].IsUsed(); i = (i + 1) & mask) {
            const size_t home = Hash{}(m_Slots[i].key) & mask;
            if (((i - home) & mask) >= ((i - gap) & mask)) {
                m_Slots[gap] = std::move(m_Slots[i]);
                gap = i;
            }
        }
        m_Slots[gap] = Slot();
        --m_Count;
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

// The splitmix64 finaliser: keys whose low bits repeat (heap addresses) spread over every bit.
inline uint64_t MixBits(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Pointers as hash keys: the low bits of heap addresses repeat, so they are mixed first.
struct PointerHash {
    size_t operator()(const void* pointer) const noexcept {
        return static_cast<size_t>(MixBits(reinterpret_cast<uintptr_t>(pointer)));
    }
    // No object starts at the last address, and small numbers filed as pointers (null among them)
    // stay far below it.
    template <typename Pointer> static Pointer FreeKey() { return reinterpret_cast<Pointer>(~uintptr_t(0)); }
};

} // namespace vq
