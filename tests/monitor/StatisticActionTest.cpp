/*
 * Drives statistic actions by hand on one thread and checks the replies they queue. A test
 * installs an action in a monitor pool, counts made-up frames on live tuples, calls UpdateAll with
 * the action's own due time and then empties the message queue. No test waits for real time.
 * Destroying a received message is what counts as reading it, so how long a test keeps a Received
 * decides whether further updates wait. Actions must be installed before the frames they are to
 * count.
 */
#include "../netmodel/ModelFixtures.h"
#include "MonitorTestSupport.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorAlarm.h"
#include "monitor/MonitorAlarmReply.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorSummary.h"
#include "monitor/MonitorTrend.h"
#include "netmodel/Conversation.h"
#include "netmodel/IpAddress.h"
#include "netmodel/SafeObject.h"
#include "netmodel/Tuple.h"
#include "runtime/MessageIds.h"
#include "runtime/TimeUnits.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// Fixes the selection to one host on the given side, KEY_Source or KEY_Destination; only that
// host's traffic on that side counts.
std::unique_ptr<Tuple> HostSelection(const char* address, int side) {
    IpAddress ip(address, true);
    return std::make_unique<Tuple>(ip, side, true);
}

// A selection that leaves its side open: one element per host seen there.
std::unique_ptr<Tuple> OpenSelection(int side) {
    return std::make_unique<Tuple>(HostAddress(), side, DeepCopy);
}

// Owns one message taken from the queue. While it lives, its update counts as unread for the
// action that sent it, so tests hold or clear these on purpose.
struct Received {
    uint32_t id;
    std::unique_ptr<ThreadMessage> message;

    // Initialize and update messages share no accessor for the reply, so both types are tried.
    // Call this on those two only: with another message the pointer stays null. A reply that is
    // not a statistic reply makes the reference cast throw std::bad_cast, which fails the test.
    const MonitorStatisticReply& Reply() const {
        const MonitorDataReply* reply = nullptr;
        if (auto* initialize = dynamic_cast<MonitorActionInitializeMessage*>(message.get()))
            reply = initialize->GetReply();
        else if (auto* update = dynamic_cast<MonitorActionUpdateMessage*>(message.get()))
            reply = update->GetReply();
        return dynamic_cast<const MonitorStatisticReply&>(*reply);
    }
    const StatisticArray& Elements() const { return *Reply().GetArray(); }
    // The element is a position in the reply's array and must be below its size. For discrete
    // actions that position is the order in which the selections were added.
    int64_t Packets(std::size_t element) const {
        return Elements().GetAt(element).GetStatistic().Get(TrafficData::Packets);
    }
};

// A trend that counts its deletions.
class CountedTrend : public MonitorTrend {
public:
    // The counter is held by reference and must outlive the trend. The fixture deletes leftover
    // actions only after the test body's locals are gone, so a test with a local counter has to
    // uninstall the trend itself.
    CountedTrend(const void* identifier, int& deleted)
        : MonitorTrend(identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, DATA_PERIODIC,
                       TimeSpan(5, Unit::Seconds), 0),
          m_Deleted(deleted) {}
    ~CountedTrend() override { ++m_Deleted; }

private:
    int& m_Deleted;
};

// Actions installed on the live model's pools as the install handler does it, their replies sent
// to this thread.
class StatisticActionTest : public ::testing::Test {
protected:
    // The app is registered before any action is installed, because replies go to it. One link
    // speed means the fake reports exactly one adapter.
    StatisticActionTest() {
        app.Register();
        adapters.m_Speeds = {100'000'000};
    }
    // Actions go first, so that none can queue another reply. Take then empties the queue, and
    // dropping its result frees the messages the test left there.
    ~StatisticActionTest() override {
        TheMonitorGlobals().m_Pools.DeleteAll();
        Take();
    }

    // The pool takes ownership, so the reference is good only until the action is uninstalled,
    // replaced or dropped by the pool. Reply thread and adapters are set before Start, since
    // starting already sends the initialize reply: each Install of a trend leaves one message in
    // the queue.
    template <typename A> A& Install(std::unique_ptr<A> action, MonitorActionPool& pool) {
        A& raw = *action;
        raw.SetReplyThread(&app);
        raw.SetAdapters(adapters);
        EXPECT_TRUE(pool.Add(std::move(action)));
        raw.Start(&dataSet);
        return raw;
    }
    // One frame counted on its tuple as the live data set does it.
    Tuple& Count(const char* source, const char* destination, uint32_t length = 100) {
        test::FakeFrame frame = test::IpFrame("00:00:00:00:00:01", source, "00:00:00:00:00:02", destination);
        frame.SetFrameLength(length);
        // Goes through the environment's own lookup, so the addresses lead to the live tuple that
        // installed actions watch, and a new pair of addresses becomes a newly learned tuple.
        Tuple* tuple = TheMonitorGlobals().m_Environment->TupleForPacket(frame);
        Conversation conversation(tuple);
        tuple->AddPacket(frame, &conversation);
        return *tuple;
    }
    // Empties the queue and hands over the replies in the order they were sent. The loop runs
    // until nothing is left, so updates released along the way are part of the same result.
    std::vector<Received> Take() {
        std::vector<Received> received;
        QueueEntry e;
        while (MessageQueue::Current().Peek(e)) {
            // A requester read the last update of an action whose next one waits: as the monitor does.
            if (e.message == Monitor::kUpdatesRead) {
                // Stands in for the monitor thread, which does not run here. The updates sent now
                // land in the queue being read and are picked up by a later pass.
                pools.SendWaitingUpdates();
                continue;
            }
            // The entry carries ownership of a heap message. It is wrapped before the id is
            // tested, so that skipped announcements are freed as well.
            std::unique_ptr<ThreadMessage> message(reinterpret_cast<ThreadMessage*>(e.lParam));
            // The live model's host announcements are not replies.
            if (e.message != WM_State_Address) received.push_back({e.message, std::move(message)});
        }
        return received;
    }
    // The time at which the action is next due. Handing it to UpdateAll makes the period end at
    // once; it must be asked for again before each update, as it moves on with every period.
    static Timestamp After(const MonitorAction& action) { return action.GetUpdateTime(); }

    // Declared first, so it is built before the members below and destroyed after them.
    ScopedEngineGlobals engine;
    HeadlessApp app;
    FakeAdapters adapters{Monitor::kEventSlots};
    ActiveDataSet dataSet{TimeSpan(), TimeSpan(), TimeSpan()};
    MonitorActionPools& pools = TheMonitorGlobals().m_Pools;
    // Only the addresses serve, as identifiers of the requesters; the values are not read.
    int ids[2] = {};
};

// A display that has not read an update lets the next ones wait. A cumulative trend makes none
// until then, and the one it makes once the update is read carries every period since; a
// periodic trend, each of whose updates counts, sends every one all the same.
TEST_F(StatisticActionTest, UpdatesWaitForTheDisplayToReadTheLastWhereWaitingLosesNothing) {
    const auto trendOf = [](int* identifier, int32_t dataType) {
        auto trend = std::make_unique<MonitorTrend>(identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                    dataType, TimeSpan(5, Unit::Seconds), 0);
        trend->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
        trend->AddDefaultElement();
        // Set for both trends, so the different behaviour below comes from the data type alone.
        trend->SetWaitsForUnreadUpdates(true);
        return trend;
    };
    MonitorTrend& cumulative = Install(trendOf(&ids[0], DATA_CUMULATIVE), pools.Trends());
    Install(trendOf(&ids[1], DATA_PERIODIC), pools.Trends());
    // The two initialize replies die with the temporary vector, so both displays start with
    // nothing unread.
    ASSERT_EQ(Take().size(), 2u);
    const auto periodsOf = [](const Received& received) {
        return dynamic_cast<const MonitorTrendReply&>(received.Reply()).GetPeriods();
    };

    Count("10.0.0.7", "10.0.0.1");
    Count("10.0.0.7", "10.0.0.1");
    pools.UpdateAll(After(cumulative));
    // Keeping this vector keeps the first update of both trends unread during the next two
    // periods.
    std::vector<Received> unread = Take();
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0].Packets(0), 2);
    EXPECT_EQ(periodsOf(unread[0]), 1u);

    for (int period = 0; period < 2; ++period) {
        Count("10.0.0.7", "10.0.0.1");
        pools.UpdateAll(After(cumulative));
    }
    std::vector<Received> meanwhile = Take();
    // One update per period from the periodic trend, each with its single frame, and none from the
    // cumulative one.
    ASSERT_EQ(meanwhile.size(), 2u);
    for (const Received& received : meanwhile) {
        EXPECT_EQ(received.Reply().GetIdentifier(), &ids[1]);
        EXPECT_EQ(received.Packets(0), 1);
    }

    // Destroying the messages announces that they were read. The next Take finds that notice and
    // lets the waiting update go.
    unread.clear();
    std::vector<Received> caught = Take();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].Reply().GetIdentifier(), &ids[0]);
    // Two frames from the first period and one from each of the two that waited: 2 + 1 + 1 = 4.
    // The period count is 2, as the first period was already delivered.
    EXPECT_EQ(caught[0].Packets(0), 4);
    EXPECT_EQ(periodsOf(caught[0]), 2u);
    // Read at once, nothing waits: the next period's update goes at its tick.
    caught.clear();
    // This read finds no update waiting, so it must not produce one.
    EXPECT_TRUE(Take().empty());
    pools.UpdateAll(After(cumulative));
    std::vector<Received> next = Take();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(periodsOf(next[0]), 1u);
}

// The memory guard of a program with windows keeps free what they will build for the tuples learned
// since the display furthest behind read an update: a display's unread update has not been shown
// yet, tuples known before it opened are not its news, and neither a requester that does not show
// its updates nor a view of the history (which may never read another) holds anything back.
TEST_F(StatisticActionTest, TheWindowsReserveCoversTheTuplesLearnedSinceTheirLastReadUpdate) {
    // A round figure, so that the reserve divided by 1000 is the number of tuples not yet shown.
    constexpr std::uint64_t kBytes = 1000;
    Monitor monitor(&app, TimeSpan(8, Unit::Hours));
    monitor.SetShownTupleBytes(kBytes);
    // These two tuples exist before a display opens and must stay out of the reserve.
    Count("10.0.0.2", "10.0.0.1");
    Count("10.0.0.3", "10.0.0.1");
    auto trendOf = [](int* identifier, bool shows, int32_t source = SOURCE_LIVE) {
        auto trend = std::make_unique<MonitorTrend>(identifier, source, SCOPE_TUPLES, TARGET_CURRENT,
                                                    DATA_CUMULATIVE, TimeSpan(5, Unit::Seconds), 0);
        trend->AddSelection(OpenSelection(KEY_Source));
        trend->AddDefaultElement();
        trend->SetWaitsForUnreadUpdates(shows);
        return trend;
    };
    MonitorTrend& shown = Install(trendOf(&ids[0], true), pools.Trends());
    Install(trendOf(&ids[1], false), pools.Trends());
    int history = 0;
    Install(trendOf(&history, true, SOURCE_HISTORY), pools.Trends());
    // The view of the history never reads: its messages stay here, unread.
    std::vector<Received> historyUnread;
    // Splits the replies by requester. Those of the history are moved to the outer vector and so
    // stay unread; the live ones are unread only as long as the caller keeps the result. A bare
    // takeLive() therefore reads them at once.
    const auto takeLive = [&] {
        std::vector<Received> live;
        for (Received& received : Take())
            (received.Reply().GetIdentifier() == &history ? historyUnread : live).push_back(std::move(received));
        return live;
    };
    takeLive();
    EXPECT_EQ(monitor.MemoryReserve(), 0u);

    for (const char* source : {"10.0.0.4", "10.0.0.5", "10.0.0.6"})
        Count(source, "10.0.0.1");
    EXPECT_EQ(monitor.MemoryReserve(), 3 * kBytes);
    pools.UpdateAll(After(shown));
    std::vector<Received> unread = takeLive();
    // One update from the trend that shows its updates and one from the trend that does not.
    ASSERT_EQ(unread.size(), 2u);
    Count("10.0.0.7", "10.0.0.1");
    // Three tuples are in the update still held and one was learned after it: 4 * 1000.
    EXPECT_EQ(monitor.MemoryReserve(), 4 * kBytes) << "an update unread is not shown yet";

    unread.clear();
    takeLive();
    EXPECT_EQ(monitor.MemoryReserve(), 1 * kBytes) << "what the read update carried is shown";
    // Makes sure the history view really had unread messages while the reserve fell to one tuple.
    EXPECT_FALSE(historyUnread.empty());

    // One tuple is still not shown at this point, so the zero below comes from the size per tuple
    // alone.
    monitor.SetShownTupleBytes(0);
    EXPECT_EQ(monitor.MemoryReserve(), 0u) << "a program without windows reserves nothing for them";
}

TEST_F(StatisticActionTest, SecondTrendUnderOneIdentifierReplacesTheFirstCompletely) {
    int deleted = 0;
    auto first = std::make_unique<CountedTrend>(&ids[0], deleted);
    first->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    first->AddDefaultElement();
    Install(std::move(first), pools.Trends());
    Tuple& tuple = Count("10.0.0.7", "10.0.0.1");

    auto second = std::make_unique<CountedTrend>(&ids[0], deleted);
    second->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    second->AddDefaultElement();
    CountedTrend& replacing = Install(std::move(second), pools.Trends());
    // Adding the second trend deletes the first inside Install, before any update runs.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(pools.Trends().GetCount(), 1u);
    for (int i = 0; i < 3; ++i)
        Count("10.0.0.7", "10.0.0.1");

    pools.UpdateAll(After(replacing));
    std::vector<Received> replies = Take();
    // Two initialize replies but a single update: the replaced trend no longer takes part.
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].id, WM_Trend_Initialize);
    EXPECT_EQ(replies[1].id, WM_Trend_Initialize);
    EXPECT_EQ(replies[2].id, WM_Trend_Update);
    // Four frames reached the tuple, but the one counted before the replacement belonged to the
    // first trend, so the new one reports 3.
    EXPECT_EQ(replies[2].Packets(0), 3);

    pools.Trends().Find(&ids[0])->Uninstall();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(pools.Trends().GetCount(), 0u);
    // Neither trend may stay attached to the live tuple, which would otherwise go on counting into
    // a deleted action.
    EXPECT_EQ(tuple.GetActions(), nullptr);
}

TEST_F(StatisticActionTest, DiscreteRepliesStandInSelectionOrderAndOutliveTheAction) {
    auto trend = std::make_unique<MonitorTrend>(&ids[0], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                DATA_PERIODIC, TimeSpan(5, Unit::Seconds), 0);
    trend->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    trend->AddSelection(OpenSelection(KEY_Source));
    trend->AddSelection(HostSelection("10.0.0.3", KEY_Destination));
    ASSERT_TRUE(trend->AddDiscreteElements());
    MonitorTrend& installed = Install(std::move(trend), pools.Trends());
    ASSERT_EQ(installed.GetSubActionCount(), 3u);
    // An open selection has only a template until a host is seen, yet the initialize reply below
    // still holds a place for it, so positions match the selections from the start.
    ASSERT_EQ(installed.GetSubAction(1)->CountElements(), 0u);
    ASSERT_NE(installed.GetSubAction(1)->GetTemplateElement(), nullptr);

    std::vector<Received> replies = Take();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].id, WM_Trend_Initialize);
    const StatisticArray& initial = replies[0].Elements();
    ASSERT_EQ(initial.GetSize(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(initial.GetAt(i).GetStatistic().GetIndex(), int32_t(i));
        EXPECT_EQ(replies[0].Packets(i), 0);
    }
    EXPECT_EQ(initial.GetAt(0).GetSelector()->GetDestination()->GetIp().GetText(), "10.0.0.1");
    EXPECT_EQ(initial.GetAt(2).GetSelector()->GetDestination()->GetIp().GetText(), "10.0.0.3");

    Tuple& live = Count("10.0.0.7", "10.0.0.1");
    Count("10.0.0.8", "10.0.0.3");
    Count("10.0.0.8", "10.0.0.3");
    pools.UpdateAll(After(installed));
    replies.push_back(std::move(Take().at(0)));
    // Taken after the last push_back, since growth of the vector would move the elements and leave
    // the reference dangling.
    const Received& update = replies.back();
    ASSERT_EQ(update.id, WM_Trend_Update);
    ASSERT_EQ(update.Elements().GetSize(), 3u);
    EXPECT_EQ(update.Packets(0), 1);
    EXPECT_EQ(update.Packets(1), 1);
    EXPECT_EQ(update.Packets(2), 2);
    const Tuple* copied = update.Elements().GetAt(0).GetSelector();
    // The reply must point to its own copy of the host, not to the live one that is cleared below.
    EXPECT_NE(copied->GetDestination(), live.GetDestination());

    pools.Trends().Find(&ids[0])->Uninstall();
    // The action is gone and the live hosts are cleared, so the texts read next can come only from
    // what the replies own.
    TheMonitorGlobals().m_Environment->Clear(true);
    for (const Received& reply : replies)
        for (std::size_t i = 0; i < reply.Elements().GetSize(); ++i)
            EXPECT_FALSE(reply.Elements().GetAt(i).GetSelector()->GetText(false).empty());
    EXPECT_EQ(update.Elements().GetAt(1).GetSelector()->GetSource()->GetIp().GetText(), "10.0.0.7");
}

TEST_F(StatisticActionTest, RepliesARequesterCannotTakeAreFreedWithTheirMessages) {
    auto trend = std::make_unique<MonitorTrend>(&ids[0], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                DATA_PERIODIC, TimeSpan(5, Unit::Seconds), 2);
    trend->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    trend->AddDefaultElement();
    MonitorTrend& installed = Install(std::move(trend), pools.Trends());
    // The initialize reply is already queued; from here on the app takes no further message.
    app.SetClosing(true);
    Count("10.0.0.7", "10.0.0.1");
    pools.UpdateAll(After(installed));
    // The action is still installed after the failed delivery. The update without a reply thread
    // follows, and then the pool is empty, so the reference must not be used after it.
    installed.SetReplyThread(nullptr);
    pools.UpdateAll(After(installed));
    EXPECT_EQ(pools.Trends().GetCount(), 0u);
    // What is left is the initialize reply from before closing; neither update reached the queue.
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(Engine().m_MessagePool.GetSize(), 0u);
}

TEST_F(StatisticActionTest, SelectionValueIsWhatAnElementsSelectorHoldsForTheKeyTakenAtAttachment) {
    const TimeSpan period(5, Unit::Seconds);
    auto byHost = std::make_unique<MonitorTrend>(&ids[0], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                 DATA_PERIODIC, period, 0);
    byHost->AddSelection(HostSelection("10.0.0.1", KEY_Source));
    byHost->AddDefaultElement();
    EXPECT_EQ(byHost->GetSelectionValue(0), SelectionValue{}) << "no key before it watches the tuples";
    MonitorTrend& trend = Install(std::move(byHost), pools.Trends());
    // The expected key is the very host object the element's selector holds, so the comparison is
    // by pointer and not by address text.
    const HostAddress* subject = trend.GetData()->Get(0).GetSelector()->GetSource();
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(trend.GetSelectionValue(0), (SelectionValue{subject, 0}));
    // An index past the last selection, or a negative one, gives the empty value.
    EXPECT_EQ(trend.GetSelectionValue(1), SelectionValue{});
    EXPECT_EQ(trend.GetSelectionValue(-1), SelectionValue{});

    auto byInterface = std::make_unique<MonitorSummary>(&ids[0], SOURCE_LIVE_RING, SCOPE_TUPLES,
                                                        TimeSpan(5, Unit::Minutes), 0, RingGeometry{});
    byInterface->AddSelection(std::make_unique<Tuple>(uint16_t(7), KEY_Interface));
    byInterface->AddPeriod(TimeSpan(5, Unit::Minutes));
    byInterface->AddDefaultElement();
    MonitorSummary& summary = *byInterface;
    // Added without Start or a reply thread: joining the pool is enough to attach the action and
    // fix its key. The identifier is used again without replacing the trend, because this is
    // another pool.
    ASSERT_TRUE(pools.Summaries().Add(std::move(byInterface)));
    // An interface key is a plain number, so the host pointer stays null.
    EXPECT_EQ(summary.GetSelectionValue(0), (SelectionValue{nullptr, 7}));

    auto partners = std::make_unique<MonitorConversation>(&ids[0], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                          DATA_PERIODIC, 0, period, 0);
    partners->AddSelection(HostSelection("10.0.0.1", KEY_Source));
    partners->AddDefaultElement();
    MonitorConversation& conversation = *partners;
    ASSERT_TRUE(pools.Conversations().Add(std::move(partners)));
    EXPECT_EQ(conversation.GetSelectionValue(0), SelectionValue{}) << "its items count unfiltered";
}

TEST_F(StatisticActionTest, ThresholdsSeeTheSumOfTheStatisticsOwnValues) {
    StatisticArray statistics;
    statistics.AddCopy(StatisticElement(TimeSpan(5, Unit::Seconds), MODE_PACKETS, EVALUATE_RATE, 1000.0),
                       PointerAssignment);
    statistics.AddCopy(StatisticElement(TimeSpan(5, Unit::Seconds), MODE_OCTETS, EVALUATE_RAW, 1000.0),
                       PointerAssignment);
    // The rate is 500 packets over 5 seconds, 100; the raw octets add 50. Each threshold is tested
    // against the sum, 150.
    statistics.GetAt(0).GetStatistic().m_Counters[TrafficData::Packets] = 500;
    statistics.GetAt(1).GetStatistic().m_Counters[TrafficData::Octets] = 50;

    AlarmThresholds thresholds;
    thresholds.Add(std::make_unique<AlarmThreshold>(120, MODE_RISING, kLimitNotSet, MODE_UNSET));
    thresholds.Add(std::make_unique<AlarmThreshold>(200, MODE_RISING, kLimitNotSet, MODE_UNSET));
    // True as soon as one threshold fires: 150 is above 120 but below 200.
    EXPECT_TRUE(thresholds.Evaluate(statistics));
    EXPECT_EQ(thresholds.GetAt(0)->m_CurrentValue, 150.0);
    EXPECT_EQ(thresholds.GetAt(1)->m_CurrentValue, 150.0);
    EXPECT_FALSE(thresholds.GetAt(1)->Fired());

    // With no thresholds there is nothing to fire, whatever the statistics.
    EXPECT_FALSE(AlarmThresholds().Evaluate(StatisticArray()));
}

TEST_F(StatisticActionTest, DiscreteAlarmTestsEachSelectionAndRepliesWithoutThresholds) {
    MonitorAlarm single(&ids[1], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT, TimeSpan(5, Unit::Seconds), 0);
    single.AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    ASSERT_TRUE(single.AddDiscreteElements());
    // One selection needs no splitting, so the alarm falls back to the merged form, with one
    // element of its own and no sub-actions.
    EXPECT_EQ(single.GetSelectionType(), MonitorAction::SELECTION_MERGED);
    EXPECT_EQ(single.GetSubActionCount(), 0u);
    EXPECT_EQ(single.CountElements(), 1u);

    auto alarm = std::make_unique<MonitorAlarm>(&ids[0], SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                                TimeSpan(5, Unit::Seconds), 0);
    // Refused while the alarm has no elements; the same call succeeds once they are added.
    EXPECT_FALSE(alarm->SetThreshold(std::make_unique<AlarmThreshold>(2, MODE_RISING, kLimitNotSet, 0)));
    alarm->AddSelection(HostSelection("10.0.0.1", KEY_Destination));
    alarm->AddSelection(HostSelection("10.0.0.2", KEY_Destination));
    alarm->SetEvaluation(MODE_PACKETS, EVALUATE_RAW, 1000.0);
    ASSERT_TRUE(alarm->AddDiscreteElements());
    EXPECT_TRUE(alarm->SetThreshold(std::make_unique<AlarmThreshold>(2, MODE_RISING, kLimitNotSet, 0)));
    MonitorAlarm& installed = Install(std::move(alarm), pools.Alarms());
    // The threshold was handed on to every sub-action, and the alarm itself keeps none.
    EXPECT_EQ(installed.GetThresholds().GetCount(), 0u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<MonitorAlarm*>(installed.GetSubAction(i))->GetThresholds().GetCount(), 1u);

    Count("10.0.0.7", "10.0.0.2");
    Count("10.0.0.7", "10.0.0.2");
    Count("10.0.0.7", "10.0.0.1");
    pools.UpdateAll(After(installed));
    pools.UpdateAll(After(installed));
    std::vector<Received> replies = Take();
    // Two updates ran, but the alarm was triggered only once.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].id, WM_Alarm_Initialize);
    EXPECT_EQ(replies[1].id, WM_Alarm_Triggered);
    const auto& triggered = dynamic_cast<const MonitorAlarmReply&>(replies[1].Reply());
    EXPECT_EQ(triggered.GetThresholdCount(), 0u);
    // The reply carries both selections, including the one that did not reach the limit.
    EXPECT_EQ(replies[1].Packets(0), 1);
    EXPECT_EQ(replies[1].Packets(1), 2);
}

} // namespace
} // namespace vq
