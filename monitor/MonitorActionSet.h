#pragma once

#include "netmodel/ActionSets.h"
#include "runtime/MemberDescription.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
// three sets are kept as the three runs of that one list, so a frame reaches them without visiting
// sets, and a tuple with few actions (every tuple of a busy LAN carries this) costs one small block.
class MonitorActionSets final : public ActionSets, public Describable {
    VQ_DECLARE_RUNTIME_CLASS(MonitorActionSets)

public:
    MonitorActionSets() = default;
    MonitorActionSets(const MonitorActionSets&) = delete;
    MonitorActionSets& operator=(const MonitorActionSets&) = delete;

    bool Add(MonitorAction& action);
    bool Remove(MonitorAction& action);
    bool Contains(const MonitorAction& action) const;
    void Dispatch(const FrameView& frame, const Conversation& item) const;
    std::size_t GetCount() const { return m_Count; }
    // Bits of the targets whose set is not empty.
    int32_t GetTargetVector() const;
    void AddPacket(const FrameView& frame, Conversation* target) override;

    // Records the action in the tuple's sets when its criteria accept the tuple; true when added.
    static bool AttachAction(Tuple& tuple, MonitorAction& action);
    // The tuple drops its sets once the last action left them; true when the action was there.
    static bool DetachAction(Tuple& tuple, MonitorAction& action);
    static bool IsWatchedBy(const Tuple& tuple, const MonitorAction& action);

    // A merged action joins the tuple itself, a discrete one through its sub-actions. Out of memory
    // undoes what this call attached and goes on to the caller.
    static bool AttachTuple(MonitorAction& action, Tuple& tuple);
    static bool DetachTuple(MonitorAction& action, Tuple& tuple);
    // Only actions on tuples (scope 2) join; answers the number of tuples joined.
    static int AttachToEnvironment(MonitorAction& action, Environment& environment);
    static bool DetachFromEnvironment(MonitorAction& action, Environment& environment);

protected:
    MemberTable DescribedMembers() const override;

private:
    // Two keep the block in the allocator's 64-byte class.
    static constexpr std::size_t kInlineActions = 2;
    enum Run : std::size_t { CurrentRun, TotalRun, LatestRun, RunCount };

    static bool IsTarget(int32_t target);
    static std::size_t RunOf(int32_t target);
    MonitorAction* const* Order() const { return m_Spill ? m_Spill.get() : m_Inline.data(); }
    std::size_t RunBegin(std::size_t run) const { return run == CurrentRun ? 0 : m_RunEnds[run - 1]; }
    // The set of one target, made for a description.
    MonitorActionSet SetOf(std::size_t run) const;

    uint32_t m_Count = 0;
    // Where the current and the total runs end; the latest run ends at the count.
    std::array<uint32_t, RunCount - 1> m_RunEnds{};
    std::array<MonitorAction*, kInlineActions> m_Inline{};
    // Holds the whole order when the inline room is too small; never shorter than the count.
    std::unique_ptr<MonitorAction*[]> m_Spill;
};

} // namespace vq
