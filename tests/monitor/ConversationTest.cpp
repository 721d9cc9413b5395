/*
 * Checks how traffic is counted per partner of a watched subject, first on a bare list and then
 * through installed monitor actions. In the fixture, Install puts an action into the pool and
 * starts it, Send counts a frame in the live data set, and NextPeriod moves the clock and updates
 * the pools. Each update posts a copy of the counts to the test's own queue, from which
 * TakeReplies and TakeUpdate fetch it. Live items share the host objects of the model, while
 * replies own copies, so a reply can outlive its action. Counts read as primary/secondary.
 */
#include "netmodel/Conversation.h"

#include "../netmodel/ModelFixtures.h"
#include "../runtime/EngineTestClock.h"
#include "MonitorTestSupport.h"
#include "monitor/ActiveDataSet.h"
#include "monitor/ConversationElement.h"
#include "monitor/LiveTraffic.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorActionSet.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/Environment.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "platform/core/Format.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/EngineGlobals.h"
#include "runtime/ThreadObject.h"
#include "runtime/TimeUnits.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vq {
namespace {

// A frame of the given length between two IP hosts, each with a MAC address of its own.
test::FakeFrame IpFrameBetween(const char* source, const char* destination, const Timestamp& time,
                               uint32_t length = 100) {
    auto mac = [](const char* ip) {
        const test::Ip bytes = test::IpOf(ip);
        return Format("02:00:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    };
    test::FakeFrame frame = test::IpFrame(mac(source).c_str(), source, mac(destination).c_str(), destination);
    frame.SetTimeStamp(time);
    frame.SetFrameLength(length);
    return frame;
}

// A null host and one without an IP address both give a dash, which is how hostless items appear
// in the expected texts.
std::string IpOf(const HostAddress* host) {
    return host && host->HasIp() ? host->GetIp().GetText() : std::string("-");
}

// Which item of a fresh list counts one frame of a stream, and in which direction.
struct SubjectCase {
    const char* name;
    int32_t key;
    const char* subject; // host or protocol value; empty for a subject without any
    bool bidirectional;
    const char* source;
    const char* destination;
    uint16_t interface;
    uint16_t transport;
    const char* expected; // "partner primary/secondary", or "" when the list does not count it
};

// Each row sends one frame to an empty list. Under a source key, traffic from the subject is
// primary and the partner is the destination; traffic to the subject is secondary and counts only
// when bidirectional. A destination key turns this round. Interface and transport keys have no
// partner, so their item has no host, and in these rows 65535 and 0 match any value.
TEST(ConversationListTest, SubjectAndKeyKindDecideItemAndDirection) {
    const SubjectCase cases[] = {
        {"from the subject", KEY_Source, "10.0.0.1", true, "10.0.0.1", "10.0.0.2", 1, 6, "10.0.0.2 1/0"},
        {"to the subject", KEY_Source, "10.0.0.1", true, "10.0.0.2", "10.0.0.1", 1, 6, "10.0.0.2 0/1"},
        {"to the subject, one way", KEY_Source, "10.0.0.1", false, "10.0.0.2", "10.0.0.1", 1, 6, ""},
        {"between others", KEY_Source, "10.0.0.1", true, "10.0.0.2", "10.0.0.3", 1, 6, ""},
        {"any source", KEY_Source, "", false, "10.0.0.2", "10.0.0.3", 1, 6, "10.0.0.3 1/0"},
        {"to the destination subject", KEY_Destination, "10.0.0.1", true, "10.0.0.2", "10.0.0.1", 1, 6,
         "10.0.0.2 1/0"},
        {"from the destination subject", KEY_Destination, "10.0.0.1", true, "10.0.0.1", "10.0.0.2", 1, 6,
         "10.0.0.2 0/1"},
        {"any destination", KEY_Destination, "", false, "10.0.0.2", "10.0.0.3", 1, 6, "10.0.0.2 1/0"},
        {"any interface", KEY_Interface, "65535", false, "10.0.0.2", "10.0.0.3", 7, 6, "- 1/0"},
        {"its interface", KEY_Interface, "7", false, "10.0.0.2", "10.0.0.3", 7, 6, "- 1/0"},
        {"another interface", KEY_Interface, "7", false, "10.0.0.2", "10.0.0.3", 1, 6, ""},
        {"any transport", KEY_TransportProtocol, "0", false, "10.0.0.2", "10.0.0.3", 1, 17, "- 1/0"},
        {"its transport", KEY_TransportProtocol, "6", false, "10.0.0.2", "10.0.0.3", 1, 6, "- 1/0"},
        {"another transport", KEY_TransportProtocol, "6", false, "10.0.0.2", "10.0.0.3", 1, 17, ""},
    };
    for (const SubjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Tuple> selector;
        if (c.key == KEY_Source || c.key == KEY_Destination) {
            // Stands for any host under this key; with a subject in the row it is replaced by a
            // tuple for that one host.
            selector = std::make_unique<Tuple>(uint8_t(0));
            selector->SetKey(c.key);
            if (*c.subject) {
                IpAddress ip(c.subject, true);
                selector = std::make_unique<Tuple>(ip, c.key, true);
            }
        } else {
            selector = std::make_unique<Tuple>(uint16_t(std::stoi(c.subject)), c.key);
        }
        IpAddress source(c.source, true), destination(c.destination, true);
        Tuple::Fields fields{};
        fields[FieldInterface] = c.interface;
        fields[FieldTransport] = c.transport;
        Tuple stream(new HostAddress(source, HostAddress::AUTH, true),
                     new HostAddress(destination, HostAddress::AUTH, true), fields, 1);
        const Timestamp time(EngineTestClock::kStart);
        const test::FakeFrame frame = IpFrameBetween(c.source, c.destination, time);
        // As the conversation counts the frame before its tuple hands it on.
        Conversation conversation(&stream);
        conversation.AddPacket(frame);

        ConversationList list;
        list.AddPacket(frame, conversation, {c.key, selector.get(), c.bidirectional});
        std::string counted;
        // The text stays empty when nothing was counted, which is what an empty expectation asks
        // for. More than one item leaves it empty too, so the size is checked separately below.
        if (list.GetSize() == 1) {
            const ConversationItem& item = list.Get(0);
            counted = Format("%s %lld/%lld", IpOf(item.GetAddress()).c_str(),
                             (long long)item.GetPrimary().Get(TrafficData::Packets),
                             (long long)item.GetSecondary().Get(TrafficData::Packets));
            if (item.GetAddress()) {
                // Finds by value which end of the stream the partner is, then compares pointers:
                // the item must hold the tuple's own host object and not an equal copy.
                const bool partnerIsSource = *item.GetAddress() == *stream.GetSource();
                EXPECT_EQ(item.GetAddress(), partnerIsSource ? stream.GetSource() : stream.GetDestination())
                    << "live items share the partner";
            }
            EXPECT_EQ(list.GetLastTrafficTime().GetTicks(), time.GetTicks());
        }
        EXPECT_LE(list.GetSize(), 1u);
        EXPECT_EQ(counted, c.expected);
    }
}

TEST(ConversationListTest, APartnerHeldByTwoHostObjectsIsOneItemUntilItExpires) {
    IpAddress subject("10.0.0.1", true), partner("10.0.0.2", true), other("10.0.0.3", true);
    Tuple::Fields fields{};
    fields[FieldInterface] = 1;
    auto stream = [&](IpAddress& destination) {
        return std::make_unique<Tuple>(new HostAddress(subject, HostAddress::AUTH, true),
                                       new HostAddress(destination, HostAddress::AUTH, true), fields, 1);
    };
    const auto toPartner = stream(partner), toPartnerAgain = stream(partner), toOther = stream(other);
    const Tuple selector(subject, KEY_Source, true);
    ConversationList list;
    auto count = [&](Tuple& tuple, const Timestamp& time) {
        const test::FakeFrame frame = IpFrameBetween("10.0.0.1", "10.0.0.2", time);
        Conversation conversation(&tuple);
        conversation.AddPacket(frame);
        list.AddPacket(frame, conversation, {KEY_Source, &selector, false});
    };
    // A second is 10,000,000 ticks, so the later time is two minutes on.
    const Timestamp early(EngineTestClock::kStart), late(EngineTestClock::kStart + 120 * 10'000'000ULL);
    count(*toPartner, early);
    count(*toPartnerAgain, early);
    count(*toOther, late);
    ASSERT_EQ(list.GetSize(), 2u);
    // The item keeps the first host object it met, and the second, equal one adds to it, which
    // makes 2 packets.
    EXPECT_EQ(list.Get(0).GetAddress(), toPartner->GetDestination());
    EXPECT_EQ(list.Get(0).GetPrimary().Get(TrafficData::Packets), 2);

    const MonitorDataItemDisplay minute(TimeSpan(1, Unit::Minutes), 0, -1);
    // Only the first partner's item goes: it was last heard two minutes ago, over the limit of
    // one, while the other was heard just now.
    EXPECT_EQ(list.Trim(minute, late, 10), 1);
    // After expiry the partner starts over in a new item at the end, with the host object that
    // came this time and a count of 1. A list that still remembered the removed item would count
    // into something that is gone.
    count(*toPartnerAgain, late);
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list.Get(0).GetAddress(), toOther->GetDestination());
    EXPECT_EQ(list.Get(1).GetAddress(), toPartnerAgain->GetDestination());
    EXPECT_EQ(list.Get(1).GetPrimary().Get(TrafficData::Packets), 1);
}

// Plays the requester of the actions. It carries the id of the test's own thread, so replies land
// in the queue that TakeReplies reads.
class ReplyThread : public ThreadObject {
public:
    // The queue exists before the first reply is posted to it.
    ReplyThread() {
        MessageQueue::Current();
        SetThreadId(CurrentThreadId());
    }
};

class ConversationTest : public ::testing::Test {
protected:
    static constexpr int64_t kPeriodSeconds = 60;

    ConversationTest()
        : pools(TheMonitorGlobals().m_Pools), live(*TheMonitorGlobals().m_Environment),
          data(TimeSpan(), TimeSpan(), TimeSpan(), LiveTrafficFactory(live)), adapters(0) {
        adapters.m_Speeds = {10'000'000};
    }
    // Frees replies that a test did not fetch while the engine is still there; the members go only
    // after this body.
    ~ConversationTest() override { TakeReplies(); }

    // Returns a reference to an action that the pool owns, valid until the action is uninstalled.
    // Reply thread and adapters are set before Start, because Start already sends the first reply,
    // and the elements must exist before that as well.
    MonitorConversation& Install(int32_t dataType, uint32_t options, const char* subject = "10.0.0.1",
                                 int32_t key = KEY_Source) {
        auto action = std::make_unique<MonitorConversation>(&identifier, SOURCE_LIVE, SCOPE_TUPLES,
                                                            TARGET_CURRENT, dataType, options,
                                                            TimeSpan(kPeriodSeconds, Unit::Seconds), 0);
        IpAddress ip(subject, true);
        action->AddSelection(std::make_unique<Tuple>(ip, key, true));
        EXPECT_TRUE(action->AddDiscreteElements());
        action->SetEvaluation(MODE_OCTETS, EVALUATE_RATE, 1000.0);
        action->SetReplyThread(&replyThread);
        action->SetAdapters(adapters);
        // Taken before the move below, after which the local pointer is empty.
        MonitorConversation& installed = *action;
        EXPECT_TRUE(pools.Conversations().Add(std::move(action)));
        EXPECT_TRUE(installed.Start(&data));
        return installed;
    }

    // Counts a frame in the live data set, which hands it to the actions watching its stream.
    Tuple& Send(const char* source, const char* destination, int64_t secondsAgo = 0, uint32_t length = 100) {
        // Dates the frame back by whole seconds of 10,000,000 ticks each; 60 seconds ago is
        // 600,000,000 ticks before now.
        const Timestamp time(Timestamp::Now().GetTicks() - uint64_t(secondsAgo) * 10'000'000);
        const test::FakeFrame frame = IpFrameBetween(source, destination, time, length);
        data.AddPacket(frame);
        // Looks the stream up again and returns the live model's tuple, so a test can see which
        // actions are attached to it.
        return *live.TupleForPacket(frame);
    }

    // The clock moves by one full period first, so that the update finds the period over.
    void NextPeriod() {
        clock.AdvanceMilliseconds(kPeriodSeconds * 1000);
        pools.UpdateAll(Timestamp::Now());
    }

    std::vector<std::unique_ptr<ThreadMessage>> TakeReplies() {
        std::vector<std::unique_ptr<ThreadMessage>> messages;
        QueueEntry entry;
        while (MessageQueue::Current().Peek(entry)) {
            // A requester read the last update of an action whose next one waits: as the monitor does.
            if (entry.message == Monitor::kUpdatesRead) {
                // This entry carries no message to free. Sending may post new updates to the same
                // queue, and the loop then picks them up within this call.
                pools.SendWaitingUpdates();
                continue;
            }
            // Takes ownership before the check below, so that skipped announcements are freed too.
            // It follows that other entries in this queue must carry a message in lParam.
            std::unique_ptr<ThreadMessage> message(reinterpret_cast<ThreadMessage*>(entry.lParam));
            // The live model's host announcements are not replies.
            if (entry.message != WM_State_Address) messages.push_back(std::move(message));
        }
        return messages;
    }

    // The reply of the only Update sent since the last call.
    std::unique_ptr<MonitorConversationUpdateMessage> TakeUpdate() {
        // Other messages, such as the first reply of a new action, are freed with the vector. A
        // second update fails the test. Without any update the result is null, so callers check it
        // before they read on.
        auto messages = TakeReplies();
        std::unique_ptr<MonitorConversationUpdateMessage> update;
        for (auto& message : messages) {
            if (message->GetMessageId() != WM_Conversation_Update) continue;
            EXPECT_FALSE(update) << "more than one update";
            update.reset(static_cast<MonitorConversationUpdateMessage*>(message.release()));
        }
        EXPECT_TRUE(update);
        return update;
    }

    // The result refers into the message and is valid only as long as that lives.
    static const MonitorConversationReply& ReplyOf(const MonitorActionUpdateMessage& message) {
        return static_cast<const MonitorConversationReply&>(*message.GetReply());
    }

    // Partner and packets in each direction of every item of the reply's only element.
    static std::vector<std::string> Items(const MonitorConversationReply& reply) {
        EXPECT_EQ(reply.GetSize(), 1u);
        std::vector<std::string> items;
        // The check above only records a failure, so an empty reply has to be caught here before
        // element 0 is read.
        if (reply.GetSize() == 0) return items;
        const ConversationList& list = reply.GetElement(0).GetList();
        for (std::size_t i = 0; i < list.GetSize(); ++i) {
            const ConversationItem& item = list.Get(i);
            items.push_back(Format("%s %lld/%lld", IpOf(item.GetAddress()).c_str(),
                                   (long long)item.GetPrimary().Get(TrafficData::Packets),
                                   (long long)item.GetSecondary().Get(TrafficData::Packets)));
        }
        return items;
    }

    // The order matters: the clock and the engine come first, because the references to pools and
    // model are taken from the engine's globals, and the data set is built on that model.
    EngineTestClock clock;
    ScopedEngineGlobals engine;
    MonitorActionPools& pools;
    Environment& live;
    ActiveDataSet data;
    FakeAdapters adapters;
    ReplyThread replyThread;
    // Only its address is used, as the identity that an action's replies carry back.
    int identifier = 0;
};

TEST_F(ConversationTest, BidirectionalActionCountsBothDirectionsOfAPartnerInOneItem) {
    // The first reply is posted by the start itself, before any frame has been counted.
    Install(DATA_CUMULATIVE, MonitorConversation::OPTION_BIDIRECTIONAL);
    auto initialize = TakeReplies();
    ASSERT_EQ(initialize.size(), 1u);
    EXPECT_EQ(initialize[0]->GetMessageId(), WM_Conversation_Initialize);
    const auto& first = *static_cast<MonitorConversationInitializeMessage&>(*initialize[0]).GetReply();
    EXPECT_EQ(first.GetMode(), MODE_INITIALIZE);
    EXPECT_EQ(first.GetIdentifier(), &identifier);

    for (int i = 0; i < 3; ++i)
        Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.2", "10.0.0.1");
    Send("10.0.0.2", "10.0.0.1");
    Send("10.0.0.1", "10.0.0.3");
    // Neither end is the subject, so no action is attached to this stream and it appears in no
    // item.
    Tuple& elsewhere = Send("10.0.0.2", "10.0.0.3");
    EXPECT_EQ(elsewhere.GetActions(), nullptr);

    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(ReplyOf(*update).GetMode(), MODE_UPDATE);
    EXPECT_EQ(Items(ReplyOf(*update)), (std::vector<std::string>{"10.0.0.2 3/2", "10.0.0.3 1/0"}));
    // Partners met after install evaluate as the action does: octets per second of a minute's
    // capacity of a 10 Mbit/s link.
    const ConversationItem& met = ReplyOf(*update).GetElement(0).GetList().Get(1);
    EXPECT_EQ(met.GetPrimary().GetInterval().GetTicks(), TimeSpan(kPeriodSeconds, Unit::Seconds).GetTicks());
    EXPECT_EQ(met.GetSecondary().GetMode(), MODE_OCTETS);
    // 10,000,000 bits a second are 1,250,000 octets, times 60 seconds gives 75,000,000.
    EXPECT_EQ(met.GetPrimary().GetCapacity(), 75'000'000.0);

    // Cumulative: the next update keeps counting on.
    Send("10.0.0.2", "10.0.0.1");
    NextPeriod();
    update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(Items(ReplyOf(*update)), (std::vector<std::string>{"10.0.0.2 3/3", "10.0.0.3 1/0"}));
}

// A frame towards the subject is kept away when its stream is first met: the tuple gets no action
// at all, so nothing has to be filtered frame by frame. The action has no reverse criteria to
// match it with.
TEST_F(ConversationTest, WithoutTheOptionTrafficToTheSubjectIsNotEvenAttached) {
    MonitorConversation& action = Install(DATA_CUMULATIVE, 0);
    Tuple& toSubject = Send("10.0.0.2", "10.0.0.1");
    Tuple& fromSubject = Send("10.0.0.1", "10.0.0.2");
    EXPECT_EQ(toSubject.GetActions(), nullptr);
    ASSERT_NE(fromSubject.GetActions(), nullptr);
    EXPECT_TRUE(static_cast<MonitorActionSets*>(fromSubject.GetActions())->Contains(action));
    EXPECT_EQ(action.GetReverseCriteria(), nullptr);

    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(Items(ReplyOf(*update)), std::vector<std::string>{"10.0.0.2 1/0"});
}

TEST_F(ConversationTest, KeyedOnTheDestinationTheSubjectsTrafficToAPartnerIsSecondary) {
    Install(DATA_CUMULATIVE, MonitorConversation::OPTION_BIDIRECTIONAL, "10.0.0.1", KEY_Destination);
    Send("10.0.0.2", "10.0.0.1");
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.1", "10.0.0.2");
    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    // With a destination key, traffic to the subject is primary: one frame came in and two went
    // out.
    EXPECT_EQ(Items(ReplyOf(*update)), std::vector<std::string>{"10.0.0.2 1/2"});
}

TEST_F(ConversationTest, PeriodicRepliesRestartFromZeroAndDropSilentPartners) {
    Install(DATA_PERIODIC, MonitorConversation::OPTION_BIDIRECTIONAL);
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.3", "10.0.0.1");
    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(Items(ReplyOf(*update)), (std::vector<std::string>{"10.0.0.2 2/0", "10.0.0.3 0/1"}));

    Send("10.0.0.1", "10.0.0.2");
    NextPeriod();
    update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(Items(ReplyOf(*update)), std::vector<std::string>{"10.0.0.2 1/0"});

    NextPeriod();
    update = TakeUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(Items(ReplyOf(*update)), std::vector<std::string>{});
}

// A list keeps what a frame finds (the partner's item, or its one hostless item) only while the
// item lives: each period's end drops the silent items, and a partner heard again counts from zero
// in a new item. Two actions watching the same streams each keep their own.
TEST_F(ConversationTest, ItemsDroppedAtAPeriodsEndCountAfreshInEveryListWatchingTheStream) {
    // Sent only to learn the interface number. No action exists yet and both are periodic, so this
    // frame is in none of the counts below.
    const uint16_t interface = Send("10.0.0.1", "10.0.0.2").GetInterface();
    Install(DATA_PERIODIC, MonitorConversation::OPTION_BIDIRECTIONAL);
    int byInterface = 0;
    auto hostless =
        std::make_unique<MonitorConversation>(&byInterface, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                              DATA_PERIODIC, 0, TimeSpan(kPeriodSeconds, Unit::Seconds), 0);
    // Watches the interface on which the host action's streams arrive, so both actions count the
    // same frames. This one has no partners and keeps a single item, shown with a dash.
    hostless->AddSelection(std::make_unique<Tuple>(interface, KEY_Interface));
    ASSERT_TRUE(hostless->AddDiscreteElements());
    hostless->SetReplyThread(&replyThread);
    MonitorConversation& second = *hostless;
    ASSERT_TRUE(pools.Conversations().Add(std::move(hostless)));
    ASSERT_TRUE(second.Start(&data));
    // One fixed interface needs just one element, so no elements are added as traffic arrives.
    EXPECT_FALSE(second.IsDynamic());
    TakeReplies();

    // The items of each action's update at the period's end, host action first.
    auto period = [&] {
        NextPeriod();
        std::vector<std::vector<std::string>> items(2);
        for (const auto& message : TakeReplies()) {
            if (message->GetMessageId() != WM_Conversation_Update) continue;
            const auto& update = static_cast<const MonitorConversationUpdateMessage&>(*message);
            // The identifier's address tells the two updates apart, whichever comes first.
            items[ReplyOf(update).GetIdentifier() == &byInterface ? 1 : 0] = Items(ReplyOf(update));
        }
        return items;
    };
    using Items = std::vector<std::vector<std::string>>;
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.3", "10.0.0.1");
    // The interface item counts the frames of both partners: 2 and 1 make 3.
    EXPECT_EQ(period(), (Items{{"10.0.0.2 2/0", "10.0.0.3 0/1"}, {"- 3/0"}}));
    // After a silent period both lists are empty, so the frames below cannot find the items they
    // used before.
    EXPECT_EQ(period(), (Items{{}, {}}));
    Send("10.0.0.3", "10.0.0.1");
    Send("10.0.0.1", "10.0.0.2");
    EXPECT_EQ(period(), (Items{{"10.0.0.3 0/1", "10.0.0.2 1/0"}, {"- 2/0"}}));
}

TEST_F(ConversationTest, ForcedResetClearsACumulativeAction) {
    MonitorConversation& action = Install(DATA_CUMULATIVE, 0);
    Send("10.0.0.1", "10.0.0.2");
    // An unforced reset leaves a cumulative action alone and returns false; ResetAll on the pool
    // clears it.
    EXPECT_FALSE(action.Reset(false));
    EXPECT_EQ(action.CountItems(), 1);
    clock.AdvanceMilliseconds(1);
    EXPECT_TRUE(pools.Conversations().ResetAll());
    EXPECT_EQ(action.CountItems(), 0);
}

// Partners with the age of their traffic in minutes, over the hour stale; the first partner was
// also heard from a minute ago when `firstAnswered` is set.
struct TrimCase {
    const char* name;
    std::vector<int> ages;
    bool firstAnswered;
    std::vector<int> kept;
};

TEST_F(ConversationTest, ExpiryRemovesStaleItemsFrontToBackDownToTheMinimum) {
    // Stale items go from the front until only 10 items are left. Of 15 just 5 may go, so partners
    // 1, 2, 4, 6 and 7 do, while 9, 11 and 13 stay although stale. Partner 0 is 120 minutes old in
    // one direction but was heard a minute ago in the other, which keeps it fresh. Of 12 items
    // only 0 and 2 go.
    const TrimCase cases[] = {
        {"15 items, 8 stale: the first 5 stale go",
         {120, 90, 90, 5, 120, 2, 61, 70, 3, 80, 4, 95, 6, 99, 7},
         true,
         {0, 3, 5, 8, 9, 10, 11, 12, 13, 14}},
        {"12 items, 8 stale: 2 go",
         {90, 1, 90, 90, 2, 90, 3, 90, 90, 4, 90, 90},
         false,
         {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorConversation& action = Install(DATA_CUMULATIVE, MonitorConversation::OPTION_BIDIRECTIONAL);
        action.GetItemDisplay().SetMaxAge(TimeSpan(60, Unit::Minutes));
        action.GetItemDisplay().SetMinCount(10);
        auto partner = [](std::size_t i) { return Format("10.0.1.%d", int(i) + 1); };
        for (std::size_t i = 0; i < c.ages.size(); ++i)
            Send("10.0.0.1", partner(i).c_str(), int64_t(c.ages[i]) * 60);
        if (c.firstAnswered) Send(partner(0).c_str(), "10.0.0.1", 60);

        // The period itself adds a minute to each age. 61 becomes 62 and 7 becomes 8, so no
        // partner changes sides of the one-hour limit.
        NextPeriod();
        auto update = TakeUpdate();
        ASSERT_TRUE(update);
        const ConversationList& list = ReplyOf(*update).GetElement(0).GetList();
        std::vector<std::string> kept, expected;
        for (std::size_t i = 0; i < list.GetSize(); ++i)
            kept.push_back(IpOf(list.Get(i).GetAddress()));
        for (int index : c.kept)
            expected.push_back(partner(std::size_t(index)));
        EXPECT_EQ(kept, expected);
        // Frees the pool for the next case; two installed actions would both send an update, and
        // TakeUpdate accepts only one.
        action.Uninstall();
    }
}

TEST_F(ConversationTest, RepliesOwnTheirHostsAndOutliveTheAction) {
    MonitorConversation& action = Install(DATA_CUMULATIVE, MonitorConversation::OPTION_BIDIRECTIONAL);
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.3", "10.0.0.1");
    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    const ConversationList& copied = ReplyOf(*update).GetElement(0).GetList();
    ASSERT_EQ(copied.GetSize(), 2u);
    // Finds the live host by value, so that the next checks can show that the reply holds another
    // object, down to its IP address.
    const HostAddress* liveHost = live.GetHostTable().FindEqual(*copied.Get(0).GetAddress());
    ASSERT_NE(liveHost, nullptr);
    EXPECT_NE(copied.Get(0).GetAddress(), liveHost);
    EXPECT_TRUE(copied.Get(0).OwnsAddress());
    EXPECT_NE(&copied.Get(0).GetAddress()->GetIp(), &liveHost->GetIp());

    // The action leaves the pool here, and the reference to it is not used again. The list in the
    // reply must still read in full.
    action.Uninstall();
    EXPECT_EQ(pools.Conversations().GetCount(), 0u);
    EXPECT_EQ(IpOf(copied.Get(1).GetAddress()), "10.0.0.3");
    EXPECT_NE(ReplyOf(*update).DescribeObject(0, 0).find("m_Index=<0> (2 elements)"), std::string::npos)
        << "the reply's dump walks nothing of the action";
    // Destroying the reply frees only its own hosts: the live host still reads, and the next frame
    // to it leads to the same object in the host table.
    update.reset();
    EXPECT_EQ(IpOf(liveHost), "10.0.0.2");
    Send("10.0.0.1", "10.0.0.2");
    EXPECT_EQ(live.GetHostTable().FindEqual(*liveHost), liveHost);
}

// A display that has not read an update gets no other meanwhile: the one made once it reads holds
// the newest counts, the last period's included, and nothing waits after it.
TEST_F(ConversationTest, UpdatesADisplayHasNotReadGiveWayToOneWithTheNewestCounts) {
    MonitorConversation& action = Install(DATA_CUMULATIVE, MonitorConversation::OPTION_BIDIRECTIONAL);
    action.SetWaitsForUnreadUpdates(true);
    TakeReplies();
    Send("10.0.0.1", "10.0.0.2");
    NextPeriod();
    auto unread = TakeUpdate();
    ASSERT_TRUE(unread);
    EXPECT_EQ(Items(ReplyOf(*unread)), (std::vector<std::string>{"10.0.0.2 1/0"}));

    // The unread update is still held, so two more periods pass without a reply, though their
    // frames go on being counted.
    for (int period = 0; period < 2; ++period) {
        Send("10.0.0.2", "10.0.0.1");
        NextPeriod();
        EXPECT_TRUE(TakeReplies().empty());
    }
    Send("10.0.0.1", "10.0.0.3");
    // Letting go of the message is what counts as reading it. The note this posts is handled
    // inside TakeUpdate, which has the waiting update sent and returns it.
    unread.reset();
    auto caught = TakeUpdate();
    ASSERT_TRUE(caught);
    EXPECT_EQ(Items(ReplyOf(*caught)), (std::vector<std::string>{"10.0.0.2 1/2", "10.0.0.3 1/0"}));
    caught.reset();
    EXPECT_TRUE(TakeReplies().empty());
}

TEST_F(ConversationTest, ACumulativeActionStartsFromItsTuplesConversationsAPeriodicOneEmpty) {
    // All frames come before any action is installed. The last one does not touch the subject and
    // must not show up in either case.
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.1", "10.0.0.2");
    Send("10.0.0.3", "10.0.0.1");
    Send("10.0.0.3", "10.0.0.4");
    data.Tick(Timestamp::Now());

    struct Case {
        int32_t dataType;
        std::vector<std::string> items;
    };
    // The cumulative action finds its partners in conversations counted earlier, so its first
    // reply already shows 2/0 and 0/1. The periodic one ignores them and begins with an empty
    // list.
    for (const Case& c : {Case{DATA_CUMULATIVE, {"10.0.0.2 2/0", "10.0.0.3 0/1"}}, Case{DATA_PERIODIC, {}}}) {
        SCOPED_TRACE(c.dataType);
        MonitorConversation& action = Install(c.dataType, MonitorConversation::OPTION_BIDIRECTIONAL);
        auto replies = TakeReplies();
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_EQ(replies[0]->GetMessageId(), WM_Conversation_Initialize);
        const auto& reply = static_cast<const MonitorConversationReply&>(
            *static_cast<MonitorConversationInitializeMessage&>(*replies[0]).GetReply());
        EXPECT_EQ(Items(reply), c.items);
        action.Uninstall();
    }
}

TEST_F(ConversationTest, ProtocolViewsGetOneHostlessItemPerProtocolValue) {
    auto action =
        std::make_unique<MonitorConversation>(&identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                              DATA_CUMULATIVE, 0, TimeSpan(kPeriodSeconds, Unit::Seconds), 0);
    // A wildcard has no fixed values to expand, so the action is dynamic and gets an element for
    // each protocol value it meets.
    action->AddSelection(Tuple::MakeWildcard(KEY_TransportProtocol));
    ASSERT_TRUE(action->AddDiscreteElements());
    action->SetReplyThread(&replyThread);
    MonitorConversation& installed = *action;
    ASSERT_TRUE(pools.Conversations().Add(std::move(action)));
    installed.Start(&data);
    EXPECT_TRUE(installed.IsDynamic());

    const Timestamp now = Timestamp::Now();
    for (auto [source, destination, port] : {std::tuple{"10.0.0.1", "10.0.0.2", 53},
                                             {"10.0.0.3", "10.0.0.4", 53},
                                             {"10.0.0.1", "10.0.0.2", 0}}) {
        test::FakeFrame frame = IpFrameBetween(source, destination, now);
        // Port 0 marks the row that sets no transport protocol; that frame is counted under value
        // 0.
        if (port) {
            frame.SetProtocolId(FrameView::Transport, 17);
            frame.SetEndpoints({1, 1000}, {2, uint16_t(port)});
        }
        data.AddPacket(frame);
    }
    // Throws away the first reply and the host announcements, so that only the period's update is
    // left.
    TakeReplies();
    NextPeriod();
    auto update = TakeUpdate();
    ASSERT_TRUE(update);
    const MonitorConversationReply& reply = ReplyOf(*update);
    ASSERT_EQ(reply.GetSize(), 2u);
    std::vector<std::string> elements;
    for (std::size_t i = 0; i < reply.GetSize(); ++i) {
        const ConversationList& list = reply.GetElement(i).GetList();
        ASSERT_EQ(list.GetSize(), 1u);
        EXPECT_EQ(list.Get(0).GetAddress(), nullptr);
        elements.push_back(Format("%u: %lld",
                                  reply.GetElement(i).GetSelector()->GetKeyValue(KEY_TransportProtocol),
                                  (long long)list.Get(0).GetPrimary().Get(TrafficData::Packets)));
    }
    // Two frames between different hosts share the element for 17, since hosts play no part under
    // a protocol key.
    EXPECT_EQ(elements, (std::vector<std::string>{"17: 2", "0: 1"}));
}

TEST_F(ConversationTest, DiscreteRepliesTakeTheTemplateOfASubActionWithoutElements) {
    auto action =
        std::make_unique<MonitorConversation>(&identifier, SOURCE_LIVE, SCOPE_TUPLES, TARGET_CURRENT,
                                              DATA_CUMULATIVE, 0, TimeSpan(kPeriodSeconds, Unit::Seconds), 0);
    IpAddress subject("10.0.0.1", true);
    action->AddSelection(std::make_unique<Tuple>(subject, KEY_Source, true));
    action->AddSelection(Tuple::MakeWildcard(KEY_TransportProtocol));
    ASSERT_TRUE(action->AddDiscreteElements());
    ASSERT_EQ(action->GetSubActionCount(), 2u);
    // The wildcard has met no protocol yet and so has no elements, unlike the host selection,
    // which got its one at once.
    EXPECT_EQ(action->GetSubAction(1)->GetData()->GetSize(), 0u);
    action->SetReplyThread(&replyThread);
    MonitorConversation& installed = *action;
    ASSERT_TRUE(pools.Conversations().Add(std::move(action)));
    installed.Start(&data);

    auto replies = TakeReplies();
    ASSERT_EQ(replies.size(), 1u);
    const auto& reply = static_cast<const MonitorConversationReply&>(
        *static_cast<MonitorConversationInitializeMessage&>(*replies[0]).GetReply());
    // The reply still has an entry for each selection: the host's element first, then a
    // placeholder with an empty list for the protocol selection, so a requester sees both from the
    // start.
    ASSERT_EQ(reply.GetSize(), 2u);
    EXPECT_EQ(reply.GetElement(0).GetSelector()->GetKey(), KEY_Source);
    EXPECT_EQ(reply.GetElement(1).GetList().GetSize(), 0u);
    installed.Uninstall();
    EXPECT_EQ(pools.Conversations().GetCount(), 0u);
}

} // namespace
} // namespace vq
