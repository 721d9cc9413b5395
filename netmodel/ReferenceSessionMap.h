#pragma once

#include "netmodel/BlockVector.h"
#include "netmodel/FlatMap.h"
#include "netmodel/FrameView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vq {

class Tuple;

// The reference-session id of TCP and UDP endpoints: once either end of a conversation is known,
// every later frame of that end inherits the id stored for it, normally the service port. Each entry
// is tied to the tuple of the frame that last stored (created or changed) it and leaves with that
// tuple. The caller names each tuple by a number of its own as well, small and dense (its pool
// numbers its tuples in the order they came), under which the map keeps the keys the tuple stored.
class ReferenceSessionMap {
public:
    std::optional<uint16_t> Lookup(uint32_t address, uint16_t port) const;
    // Starts loading where the end's look-up begins, for a frame a little later.
    [[gnu::always_inline]] void Prefetch(uint32_t address, uint16_t port) const {
        m_Entries.Prefetch(KeyOf(address, port));
    }
    void Set(uint32_t address, uint16_t port, uint16_t id);
    // The id of a frame; the entries it stores wait for Tie.
    uint16_t Compute(const FrameView& frame);
    // Ties the entries the last Compute stored to the tuple of that frame, numbered `number`.
    void Tie(Tuple* tuple, uint32_t number);
    // For a frame that failed: drops the entries the last Compute created; changed ones keep their
    // new id and their tuple.
    void Abandon();
    // Drops the entries still tied to the tuple numbered `number`.
    void Untie(const Tuple* tuple, uint32_t number);
    // From now on the tuple numbered `earlier[n]` is numbered n; the numbers left out are those of
    // tuples gone. Out of memory it throws with nothing changed.
    void Renumber(const std::vector<uint32_t>& earlier);
    // For a caller whose tuples have all left, each untied: their numbers may start again.
    void ForgetNumbers() { m_Held.release(); }
    void Clear();
    size_t GetCount() const { return m_Entries.Size(); }
    // Moves whenever a stored entry of one of the frame's ends changes its id or leaves (or one
    // that shares its count with them); only grows. Every Compute that stores leaves both ends of
    // its frame stored with one id, and a frame whose ends are both stored reads only those two
    // entries: computing it again while this has not moved since its own Compute and Tie answers
    // the same id and stores nothing, whatever other entries were made, changed or dropped since.
    // That lets a caller skip both for a stream it knows. Cheap enough for every frame: two counters
    // of a small array.
    uint64_t GetAlterationsOfEnds(const FrameView& frame) const {
        uint64_t alterations = m_Clears;
        if (const FrameView::Endpoint* ends = frame.GetTransportEndpoints())
            alterations += m_EndAlterations[ShareOf(KeyOf(ends[0].address, ends[0].port))] +
                           m_EndAlterations[ShareOf(KeyOf(ends[1].address, ends[1].port))];
        return alterations;
    }
    // Whether the last Compute found neither end stored between two well-known ports: it stored
    // nothing, and its id holds only until an entry is made for either end.
    bool LastAnsweredByAbsence() const { return m_AnsweredByAbsence; }

private:
    // The id and the tuple in one word, 8 bytes instead of 16: the tuple's address takes the low 48
    // bits, all that a user-space address uses on the 64-bit targets we build for, and the id the
    // top 16.
    class Entry {
    public:
        uint16_t GetId() const { return uint16_t(m_Word >> 48); }
        void SetId(uint16_t id) { m_Word = (m_Word & kTupleBits) | uint64_t(id) << 48; }
        const Tuple* GetTuple() const { return reinterpret_cast<const Tuple*>(uintptr_t(m_Word & kTupleBits)); }
        void SetTuple(const Tuple* tuple) { m_Word = (m_Word & ~kTupleBits) | AddressOf(tuple); }
        static bool CanHold(const Tuple* tuple) { return (AddressOf(tuple) & ~kTupleBits) == 0; }

    private:
        static constexpr uint64_t kTupleBits = (uint64_t(1) << 48) - 1;
        static uint64_t AddressOf(const Tuple* tuple) { return uint64_t(reinterpret_cast<uintptr_t>(tuple)); }
        uint64_t m_Word = 0;
    };
    static_assert(sizeof(void*) == sizeof(uint64_t) && sizeof(Entry) == 8,
                  "an entry packs a 64-bit address with its id");
    static uint64_t KeyOf(uint32_t address, uint16_t port) { return uint64_t(address) << 16 | port; }
    void Store(const FrameView::Endpoint& endpoint, uint16_t id);

    // Alterations are counted per share of the keys rather than per key: a count per entry would
    // be one more look-up in a table as large as the map for every frame. A share's count moves for
    // each of its keys, so a stream learns again for an entry it never reads only when that entry
    // falls in the share of one of its ends.
    static constexpr int kShareBits = 10;
    // The top bits of one multiplication: every bit of the address and the port reaches them, at
    // a fraction of a full mix's cost on a road every frame takes.
    static size_t ShareOf(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - kShareBits)); }
    void Altered(uint64_t key) { ++m_EndAlterations[ShareOf(key)]; }

    struct KeyHash {
        size_t operator()(uint64_t key) const noexcept { return size_t(MixBits(key)); }
        // A key holds 48 bits of address and port, so the upper ones mark a free slot: a slot is
        // then the key and its value alone, without a flag.
        template <typename K> static K FreeKey() { return ~K(0); }
    };

    // The keys one tuple stored. Nearly every tuple stores the two ends of its first frame and no
    // more, so those two 48-bit keys sit in place, packed into two words with a mark for each key
    // taken and one for further keys, which the rare tuple that stores them keeps in `m_MoreKeys`:
    // 16 bytes a tuple, by its number.
    class Held {
    public:
        int InPlace() const { return int(Taken(0)) + int(Taken(1)); }
        bool HasMore() const { return (m_Words[1] & kMoreBit) != 0; }
        void MarkMore() { m_Words[1] |= kMoreBit; }
        // False when both places are taken.
        bool Place(uint64_t key);
        template <typename Visit> void ForEachInPlace(Visit&& visit) const {
            if (Taken(0)) visit(m_Words[0] & kKeyBits);
            if (Taken(1)) visit((m_Words[0] >> 48 | m_Words[1] << 16) & kKeyBits);
        }

    private:
        bool Taken(int place) const { return (m_Words[1] >> (kTakenShift + place) & 1) != 0; }

        static constexpr uint64_t kKeyBits = (uint64_t(1) << 48) - 1;
        // Word 0: the first key and the second's low 16 bits; word 1: the second's high 32 bits,
        // then the marks.
        static constexpr int kTakenShift = 32;
        static constexpr uint64_t kMoreBit = uint64_t(1) << 34;
        uint64_t m_Words[2]{};
    };
    static_assert(sizeof(Held) == 2 * sizeof(uint64_t), "two keys in place and their marks");
    // Room for `extra` keys beyond those the tuple holds, so that adding them cannot fail halfway.
    void Reserve(const Tuple* tuple, Held& held, size_t extra);
    void Push(const Tuple* tuple, Held& held, uint64_t key);
    // The keys of the tuple numbered `number`, made with those of every lower number.
    Held& HeldBy(uint32_t number);

    // Looked up for every TCP and UDP frame: one array, no node per endpoint.
    FlatMap<uint64_t, Entry, KeyHash> m_Entries;
    // The keys each tuple stored last, to find them again when the tuple leaves, by the tuple's
    // number: a new tuple takes the next place, with no hash, probe or growing table to move.
    BlockVector<Held, 12> m_Held;
    // The keys beyond the two in place, of the tuples whose Held is marked.
    FlatMap<const Tuple*, std::vector<uint64_t>, PointerHash> m_MoreKeys;
    std::array<uint64_t, size_t(1) << kShareBits> m_EndAlterations{};
    uint64_t m_Clears = 0;
    bool m_AnsweredByAbsence = false;
    uint64_t m_Pending[2]{};
    int m_PendingCount = 0;
};

} // namespace vq
