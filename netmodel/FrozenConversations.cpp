#include "netmodel/FrozenConversations.h"

#include "netmodel/Environment.h"
#include "netmodel/SimilarTupleFinder.h"
#include "netmodel/TrafficData.h"
#include "netmodel/Tuple.h"

#include <cstdint>
#include <stdexcept>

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
    // The search a pool of conversations makes for each one it absorbs, over the tuples kept so far,
    // judged by the model's host equality as that pool's would be. The tuples rank by their pool
    // order, the order their conversations would have been filed in.
    SimilarTupleFinder kept;
    kept.SetReference(&model.GetHostTable().GetEqualityIndex());
    // Each frozen tuple is kept at most once.
    kept.Reserve(frozen.GetTuples().size());
    // Where the conversation of each tuple of the model's pool is kept: a fresh import makes one
    // tuple per frozen tuple, so the pool holds only these.
    std::vector<uint32_t> keptAt(frozen.GetTuples().size(), UINT32_MAX);
    // Each entry is folded into one at its position or before, which the import has read already.
    std::vector<TrafficSnapshot::Entry>& entries = frozen.GetEntries();
    size_t count = 0;
    auto numberOf = [&pool, &keptAt](const TAO& tuple) {
        const auto number = size_t(pool.IndexOf(&tuple));
        if (number >= keptAt.size())
            throw std::logic_error("a frozen tuple was imported as a tuple held before");
        return number;
    };
    model.ImportSnapshot(frozen, [&](size_t position, Tuple& own) {
        const TrafficSnapshot::Entry& entry = entries[position];
        if (TAO* found = kept.Find(own, SimilarTupleFinder::Rule::Matching)) {
            AddEntry(entries[keptAt[numberOf(*found)]], entry);
            return;
        }
        // A tuple no kept one matches is met for the first time (a second entry of it would find
        // it, or what it was folded into), so the import has just made it: the pool's latest.
        const size_t number = size_t(pool.GetCount()) - 1;
        if (number >= keptAt.size() || pool.GetList()[number] != &own)
            throw std::logic_error("a frozen tuple was imported as a tuple held before");
        kept.Add(own);
        numbers.push_back(uint32_t(number));
        keptAt[number] = uint32_t(count);
        entries[count++] = entry;
    });
    entries.resize(count);
    m_Entries = std::move(entries);
    m_Numbers = std::move(numbers);
}

} // namespace vq
