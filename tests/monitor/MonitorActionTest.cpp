/*
 * Checks which frames a monitor action counts, when it falls due, and how its elements and
 * sub-actions are made, looked up, aged out and described. A typical test gives an action its
 * selections, then a template element, and feeds it frames directly or through the tuples of the
 * live environment. OnTick or Evaluate then drives the evaluation, and GetData exposes the
 * elements for inspection. TestAction records updates and deletions in an ActionLog that its
 * sub-actions share, while CountingElement counts the calls that reach it. Time comes from a test
 * clock that the tests advance themselves, so due times and ages can be compared exactly.
 */
#include "monitor/MonitorAction.h"

#include "../netmodel/ModelFixtures.h"
#include "MonitorTestSupport.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorDataCriteria.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/SafeObject.h"
#include "netmodel/Tuple.h"
#include "runtime/TimeUnits.h"

#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <regex>

namespace vq {
namespace {

// The hosts and stream tuples of a small network; every tuple owns its hosts.
class Streams {
public:
    // Tuples made with the defaults differ just in their hosts; the last two arguments let a test
    // vary the interface and transport while keeping the addresses. Addresses repeated across
    // calls still get host objects of their own, so equality of hosts has to come from the address
    // and not from the pointer.
    Tuple& Make(const char* source, const char* destination, uint16_t interface = 1, uint16_t transport = 6) {
        IpAddress src(source, true), dst(destination, true);
        Tuple::Fields fields{};
        fields[FieldInterface] = interface;
        fields[FieldDataLink] = 1;
        fields[FieldNetwork] = 0x800;
        fields[FieldTransport] = transport;
        // The vector holds pointers, so the references handed out by earlier calls stay valid when
        // it grows.
        m_Tuples.push_back(std::make_unique<Tuple>(new HostAddress(src, HostAddress::AUTH, true),
                                                   new HostAddress(dst, HostAddress::AUTH, true), fields, 1));
        // The key spans both hosts and four fields, so two streams between the same hosts count as
        // different tuples if, say, their interface differs.
        m_Tuples.back()->SetKey(KEY_Source | KEY_Destination | KEY_Interface | KEY_DataLinkProtocol |
                                KEY_NetworkProtocol | KEY_TransportProtocol);
        return *m_Tuples.back();
    }

private:
    std::vector<std::unique_ptr<Tuple>> m_Tuples;
};

// The key is one side flag, so the selection constrains that host and leaves the other host, the
// interface and the protocols out of the comparison.
std::unique_ptr<Tuple> HostSelection(const char* address, int side) {
    IpAddress ip(address, true);
    return std::make_unique<Tuple>(ip, side, true);
}

TEST(MonitorDataCriteriaTest, SelectionsAndExceptionsDecideCoverage) {
    Streams streams;
    Tuple& toServer = streams.Make("10.0.0.7", "10.0.0.1", 1, 6);
    Tuple& otherSource = streams.Make("10.0.0.9", "10.0.0.1", 3, 17);
    Tuple& elsewhere = streams.Make("10.0.0.7", "10.0.0.2");

    // Without a selection nothing is covered: an empty criteria object means no frames, not all
    // frames.
    MonitorDataCriteria none;
    EXPECT_FALSE(none.Matches(toServer));

    MonitorDataCriteria toOne;
    toOne.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    EXPECT_TRUE(toOne.Matches(toServer));
    EXPECT_TRUE(toOne.Matches(otherSource));
    EXPECT_FALSE(toOne.Matches(elsewhere));

    toOne.AddException(HostSelection("10.0.0.9", KEY_Source));
    EXPECT_TRUE(toOne.Matches(toServer));
    EXPECT_FALSE(toOne.Matches(otherSource));

    // The reversed copy no longer covers toServer, yet its selection still reports KEY_Destination
    // and the exception is carried over. The key alone therefore does not tell a reversed criteria
    // object from its source.
    const MonitorDataCriteria reversed(toOne, true);
    EXPECT_FALSE(reversed.Matches(toServer));
    EXPECT_EQ(reversed.GetSelections().Get(0).GetKey(), KEY_Destination);
    EXPECT_EQ(reversed.GetExceptions().GetSize(), 1u);
}

// An action and the sub-actions cloned from it write to the same log, so the deletion count covers
// sub-actions as well as the action a test created.
struct ActionLog {
    std::vector<Timestamp> updates;
    int deleted = 0;
};

// An element that counts what reaches it and takes the time of its last data.
class CountingElement : public MonitorActionElement {
public:
    CountingElement() : MonitorActionElement(nullptr, PointerAssignment) {}
    // Only the starved flag is carried over; the counters and the capacity start afresh from their
    // initialisers. An element made from a starved template is thus starved too, but never
    // inherits counts.
    CountingElement(const CountingElement& other)
        : MonitorActionElement(other, PointerAssignment), starved(other.starved) {}

    void OnConversation(const Conversation&) override { ++conversations; }
    void Evaluate() override { ++evaluations; }
    void Reset() override {}
    void SetCapacity(double value) override { capacity = value; }
    void SetEvaluation(const ActionEvaluation&) override {}
    void OnData(const FrameView&, const Conversation&) override {
        // The throw comes before the counter and the time are touched, so a lost frame leaves no
        // trace in the element.
        if (starved) throw std::bad_alloc();
        ++data;
        // The time of the last data is what the ageing tests rely on: an element that keeps
        // receiving frames stays young.
        SetTime(Timestamp::Now());
    }

    // Every frame needs memory there is none of.
    bool starved = false;
    int conversations = 0;
    int evaluations = 0;
    int data = 0;
    // Starts at a value no capacity in these tests has, because 0.0 is a legitimate result for
    // periods under a second and could not be told from a capacity that was never passed on.
    double capacity = -1;
};

// Supplies the overrides a concrete action needs, with a live source and periodic data fixed, so
// that a test chooses just the period and the repetitions. A repetition count of 0 means no limit.
class TestAction : public MonitorAction {
public:
    TestAction(const TimeSpan& period, uint32_t repetitions, ActionLog& log)
        : MonitorAction(&log, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, DATA_PERIODIC, period, repetitions),
          m_Log(log) {}
    // Builds the action for one selection of the parent, given by its index; Clone goes through
    // here, which is how sub-actions come to share the parent's log.
    TestAction(const TestAction& parent, std::size_t selection)
        : MonitorAction(parent, selection), m_Log(parent.m_Log) {}
    ~TestAction() override { ++m_Log.deleted; }

    bool SendUpdate() override {
        m_Log.updates.push_back(Timestamp::Now());
        return true;
    }
    bool SendInitialize() override { return true; }
    std::unique_ptr<MonitorAction> Clone(std::size_t selection) const override {
        return std::make_unique<TestAction>(*this, selection);
    }
    std::unique_ptr<MonitorActionElement>
    CreateElement(const MonitorActionElement& templateElement) const override {
        // The cast is unchecked. It holds because the tests pass only CountingElement objects as
        // templates to BuildElements and BindElement.
        return std::make_unique<CountingElement>(static_cast<const CountingElement&>(templateElement));
    }

private:
    ActionLog& m_Log;
};

// The clock is declared before the engine globals, so it is constructed first and destroyed last,
// and the globals are set up and taken down while it exists.
class MonitorActionTest : public ::testing::Test {
protected:
    // Moves the clock to hh:mm:ss.mmm after its start, which is midnight.
    void At(std::int64_t ms) { clock.AdvanceMilliseconds(ms - Now()); }
    std::int64_t Now() const {
        // A millisecond is 10,000 ticks. Subtracting the start gives milliseconds since the
        // clock's midnight, the unit that Clock and Times use as well.
        return std::int64_t(Timestamp::Now().GetTicks() - EngineTestClock::kStart) / 10'000;
    }
    // Clock(10, 0, 25) gives ((10 * 60 + 0) * 60 + 25) * 1000 = 36,025,000 ms.
    static std::int64_t Clock(int h, int m, int s, int ms = 0) {
        return ((h * 60 + m) * 60 + s) * 1000LL + ms;
    }
    std::vector<std::int64_t> Times(const std::vector<Timestamp>& times) const {
        std::vector<std::int64_t> ms;
        for (const Timestamp& t : times)
            ms.push_back(std::int64_t(t.GetTicks() - EngineTestClock::kStart) / 10'000);
        return ms;
    }
    // Ticks every 500 ms up to the given time.
    void TickUntil(MonitorAction& action, std::int64_t until) {
        // The limit is tested before advancing, so the clock never passes it; if the remainder is
        // under 500 ms, the loop stops short of the given time.
        while (Now() + 500 <= until) {
            clock.AdvanceMilliseconds(500);
            action.OnTick(Timestamp::Now());
        }
    }

    EngineTestClock clock;
    ScopedEngineGlobals engine;
    ActionLog log;
};

TEST_F(MonitorActionTest, FirstEvaluationFallsOnThePeriodBoundaryThenEveryPeriod) {
    // Starting 25 seconds into a minute separates the two possible rules: a boundary gives
    // 10:01:00, whereas a full period after creation would give 10:01:25. The 500 ms ticks land
    // exactly on each boundary, and the run ends at 10:03:10, before a fourth one.
    At(Clock(10, 0, 25));
    TestAction action(TimeSpan(60, Unit::Seconds), 0, log);
    action.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    ASSERT_TRUE(action.BuildElements(std::make_unique<CountingElement>()));
    TickUntil(action, Clock(10, 3, 10));
    EXPECT_EQ(Times(log.updates),
              (std::vector<std::int64_t>{Clock(10, 1, 0), Clock(10, 2, 0), Clock(10, 3, 0)}));
    // Each update came with exactly one evaluation of the element, and the ticks in between caused
    // none.
    EXPECT_EQ(static_cast<CountingElement&>(action.GetData()->Get(0)).evaluations, 3);
}

TEST_F(MonitorActionTest, TheLastRepetitionDeletesTheAction) {
    // The action must be on the heap with no other owner, because its third due tick deletes it.
    // After the loop the pointer dangles, so the checks read the log alone.
    auto* action = new TestAction(TimeSpan(5, Unit::Seconds), 3, log);
    action->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    action->BuildElements(std::make_unique<CountingElement>());
    for (int i = 0; i < 3; ++i) {
        // Checked before each tick, so a deletion after the first or second repetition would show
        // up here, before the pointer is used again.
        EXPECT_EQ(log.deleted, 0);
        clock.AdvanceMilliseconds(5000);
        action->OnTick(Timestamp::Now());
    }
    EXPECT_EQ(log.updates.size(), 3u);
    EXPECT_EQ(log.deleted, 1);
}

// No selection is added and no elements are built, so this also shows that updates are sent by an
// action without data. Four ticks give four updates.
TEST_F(MonitorActionTest, AZeroPeriodIsDueOnEveryTick) {
    TestAction action(TimeSpan(), 0, log);
    for (int i = 0; i < 4; ++i) {
        clock.AdvanceMilliseconds(500);
        action.OnTick(Timestamp::Now());
    }
    EXPECT_EQ(log.updates.size(), 4u);
}

// What the tuple's action sets call: an element out of memory loses the frame to its own action,
// and the failure never leaves the action, whether its elements are fixed or made per value.
TEST_F(MonitorActionTest, AnElementOutOfMemoryLosesTheFrameWithoutThrowing) {
    Streams streams;
    const Conversation onA(&streams.Make("10.0.0.7", "10.0.0.1"));
    const test::FakeFrame frame;
    // With 0 the selection names a destination and the element is fixed; with KEY_Source the
    // selection is a wildcard, and the element is made when the first frame brings a source.
    for (const int32_t open : {int32_t(0), int32_t(KEY_Source)}) {
        SCOPED_TRACE(open);
        TestAction action(TimeSpan(60, Unit::Seconds), 0, log);
        action.AddSelection(open ? Tuple::MakeWildcard(open) : HostSelection("10.0.0.1", KEY_Destination));
        auto starved = std::make_unique<CountingElement>();
        starved->starved = true;
        ASSERT_TRUE(action.BindElement(std::move(starved)));
        EXPECT_NO_THROW(action.Count(frame, onA));
        // The element exists even though its first frame was lost; in the wildcard case it was
        // made before the memory ran out.
        ASSERT_EQ(action.GetData()->GetSize(), 1u);
        auto& element = static_cast<CountingElement&>(action.GetData()->Get(0));
        element.starved = false;
        // This frame must reach the same element. In the wildcard case a second element would be
        // copied from the starved template and would leave this one's count at 0. The result is 1
        // and not 2, since the first frame is not made up for.
        action.Count(frame, onA);
        EXPECT_EQ(element.data, 1);
    }
}

TEST_F(MonitorActionTest, AnOpenSourceGivesOneElementPerSourceAndOldElementsAgeOut) {
    Streams streams;
    Tuple& a = streams.Make("10.0.0.7", "10.0.0.1");
    // Differs from the first stream in interface and transport but not in source. Only the source
    // is open, so both streams feed one element, which ends up with a count of 2.
    Tuple& aAgain = streams.Make("10.0.0.7", "10.0.0.1", 2, 17);
    Tuple& b = streams.Make("10.0.0.8", "10.0.0.1");
    TestAction action(TimeSpan(60, Unit::Seconds), 0, log);
    action.AddSelection(Tuple::MakeWildcard(KEY_Source));
    ASSERT_TRUE(action.IsDynamic());
    EXPECT_EQ(action.GetWildcardKey(), KEY_Source);
    action.BuildElements(std::make_unique<CountingElement>());
    action.GetItemDisplay().SetMaxAge(TimeSpan(90, Unit::Seconds));

    const Conversation onA(&a), onAAgain(&aAgain), onB(&b);
    const test::FakeFrame frame;
    action.OnData(frame, onA);
    action.OnData(frame, onAAgain);
    clock.AdvanceMilliseconds(60'000);
    action.OnData(frame, onB);
    ASSERT_EQ(action.GetData()->GetSize(), 2u);
    EXPECT_EQ(static_cast<CountingElement&>(action.GetData()->Get(0)).data, 2);

    clock.AdvanceMilliseconds(40'000);
    action.Evaluate();
    ASSERT_EQ(action.GetData()->GetSize(), 1u);
    EXPECT_EQ(action.GetData()->FindBySelector(b), &action.GetData()->Get(0));
    EXPECT_EQ(action.GetData()->FindBySelector(a), nullptr);
}

// What FindBySelector must answer: the first element, in element order, whose selector matches.
MonitorActionElement* FirstMatchByScan(const MonitorActionArray& array, const Tuple& tuple) {
    // Each selector is compared under its own key, so the scan also gives the right answer when
    // the keys differ. Elements without a selector are skipped.
    for (std::size_t i = 0; i < array.GetSize(); ++i)
        if (const Tuple* selector = array.Get(i).GetSelector();
            selector && selector->Matches(tuple, selector->GetKey()))
            return &array.Get(i);
    return nullptr;
}

// Adds an element keyed on one part of the tuple, as a dynamic action makes one per value seen.
void AddKeyedOn(MonitorActionArray& array, const Tuple& tuple, int32_t key) {
    // The shallow copy shares the hosts of the given tuple, which therefore has to outlive the
    // element; the key is changed on the copy, so the original keeps its own.
    Tuple selector(tuple, ShallowCopy, tuple.GetLive());
    selector.SetKey(key);
    array.Add(std::make_unique<CountingElement>(), &selector, ShallowCopy).SetTime(Timestamp::Now());
}

// FindBySelector may use a faster lookup than a scan, but it must return the very same element.
// The queries are therefore repeated after each kind of change that could upset such a lookup: an
// addition, an open selector, a trim and a change of keys.
TEST_F(MonitorActionTest, ElementsPerValueAreFoundAsAScanInElementOrderFindsThem) {
    Streams streams;
    Tuple& a = streams.Make("10.0.0.7", "10.0.0.1", 1, 6);
    Tuple& b = streams.Make("10.0.0.8", "10.0.0.1", 2, 17);
    // Another host object of a's address: equal to a's source, filed after it.
    Tuple& aAgain = streams.Make("10.0.0.7", "10.0.0.2", 3, 6);
    Tuple& c = streams.Make("10.0.0.9", "10.0.0.1", 1, 1);
    // A query without a source host checks that a lookup by source copes with a null pointer.
    Tuple noSource(a, ShallowCopy, a.GetLive());
    noSource.SetSource(nullptr);
    const std::vector<const Tuple*> queries = {&a, &b, &aAgain, &c, &noSource};
    const auto expectScanAnswers = [&](const MonitorActionArray& array, const char* when) {
        for (std::size_t q = 0; q < queries.size(); ++q)
            EXPECT_EQ(array.FindBySelector(*queries[q]), FirstMatchByScan(array, *queries[q]))
                << when << ", query " << q;
    };

    MonitorActionArray bySource;
    for (const Tuple* tuple : {&a, &b, &aAgain})
        AddKeyedOn(bySource, *tuple, KEY_Source);
    expectScanAnswers(bySource, "three sources");
    // Index 2 was made for this very tuple, but index 0 has an equal source address and comes
    // first, so it wins.
    EXPECT_EQ(bySource.FindBySelector(aAgain), &bySource.Get(0));
    EXPECT_EQ(bySource.FindBySelector(c), nullptr);
    // A selector without a source host matches every source, after the elements before it.
    AddKeyedOn(bySource, noSource, KEY_Source);
    expectScanAnswers(bySource, "with an open selector");
    EXPECT_EQ(bySource.FindBySelector(c), &bySource.Get(3));
    // The oldest element goes: a's address is now found at its second host.
    EXPECT_EQ(bySource.ApplyDisplay(MonitorDataItemDisplay(0, 3), true, Timestamp::Now()), 1);
    expectScanAnswers(bySource, "after a trim");
    EXPECT_EQ(bySource.FindBySelector(a), &bySource.Get(1));
    // A collector holds the shared invalid host, which equals no source here: its array is scanned.
    bySource.Add(std::make_unique<CountingElement>(), Tuple::MakeWildcard(KEY_Source).get(), ShallowCopy)
        .SetTime(Timestamp::Now());
    expectScanAnswers(bySource, "with a collector");
    bySource.DeleteAll();
    // Emptying the array has to clear whatever the lookup remembers, or it would point at a
    // deleted element.
    EXPECT_EQ(bySource.FindBySelector(a), nullptr);

    MonitorActionArray byTransport;
    for (const Tuple* tuple : {&a, &b})
        AddKeyedOn(byTransport, *tuple, KEY_TransportProtocol);
    expectScanAnswers(byTransport, "two transports");
    // Both tuples have transport 6, so the element made for a answers although the destination and
    // the interface differ.
    EXPECT_EQ(byTransport.FindBySelector(aAgain), &byTransport.Get(0));
    // A selector keyed otherwise cannot be filed with the others: the answers stay those of a scan.
    AddKeyedOn(byTransport, c, KEY_Source | KEY_Interface);
    // c has transport 1, which neither of the first two elements covers, so it is found only
    // through the new selector on source and interface. The other queries must keep their earlier
    // answers.
    expectScanAnswers(byTransport, "mixed keys");
}

// With more than one selection the action becomes discrete and delegates to one merged sub-action
// per selection; its own element count is the sum over them.
TEST_F(MonitorActionTest, TwoSelectionsGiveTwoSubActionsOfOneElementEach) {
    TestAction action(TimeSpan(60, Unit::Seconds), 0, log);
    action.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    action.AddSelection(HostSelection("10.0.0.2", KEY_Destination));
    ASSERT_TRUE(action.BuildElements(std::make_unique<CountingElement>()));
    EXPECT_EQ(action.GetSelectionType(), MonitorAction::SELECTION_DISCRETE);
    EXPECT_TRUE(action.IsReady());
    ASSERT_EQ(action.GetSubActionCount(), 2u);
    Streams streams;
    Tuple& toSecond = streams.Make("10.0.0.7", "10.0.0.2");
    for (std::size_t i = 0; i < 2; ++i) {
        const MonitorAction& sub = *action.GetSubAction(i);
        EXPECT_EQ(sub.GetParent(), &action);
        EXPECT_EQ(sub.GetSelectionType(), MonitorAction::SELECTION_MERGED);
        EXPECT_EQ(sub.CountElements(), 1u);
        EXPECT_EQ(sub.Matches(toSecond), i == 1);
    }
    EXPECT_EQ(action.CountElements(), 2u);
}

// Frames to one destination from any source: a dynamic selection.
std::unique_ptr<Tuple> AnySourceTo(const char* destination) {
    std::unique_ptr<Tuple> tuple = HostSelection(destination, KEY_Destination);
    // HostSelection leaves the source as the empty host, so adding KEY_Source to the key marks the
    // source as the open part, while the destination stays fixed.
    tuple->SetKey(KEY_Source | KEY_Destination);
    return tuple;
}

TEST_F(MonitorActionTest, ASubActionTrimmedAwayLeavesTheTuplesBeforeItIsDeleted) {
    Environment& live = *TheMonitorGlobals().m_Environment;
    // Sends a frame the way live traffic arrives: the environment supplies the tuple, and the
    // conversation's AddPacket passes the frame on to the actions attached to it. No test code
    // calls the action's OnData here.
    auto frameTo = [&](const char* destination) {
        const test::FakeFrame frame =
            test::IpFrame("00:00:00:00:00:01", "10.0.0.7", "00:00:00:00:00:02", destination);
        Tuple* tuple = live.TupleForPacket(frame);
        Conversation conversation(tuple);
        conversation.AddPacket(frame);
        return tuple;
    };
    auto made = std::make_unique<TestAction>(TimeSpan(60, Unit::Seconds), 0, log);
    // The reference is taken before the pointer is moved into the pool. The move transfers
    // ownership without relocating the action, so the reference remains usable.
    TestAction& action = *made;
    action.AddSelection(AnySourceTo("10.0.0.1"));
    action.AddSelection(AnySourceTo("10.0.0.2"));
    ASSERT_TRUE(action.BuildElements(std::make_unique<CountingElement>()));
    action.GetItemDisplay().SetMaxAge(TimeSpan(90, Unit::Seconds));
    // The action joins the pool before the first frame, so that the tuples created for the frames
    // get it attached.
    ASSERT_TRUE(TheMonitorGlobals().m_Pools.Trends().Add(std::move(made)));

    frameTo("10.0.0.1");
    Tuple* second = frameTo("10.0.0.2");
    ASSERT_NE(second->GetActions(), nullptr);
    clock.AdvanceMilliseconds(60'000);
    frameTo("10.0.0.1");
    clock.AdvanceMilliseconds(40'000);
    action.Evaluate();

    ASSERT_EQ(action.GetSubActionCount(), 1u);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(second->GetActions(), nullptr);
    // Reuses the tuple after its sub-action is gone: a pointer left behind would be followed here.
    // The count stays at 1, so the frame does not bring the sub-action back either.
    frameTo("10.0.0.2");
    EXPECT_EQ(action.CountElements(), 1u);
}

// Capacity is in bytes: the summed link speeds in bits per second, divided by 8, times the whole
// seconds of the period. Two links of 10 Gbit/s over 60 s give 20,000,000,000 / 8 * 60 =
// 150,000,000,000. For 1500 ms one second counts, so 8,000 bit/s give 1000.
TEST_F(MonitorActionTest, CapacityIsWhatTheWatchedLinksCarryInWholeSecondsOfThePeriod) {
    struct Case {
        const char* name;
        TimeSpan period;
        std::vector<uint64_t> speeds;
        uint16_t interface;
        double capacity;
    };
    const Case cases[] = {
        {"two 10 Gbit/s links, 60 s",
         TimeSpan(60, Unit::Seconds),
         {10'000'000'000, 10'000'000'000},
         NoInterface,
         150'000'000'000.0},
        {"one interface of two",
         TimeSpan(60, Unit::Seconds),
         {10'000'000'000, 100'000'000},
         1,
         750'000'000.0},
        {"under a second", TimeSpan(500, Unit::Milliseconds), {100'000'000}, NoInterface, 0.0},
        {"seconds truncated", TimeSpan(1500, Unit::Milliseconds), {8'000}, NoInterface, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdapters adapters(48);
        adapters.m_Speeds = c.speeds;
        TestAction action(c.period, 0, log);
        auto selection = std::make_unique<Tuple>(uint16_t(c.interface), KEY_Interface);
        // Without an interface in the selection all adapters count. With one, the number is a
        // zero-based index into the speeds: interface 1 picks 100 Mbit/s, hence 750,000,000 bytes
        // in 60 s.
        if (c.interface == NoInterface) selection = HostSelection("10.0.0.1", KEY_Destination);
        action.AddSelection(std::move(selection));
        action.BuildElements(std::make_unique<CountingElement>());
        // The elements are built by now, so setting the adapters has to push the capacity on to
        // them as well as store it in the action.
        action.SetAdapters(adapters);
        EXPECT_EQ(action.GetCapacity(), c.capacity);
        EXPECT_EQ(static_cast<CountingElement&>(action.GetData()->Get(0)).capacity, c.capacity);
    }
}

TEST_F(MonitorActionTest, ACopyHasTheParentsSettingsAndOneSelection) {
    TestAction parent(TimeSpan(60, Unit::Seconds), 7, log);
    parent.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    parent.AddSelection(HostSelection("10.0.0.2", KEY_Destination));
    parent.AddException(HostSelection("10.0.0.9", KEY_Source));
    parent.SetRange(TimeRange(Timestamp::Now(), Timestamp::Now() + TimeSpan(1, Unit::Hours)));
    parent.SetEvaluation(1, 2, 8.0);
    // Index 1 takes just the second selection, but the exceptions apply to every selection and are
    // copied in full. The parent's range is not taken over as the copy's own range; it turns up as
    // the reply range.
    const TestAction sub(parent, 1);
    EXPECT_EQ(sub.GetCriteria().GetSelections().GetSize(), 1u);
    EXPECT_EQ(sub.GetCriteria().GetExceptions().GetSize(), 1u);
    EXPECT_FALSE(sub.GetRange().IsValid());
    EXPECT_EQ(sub.GetReplyRange().GetStart(), parent.GetRange().GetStart());
    EXPECT_EQ(sub.GetRepetitions(), 7u);
    // The next due time is copied and not worked out anew, so a sub-action falls due together with
    // its parent.
    EXPECT_EQ(sub.GetUpdateTime(), parent.GetUpdateTime());
}

// Addresses change from run to run, and a null pointer may print as (nil); both become the same
// placeholder. Comparisons of masked text therefore cannot tell a null pointer from a set one.
std::string MaskPointers(const std::string& text) {
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "%p");
}

// A destination host as a selection tuple prints when described bare: the key, both hosts (the
// source the empty host), the fields and no action sets.
constexpr const char* kSelectionTo1 =
    "KEY_Destination "
    "0 00:00:00:00:00:00 0.0.0.0 00000000,000000000000 UNKNOWN UNKNOWN UNKNOWN UNKNOWN UNKNOWN UNKNOWN "
    "2 00:00:00:00:00:00 10.0.0.1 00000000,000000000000 UNKNOWN UNKNOWN UNKNOWN UNKNOWN UNKNOWN UNKNOWN "
    "65535 0 0 0 0 0 0 0 $%p";

TEST_F(MonitorActionTest, DescriptionGivesTheRequestThenTheActionsState) {
    // Set before the action is made, because both the creation time and the next due time,
    // 10:01:00, appear in the expected text.
    At(Clock(10, 0, 25));
    TestAction action(TimeSpan(60, Unit::Seconds), 3, log);
    action.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    ASSERT_TRUE(action.BuildElements(std::make_unique<CountingElement>()));
    EXPECT_EQ(action.DescribeColumns(4, false),
              "ID Target DataType Period CreateT UpdateT Reps SelType ReplyThr "
              "SubAction WildKey Key Capacty Criteria dynamic? TemplDataEl DataPtr");
    // Times are local (the tests run in Berlin); the criteria end with their empty exceptions.
    EXPECT_EQ(
        MaskPointers(action.DescribeMembers(1 | 4, 0, false)),
        std::string("$%p TARGET_CURRENT DATA_PERIODIC 0h 1m 0s 2026/01/01/11:00:25 2026/01/01/11:01:00 3 "
                    "SELECTION_MERGED $%p $%p 0 0 0  (1 elements)\n") +
            kSelectionTo1 + "  (empty) false $%p $%p");
    // The array lists its mode and size, then each element by index and selector. The selector of
    // a fixed element prints just like the selection it was made from.
    EXPECT_EQ(MaskPointers(action.GetData()->DescribeObject(1 | 4, 0)),
              std::string("MODE_FIXED (1 elements)\n0\n") + kSelectionTo1);
}

TEST_F(MonitorActionTest, DescriptionFollowsHowTheElementsAreMade) {
    // Outlives the actions: the elements made for its streams share their hosts.
    Streams streams;
    auto merged = std::make_unique<TestAction>(TimeSpan(60, Unit::Seconds), 0, log);
    merged->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    auto discrete = std::make_unique<TestAction>(TimeSpan(60, Unit::Seconds), 0, log);
    discrete->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    discrete->AddSelection(HostSelection("10.0.0.2", KEY_Destination));
    auto dynamic = std::make_unique<TestAction>(TimeSpan(60, Unit::Seconds), 0, log);
    dynamic->AddSelection(AnySourceTo("10.0.0.1"));
    struct Case {
        const char* name;
        TestAction& action;
        const char* state;    // selection type, reply thread, sub-actions, wildcard key, key, capacity
        const char* elements; // dynamic flag, template, element array
    };
    // The wildcard key is 0 unless a part is open; for the dynamic action it is 1, the value of
    // KEY_Source. Being dynamic is separate from the selection type, since that action has one
    // selection and is still merged.
    const Case cases[] = {
        {"merged", *merged, "SELECTION_MERGED $%p $%p 0 0 0", "false $%p $%p"},
        {"discrete", *discrete, "SELECTION_DISCRETE $%p $%p 0 0 0", "false $%p $%p"},
        {"dynamic", *dynamic, "SELECTION_MERGED $%p $%p 1 0 0", "true $%p $%p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.action.BuildElements(std::make_unique<CountingElement>()));
        // The action's state follows the request's values, which end with no repetition limit.
        const std::string described = MaskPointers(c.action.DescribeMembers(1 | 4, 0, false));
        EXPECT_NE(described.find(std::string(" 0 ") + c.state + " "), std::string::npos) << described;
        // Compares just the end of the text, so the criteria in between, which differ from case to
        // case, need not be spelled out.
        EXPECT_EQ(described.substr(described.size() - std::strlen(c.elements)), c.elements) << described;
    }
    EXPECT_EQ(merged->GetData()->GetMode(), MonitorActionArray::MODE_FIXED);
    // A dynamic action has no array until data arrives, so callers must expect null here even
    // after BuildElements has succeeded.
    EXPECT_EQ(dynamic->GetData(), nullptr);

    // Elements made for the values of the open part make the array a variable one.
    const Conversation seen(&streams.Make("10.0.0.7", "10.0.0.1"));
    dynamic->OnData(test::FakeFrame(), seen);
    ASSERT_NE(dynamic->GetData(), nullptr);
    const std::string heading =
        "\n[class MonitorActionArray members]\nm_Mode=<MODE_VARIABLE> (1 elements)\nIndex=<0>\n";
    EXPECT_EQ(dynamic->GetData()->DescribeMembers(0, 0, false).substr(0, heading.size()), heading);
    // Values outside the named ones give a placeholder text, so a description can be printed for
    // them too.
    EXPECT_STREQ(MonitorActionArray::ModeName(3), "mode?");
    EXPECT_STREQ(MonitorAction::SelectionTypeName(3), "selection?");
    EXPECT_EQ(MonitorActionArray().DescribeMembers(1, 0, false), "MODE_UNSET (empty)");
}

TEST(MonitorDataCriteriaTest, DescriptionListsSelectionsThenExceptions) {
    MonitorDataCriteria criteria;
    // Both lists are printed even when empty, selections first, so the first (empty) stands for
    // the selections and the second for the exceptions.
    EXPECT_EQ(criteria.DescribeMembers(1 | 4, 0, false), " (empty)  (empty)");
    criteria.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    EXPECT_EQ(MaskPointers(criteria.DescribeMembers(1 | 4, 0, false)),
              std::string(" (1 elements)\n") + kSelectionTo1 + "  (empty)");
    // The first heading has 10 letters and is padded with 25 spaces, so the second one starts at
    // offset 35.
    EXPECT_EQ(criteria.DescribeColumns(12, false), "Selections" + std::string(25, ' ') + "Exceptions");
}

} // namespace
} // namespace vq
