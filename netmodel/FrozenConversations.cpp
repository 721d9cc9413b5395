#include "netmodel/FrozenConversations.h"

#include "netmodel/Environment.h"
#include "netmodel/FlatMap.h"
#include "netmodel/HostEqualityIndex.h"
#include "netmodel/TrafficData.h"
#include "netmodel/Tuple.h"
#include "platform/core/Prefetch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace vq {
namespace {

// The search a pool of conversations makes for each one it absorbs (a full match: the key's very
// source, all eight fields, and a destination equal to the key's or missing), over the tuples kept
// so far, judged by the model's host equality as that pool's would be; the first kept answers.
// Only the destination is compared by equality, so the kept tuples are filed under their source
// and fields: nearly every such key names none or one, and a tuple costs one look-up and one entry
// rather than the pool's filing under every part of its key. A slot holds only the place of the
// latest tuple kept under its key, which names the one kept before it: at a million tuples the
// fold takes some 20 MB beside the model.
class KeptTuples {
public:
    KeptTuples(const HostTable& hosts, const std::vector<ThawedTuple>& tuples, size_t most)
        : m_Hosts(hosts), m_All(tuples) {
        // At most half full, so that a search for a key nobody holds ends soon.
        size_t slots = 16;
        while (slots < 2 * most)
            slots *= 2;
        m_Slots.assign(slots, kNone);
        m_Earlier.reserve(most);
        m_Kept.reserve(most);
    }

    // The place of the first kept tuple that the thawed tuple of that number fully matches, in the
    // order they were kept; when none does, the tuple is kept after the others and answers its own
    // place, as not found. A failure ends the fold, which keeps nothing then.
    std::pair<uint32_t, bool> FindOrKeep(uint32_t number) {
        // Each frozen tuple is kept once at most, so the slots never fill past half.
        if (2 * (m_Kept.size() + 1) > m_Slots.size())
            throw std::logic_error("a fold keeps more tuples than its snapshot holds");
        const ThawedTuple& tuple = m_All[number];
        uint32_t& slot = SlotOf(tuple);
        HostAddress* destination = tuple.destination;
        // As the pool's search: a key without a destination is matched by a scan of its own.
        if (slot != kNone && destination != nullptr) {
            std::optional<uint32_t> first;
            bool collected = false;
            // Latest first: the last match met is the first kept.
            for (uint32_t kept = slot; kept != kNone; kept = m_Earlier[kept]) {
                const HostAddress* theirs = m_All[m_Kept[kept]].destination;
                bool matches = theirs == destination || theirs == nullptr;
                if (!matches) {
                    if (!collected) {
                        CollectEqual(*destination);
                        collected = true;
                    }
                    matches = std::find(m_Equal.begin(), m_Equal.end(), theirs) != m_Equal.end();
                }
                if (matches) first = kept;
            }
            if (first) return {*first, true};
        }
        const auto kept = uint32_t(m_Kept.size());
        // A destination the model does not hold (the host with no address) is judged by an index
        // of its own, as the pool's search judges such hosts.
        if (destination != nullptr && !m_Hosts.Holds(*destination)) m_Strays.Insert(*destination, 0);
        m_Kept.push_back(number);
        m_Earlier.push_back(slot);
        slot = kept;
        return {kept, false};
    }

    // Starts loading the slot a search for the tuple would begin at.
    [[gnu::always_inline]] void Prefetch(const ThawedTuple& tuple) const {
        PrefetchLine(&m_Slots[HashOf(tuple) & (m_Slots.size() - 1)]);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    static bool SameKey(const ThawedTuple& one, const ThawedTuple& other) {
        return one.source == other.source && one.fields == other.fields;
    }
    static size_t HashOf(const ThawedTuple& tuple) {
        uint64_t low, high;
        static_assert(sizeof(tuple.fields) == sizeof(low) + sizeof(high));
        std::memcpy(&low, tuple.fields.data(), sizeof(low));
        std::memcpy(&high, tuple.fields.data() + 4, sizeof(high));
        return size_t(MixBits(reinterpret_cast<uintptr_t>(tuple.source) * 0x9E3779B97F4A7C15ULL ^
                              low * 0xC2B2AE3D27D4EB4FULL ^ high * 0x165667B19E3779F9ULL));
    }
    // The slot of the tuple's key: the one naming a tuple kept under it, or the free one ending
    // the run.
    uint32_t& SlotOf(const ThawedTuple& tuple) {
        const size_t mask = m_Slots.size() - 1;
        size_t i = HashOf(tuple) & mask;
        while (m_Slots[i] != kNone && !SameKey(m_All[m_Kept[m_Slots[i]]], tuple))
            i = (i + 1) & mask;
        return m_Slots[i];
    }

    void CollectEqual(const HostAddress& destination) const {
        m_Equal.clear();
        auto collect = [this](HostAddress& equal, uint64_t) { m_Equal.push_back(&equal); };
        m_Hosts.ForEachEqual(destination, collect);
        if (m_Strays.Size() != 0) m_Strays.ForEachEqual(destination, collect);
    }

    const HostTable& m_Hosts;
    // Every thawed tuple, by number; it grows while the fold goes on.
    const std::vector<ThawedTuple>& m_All;
    HostEqualityIndex m_Strays;
    // By key, the place of the latest tuple kept under it.
    std::vector<uint32_t> m_Slots;
    // By kept place: the tuple's number, and the place of the one kept before it under the same key.
    std::vector<uint32_t> m_Kept;
    std::vector<uint32_t> m_Earlier;
    // Reused between searches.
    mutable std::vector<const HostAddress*> m_Equal;
};

} // namespace

void FrozenConversations::Import(TrafficSnapshot& frozen, Environment& model) {
    // Tuples found rather than made would share conversations this fold does not look for.
    if (model.GetTuplePool().GetCount() != 0)
        throw std::logic_error("frozen conversations are imported into an empty pool only");
    *this = FrozenConversations();
    std::vector<ThawedTuple> tuples;
    std::vector<uint32_t> numbers;
    std::vector<uint32_t> folded;
    std::vector<Fold> folds;
    // Each frozen tuple is kept at most once, in the order its conversation would have been filed.
    KeptTuples kept(model.GetHostTable(), tuples, frozen.GetTuples().size());
    uint32_t position = 0;
    auto take = [&](const Entry& entry, uint32_t number) {
        const auto [place, found] = kept.FindOrKeep(number);
        if (found) {
            folded.push_back(position++);
            folds.push_back(Fold{place, entry});
            return;
        }
        ++position;
        // A tuple no kept one matches is met for the first time (a second entry of it would find
        // it, or what it was folded into), so the thaw has just made it: the latest.
        if (number + 1 != tuples.size()) throw std::logic_error("a frozen tuple was thawed twice");
        numbers.push_back(number);
    };
    model.ThawSpentSnapshot(frozen, tuples, take,
                            [&kept](const ThawedTuple& likely) { kept.Prefetch(likely); });
    // Each kept entry adds what was folded into it in the order the entries came, as the pool did.
    std::stable_sort(folds.begin(), folds.end(), [](const Fold& a, const Fold& b) { return a.kept < b.kept; });
    m_Entries = frozen.TakeEntries();
    m_Tuples = std::move(tuples);
    m_Numbers = std::move(numbers);
    m_Folded = std::move(folded);
    m_Folds = std::move(folds);
}

void FrozenConversations::ForEach(const Visit& visit) const {
    FrozenEntries::Reader entries(m_Entries);
    Entry entry;
    auto folded = m_Folded.begin();
    auto fold = m_Folds.begin();
    uint32_t kept = 0;
    for (uint32_t position = 0; entries.Next(entry); ++position) {
        if (folded != m_Folded.end() && *folded == position) {
            ++folded;
            continue;
        }
        for (; fold != m_Folds.end() && fold->kept == kept; ++fold)
            entry.Add(fold->entry);
        visit(m_Numbers[kept++], entry);
    }
}

} // namespace vq
