/*
 * Checks how monitor actions, held in pools, are matched to the tuples of a frame stream and
 * called in a fixed order. Frame finds or makes the tuple of a packet; a new tuple is offered to
 * the pools and takes the set of actions that match, and adding the packet then calls them.
 * Installing an action also matches it against the tuples already there. Probe actions write what
 * reaches them to the fixture's log, so the tests compare labels and counts. An uninstalled action
 * leaves its pool and its tuples and is deleted.
 */
#include "../netmodel/ModelFixtures.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorActionSet.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/TimeUnits.h"

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace vq {
namespace {

// Shared by all the actions of a test. Labels go into data in the order the actions are called,
// which is how the tests read off the dispatch order.
struct Log {
    std::vector<std::string> data;
    int matches = 0;
    int deleted = 0;
    int ticks = 0;
};

// An action that records what reaches it; it leaves its pool when it uninstalls itself.
class ProbeAction : public MonitorAction {
public:
    ProbeAction(const void* identifier, std::string name, int32_t scope, int32_t target,
                const char* destination, Log& log, MonitorActionPool& pool, uint32_t repetitions = 0)
        : MonitorAction(identifier, SOURCE_LIVE, scope, target, DATA_PERIODIC, TimeSpan(), repetitions),
          m_Label(std::move(name)), m_Log(log), m_Pool(pool) {
        // Without a destination the action has no selection at all, which the data-set-wide
        // actions of the last pool test use.
        if (destination) {
            IpAddress ip(destination, true);
            AddSelection(std::make_unique<Tuple>(ip, KEY_Destination, true));
        }
    }
    ~ProbeAction() override { ++m_Log.deleted; }

    // Counts each look at a tuple before the base decides, so looks that end in no match are
    // counted too.
    bool Matches(const Tuple& tuple) const override {
        ++m_Log.matches;
        return MonitorAction::Matches(tuple);
    }
    void OnData(const FrameView&, const Conversation&) override { m_Log.data.push_back(m_Label); }
    bool OnTick(const Timestamp& now) override {
        ++m_Log.ticks;
        return MonitorAction::OnTick(now);
    }
    // The pool must let go of the action before it is deleted, or it would keep a dangling
    // pointer. The caller must not touch the action afterwards.
    void Uninstall() override {
        m_Pool.Remove(*this);
        delete this;
    }
    bool SendUpdate() override { return true; }
    bool SendInitialize() override { return true; }
    std::unique_ptr<MonitorAction> Clone(std::size_t) const override { return nullptr; }
    std::unique_ptr<MonitorActionElement> CreateElement(const MonitorActionElement&) const override {
        return nullptr;
    }

private:
    std::string m_Label;
    Log& m_Log;
    MonitorActionPool& m_Pool;
};

class ActionPoolTest : public ::testing::Test {
protected:
    // The environment and the pools refer to each other: the environment gets the pools at
    // construction, and the pools get the environment straight after.
    ActionPoolTest() : live(1, {nullptr, nullptr, &pools}) { pools.SetEnvironment(&live); }

    // One frame of the stream, counted on its tuple as the live data set does.
    Tuple& Frame(const char* source, const char* destination) {
        const test::FakeFrame frame =
            test::IpFrame("00:00:00:00:00:01", source, "00:00:00:00:00:02", destination);
        // A new tuple is offered to the pools in this call, before the packet is added, so the
        // very frame that creates a tuple already reaches its actions.
        Tuple* tuple = live.TupleForPacket(frame);
        Conversation conversation(tuple);
        tuple->AddPacket(frame, &conversation);
        return *tuple;
    }
    MonitorActionPool& Trends() { return pools.Trends(); }
    ProbeAction* Install(const void* id, const char* name, int32_t scope, int32_t target,
                         const char* destination, uint32_t repetitions = 0) {
        auto action =
            std::make_unique<ProbeAction>(id, name, scope, target, destination, log, Trends(), repetitions);
        // The plain pointer is taken before the move empties the unique_ptr. The pool holds the
        // action from then on, so the pointer is good only until the action is uninstalled.
        ProbeAction* raw = action.get();
        EXPECT_TRUE(Trends().Add(std::move(action)));
        return raw;
    }

    MonitorActionPools pools;
    Environment live;
    Log log;
    // Only the addresses serve, as identifiers that are distinct within a test; the values are not
    // read.
    int ids[4] = {};
};

TEST_F(ActionPoolTest, FramesReachTheActionsMatchedOncePerTuple) {
    Tuple& before = Frame("10.0.0.7", "10.0.0.1");
    ProbeAction* watcher = Install(&ids[0], "watcher", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&ids[1], "data set", SCOPE_DATA_SET, TARGET_CURRENT, "10.0.0.1");
    EXPECT_TRUE(watcher->IsInstalled());
    // The existing tuple was looked at once, for the watcher. The action with data set scope is
    // not matched against tuples and adds nothing.
    EXPECT_EQ(log.matches, 1);

    for (int i = 0; i < 3; ++i)
        Frame("10.0.0.7", "10.0.0.1");
    Tuple& after = Frame("10.0.0.9", "10.0.0.1");
    Frame("10.0.0.9", "10.0.0.1");
    Tuple& elsewhere = Frame("10.0.0.7", "10.0.0.2");

    EXPECT_EQ(log.matches, 3);
    EXPECT_EQ(log.data, std::vector<std::string>(5, "watcher"));
    ASSERT_NE(after.GetActions(), nullptr);
    EXPECT_EQ(elsewhere.GetActions(), nullptr);
    const auto& sets = static_cast<const MonitorActionSets&>(*before.GetActions());
    EXPECT_EQ(sets.GetCount(), 1u);
    EXPECT_TRUE(sets.Contains(*watcher));
    EXPECT_FALSE(sets.Contains(*Trends().Find(&ids[1])));
}

// A device configured as a network address gathers the hosts of its network and no others,
// whatever zero octets they hold.
TEST_F(ActionPoolTest, ASelectionOfANetworkAddressGathersTheHostsItCovers) {
    Install(&ids[0], "network", SCOPE_TUPLES, TARGET_CURRENT, "216.69.49.0");
    const struct {
        const char* destination;
        bool gathered;
    } cases[] = {{"216.69.49.7", true}, {"216.69.49.0", true}, {"216.0.229.149", false},
                 {"216.69.50.0", false}, {"216.0.0.0", false}, {"10.0.0.0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Frame("10.0.0.7", c.destination).GetActions() != nullptr, c.gathered) << c.destination;
}

TEST_F(ActionPoolTest, SetsDispatchCurrentThenTotalThenLatestAndDropEmptiedTargets) {
    Install(&ids[0], "latest", SCOPE_TUPLES, TARGET_LATEST, "10.0.0.1");
    Install(&ids[1], "total", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    Install(&ids[2], "current", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // Target 3 is none of the three targets. The action is accepted by the pool but is never
    // called.
    Install(&ids[3], "no target", SCOPE_TUPLES, 3, "10.0.0.1");
    Tuple& tuple = Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, (std::vector<std::string>{"current", "total", "latest"}));
    const auto sets = [&] { return static_cast<const MonitorActionSets*>(tuple.GetActions()); };
    // The vector holds one bit for each target in use. All three give 7, and 3 remains below once
    // the latest target is emptied.
    EXPECT_EQ(sets()->GetTargetVector(), 7);

    Trends().Find(&ids[0])->Uninstall();
    EXPECT_EQ(sets()->GetTargetVector(), 3);
    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, (std::vector<std::string>{"current", "total"}));

    Trends().Find(&ids[1])->Uninstall();
    Trends().Find(&ids[2])->Uninstall();
    // The sets are dropped with their last usable action, though the one without a proper target
    // is still in the pool. That one is also why three deletions are counted and not four.
    EXPECT_EQ(tuple.GetActions(), nullptr);
    EXPECT_EQ(log.deleted, 3);
}

// Actions installed and uninstalled in any order: the dispatch order holds throughout.
TEST_F(ActionPoolTest, ManyActionsKeepTheDispatchOrderAsTheyComeAndGo) {
    int many[6] = {};
    Install(&many[0], "latest", SCOPE_TUPLES, TARGET_LATEST, "10.0.0.1");
    Install(&many[1], "current 1", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&many[2], "total 1", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    Install(&many[3], "current 2", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&many[4], "current 3", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&many[5], "total 2", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    Frame("10.0.0.7", "10.0.0.1");
    // Targets come first and, within one target, the order of installation, so the latest action
    // is called last although it was installed first.
    EXPECT_EQ(log.data, (std::vector<std::string>{"current 1", "current 2", "current 3", "total 1", "total 2",
                                                  "latest"}));

    Trends().Find(&many[3])->Uninstall();
    Trends().Find(&many[2])->Uninstall();
    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, (std::vector<std::string>{"current 1", "current 3", "total 2", "latest"}));

    // The identifier is free again after the uninstall. The new action goes to the end of the
    // total run, behind total 2, and not into the place its predecessor had.
    Install(&many[2], "total 3", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data,
              (std::vector<std::string>{"current 1", "current 3", "total 2", "total 3", "latest"}));
}

// A new tuple meets the pools in their order whatever order the actions came in, and takes the sets
// of a tuple already watched by the same actions.
TEST_F(ActionPoolTest, ANewTupleJoinsThePoolsInTheirOrderAndSharesTheSetsOfItsPeers) {
    struct Installed {
        TupleOfferSink::Pool pool;
        const char* name;
        int32_t target;
    };
    // Listed out of order on purpose: neither pools nor targets are grouped, so the order checked
    // below cannot come from the installs.
    const Installed installs[] = {
        {TupleOfferSink::Summary, "summary", TARGET_CURRENT},
        {TupleOfferSink::Trend, "trend total", TARGET_TOTAL},
        {TupleOfferSink::Conversation, "conversation", TARGET_CURRENT},
        {TupleOfferSink::Alarm, "alarm latest", TARGET_LATEST},
        {TupleOfferSink::Trend, "trend", TARGET_CURRENT},
        {TupleOfferSink::Alarm, "alarm", TARGET_CURRENT},
    };
    int many[std::size(installs)] = {};
    for (std::size_t i = 0; i < std::size(installs); ++i) {
        MonitorActionPool& pool = pools.Get(installs[i].pool);
        ASSERT_TRUE(pool.Add(std::make_unique<ProbeAction>(&many[i], installs[i].name, SCOPE_TUPLES,
                                                           installs[i].target, "10.0.0.1", log, pool)));
    }
    ASSERT_TRUE(pools.Alarms().Add(std::make_unique<ProbeAction>(&ids[0], "elsewhere", SCOPE_TUPLES,
                                                                 TARGET_CURRENT, "10.0.0.2", log,
                                                                 pools.Alarms())));
    Tuple& first = Frame("10.0.0.7", "10.0.0.1");
    // Target outranks pool. The four current actions come first, in the order alarm, trend,
    // conversation, summary; then the trend pool's total action, and last the alarm pool's latest
    // one, though alarms lead among the current.
    EXPECT_EQ(log.data, (std::vector<std::string>{"alarm", "trend", "conversation", "summary", "trend total",
                                                  "alarm latest"}));
    Tuple& second = Frame("10.0.0.9", "10.0.0.1");
    // Equal pointers mean one shared object, not two sets with equal contents.
    EXPECT_EQ(second.GetActions(), first.GetActions());
    Tuple& unwatched = Frame("10.0.0.7", "10.0.0.3");
    EXPECT_EQ(unwatched.GetActions(), nullptr);
}

// More actions than a membership holds off the heap: new tuples and a late install keep them all in
// order and share one set.
TEST_F(ActionPoolTest, MembershipsOfManyActionsKeepEveryActionInOrder) {
    constexpr int count = 40;
    int many[count + 1] = {};
    std::vector<std::string> current, total;
    for (int i = 0; i < count; ++i) {
        // Multiples of 3 from 0 to 39 go to the total target, 14 of them, which leaves 26 current
        // ones. The label is the index, so a misplaced action shows up by number.
        const std::string name = std::to_string(i);
        (i % 3 == 0 ? total : current).push_back(name);
        Install(&many[i], name.c_str(), SCOPE_TUPLES, i % 3 == 0 ? TARGET_TOTAL : TARGET_CURRENT, "10.0.0.1");
    }
    std::vector<std::string> order = current;
    order.insert(order.end(), total.begin(), total.end());
    Tuple& first = Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, order);
    Tuple& second = Frame("10.0.0.9", "10.0.0.1");
    EXPECT_EQ(second.GetActions(), first.GetActions());

    Install(&many[count], "late", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // The late action is current, so it belongs behind the 26 current ones and ahead of the 14
    // totals, at index 26.
    order.insert(order.begin() + std::ptrdiff_t(current.size()), "late");
    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, order);
    // The late install matched both tuples, and they still share one set instead of each having
    // got its own.
    EXPECT_EQ(second.GetActions(), first.GetActions());
}

// Each step joins or leaves, or empties a target's run: the order, the targets and the membership
// follow every step.
TEST_F(ActionPoolTest, SetsKeepTheirRunsAsActionsJoinAndLeave) {
    using Order = std::vector<std::string>;
    int many[5] = {};
    Install(&many[0], "total", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    Install(&many[1], "current 1", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&many[2], "current 2", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Tuple& tuple = Frame("10.0.0.7", "10.0.0.1");
    // Looked up afresh at each call, since the sets may be replaced as actions come and go. It
    // dereferences the pointer, so at least one action must be watching the tuple.
    const auto sets = [&]() -> const MonitorActionSets& {
        return static_cast<const MonitorActionSets&>(*tuple.GetActions());
    };
    EXPECT_EQ(log.data, (Order{"current 1", "current 2", "total"}));
    // Clears the log, sends one frame and returns a copy of the labels, so each call shows the
    // present order alone.
    auto order = [&] {
        log.data.clear();
        Frame("10.0.0.7", "10.0.0.1");
        return log.data;
    };

    // The first of two current actions leaves, so the run shrinks from its front but its target
    // stays in the vector.
    Trends().Find(&many[1])->Uninstall();
    EXPECT_EQ(order(), (Order{"current 2", "total"}));
    EXPECT_EQ(sets().GetTargetVector(), TARGET_CURRENT | TARGET_TOTAL);

    Install(&many[3], "latest", SCOPE_TUPLES, TARGET_LATEST, "10.0.0.1");
    Install(&many[4], "current 3", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    EXPECT_EQ(order(), (Order{"current 2", "current 3", "total", "latest"}));
    EXPECT_EQ(sets().GetTargetVector(), TARGET_CURRENT | TARGET_TOTAL | TARGET_LATEST);

    // The only total action leaves, so the whole run between current and latest goes, and its bit
    // with it.
    Trends().Find(&many[0])->Uninstall();
    EXPECT_EQ(order(), (Order{"current 2", "current 3", "latest"}));
    EXPECT_EQ(sets().GetTargetVector(), TARGET_CURRENT | TARGET_LATEST);

    Trends().Find(&many[2])->Uninstall();
    EXPECT_EQ(order(), (Order{"current 3", "latest"}));
    EXPECT_EQ(sets().GetCount(), 2u);
    EXPECT_TRUE(sets().Contains(*Trends().Find(&many[4])));
    EXPECT_TRUE(sets().Contains(*Trends().Find(&many[3])));
}

TEST_F(ActionPoolTest, DescriptionsGiveTheTargetsAndHowManyActionsEachSetHolds) {
    Install(&ids[0], "total", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    Install(&ids[1], "current", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&ids[2], "current too", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    const auto& sets = static_cast<const MonitorActionSets&>(*Frame("10.0.0.7", "10.0.0.1").GetActions());
    // The row starts with the target vector, 3, and goes on in the order of the column names: one
    // total, two current, no latest. This is not the dispatch order, in which current leads.
    EXPECT_EQ(sets.DescribeMembers(1 | 4, 0, false), "3 false (1 elements) false (2 elements) false (empty)");
    EXPECT_EQ(sets.DescribeColumns(4, false), "Target Total Current Latest");
    const std::string heading = "\n[class MonitorActionSets members]\nm_TargetVector=<3>\n";
    // Only the start is compared, up to the target vector's line.
    EXPECT_EQ(sets.DescribeMembers(0, 0, false).substr(0, heading.size()), heading);
    EXPECT_EQ(MonitorActionSet().DescribeObject(0, 0),
              "MonitorActionSet\n\n[class MonitorActionSet members]\nm_OwnsContents=<false> (empty)\n");
    // A pool has no members to show, only its class.
    EXPECT_EQ(Trends().DescribeObject(0, 0), "MonitorActionPool\n\n[class MonitorActionPool members]\n\n");
    EXPECT_EQ(Trends().DescribeObject(1, 0), "");
}

TEST_F(ActionPoolTest, TuplesWatchedByTheSameActionsShareOneSetUntilTheActionsLeave) {
    Tuple& first = Frame("10.0.0.7", "10.0.0.1");
    Install(&ids[0], "to one", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    Install(&ids[1], "total to one", SCOPE_TUPLES, TARGET_TOTAL, "10.0.0.1");
    // This tuple appears after both installs and the first was there before them, yet they end up
    // with the same set.
    Tuple& later = Frame("10.0.0.9", "10.0.0.1");
    Tuple& elsewhere = Frame("10.0.0.7", "10.0.0.2");
    ASSERT_NE(first.GetActions(), nullptr);
    EXPECT_EQ(first.GetActions(), later.GetActions());
    EXPECT_EQ(elsewhere.GetActions(), nullptr);

    Install(&ids[2], "to two", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.2");
    ASSERT_NE(elsewhere.GetActions(), nullptr);
    EXPECT_NE(elsewhere.GetActions(), first.GetActions());

    // Leaving changes the shared sets for every holder at once.
    Trends().Find(&ids[0])->Uninstall();
    EXPECT_EQ(first.GetActions(), later.GetActions());
    log.data.clear();
    Frame("10.0.0.9", "10.0.0.1");
    Frame("10.0.0.7", "10.0.0.2");
    EXPECT_EQ(log.data, (std::vector<std::string>{"total to one", "to two"}));
    // The last action shared by the two tuples leaves, so both lose their sets, while the tuple
    // watched by another action keeps its own.
    Trends().Find(&ids[1])->Uninstall();
    EXPECT_EQ(first.GetActions(), nullptr);
    EXPECT_EQ(later.GetActions(), nullptr);
    ASSERT_NE(elsewhere.GetActions(), nullptr);
}

// Criteria that run out of memory on their `failing`th look at a tuple.
class FailingAction : public ProbeAction {
public:
    FailingAction(const void* identifier, Log& log, MonitorActionPool& pool, int failing)
        : ProbeAction(identifier, "failing", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1", log, pool),
          m_Failing(failing) {}
    bool Matches(const Tuple& tuple) const override {
        // The test for equality makes it throw exactly once; later looks work as usual. The throw
        // comes before the base counts the look. The counter is mutable because Matches is const.
        if (++m_Looks == m_Failing) throw std::bad_alloc();
        return ProbeAction::Matches(tuple);
    }

private:
    int m_Failing;
    mutable int m_Looks = 0;
};

TEST_F(ActionPoolTest, AnInstallThatRunsOutOfMemoryLeavesEveryTupleWithTheActionsItHad) {
    Tuple& first = Frame("10.0.0.7", "10.0.0.1");
    Tuple& second = Frame("10.0.0.9", "10.0.0.1");
    Install(&ids[0], "kept", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // The first tuple joins the new action, the second runs out of memory.
    EXPECT_THROW(Trends().Add(std::make_unique<FailingAction>(&ids[1], log, Trends(), 2)), std::bad_alloc);
    // The action was handed over by unique_ptr, so the failed Add deletes it. The first tuple,
    // which had already joined, must be taken out again, or it would keep a pointer to a deleted
    // action.
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(Trends().Find(&ids[1]), nullptr);

    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    Frame("10.0.0.9", "10.0.0.1");
    EXPECT_EQ(log.data, (std::vector<std::string>{"kept", "kept"}));
    EXPECT_TRUE(MonitorActionSets::IsWatchedBy(first, *Trends().Find(&ids[0])));
    EXPECT_TRUE(MonitorActionSets::IsWatchedBy(second, *Trends().Find(&ids[0])));
}

TEST_F(ActionPoolTest, ANewTupleThatRunsOutOfMemoryJoiningTakesNoneOfThePoolAndOthersKeepTheirs) {
    Tuple& first = Frame("10.0.0.7", "10.0.0.1");
    Install(&ids[0], "kept", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // Joins the first tuple at its install, then runs out of memory on the next tuple made.
    ASSERT_TRUE(Trends().Add(std::make_unique<FailingAction>(&ids[1], log, Trends(), 2)));

    // The second look throws, but the exception does not get out of Frame. The new tuple is left
    // without the kept action as well, so it has none of the pool's actions instead of some.
    Tuple& second = Frame("10.0.0.9", "10.0.0.1");
    EXPECT_EQ(second.GetActions(), nullptr);
    EXPECT_TRUE(log.data.empty());
    // The tuple that joined before the failure is untouched, and both of its actions are still
    // called.
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, (std::vector<std::string>{"kept", "failing"}));
    EXPECT_TRUE(MonitorActionSets::IsWatchedBy(first, *Trends().Find(&ids[1])));
}

TEST_F(ActionPoolTest, SecondInstallUnderOneIdentifierUninstallsTheFirst) {
    Frame("10.0.0.7", "10.0.0.1");
    Install(&ids[0], "first", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    ProbeAction* second = Install(&ids[0], "second", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // The older action was uninstalled and deleted by the second install, not merely hidden, so
    // its pointer is no longer usable.
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(Trends().Find(&ids[0]), second);
    EXPECT_EQ(Trends().GetCount(), 1u);

    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, std::vector<std::string>{"second"});

    Trends().Find(&ids[0])->Uninstall();
    EXPECT_EQ(log.deleted, 2);
    EXPECT_EQ(Trends().GetCount(), 0u);
    EXPECT_EQ(Trends().Find(&ids[0]), nullptr);
}

TEST_F(ActionPoolTest, AnActionUninstallingItselfDuringTheTickLeavesTheOthersTicking) {
    Frame("10.0.0.7", "10.0.0.1");
    Install(&ids[0], "once", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1", 1);
    Install(&ids[1], "once more", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1", 1);
    Install(&ids[2], "endless", SCOPE_TUPLES, TARGET_CURRENT, "10.0.0.1");
    // Two of the three actions remove and delete themselves while the pool is going through them.
    // All three must still be ticked once: a repetition count of 1 ends at the first tick, the
    // default 0 goes on.
    pools.UpdateAll(Timestamp::Now());
    EXPECT_EQ(log.ticks, 3);
    EXPECT_EQ(log.deleted, 2);
    EXPECT_EQ(Trends().GetCount(), 1u);

    log.data.clear();
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_EQ(log.data, std::vector<std::string>{"endless"});
}

TEST_F(ActionPoolTest, NullActionIsRefusedAndDeleteAllEmptiesEveryPool) {
    EXPECT_FALSE(Trends().Add(nullptr));
    Install(&ids[0], "one", SCOPE_DATA_SET, TARGET_CURRENT, nullptr);
    Install(&ids[1], "two", SCOPE_DATA_SET, TARGET_CURRENT, nullptr);
    // The two actions have no selection and watch no tuple, so they have to be deleted through the
    // pool itself.
    pools.DeleteAll();
    EXPECT_EQ(log.deleted, 2);
    EXPECT_EQ(Trends().GetCount(), 0u);
}

// A kind that leaves uninstalling to the base.
class PlainAction : public MonitorAction {
public:
    PlainAction(const void* identifier, Log& log)
        : MonitorAction(identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, DATA_PERIODIC, TimeSpan(), 1),
          m_Log(log) {
        IpAddress ip("10.0.0.1", true);
        AddSelection(std::make_unique<Tuple>(ip, KEY_Destination, true));
    }
    ~PlainAction() override { ++m_Log.deleted; }
    void OnData(const FrameView&, const Conversation&) override { m_Log.data.push_back("plain"); }
    bool SendUpdate() override { return true; }
    bool SendInitialize() override { return true; }
    std::unique_ptr<MonitorAction> Clone(std::size_t) const override { return nullptr; }
    std::unique_ptr<MonitorActionElement> CreateElement(const MonitorActionElement&) const override {
        return nullptr;
    }

private:
    Log& m_Log;
};

TEST_F(ActionPoolTest, AnUninstalledActionLeavesItsPoolAndItsTuplesWhateverItsKind) {
    Tuple& tuple = Frame("10.0.0.7", "10.0.0.1");
    ASSERT_TRUE(pools.Alarms().Add(std::make_unique<PlainAction>(&ids[0], log)));
    ASSERT_NE(tuple.GetActions(), nullptr);
    // PlainAction has no Uninstall of its own and knows no pool, so the base has to find the alarm
    // pool, take the action out of it and off the tuple, and delete it.
    pools.UpdateAll(Timestamp::Now());
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(pools.Alarms().GetCount(), 0u);
    EXPECT_EQ(tuple.GetActions(), nullptr);
    Frame("10.0.0.7", "10.0.0.1");
    EXPECT_TRUE(log.data.empty());
}

} // namespace
} // namespace vq
