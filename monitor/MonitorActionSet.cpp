/*
 * Decides which actions count the packets of a tuple, and lets tuples with the same actions share
 * one object. A Membership copies a tuple's present runs, joins matching actions to the copy, and
 * SettleOn exchanges the result for a shared object from the Registry. Packets then go from
 * AddPacket through Dispatch to the actions in the order of the runs. Detaching works the other
 * way: Forget edits the shared object in place, for all its holders at once, after withdrawing it
 * from the Registry. One lock guards the look-up table and the holder counts.
 */
#include "monitor/MonitorActionSet.h"

#include "monitor/MonitorAction.h"
#include "netmodel/Environment.h"
#include "netmodel/Tuple.h"
#include "netmodel/TuplePool.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionSet, Describable)
VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionSets, Describable)

bool MonitorActionSet::Add(MonitorAction& action) {
    // A second add of the same action changes nothing and still returns true.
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
    // A plain sum: what two actions both count is counted twice.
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
    // The last argument is ignored and the base class gets false; the number of actions is
    // appended instead.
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
    // These helpers are static so that the row lambdas can use them without a capture.
    static constexpr auto sets = [](const Object& object) -> const MonitorActionSets& {
        return static_cast<const MonitorActionSets&>(object);
    };
    static constexpr auto set = [](const Object& object, std::size_t run, uint32_t flags, int depth) {
        // The actions are stored as runs in one vector, so a set is built just for this
        // description and goes afterwards.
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

// The sets that tuples hold, by their runs, so that a membership already held is shared. Tuples
// of any thread's model may come and go at any time, so the registry and the holder counts are
// under one lock; frames never take it, only joining, leaving and letting go do.
class MonitorActionSets::Registry {
public:
    // Never destroyed: tuples of models that outlive the program's statics still give back their
    // sets.
    static Registry& Instance() {
        static Registry* registry = new Registry;
        return *registry;
    }

    // Finds the sets with equal runs or makes them. The holder is counted under the same lock as
    // the look-up, so another thread cannot release the last holder in between.
    template <class Order>
    Holder Intern(const BasicRuns<Order>& runs) {
        const std::lock_guard guard(m_Lock);
        if (const auto found = m_Sets.find(runs); found != m_Sets.end()) return Hold(*found->second);
        std::unique_ptr<MonitorActionSets, Deleter> made(
            new MonitorActionSets(Runs{{runs.order.begin(), runs.order.end()}, runs.ends}));
        // The key is a copy of the runs, so a later edit of the sets does not change it. The flag
        // follows the insertion, as Withdraw relies on it to tell whether an entry exists.
        m_Sets.emplace(made->m_Runs, made.get());
        made->m_Registered = true;
        return Hold(*made.release());
    }
    // True when the holder was the last: the caller then deletes the sets.
    bool Release(MonitorActionSets& sets) {
        const std::lock_guard guard(m_Lock);
        if (--sets.m_Holders != 0) return false;
        // Withdrawn under the same lock, so that Intern cannot hand out sets whose last holder has
        // just gone.
        Withdraw(sets);
        return true;
    }
    // The sets are about to change in place: no new holder may take them for what they were.
    // Erasing allocates nothing.
    void Withdraw(MonitorActionSets& sets) {
        // Sets changed by Forget are no longer registered, yet may now equal the runs of other,
        // registered sets. Erasing by runs without this check would remove the entry of those
        // others.
        if (!sets.m_Registered) return;
        // The entry is found by the present runs, so this must come before they are edited;
        // afterwards the look-up would miss it.
        m_Sets.erase(sets.m_Runs);
        sets.m_Registered = false;
    }
    // For Forget, which must hold the lock over both withdrawing and editing. Withdraw takes no
    // lock itself, because its callers already have it.
    std::mutex& Lock() { return m_Lock; }

private:
    // Runs of any storage meet in look-ups, so that a membership is looked up where it was built.
    struct RunsHash {
        using is_transparent = void;
        template <class Order>
        std::size_t operator()(const BasicRuns<Order>& runs) const {
            // Ends of 1 and 2 start the hash at 1 * 31 + 2 = 33. Each action is then mixed in by
            // position, so the same actions joined in another order count as a different
            // membership.
            std::size_t hash = runs.ends[0] * 31u + runs.ends[1];
            for (const MonitorAction* action : runs.order)
                hash = hash * 0x9E3779B97F4A7C15ULL + std::hash<const MonitorAction*>()(action);
            return hash;
        }
    };
    struct RunsEqual {
        using is_transparent = void;
        template <class Left, class Right>
        bool operator()(const BasicRuns<Left>& left, const BasicRuns<Right>& right) const {
            // The ends are compared too, since they say to which target each part of the order
            // belongs. Whatever is equal here must also hash equally above.
            return left.ends == right.ends && std::ranges::equal(left.order, right.order);
        }
    };

    static Holder Hold(MonitorActionSets& sets) {
        // The caller must hold the lock; the returned holder stands for the one count added here.
        ++sets.m_Holders;
        return Holder(&sets);
    }

    std::mutex m_Lock;
    // The pointers own nothing and are not counted as holders: an entry goes with the last holder
    // or before a change in place.
    std::unordered_map<Runs, MonitorActionSets*, RunsHash, RunsEqual> m_Sets;
};

bool MonitorActionSets::IsTarget(int32_t target) {
    return target == TARGET_TOTAL || target == TARGET_CURRENT || target == TARGET_LATEST;
}

std::size_t MonitorActionSets::RunOf(int32_t target) {
    // Whatever is neither current nor total falls to the latest run, so callers check IsTarget
    // first.
    return target == TARGET_CURRENT ? CurrentRun : target == TARGET_TOTAL ? TotalRun : LatestRun;
}

MonitorActionSet MonitorActionSets::SetOf(std::size_t run) const {
    MonitorActionSet made;
    // The result is a copy of the pointers and does not follow later changes of the runs.
    for (std::size_t i = RunBegin(m_Runs, run); i < RunEnd(m_Runs, run); ++i)
        made.Add(*m_Runs.order[i]);
    return made;
}

int32_t MonitorActionSets::GetTargetVector() const {
    // A run is empty when its end equals the end of the run before it. With ends of 1 and 1 and
    // two actions in the order, the current and latest bits are set and the total bit is not.
    int32_t vector = 0;
    if (m_Runs.ends[CurrentRun] > 0) vector |= TARGET_CURRENT;
    if (m_Runs.ends[TotalRun] > m_Runs.ends[CurrentRun]) vector |= TARGET_TOTAL;
    if (m_Runs.order.size() > m_Runs.ends[TotalRun]) vector |= TARGET_LATEST;
    return vector;
}

// Adds the action at the end of its target's run and moves the later ends. With the order A, B, C
// and ends 1 and 2, a new total action D gives A, B, D, C and ends 1 and 3; a new current action
// gives A, D, B, C and ends 2 and 3.
template <class Order>
bool MonitorActionSets::Insert(BasicRuns<Order>& runs, MonitorAction& action) {
    if (!IsTarget(action.GetTarget())) return false;
    const std::size_t run = RunOf(action.GetTarget());
    const auto begin = runs.order.begin() + std::ptrdiff_t(RunBegin(runs, run));
    const auto end = runs.order.begin() + std::ptrdiff_t(RunEnd(runs, run));
    // Already present also counts as success, so callers that need to know of a change must
    // compare sizes.
    if (std::find(begin, end, &action) != end) return true;
    runs.order.insert(end, &action);
    // The latest run has no stored end, as it reaches to the end of the order. The ends move after
    // the insertion, so a failed allocation leaves the runs consistent.
    for (std::size_t later = run; later < LatestRun; ++later)
        ++runs.ends[later];
    return true;
}

// Searches only the run of the action's present target, so the target must not change while the
// action is joined: it would no longer be found here or in Contains.
bool MonitorActionSets::Erase(Runs& runs, const MonitorAction& action) {
    if (!IsTarget(action.GetTarget())) return false;
    const std::size_t run = RunOf(action.GetTarget());
    const auto begin = runs.order.begin() + std::ptrdiff_t(RunBegin(runs, run));
    const auto end = runs.order.begin() + std::ptrdiff_t(RunEnd(runs, run));
    const auto found = std::find(begin, end, &action);
    if (found == end) return false;
    runs.order.erase(found);
    for (std::size_t later = run; later < LatestRun; ++later)
        --runs.ends[later];
    return true;
}

bool MonitorActionSets::Contains(const MonitorAction& action) const {
    if (!IsTarget(action.GetTarget())) return false;
    const std::size_t run = RunOf(action.GetTarget());
    const auto begin = m_Runs.order.begin() + std::ptrdiff_t(RunBegin(m_Runs, run));
    const auto end = m_Runs.order.begin() + std::ptrdiff_t(RunEnd(m_Runs, run));
    return std::find(begin, end, &action) != end;
}

void MonitorActionSets::Dispatch(const FrameView& frame, const Conversation& item) const {
    // The runs are read without the registry's lock, so nothing may join or forget an action in
    // these sets while the loop runs.
    for (MonitorAction* action : m_Runs.order)
        action->Count(frame, item);
}

void MonitorActionSets::AddPacket(const FrameView& frame, Conversation* target) {
    // Without a target there is nothing to count the frame for, and it is dropped here.
    if (target) Dispatch(frame, *target);
}

void MonitorActionSets::Release() {
    // The deletion happens after the registry's lock has been given back, and nothing may touch
    // the object afterwards.
    if (Registry::Instance().Release(*this)) delete this;
}

template <class Order>
MonitorActionSets::Holder MonitorActionSets::Intern(const BasicRuns<Order>& runs) {
    return Registry::Instance().Intern(runs);
}

bool MonitorActionSets::Forget(const MonitorAction& action) {
    // False also tells that an earlier tuple sharing these sets has already let the action go.
    if (!Contains(action)) return false;
    Registry& registry = Registry::Instance();
    const std::lock_guard guard(registry.Lock());
    // Withdrawing comes first because the registry finds the entry by the runs that the next step
    // changes.
    registry.Withdraw(*this);
    Erase(m_Runs, action);
    return true;
}

MonitorActionSets::Membership::Membership(const Tuple& tuple) {
    // Only the monitor gives tuples their action sets, and always of this class.
    // The whole room at once: growing step by step would leave the steps unused in it.
    m_Runs.order.reserve(kRoom);
    const auto* sets = static_cast<const MonitorActionSets*>(tuple.GetActions());
    // A tuple without sets starts from an empty membership.
    if (!sets) return;
    // A copy, because the tuple's sets may be shared: joining in place would give the action to
    // the other holders too.
    m_Runs.order.assign(sets->m_Runs.order.begin(), sets->m_Runs.order.end());
    m_Runs.ends = sets->m_Runs.ends;
}

bool MonitorActionSets::Membership::JoinOne(MonitorAction& action, const Tuple& tuple) {
    if (!action.Matches(tuple)) return false;
    const std::size_t count = m_Runs.order.size();
    const bool joined = Insert(m_Runs, action);
    // Insert returns true for an action that was there before, so only a grown order marks a
    // change. Without one, SettleOn need not look anything up.
    m_Changed = m_Changed || m_Runs.order.size() != count;
    return joined;
}

// An action with sub-actions does not enter the runs itself; its parts do, each by its own
// criteria and target. True means that at least one part belongs to the tuple now, whether or not
// it did before.
bool MonitorActionSets::Membership::Join(MonitorAction& action, const Tuple& tuple) {
    if (action.GetScope() != SCOPE_TUPLES) return false;
    if (action.GetSubActionCount() == 0) return JoinOne(action, tuple);
    bool joined = false;
    // JoinOne stands before the "or" so that it still runs for the remaining parts after one has
    // joined.
    for (std::size_t i = 0; i < action.GetSubActionCount(); ++i)
        joined = JoinOne(*action.GetSubAction(i), tuple) || joined;
    return joined;
}

void MonitorActionSets::Membership::SettleOn(Tuple& tuple) {
    // Joining only adds, so a changed membership is never empty.
    if (m_Changed) tuple.SetActions(Intern(m_Runs));
    // Cleared last: if getting the shared sets throws, the tuple keeps its old ones and the change
    // is still marked.
    m_Changed = false;
}

// As only the parts of an action with sub-actions are in the runs, ask for a part here, not for
// the whole.
bool MonitorActionSets::IsWatchedBy(const Tuple& tuple, const MonitorAction& action) {
    const auto* sets = static_cast<const MonitorActionSets*>(tuple.GetActions());
    return sets && sets->Contains(action);
}

bool MonitorActionSets::AttachTuple(MonitorAction& action, Tuple& tuple) {
    Membership membership(tuple);
    const bool joined = membership.Join(action, tuple);
    membership.SettleOn(tuple);
    return joined;
}

int MonitorActionSets::AttachToEnvironment(MonitorAction& action, Environment& environment) {
    if (action.GetScope() != SCOPE_TUPLES) return 0;
    action.TakeElementKey();
    const TuplePool& tuples = environment.GetTuplePool();
    int attached = 0;
    try {
        // GetNextTuple moves the position on, so the walk starts at zero and ends at null.
        std::size_t position = 0;
        while (Tuple* tuple = tuples.GetNextTuple(position))
            if (AttachTuple(action, *tuple)) ++attached;
    } catch (const std::bad_alloc&) {
        // The action is new to every tuple: what holds it now, this call gave it.
        DetachFromEnvironment(action, environment);
        // Passed on so that the pool can take the action out of its list and index as well.
        throw;
    }
    // Counts tuples, not joins: a tuple that takes two parts of the action adds one.
    return attached;
}

// Walks the whole pool even after a success, since tuples may hold different sets with this action
// in them. It also serves to undo a half-finished attach after memory has run out, so it should
// not come to need new memory.
bool MonitorActionSets::DetachFromEnvironment(MonitorAction& action, Environment& environment) {
    const TuplePool& tuples = environment.GetTuplePool();
    bool detached = false;
    std::size_t position = 0;
    while (Tuple* tuple = tuples.GetNextTuple(position)) {
        auto* sets = static_cast<MonitorActionSets*>(tuple->GetActions());
        if (!sets) continue;
        // Sets shared by several tuples let go at the first of them; the others find it done.
        if (action.GetSubActionCount() == 0) {
            // Forget stands before the "or" so that it runs for the later tuples too.
            detached = sets->Forget(action) || detached;
        } else {
            for (std::size_t i = 0; i < action.GetSubActionCount(); ++i)
                detached = sets->Forget(*action.GetSubAction(i)) || detached;
        }
        // Each tuple drops the emptied sets for itself, also when an earlier one emptied them. The
        // tuple may have been the last holder, so the sets must not be used after this.
        if (sets->GetCount() == 0) tuple->SetActions(nullptr);
    }
    return detached;
}

} // namespace vq
