#pragma once

#include "netmodel/HostEqualityIndex.h"
#include "netmodel/Tuple.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vq {

class TAO;

// Finds, without scanning the pool, the first TAO (lowest pool order) whose tuple is similar to a
// key tuple. Tuples are hashed on their exact host objects and eight fields; the hosts that may
// stand for a key's host (equal by address, or missing) come from an equality index, so the answer
// is the one a scan of the whole pool in order would give.
//
// The equality index is the model's own when the pool's tuples take their hosts from its host table
// (the reference): those hosts are filed there already, and a model removes a host only together
// with the tuples that use it. Any other host a tuple uses is filed here, in a small index of
// strays.
class SimilarTupleFinder {
public:
    enum class Rule {
        // IsSimilar with the session field: both hosts equal, all eight fields equal.
        Similar,
        // A full match (Matches with mask -1) among the TAOs with the key's very source host: the
        // destinations match when equal or when either is missing.
        Matching,
    };

    // The hosts a Similar search collects for each host of its key, kept under a number the caller
    // gives the host, for an importer whose tuples name the same hosts again and again: collecting
    // them costs more than the rest of a search. Hosts given one number must read the same to an
    // equality search (the same families and addresses), so that they have the same equals. What is
    // kept holds while the finder's host stamp does; a memo serves one finder only.
    class EqualHostMemo {
    public:
        // Forgets every host, and the room goes too.
        void Release() {
            m_Spans = {};
            m_Hosts = {};
        }

    private:
        friend class SimilarTupleFinder;
        // The equals of one number, in m_Hosts, collected at host stamp `stamp` - 1 (0: never).
        struct Span {
            uint64_t stamp = 0;
            uint32_t begin = 0;
            uint32_t count = 0;
        };
        std::vector<Span> m_Spans;
        std::vector<const HostAddress*> m_Hosts;
    };

    SimilarTupleFinder() = default;
    SimilarTupleFinder(const SimilarTupleFinder&) = delete;
    SimilarTupleFinder& operator=(const SimilarTupleFinder&) = delete;

    // Taken only while the finder is empty: the hosts held so far were judged against the old one.
    void SetReference(const HostEqualityIndex* reference) {
        if (m_Used == 0) m_Reference = reference;
        ++m_Removes;
    }

    // The TAO's pool order ranks it: the smaller, the earlier.
    void Add(TAO& tao);
    void Remove(TAO& tao);
    // Keeps the room it had, for pools emptied and filled again on every tick.
    void Clear();
    // Makes room for `taos` TAOs in all, for a caller that knows how many it will add: the tables
    // are sized once rather than rehashed on the way, each rehash reading every TAO's tuple again.
    void Reserve(size_t taos);
    // Null when no TAO qualifies. A Matching key without a destination matches every destination:
    // the caller scans for that rare key.
    TAO* Find(const Tuple& key, Rule rule) const {
        return Find(key.GetSource(), key.GetDestination(), key.GetFields(), rule, &key);
    }
    // `keyTuple`, when given, is the tuple the key was taken from: a TAO of that very tuple matches
    // without its fields being read.
    TAO* Find(const HostAddress* source, const HostAddress* destination, const Tuple::Fields& fields,
              Rule rule, const Tuple* keyTuple = nullptr) const;
    // Find(key, Rule::Similar), taking the equals of the key's hosts, named `hosts` (source, then
    // destination), from the memo, and keeping there those it has to collect.
    TAO* FindSimilar(const Tuple& key, EqualHostMemo& memo, const std::array<uint32_t, 2>& hosts) const;
    // Moves on whenever the hosts a search collects for some host may change: a host comes, goes or
    // changes in the reference or among the strays, or the reference is taken. Only grows.
    uint64_t GetHostStamp() const {
        return m_Removes + (m_Reference != nullptr ? m_Reference->GetFilingGeneration() : 0) +
               m_Strays.GetFilingGeneration();
    }
    // A TAO found stays the answer to its key while this holds: a TAO added later ranks after it,
    // and only a removal or a change among the hosts moves it (both counters only grow, so their
    // sum moves whenever either does).
    uint64_t GetStamp() const { return m_Removes + HostGeneration(); }
    // A TAO that answers the key of its own tuple stays the answer while this holds: TAOs added
    // later rank after it, and a search collects the hosts equal to the key's, so a change that
    // only leaves hosts equal to fewer others cannot bring an earlier TAO in. Only a removal or a
    // widening (see HostEqualityIndex::GetWideningGeneration) moves this; it only grows.
    uint64_t GetOwnAnswerStamp() const { return m_Removes + HostWidenings(); }
    // A token naming this finder at its present stamp: no other finder, nor this one at another
    // stamp, ever had it or will have it. Never 0.
    // Inline: every frame's first look into the running step asks for it.
    uint64_t GetToken() const { return m_Token.At(GetStamp()); }
    // The same for the own-answer stamp: a TAO of the key's very tuple, found under this token,
    // stays the answer while the token does. Never equal to any token GetToken gives.
    uint64_t GetOwnAnswerToken() const { return m_OwnAnswerToken.At(GetOwnAnswerStamp()); }

private:
    // A token and the stamp it names; a new one is taken whenever the stamp moves.
    class Token {
    public:
        uint64_t At(uint64_t stamp) const {
            if (m_Token == 0 || stamp != m_Stamp) [[unlikely]]
                TakeNew(stamp);
            return m_Token;
        }

    private:
        void TakeNew(uint64_t stamp) const;
        mutable uint64_t m_Token = 0;
        mutable uint64_t m_Stamp = 0;
    };

    struct Key {
        const HostAddress* source;
        const HostAddress* destination;
        Tuple::Fields fields;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Open addressing with linear probing, one word a slot: every TAO of every pool has one. The
    // TAO's address takes the low 48 bits, all that a user-space address uses on the 64-bit targets
    // we build for; the top 16 bits of the key's hash take the rest, so that a probe passes over
    // nearly every other key without reading its TAO. A zero word marks a free slot. The home of a
    // slot's key is not kept: the table reads it from the TAO's tuple when it grows or closes a gap.
    class Slot {
    public:
        Slot() = default;
        Slot(uint64_t hash, TAO* tao) : m_Word(AddressOf(tao) | (hash & kTagBits)) {}
        bool IsFree() const { return m_Word == 0; }
        TAO* GetTAO() const { return reinterpret_cast<TAO*>(uintptr_t(m_Word & ~kTagBits)); }
        bool MayHold(uint64_t hash) const { return ((m_Word ^ hash) & kTagBits) == 0; }
        // Another TAO of the same key, which has the same hash.
        void SetTAO(TAO* tao) { m_Word = AddressOf(tao) | (m_Word & kTagBits); }
        // Whether the TAO lies where a slot can name it.
        static bool CanHold(const TAO& tao) { return (AddressOf(&tao) & kTagBits) == 0; }

    private:
        static constexpr uint64_t kTagBits = uint64_t(0xFFFF) << 48;
        static uint64_t AddressOf(const TAO* tao) { return uint64_t(reinterpret_cast<uintptr_t>(tao)); }
        uint64_t m_Word = 0;
    };
    static_assert(sizeof(void*) == sizeof(uint64_t), "a slot packs a 64-bit address with its tag");
    // How many TAOs hold a part of the key, by 32 bits of the part's hash (small entries: every
    // pool of the model has one per part). Two parts of one hash share a count, which only makes a
    // search go on that could have stopped.
    class PartCounts {
    public:
        bool Contains(uint64_t hash) const { return Position(Short(hash)) != m_Entries.size(); }
        // Makes room for one more part first, so that Add cannot fail.
        void Reserve();
        // Makes room for `parts` parts in all.
        void Reserve(size_t parts);
        void Add(uint64_t hash);
        void Remove(uint64_t hash);
        void Clear();

    private:
        // A zero hash marks a free entry.
        struct Entry {
            uint32_t hash;
            uint32_t count;
            bool IsFree() const { return hash == 0; }
        };

        static uint32_t Short(uint64_t hash) {
            const auto folded = uint32_t(hash ^ (hash >> 32));
            return folded != 0 ? folded : 1;
        }
        // The table's size when the part is not held.
        size_t Position(uint32_t hash) const;

        std::vector<Entry> m_Entries;
        size_t m_Used = 0;
    };

    static Key KeyOf(const Tuple& tuple) {
        return {tuple.GetSource(), tuple.GetDestination(), tuple.GetFields()};
    }
    static uint64_t HashOf(const Key& key);
    static bool HasKey(const Slot& slot, uint64_t hash, const Key& key, const Tuple* keyTuple);
    static uint64_t OrderOf(const TAO& tao);
    const Slot* FindSlot(const Key& key, uint64_t hash, const Tuple* keyTuple = nullptr) const;
    static uint64_t HashOf(const Slot& slot) { return HashOf(KeyOf(*slot.GetTAO()->GetTuple())); }
    void GrowSlots();
    static uint64_t FieldsHashOf(const Tuple::Fields& fields);
    static uint64_t SourceFieldsHashOf(const HostAddress* source, const Tuple::Fields& fields) {
        return HashOf(Key{source, nullptr, fields});
    }
    void AddParts(const Tuple& tuple);
    void RemoveParts(const Tuple& tuple);
    // Whether no TAO has the key's very source and fields, from the source-field counts, which the
    // first Matching search makes. False when memory runs out making them: the search then finds
    // the same without them.
    bool LacksSourceFields(const HostAddress* source, const Tuple::Fields& fields) const;
    void Hold(HostAddress* host);
    void Drop(HostAddress* host);
    // The hosts similarity accepts for `host` (and null, when a pool tuple lacks that side).
    void CollectEqual(const HostAddress* host, bool nullSide, std::vector<const HostAddress*>& out) const;
    // CollectEqual, with the equals of the host kept under `number` in the memo.
    void CollectRemembered(EqualHostMemo& memo, uint32_t number, const HostAddress* host, bool nullSide,
                           std::vector<const HostAddress*>& out) const;
    // The first TAO, by pool order, whose key pairs a host of m_Sources with one of m_Destinations.
    TAO* FirstOfPairs(const Tuple::Fields& fields, const Tuple* keyTuple) const;

    // Both only grow, so their sum moves whenever either index changes.
    uint64_t HostGeneration() const {
        return (m_Reference != nullptr ? m_Reference->GetGeneration() : 0) + m_Strays.GetGeneration();
    }
    uint64_t HostWidenings() const {
        return (m_Reference != nullptr ? m_Reference->GetWideningGeneration() : 0) +
               m_Strays.GetWideningGeneration();
    }

    std::vector<Slot> m_Slots;
    size_t m_Used = 0;
    // Every search needs all eight fields of the key, a Matching one its very source too: a key
    // whose part nobody here holds (the first frame of nearly every conversation in a freshly
    // emptied pool, a tuple new to a model) ends the search before the equals of its hosts are
    // collected and probed.
    PartCounts m_Fields;
    // Only pools searched by Matching read these, and the model's own, which files a tuple for
    // every new stream, never is: the counts are made at the first such search and kept from then
    // on, also when the finder is emptied.
    mutable PartCounts m_SourceFields;
    mutable bool m_SourceFieldsCounted = false;
    // Move on with every TAO added, and every TAO removed or reference taken.
    uint64_t m_Adds = 0;
    uint64_t m_Removes = 0;
    // TAOs whose key a TAO of lower order holds already (a pool may hold equal keys), by key hash.
    std::unordered_multimap<uint64_t, TAO*> m_Shadowed;
    const HostEqualityIndex* m_Reference = nullptr;
    Token m_Token;
    Token m_OwnAnswerToken;
    HostEqualityIndex m_Strays;
    std::unordered_map<const HostAddress*, int> m_StrayUses;
    int m_NullSources = 0;
    int m_NullDestinations = 0;
    // Reused between look-ups so that a look-up allocates nothing once warm.
    mutable std::vector<const HostAddress*> m_Sources;
    mutable std::vector<const HostAddress*> m_Destinations;
};

} // namespace vq
