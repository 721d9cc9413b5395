#pragma once

#include "netmodel/FrameView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vq {

class Tuple;

// What decides a frame's tuple, given the model and its reference sessions: the interface, the
// layers' protocol ids, both MACs, the network addresses its EtherType offers (for TCP/UDP over
// IPv4 with the ports after them), and how each side is learned. No padding: the key is hashed
// and compared as its bytes.
struct StreamKey {
    enum Flag : uint8_t {
        SourceAddress = 1,
        DestinationAddress = 2,
        SourceLookupOnly = 4,
        DestinationLookupOnly = 8,
        Ports = 16,
        // Set in every key, so that a slot whose key has no flags is empty.
        Filed = 0x80,
    };
    uint16_t interface = 0;
    uint16_t etherType = 0;
    std::array<uint16_t, FrameView::LayerCount> protocols{};
    std::array<uint8_t, 12> macs{};
    std::array<uint8_t, 20> network{};
    uint8_t flags = Filed;
    uint8_t unused[3]{};
};
static_assert(std::has_unique_object_representations_v<StreamKey>, "hashed and compared by its bytes");

// The tuple each known stream was given, valid while the model's stamp has not moved since. A
// frame of a known stream reads one slot of one cache line: the key, the stamp and the answer sit
// together, so the slot is a cache line and starts on one.
class StreamTable {
public:
    // The tuple filed for the key while the model stood at `stamp`, or null.
    Tuple* Find(const StreamKey& key, uint64_t stamp) const {
        if (m_Count == 0) return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_Slots[i];
            if (slot.key.flags == 0) return nullptr;
            if (SameKey(slot.key, key)) return stamp - m_Base == slot.stamp ? slot.tuple : nullptr;
        }
    }
    // Files or refreshes the key's answer for the model at `stamp`. Growing may run out of memory,
    // before anything has changed.
    void Store(const StreamKey& key, Tuple* tuple, uint64_t stamp);
    // Forgets every stream, keeping the room.
    void Clear();
    size_t Size() const { return m_Count; }

private:
    // Stamps are kept as their distance from a base, so that the slot holds 32 bits of one: a
    // stamp too far from the base empties the table and becomes the base.
    struct alignas(64) Slot {
        Slot() { key.flags = 0; }
        StreamKey key;
        uint32_t stamp = 0;
        Tuple* tuple = nullptr;
    };
    static_assert(sizeof(Slot) == 64);

    // The key as whole words; the last one holds its final four bytes.
    using Words = std::array<uint64_t, (sizeof(StreamKey) + 7) / 8>;
    static Words WordsOf(const StreamKey& key) {
        Words words{};
        std::memcpy(words.data(), &key, sizeof(key));
        return words;
    }
    static size_t Hash(const StreamKey& key) {
        // Each word by its own odd constant, summed: the products do not wait on each other.
        static constexpr uint64_t Factors[] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                                               0x165667B19E3779F9ULL, 0xD6E8FEB86659FD93ULL,
                                               0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL,
                                               0x94D049BB133111EBULL};
        const Words words = WordsOf(key);
        static_assert(std::tuple_size_v<Words> <= std::size(Factors));
        uint64_t h = 0;
        for (size_t i = 0; i < words.size(); ++i)
            h += (words[i] ^ (words[i] >> 32)) * Factors[i];
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        return size_t(h ^ (h >> 31));
    }
    static bool SameKey(const StreamKey& a, const StreamKey& b) {
        const Words left = WordsOf(a), right = WordsOf(b);
        uint64_t differ = 0;
        for (size_t i = 0; i < left.size(); ++i)
            differ |= left[i] ^ right[i];
        return differ == 0;
    }
    size_t FreeSlotFor(const StreamKey& key) const;
    void Rehash(size_t size);

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    uint64_t m_Base = 0;
};

} // namespace vq
