#pragma once

#include "netmodel/ActionSets.h"
#include "runtime/MemberDescription.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace vq {

class Conversation;
class Environment;
class MonitorAction;
class Tuple;

// An ordered set of actions without duplicates; it does not own them.
class MonitorActionSet : public Describable {
    VQ_DECLARE_RUNTIME_CLASS(MonitorActionSet)

public:
    bool Add(MonitorAction& action);
    bool Remove(MonitorAction& action);
    bool Contains(const MonitorAction& action) const { return IndexOf(action) >= 0; }
    int IndexOf(const MonitorAction& action) const;
    const std::vector<MonitorAction*>& Actions() const { return m_Actions; }
    std::size_t CountElements() const;
    int32_t CountItems() const;
    std::size_t GetCount() const { return m_Actions.size(); }
    bool IsEmpty() const { return m_Actions.empty(); }

    // The members, then the size.
    std::string DescribeMembers(uint32_t flags, int depth, bool trailingSeparator) const override;

protected:
    MemberTable DescribedMembers() const override;

private:
    std::vector<MonitorAction*> m_Actions;
};

// The actions that watch one tuple, by target. A frame counted on the tuple reaches the current
// ones first, then the total ones, then the latest ones, each target's in the order they came: the
// three sets are kept as the three runs of that one list, so a frame reaches them in one plain loop.
// Tuples watched by the same actions share one MonitorActionSets (every tuple of a busy LAN is
// watched by the same few): a shared one never changes for one tuple, so a tuple that joins
// actions takes the sets of its new membership, found or made, and gives back the old. Only an
// action leaving every tuple at once changes sets in place, for all their holders together.
class MonitorActionSets final : public ActionSets, public Describable {
    VQ_DECLARE_RUNTIME_CLASS(MonitorActionSets)

public:
    // The whole order and where the current and the total runs end; the latest run ends at the
    // end of the order.
    template <class Order>
    struct BasicRuns {
        Order order;
        std::array<uint32_t, 2> ends{};
    };
    using Runs = BasicRuns<std::vector<MonitorAction*>>;

    // What a tuple's sets become while actions join it, settled on the tuple in one step: out of
    // memory before that leaves the tuple with the sets it had.
    class Membership {
    public:
        explicit Membership(const Tuple& tuple);
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;
        // A merged action joins when its criteria accept the tuple, a discrete one through each
        // sub-action that accepts it; only actions on tuples (scope 2) join. True when one joined
        // or was there already.
        bool Join(MonitorAction& action, const Tuple& tuple);
        void SettleOn(Tuple& tuple);

    private:
        bool JoinOne(MonitorAction& action, const Tuple& tuple);

        // Room for the actions of a usual membership off the heap: a tuple settling on sets that
        // exist already allocates nothing.
        static constexpr std::size_t kRoom = 16;
        std::array<MonitorAction*, kRoom> m_Room;
        std::pmr::monotonic_buffer_resource m_Memory{m_Room.data(), sizeof(m_Room)};
        BasicRuns<std::pmr::vector<MonitorAction*>> m_Runs{std::pmr::vector<MonitorAction*>(&m_Memory)};
        bool m_Changed = false;
    };

    MonitorActionSets(const MonitorActionSets&) = delete;
    MonitorActionSets& operator=(const MonitorActionSets&) = delete;

    bool Contains(const MonitorAction& action) const;
    void Dispatch(const FrameView& frame, const Conversation& item) const;
    std::size_t GetCount() const { return m_Runs.order.size(); }
    // Bits of the targets whose set is not empty.
    int32_t GetTargetVector() const;
    void AddPacket(const FrameView& frame, Conversation* target) override;
    void Release() override;

    static bool IsWatchedBy(const Tuple& tuple, const MonitorAction& action);
    // The tuple joins one action. Out of memory leaves the tuple's sets as they were and goes on to
    // the caller.
    static bool AttachTuple(MonitorAction& action, Tuple& tuple);
    // Only actions on tuples (scope 2) join; answers the number of tuples joined. Out of memory
    // takes the action out of the tuples it had joined and goes on to the caller.
    static int AttachToEnvironment(MonitorAction& action, Environment& environment);
    // The action (a discrete one: its sub-actions) leaves every tuple of the environment; tuples
    // left without actions drop their sets. Never allocates: an action about to be deleted must
    // not stay behind. True when a tuple let go of it.
    static bool DetachFromEnvironment(MonitorAction& action, Environment& environment);

protected:
    MemberTable DescribedMembers() const override;

private:
    enum Run : std::size_t { CurrentRun, TotalRun, LatestRun, RunCount };
    class Registry;

    // Only the registry makes sets, and only the last holder's Release ends them.
    struct Deleter {
        void operator()(MonitorActionSets* sets) const { delete sets; }
    };
    explicit MonitorActionSets(Runs runs) : m_Runs(std::move(runs)) {}
    ~MonitorActionSets() override = default;

    // The sets with these runs, shared with every tuple holding them; the runs are not empty.
    template <class Order>
    static Holder Intern(const BasicRuns<Order>& runs);
    static bool IsTarget(int32_t target);
    static std::size_t RunOf(int32_t target);
    template <class Order>
    static std::size_t RunBegin(const BasicRuns<Order>& runs, std::size_t run) {
        return run == CurrentRun ? 0 : runs.ends[run - 1];
    }
    template <class Order>
    static std::size_t RunEnd(const BasicRuns<Order>& runs, std::size_t run) {
        return run == LatestRun ? runs.order.size() : runs.ends[run];
    }
    template <class Order>
    static bool Insert(BasicRuns<Order>& runs, MonitorAction& action);
    static bool Erase(Runs& runs, const MonitorAction& action);
    // Takes the action out of these sets for every holder at once; true when it was there.
    bool Forget(const MonitorAction& action);
    // The set of one target, made for a description.
    MonitorActionSet SetOf(std::size_t run) const;

    Runs m_Runs;
    // Guarded by the registry's lock, as is whether the registry still offers these sets.
    std::size_t m_Holders = 0;
    bool m_Registered = false;
};

} // namespace vq
