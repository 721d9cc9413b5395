#pragma once

#include "netmodel/FlatMap.h"
#include "netmodel/FrameView.h"
#include "platform/core/Prefetch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace vq {

class Tuple;

// What decides a frame's tuple, given the model and its reference sessions: the interface, the
// layers' protocol ids, both MACs, the network addresses its EtherType offers (for TCP/UDP over
// IPv4 with the ports after them), and how each side is learned. The parts are packed into words
// as they are read from the frame, so that hashing and comparing read whole registers rather than
// bytes just stored one by one.
class StreamKey {
public:
    enum Flag : uint8_t {
        SourceAddress = 1,
        DestinationAddress = 2,
        SourceLookupOnly = 4,
        DestinationLookupOnly = 8,
        Ports = 16,
        // Set in every key, so that a slot whose key has no flags is empty.
        Filed = 0x80,
    };
    void SetLayers(uint16_t interface, uint16_t etherType, const FrameView::ProtocolIds& protocols) {
        m_Words[0] = uint64_t(interface) | uint64_t(etherType) << 16 | uint64_t(protocols[0]) << 32 |
                     uint64_t(protocols[1]) << 48;
        m_Words[1] = uint64_t(protocols[2]) | uint64_t(protocols[3]) << 16 | uint64_t(protocols[4]) << 32 |
                     uint64_t(protocols[5]) << 48;
    }
    // Both 6-byte addresses; the destination's last four bytes share a word with the tail of the
    // network part.
    void SetMacs(const uint8_t* source, const uint8_t* destination) {
        const uint64_t from = Load6(source), to = Load6(destination);
        m_Words[2] = from | to << 48;
        m_Words[3] = (m_Words[3] & ~uint64_t(0xFFFFFFFF)) | to >> 16;
    }
    // IPv4 addresses (4 bytes each, in network order) of the sides that have one.
    void SetIpv4(const uint8_t* source, const uint8_t* destination) {
        m_Words[4] = (source ? Load(source, 4) : 0) | (destination ? Load(destination, 4) : 0) << 32;
        SetAddressFlags(source, destination);
    }
    // IPX addresses (10 bytes each: network, node) of the sides that have one.
    void SetIpx(const uint8_t* source, const uint8_t* destination) {
        m_Words[4] = source ? Load(source, 8) : 0;
        m_Words[5] = (source ? Load(source + 8, 2) : 0) | (destination ? Load6(destination) : 0) << 16;
        m_Words[3] = (m_Words[3] & uint64_t(0xFFFFFFFF)) | (destination ? Load(destination + 6, 4) : 0) << 32;
        SetAddressFlags(source, destination);
    }
    // The TCP/UDP ports after IPv4 addresses.
    void SetPorts(uint16_t source, uint16_t destination) {
        m_Words[5] = uint64_t(source) | uint64_t(destination) << 16;
        m_Flags |= Ports;
    }
    void SetFlag(Flag flag) { m_Flags |= flag; }

    // The key's addresses as the frame held them, for a look-up that starts loading their tables'
    // slots before the frame comes: both MACs, and each IPv4 address the key holds (false for a
    // side without one).
    void GetMacs(uint8_t* source, uint8_t* destination) const {
        Store6(m_Words[2], source);
        Store6(m_Words[2] >> 48 | (m_Words[3] & 0xFFFFFFFF) << 16, destination);
    }
    std::array<bool, 2> GetIpv4(uint8_t* source, uint8_t* destination) const {
        const auto etherType = uint16_t(m_Words[0] >> 16);
        if (etherType != 0x0800 && etherType != 0x0806) return {false, false};
        const auto low = uint32_t(m_Words[4]), high = uint32_t(m_Words[4] >> 32);
        std::memcpy(source, &low, sizeof low);
        std::memcpy(destination, &high, sizeof high);
        return {(m_Flags & SourceAddress) != 0, (m_Flags & DestinationAddress) != 0};
    }
    // The TCP/UDP ports, source first, of a key that holds them.
    bool GetPorts(uint16_t& source, uint16_t& destination) const {
        if ((m_Flags & Ports) == 0) return false;
        source = uint16_t(m_Words[5]);
        destination = uint16_t(m_Words[5] >> 16);
        return true;
    }

    size_t Hash() const {
        // Each word by its own odd constant, summed: the products do not wait on each other.
        uint64_t h = m_Words[0] * 0x9E3779B97F4A7C15ULL + m_Words[1] * 0xC2B2AE3D27D4EB4FULL +
                     m_Words[2] * 0x165667B19E3779F9ULL + m_Words[3] * 0xD6E8FEB86659FD93ULL +
                     m_Words[4] * 0xFF51AFD7ED558CCDULL + m_Words[5] * 0xC4CEB9FE1A85EC53ULL + m_Flags;
        return size_t(MixBits(h));
    }
    friend bool operator==(const StreamKey& a, const StreamKey& b) {
        return ((a.m_Words[0] ^ b.m_Words[0]) | (a.m_Words[1] ^ b.m_Words[1]) | (a.m_Words[2] ^ b.m_Words[2]) |
                (a.m_Words[3] ^ b.m_Words[3]) | (a.m_Words[4] ^ b.m_Words[4]) | (a.m_Words[5] ^ b.m_Words[5]) |
                uint64_t(a.m_Flags ^ b.m_Flags)) == 0;
    }
    bool IsFiled() const { return m_Flags != 0; }

private:
    friend class StreamTable;

    static uint64_t Load(const uint8_t* bytes, size_t count) {
        uint64_t value = 0;
        std::memcpy(&value, bytes, count);
        return value;
    }
    // Six bytes as two loads of whole words: a six-byte copy goes through the stack. Any packing
    // does that keeps the bytes apart and the top two bytes clear.
    static uint64_t Load6(const uint8_t* bytes) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, bytes, sizeof low);
        std::memcpy(&high, bytes + sizeof low, sizeof high);
        return low | uint64_t(high) << 32;
    }
    static void Store6(uint64_t value, uint8_t* bytes) {
        const auto low = uint32_t(value);
        const auto high = uint16_t(value >> 32);
        std::memcpy(bytes, &low, sizeof low);
        std::memcpy(bytes + sizeof low, &high, sizeof high);
    }
    void SetAddressFlags(const uint8_t* source, const uint8_t* destination) {
        // A side without an address differs from one whose address is all zeros.
        if (source != nullptr) m_Flags |= SourceAddress;
        if (destination != nullptr) m_Flags |= DestinationAddress;
    }

    std::array<uint64_t, 6> m_Words{};
    uint8_t m_Flags = Filed;
    // Not part of the key: the table keeps a slot's hash tag and stamps in these otherwise spare
    // bytes.
    uint8_t m_Tag = 0;
    uint16_t m_FinderStamp = 0;
    uint32_t m_Stamp = 0;
};

// The tuple each known stream was given, valid while the model's stamp has not moved since. A
// frame of a known stream reads one slot of one cache line: the key, the stamps and the answer sit
// together, so the slot is a cache line and starts on one.
//
// Any change anywhere in the model moves its stamp, and a busy model changes all the time, so most
// answers outlive their stamp with nothing they depend on changed. Such a stream is learned again,
// but its tuple need not be searched for: when the answer was the tuple finder's own for the
// tuple's very hosts and fields, the slot also keeps the finder's own-answer stamp, which moves
// only when a tuple goes or a host may have come to equal one it did not.
class StreamTable {
public:
    // Stamps are kept as their distance from a base, so that the slot holds 32 bits of one: a
    // stamp too far from the base empties the table, and the base becomes that stamp less half
    // the range, as the stamps of different keys need not be in step: one may trail another. The
    // same goes for the finder's stamp, in 16 bits, which every key shares.
    struct alignas(64) Slot {
        Slot() { key.m_Flags = 0; }
        StreamKey key;
        Tuple* tuple = nullptr;
    };
    static_assert(sizeof(Slot) == 64);

    // The slot filed for the key, or null.
    const Slot* Find(const StreamKey& key) const { return Find(key, key.Hash()); }
    // The same, for a key whose Hash() was taken before.
    const Slot* Find(const StreamKey& key, size_t hash) const {
        if (m_Count == 0) return nullptr;
        const uint8_t tag = TagOf(hash);
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_Slots[i];
            if (slot.key.m_Tag == tag) {
                if (slot.key == key) return &slot;
            } else if (slot.key.m_Tag == kEmpty) {
                return nullptr;
            }
        }
    }
    // Starts loading the slot where a probe for the key of that Hash() begins, for a frame that will
    // look a little later.
    [[gnu::always_inline]] void Prefetch(size_t hash) const {
        if (m_Slots.empty()) return;
        PrefetchLine(m_Slots.data() + (hash & (m_Slots.size() - 1)));
    }
    // Whether the slot's tuple is the answer: the model stands at the stamp it was filed at. If not,
    // the tuple may be gone.
    bool IsCurrent(const Slot& slot, uint64_t stamp) const { return stamp - m_Base == slot.key.m_Stamp; }
    // Whether the slot's tuple was the finder's answer for the tuple's own hosts and fields, and
    // the finder's stamp then. The tuple may be gone unless the finder still stands there.
    bool GetFinderStamp(const Slot& slot, uint64_t& finderStamp) const {
        finderStamp = m_FinderBase + slot.key.m_FinderStamp;
        return slot.key.m_FinderStamp != kNoFinderStamp;
    }
    // Files or refreshes the key's answer for the model at `stamp`, with the tuple finder at
    // `finderStamp`; `byFinder` when the finder gave that answer for the tuple's own hosts and
    // fields. Growing may run out of memory, before anything has changed.
    void Store(const StreamKey& key, Tuple* tuple, uint64_t stamp, uint64_t finderStamp, bool byFinder);
    // Store for the key of a slot Find gave, with no Store or Clear since, in that slot: false, with
    // nothing changed, when the stamps do not fit its bases.
    bool Refresh(const Slot& slot, Tuple* tuple, uint64_t stamp, uint64_t finderStamp, bool byFinder);
    // A stream's first two frames earn no slot. Every stream of a scan or a flood has one frame, a
    // short exchange gives each of its streams one or two, and a slot each would grow the table by
    // a cache line a stream for answers that serve once if at all. Such a frame files a sighting
    // instead, in a smaller array of bounded room: the key's hash and, when the finder answered for
    // the tuple's own hosts and fields, the tuple and the finder's stamp then. A later frame finds
    // it and is learned with that tuple as a hint (only a hint: a sighting of another key whose hash
    // meets the key's names a tuple that the learning step then finds is not the frame's); the
    // third is filed.
    //
    // Whether the stream's earlier frames earn it a slot; if not, its sighting is filed or renewed
    // with this answer.
    bool Sight(size_t hash, Tuple* tuple, uint64_t finderStamp, bool byFinder);
    // The hint a sighting of the key holds, the tuple null for none: false, with nothing changed,
    // for no sighting.
    bool GetSighting(size_t hash, Tuple*& tuple, uint64_t& finderStamp) const;
    // Starts loading the place of the key's sighting.
    [[gnu::always_inline]] void PrefetchSighting(size_t hash) const {
        if (!m_Sightings.empty()) PrefetchLine(m_Sightings.data() + (hash & (m_Sightings.size() - 1)));
    }
    // Forgets every stream, keeping the room and the sightings: the streams still flowing are filed
    // again at their next frame.
    void Clear();
    // Forgets every stream and sighting, and the room goes too.
    void Release();
    size_t Size() const { return m_Count; }

private:
    // A filed slot's tag holds bits of its key's hash that the slot's place does not give, so
    // that a probe passes the other keys of a run on one byte rather than on the whole key; the
    // top bit is always set, so that the tag also tells a filed slot from an empty one.
    static constexpr uint8_t kEmpty = 0;
    static uint8_t TagOf(size_t hash) { return uint8_t(hash >> 57) | 0x80; }
    // This finder stamp distance means none.
    static constexpr uint16_t kNoFinderStamp = 0xFFFF;
    // How far below the stamp that sets the base the base is put.
    static constexpr uint64_t kTrailingRoom = uint64_t(1) << 31;

    bool FitsBases(uint64_t stamp, uint64_t finderStamp) const {
        return stamp >= m_Base && stamp - m_Base <= std::numeric_limits<uint32_t>::max() &&
               finderStamp >= m_FinderBase && finderStamp - m_FinderBase < kNoFinderStamp;
    }
    void Fill(Slot& slot, Tuple* tuple, uint64_t stamp, uint64_t finderStamp, bool byFinder);
    size_t FreeSlotFor(const StreamKey& key) const;
    void Rehash(size_t size);

    struct Sighting {
        // The key's hash with its top bit set, so that 0 marks a free place, and the next bit set
        // once the stream is seen again. No place reads either bit.
        uint64_t hash = 0;
        Tuple* tuple = nullptr;
        uint64_t finderStamp = 0;
    };
    static constexpr uint64_t kSeenAgain = uint64_t(1) << 62;
    static uint64_t SightingHashOf(size_t hash) { return uint64_t(hash) | uint64_t(1) << 63 | kSeenAgain; }
    static bool IsOf(const Sighting& sighting, uint64_t filed) {
        return (sighting.hash | kSeenAgain) == filed;
    }
    // The array doubles while it is less than twice as large as its sightings, up to 2^21 places
    // (48 MB, a million streams). A sighting is looked for in the few places from its own on; with
    // none of them free it takes the first, so that a flood costs no more room and no longer probes.
    static constexpr size_t kFirstSightings = size_t(1) << 12;
    static constexpr size_t kMostSightings = size_t(1) << 21;
    static constexpr size_t kSightingProbes = 4;
    static constexpr size_t kNoSighting = ~size_t(0);
    // The place of the key's sighting, or kNoSighting.
    size_t FindSighting(size_t hash) const;
    // Where a sighting of the key not found goes.
    Sighting* PlaceSighting(size_t hash);
    void GrowSightings();

    std::vector<Slot> m_Slots;
    std::vector<Sighting> m_Sightings;
    size_t m_SightingCount = 0;
    size_t m_Count = 0;
    uint64_t m_Base = 0;
    uint64_t m_FinderBase = 0;
};

} // namespace vq
