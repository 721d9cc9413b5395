#include "netmodel/FrozenConversations.h"

#include "netmodel/Environment.h"
#include "netmodel/FlatMap.h"
#include "netmodel/HostEqualityIndex.h"
#include "netmodel/TrafficData.h"
#include "netmodel/Tuple.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vq {
namespace {

// What a conversation absorbing another adds to its counters and times.
void AddEntry(TrafficSnapshot::Entry& into, const TrafficSnapshot::Entry& more) {
    TrafficData sum = into.Counts();
    sum.AddCounters(more.Counts());
    into.counters = sum.m_Counters;
    into.first = sum.m_FirstTime;
    into.last = sum.m_LastTime;
}

// The search a pool of conversations makes for each one it absorbs (a full match: the key's very
// source, all eight fields, and a destination equal to the key's or missing), over the tuples kept
// so far, judged by the model's host equality as that pool's would be; the first kept answers.
// Only the destination is compared by equality, so the kept tuples are filed under their source
// and fields, each such key listing its tuples in the order they were kept: nearly every key of a
// fold lists none or one, and a tuple costs one look-up and one entry rather than the pool's
// filing under every part of its key.
class KeptTuples {
public:
    KeptTuples(const HostEqualityIndex& hosts, size_t most) : m_Hosts(hosts) {
        m_Keys.Reserve(most);
        m_Next.reserve(most);
        m_Destinations.reserve(most);
    }

    // The place of the first kept tuple that the tuple fully matches, in the order they were kept;
    // when none does, the tuple is kept after the others and answers its own place, as not found.
    // A failure ends the fold, which keeps nothing then.
    std::pair<uint32_t, bool> FindOrKeep(const Tuple& tuple) {
        HostAddress* destination = tuple.GetDestination();
        auto [list, added] = m_Keys.Emplace(KeyOf(tuple));
        // As the pool's search: a key without a destination is matched by a scan of its own.
        if (!added && destination != nullptr) {
            bool collected = false;
            for (uint32_t kept = list->first; kept != kNone; kept = m_Next[kept]) {
                const HostAddress* theirs = m_Destinations[kept];
                if (theirs == destination || theirs == nullptr) return {kept, true};
                if (!collected) {
                    CollectEqual(*destination);
                    collected = true;
                }
                if (std::find(m_Equal.begin(), m_Equal.end(), theirs) != m_Equal.end()) return {kept, true};
            }
        }
        const auto kept = uint32_t(m_Next.size());
        // A destination the model does not hold (the host with no address) is judged by an index
        // of its own, as the pool's search judges such hosts.
        if (destination != nullptr && !m_Hosts.Contains(*destination)) m_Strays.Insert(*destination, 0);
        if (added)
            list->first = kept;
        else
            m_Next[list->last] = kept;
        list->last = kept;
        m_Next.push_back(kNone);
        m_Destinations.push_back(destination);
        return {kept, false};
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Key {
        const HostAddress* source = nullptr;
        Tuple::Fields fields{};
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept {
            uint64_t low, high;
            static_assert(sizeof(key.fields) == sizeof(low) + sizeof(high));
            std::memcpy(&low, key.fields.data(), sizeof(low));
            std::memcpy(&high, key.fields.data() + 4, sizeof(high));
            return size_t(MixBits(reinterpret_cast<uintptr_t>(key.source) * 0x9E3779B97F4A7C15ULL ^
                                  low * 0xC2B2AE3D27D4EB4FULL ^ high * 0x165667B19E3779F9ULL));
        }
    };
    // The first and the last tuple kept under one key.
    struct List {
        uint32_t first = kNone;
        uint32_t last = kNone;
    };

    static Key KeyOf(const Tuple& tuple) { return {tuple.GetSource(), tuple.GetFields()}; }

    void CollectEqual(const HostAddress& destination) const {
        m_Equal.clear();
        auto collect = [this](HostAddress& equal, uint64_t) { m_Equal.push_back(&equal); };
        m_Hosts.ForEachEqual(destination, collect);
        if (m_Strays.Size() != 0) m_Strays.ForEachEqual(destination, collect);
    }

    const HostEqualityIndex& m_Hosts;
    HostEqualityIndex m_Strays;
    FlatMap<Key, List, KeyHash> m_Keys;
    // By kept place: the next tuple kept under the same key, and the tuple's destination.
    std::vector<uint32_t> m_Next;
    std::vector<const HostAddress*> m_Destinations;
    // Reused between searches.
    mutable std::vector<const HostAddress*> m_Equal;
};

} // namespace

void FrozenConversations::Import(TrafficSnapshot& frozen, Environment& model) {
    m_Entries.clear();
    m_Numbers.clear();
    const TuplePool& pool = model.GetTuplePool();
    // Tuples found rather than made would share conversations this fold does not look for.
    if (pool.GetCount() != 0)
        throw std::logic_error("frozen conversations are imported into an empty pool only");
    std::vector<uint32_t> numbers;
    numbers.reserve(frozen.GetEntries().size());
    // Each frozen tuple is kept at most once, in the order its conversation would have been filed.
    KeptTuples kept(model.GetHostTable().GetEqualityIndex(), frozen.GetTuples().size());
    // Each entry is folded into one at its position or before, which the import has read already.
    std::vector<TrafficSnapshot::Entry>& entries = frozen.GetEntries();
    size_t count = 0;
    model.ImportSnapshot(frozen, [&](size_t position, Tuple& own) {
        const TrafficSnapshot::Entry& entry = entries[position];
        const auto [place, found] = kept.FindOrKeep(own);
        if (found) {
            AddEntry(entries[place], entry);
            return;
        }
        // A tuple no kept one matches is met for the first time (a second entry of it would find
        // it, or what it was folded into), so the import has just made it: the pool's latest.
        const size_t number = size_t(pool.GetCount()) - 1;
        if (number >= frozen.GetTuples().size() || pool.GetList()[number] != &own)
            throw std::logic_error("a frozen tuple was imported as a tuple held before");
        numbers.push_back(uint32_t(number));
        entries[count++] = entry;
    });
    entries.resize(count);
    m_Entries = std::move(entries);
    m_Numbers = std::move(numbers);
}

} // namespace vq
