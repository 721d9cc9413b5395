#include "monitor/MonitorActionSet.h"

#include "monitor/MonitorAction.h"
#include "netmodel/Environment.h"
#include "netmodel/Tuple.h"
#include "netmodel/TuplePool.h"

#include <algorithm>
#include <new>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionSet, Describable)
VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionSets, Describable)

bool MonitorActionSet::Add(MonitorAction& action) {
    if (!Contains(action)) m_Actions.push_back(&action);
    return true;
}

bool MonitorActionSet::Remove(MonitorAction& action) {
    const auto it = std::find(m_Actions.begin(), m_Actions.end(), &action);
    if (it == m_Actions.end()) return false;
    m_Actions.erase(it);
    return true;
}

int MonitorActionSet::IndexOf(const MonitorAction& action) const {
    const auto it = std::find(m_Actions.begin(), m_Actions.end(), &action);
    return it == m_Actions.end() ? -1 : int(it - m_Actions.begin());
}

std::size_t MonitorActionSet::CountElements() const {
    std::size_t count = 0;
    for (const MonitorAction* action : m_Actions)
        count += action->CountElements();
    return count;
}

int32_t MonitorActionSet::CountItems() const {
    int32_t count = 0;
    for (const MonitorAction* action : m_Actions)
        count += action->CountItems();
    return count;
}

std::string MonitorActionSet::DescribeMembers(uint32_t flags, int depth, bool) const {
    return Describable::DescribeMembers(flags, depth, false) + DescribeCount(m_Actions.size());
}

MemberTable MonitorActionSet::DescribedMembers() const {
    static constexpr MemberRow rows[] = {
        // The pools own the actions; a set only refers to them.
        {"m_OwnsContents", "Owner", 6,
         [](const Object&, uint32_t, int) { return FormatMember(false, nullptr); }},
    };
    return {Class(), rows};
}

MemberTable MonitorActionSets::DescribedMembers() const {
    static constexpr auto sets = [](const Object& object) -> const MonitorActionSets& {
        return static_cast<const MonitorActionSets&>(object);
    };
    static constexpr auto set = [](const Object& object, std::size_t run, uint32_t flags, int depth) {
        const MonitorActionSet made = sets(object).SetOf(run);
        return FormatMember(&made, flags, depth);
    };
    static constexpr MemberRow rows[] = {
        {"m_TargetVector", "Target", 7,
         [](const Object& object, uint32_t, int) {
             return FormatMember(int(sets(object).GetTargetVector()), "%d");
         }},
        {"m_Total", "Total", 20,
         [](const Object& object, uint32_t flags, int depth) { return set(object, TotalRun, flags, depth); }},
        {"m_Current", "Current", 20,
         [](const Object& object, uint32_t flags, int depth) { return set(object, CurrentRun, flags, depth); }},
        {"m_Latest", "Latest", 20,
         [](const Object& object, uint32_t flags, int depth) { return set(object, LatestRun, flags, depth); }},
    };
    return {Class(), rows};
}

bool MonitorActionSets::IsTarget(int32_t target) {
    return target == TARGET_TOTAL || target == TARGET_CURRENT || target == TARGET_LATEST;
}

std::size_t MonitorActionSets::RunOf(int32_t target) {
    return target == TARGET_CURRENT ? CurrentRun : target == TARGET_TOTAL ? TotalRun : LatestRun;
}

MonitorActionSet MonitorActionSets::SetOf(std::size_t run) const {
    MonitorActionSet made;
    const std::size_t end = run == LatestRun ? m_Count : m_RunEnds[run];
    for (std::size_t i = RunBegin(run); i < end; ++i)
        made.Add(*Order()[i]);
    return made;
}

int32_t MonitorActionSets::GetTargetVector() const {
    int32_t vector = 0;
    if (m_RunEnds[CurrentRun] > 0) vector |= TARGET_CURRENT;
    if (m_RunEnds[TotalRun] > m_RunEnds[CurrentRun]) vector |= TARGET_TOTAL;
    if (m_Count > m_RunEnds[TotalRun]) vector |= TARGET_LATEST;
    return vector;
}

bool MonitorActionSets::Add(MonitorAction& action) {
    if (!IsTarget(action.GetTarget())) return false;
    if (Contains(action)) return true;
    const std::size_t run = RunOf(action.GetTarget());
    const std::size_t at = run == LatestRun ? m_Count : m_RunEnds[run];
    const std::size_t count = m_Count + 1;
    MonitorAction* const* old = Order();
    // Allocates before anything changes, so out of memory leaves the sets as they were.
    std::unique_ptr<MonitorAction*[]> spill;
    if (count > kInlineActions) spill = std::make_unique<MonitorAction*[]>(count);
    MonitorAction** out = spill ? spill.get() : m_Inline.data();
    std::copy_backward(old + at, old + m_Count, out + count);
    if (out != old) std::copy(old, old + at, out);
    out[at] = &action;
    if (spill) m_Spill = std::move(spill);
    m_Count = uint32_t(count);
    for (std::size_t later = run; later < LatestRun; ++later)
        ++m_RunEnds[later];
    return true;
}

bool MonitorActionSets::Remove(MonitorAction& action) {
    if (!IsTarget(action.GetTarget())) return false;
    const std::size_t run = RunOf(action.GetTarget());
    const std::size_t end = run == LatestRun ? m_Count : m_RunEnds[run];
    MonitorAction* const* order = Order();
    MonitorAction* const* found = std::find(order + RunBegin(run), order + end, &action);
    if (found == order + end) return false;
    const std::size_t at = std::size_t(found - order);
    const std::size_t count = m_Count - 1;
    if (m_Spill && count <= kInlineActions) {
        std::copy(order, order + at, m_Inline.data());
        std::copy(order + at + 1, order + m_Count, m_Inline.data() + at);
        m_Spill.reset();
    } else {
        MonitorAction** out = m_Spill ? m_Spill.get() : m_Inline.data();
        std::copy(out + at + 1, out + m_Count, out + at);
    }
    m_Count = uint32_t(count);
    for (std::size_t later = run; later < LatestRun; ++later)
        --m_RunEnds[later];
    return true;
}

bool MonitorActionSets::Contains(const MonitorAction& action) const {
    if (!IsTarget(action.GetTarget())) return false;
    const std::size_t run = RunOf(action.GetTarget());
    const std::size_t end = run == LatestRun ? m_Count : m_RunEnds[run];
    MonitorAction* const* order = Order();
    return std::find(order + RunBegin(run), order + end, &action) != order + end;
}

void MonitorActionSets::Dispatch(const FrameView& frame, const Conversation& item) const {
    MonitorAction* const* order = Order();
    for (std::size_t i = 0; i < m_Count; ++i)
        order[i]->OnData(frame, item);
}

void MonitorActionSets::AddPacket(const FrameView& frame, Conversation* target) {
    if (target) Dispatch(frame, *target);
}

bool MonitorActionSets::AttachAction(Tuple& tuple, MonitorAction& action) {
    if (!action.Matches(tuple)) return false;
    // Only the monitor gives tuples their action sets, and always of this class.
    auto* sets = static_cast<MonitorActionSets*>(tuple.GetActions());
    if (!sets) {
        auto made = std::make_unique<MonitorActionSets>();
        sets = made.get();
        tuple.SetActions(std::move(made));
    }
    const bool added = sets->Add(action);
    if (sets->GetCount() == 0) tuple.SetActions(nullptr);
    return added;
}

bool MonitorActionSets::DetachAction(Tuple& tuple, MonitorAction& action) {
    auto* sets = static_cast<MonitorActionSets*>(tuple.GetActions());
    if (!sets || !sets->Remove(action)) return false;
    if (sets->GetCount() == 0) tuple.SetActions(nullptr);
    return true;
}

bool MonitorActionSets::IsWatchedBy(const Tuple& tuple, const MonitorAction& action) {
    const auto* sets = static_cast<const MonitorActionSets*>(tuple.GetActions());
    return sets && sets->Contains(action);
}

bool MonitorActionSets::AttachTuple(MonitorAction& action, Tuple& tuple) {
    if (action.GetScope() != SCOPE_TUPLES) return false;
    if (action.GetSubActionCount() == 0) return AttachAction(tuple, action);
    std::size_t done = 0;
    bool attached = false;
    try {
        for (; done < action.GetSubActionCount(); ++done)
            attached = AttachAction(tuple, *action.GetSubAction(done)) || attached;
    } catch (const std::bad_alloc&) {
        while (done-- > 0)
            DetachAction(tuple, *action.GetSubAction(done));
        throw;
    }
    return attached;
}

bool MonitorActionSets::DetachTuple(MonitorAction& action, Tuple& tuple) {
    if (action.GetSubActionCount() == 0) return DetachAction(tuple, action);
    bool detached = false;
    for (std::size_t i = 0; i < action.GetSubActionCount(); ++i)
        detached = DetachAction(tuple, *action.GetSubAction(i)) || detached;
    return detached;
}

int MonitorActionSets::AttachToEnvironment(MonitorAction& action, Environment& environment) {
    if (action.GetScope() != SCOPE_TUPLES) return 0;
    action.TakeElementKey();
    const TuplePool& tuples = environment.GetTuplePool();
    int attached = 0;
    try {
        std::size_t position = 0;
        while (Tuple* tuple = tuples.GetNextTuple(position))
            if (AttachTuple(action, *tuple)) ++attached;
    } catch (const std::bad_alloc&) {
        DetachFromEnvironment(action, environment);
        throw;
    }
    return attached;
}

bool MonitorActionSets::DetachFromEnvironment(MonitorAction& action, Environment& environment) {
    const TuplePool& tuples = environment.GetTuplePool();
    bool detached = false;
    std::size_t position = 0;
    while (Tuple* tuple = tuples.GetNextTuple(position))
        detached = DetachTuple(action, *tuple) || detached;
    return detached;
}

} // namespace vq
