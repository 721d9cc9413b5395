/*
 * Checks how configured events turn into monitor alarms and how reported values turn into log
 * entries. Events are saved to the database, the application is started, and a monitor-start reply
 * arms them; the alarm installs and cancels then wait in the test's own queue, where they are
 * taken out and inspected. In the other direction, Report plays the monitor and sends a value back
 * through the application's dispatch to the handler. Installs and cancels have to be drained
 * between steps, or a later count includes earlier messages.
 */
#include "capture/ProtocolTable.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/MonitorAlarmReply.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/TimeUnits.h"
#include "model/ShellMessages.h"
#include "tests/events/EventsFixture.h"

#include <limits>

namespace vq {
namespace {

class EventHandlerTest : public test::EventsFixture {
protected:
    CEventHandler& Handler() { return m_App->GetEventHandler(); }
    // An active entry can exist before it has been announced, so its presence alone does not count
    // as firing.
    bool Fired(const EventInfo& info) const { return info.m_ActiveEntry && info.m_ActiveEntry->m_Reported; }
    // Reports a value as the application hands the alarm's threshold over.
    void Report(const EventInfo& info, double value, bool upward) {
        // The limit of 0.0 is only a filler: the event's own threshold must decide. A rising 99
        // against an event of 100 does not fire, though it is far above 0.0. Only the value and
        // the direction of the crossing carry information.
        AlarmThresholds thresholds;
        auto threshold = std::make_unique<AlarmThreshold>(0.0, MODE_CROSSING, kLimitNotSet, MODE_UNSET);
        threshold->m_CurrentValue = value;
        threshold->m_RisingLimit.m_State = upward ? LIMIT_ROSE : LIMIT_FELL;
        threshold->m_RisingLimit.m_Fired = 1;
        thresholds.Add(std::move(threshold));
        // The identifier is what leads the handler back to the event, so a report can also be made
        // for an event that has been disarmed.
        auto* reply = new MonitorAlarmReply(CEventHandler::AlarmIdentifier(info), nullptr, thresholds,
                                            MODE_UPDATE, TimeRange());
        // The reply goes to the application's thread object, as a real monitor's would. Pumping
        // this one id leaves installs and cancels queued for the test to count.
        ASSERT_TRUE((new MonitorAlarmUpdateMessage(reply, false, true))->Send(&m_App->GetThreadObject()));
        PumpOnly(WM_Alarm_Triggered);
    }
};

// Where a protocol sits in an event's filter: the index of the 32-bit word, the bit within it, and
// the table row it stands for.
struct ProtocolBit {
    int word;
    int bit;
    const ProtocolRow* row;
};

// The first tree positions whose rows are of the layer kind.
std::vector<ProtocolBit> ProtocolBits(int32_t layer, std::size_t count) {
    std::map<int32_t, int32_t> byNumber, byPosition;
    BuildProtocolIndexMaps(byNumber, byPosition);
    std::vector<ProtocolBit> bits;
    for (const auto& [key, row] : byPosition) {
        const ProtocolRow& protocol = ProtocolRows()[std::size_t(row)];
        // The map is walked in rising position order, so the bits come out in that order too. A
        // position of 37 is word 1, bit 5.
        if (protocol.layer == layer && bits.size() < count) bits.push_back({key / 32, key % 32, &protocol});
    }
    return bits;
}

TEST_F(EventHandlerTest, EventsBecomeAlarmsOnTheirAddressesDirectionsAndProtocols) {
    // The member function checks that an alarm's host carries the right kind of address. It is
    // null for address types 0 and 5, whose events are armed without an alarm being installed.
    const struct {
        const char* name;
        int type;
        const char* address;
        bool (HostAddress::*has)() const;
    } devices[] = {{"t0", 0, "", nullptr},
                   {"t1", 1, "00:a0:c9:12:34:56", &HostAddress::HasMac},
                   {"t2", 2, "10.0.0.2", &HostAddress::HasIp},
                   {"t3", 3, "10.0.0.3", &HostAddress::HasIp},
                   {"t4", 4, "00000001,00a0c9123456", &HostAddress::HasIpx},
                   {"t5", 5, "NETBEUI", nullptr}};
    const auto network = ProtocolBits(5, 1);
    const auto transport = ProtocolBits(4, 2);
    ASSERT_EQ(network.size(), 1u);
    ASSERT_EQ(transport.size(), 2u);
    for (const auto& device : devices) {
        SaveDevice(device.name, device.type, device.address);
        for (int direction = 0; direction < 3; ++direction) {
            CCfgDeviceEvent event = DeviceEvent(device.name);
            event.SetDirection(direction);
            // Only the third event of each device is filtered, so the first two show that an empty
            // filter leaves the protocol keys at zero. The bits are added with OR because several
            // may share a word.
            if (direction == 2)
                for (const auto& bit : {network[0], transport[0], transport[1]})
                    event.SetFilterWord(bit.word, event.GetFilterWord(bit.word) | (1u << bit.bit));
            SaveEvent(event);
        }
    }
    SaveNetwork("Lan", 3);
    CCfgNetworkEvent onNetwork;
    onNetwork.SetOwnerName("Lan");
    onNetwork.SetType(1001);
    onNetwork.SetThreshold(5);
    onNetwork.SetDirection(1);
    // A filter and a direction are set here on purpose, so that the last checks can show the alarm
    // carries neither.
    onNetwork.SetFilterWord(network[0].word, 1u << network[0].bit);
    onNetwork.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 30));
    onNetwork.SetFrequency(ScheduleStart(kScheduleOff));
    SaveEvent(onNetwork);
    Start();

    // Bound to its adapter when the monitor reported the adapters.
    m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(3);
    // Nothing is armed before monitoring runs, not even by force.
    Handler().ArmEvent(EventOf("t2"), true);
    EXPECT_FALSE(Handler().IsArmed(EventOf("t2")));
    StartMonitoring();
    std::vector<Sent> installs = TakeInstalls();
    // Four of the six address types give an alarm for each of three directions, 12 in all, and the
    // network's event adds one.
    ASSERT_EQ(installs.size(), 4u * 3 + 1);

    std::size_t next = 0;
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        for (int direction = 0; direction < 3; ++direction) {
            SCOPED_TRACE(direction);
            const EventInfo& info = EventOf(device.name, direction);
            EXPECT_TRUE(Handler().IsArmed(info));
            // Skipped before the index moves on, because no install was sent for this device;
            // advancing here would pair later events with the wrong alarms.
            if (!device.has) continue;
            const MonitorAlarm& alarm = installs[next++].Alarm();
            EXPECT_EQ(alarm.GetIdentifier(), CEventHandler::AlarmIdentifier(info));
            // The fixture's default sample time is one minute.
            EXPECT_EQ(alarm.GetPeriod(), TimeSpan(60, Unit::Seconds));
            // Zero goes with a frequency that is off; events with a schedule get 1, as the next
            // test shows.
            EXPECT_EQ(alarm.GetRepetitions(), 0u);
            const AlarmThreshold& threshold = *alarm.GetThresholds().GetAt(0);
            EXPECT_EQ(threshold.m_RisingLimit.m_Value, 100.0);
            EXPECT_EQ(threshold.m_RisingLimit.m_Mode, MODE_CROSSING);
            EXPECT_FALSE(threshold.m_FallingLimit.IsSet());
            const TupleSet& selections = alarm.GetCriteria().GetSelections();
            // Direction 0 watches the device as destination, 1 as source, and 2 as both, which
            // takes one tuple for each side in this order.
            const std::vector<int32_t> sides = direction == 0 ? std::vector<int32_t>{KEY_Destination}
                                               : direction == 1
                                                   ? std::vector<int32_t>{KEY_Source}
                                                   : std::vector<int32_t>{KEY_Destination, KEY_Source};
            ASSERT_EQ(selections.GetSize(), sides.size());
            for (std::size_t i = 0; i < sides.size(); ++i) {
                const Tuple& tuple = selections.Get(i);
                EXPECT_EQ(tuple.GetKey() & (KEY_Source | KEY_Destination), sides[i]);
                ASSERT_NE(tuple.GetKeyHost(sides[i]), nullptr);
                EXPECT_TRUE((tuple.GetKeyHost(sides[i])->*device.has)());
                const bool filtered = direction == 2;
                EXPECT_EQ(tuple.GetKeyValue(KEY_NetworkProtocol),
                          filtered ? uint32_t(network[0].row->number) : 0u);
                // Two transport bits are set but a tuple holds one value for the key, and the bit
                // at the higher position is the one that stays.
                EXPECT_EQ(tuple.GetKeyValue(KEY_TransportProtocol),
                          filtered ? uint32_t(transport[1].row->number) : 0u);
            }
        }
    }
    // The interface's event keys on its adapter and ignores direction and filter.
    const MonitorAlarm& interfaceAlarm = installs[next].Alarm();
    EXPECT_EQ(interfaceAlarm.GetPeriod(), TimeSpan(30, Unit::Seconds));
    ASSERT_EQ(interfaceAlarm.GetCriteria().GetSelections().GetSize(), 1u);
    const Tuple& onInterface = interfaceAlarm.GetCriteria().GetSelections().Get(0);
    // This is the adapter index given to "Lan" above, not an address.
    EXPECT_EQ(onInterface.GetKeyValue(KEY_Interface), 3u);
    EXPECT_EQ(onInterface.GetKeyValue(KEY_NetworkProtocol), 0u);
}

TEST_F(EventHandlerTest, APeriodicFrequencyRearmsOnItsMinuteAndADailyOneNever) {
    SaveDevice("pc7", 2, "10.0.0.7");
    CCfgDeviceEvent every30 = DeviceEvent("pc7");
    every30.SetFrequency(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 30, 0));
    SaveEvent(every30);
    CCfgDeviceEvent daily = DeviceEvent("pc7");
    daily.SetFrequency(ScheduleStart(kScheduleDaily) + OleDateTimeSpan(0, 8, 0, 0));
    SaveEvent(daily);
    // These keep the default frequency, which is off, so they serve as the unscheduled events in
    // the rearm loop.
    for (const int type : {13, 14, 15}) {
        CCfgDeviceEvent response = DeviceEvent("pc7");
        response.SetType(type);
        SaveEvent(response);
    }
    Start();
    StartMonitoring();
    std::vector<Sent> installs = TakeInstalls();
    ASSERT_EQ(installs.size(), 5u) << "response events get traffic alarms too";
    // Installs arrive in the order the events were saved: the 30-minute one, the daily one, then
    // the three response events.
    EXPECT_EQ(installs[0].Alarm().GetRepetitions(), 1u);
    EXPECT_EQ(installs[1].Alarm().GetRepetitions(), 1u);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(installs[i].Alarm().GetRepetitions(), 0u);
    }
    // The loop never moves the manual clock, so the minutes are counted by the calls themselves.
    // Rearming happens at calls 30 and 60, each time as one cancel and one install, and the daily
    // event stays quiet throughout.
    for (int minute = 1; minute <= 60; ++minute) {
        Handler().RearmScheduled();
        const std::size_t expected = minute % 30 == 0 ? 1 : 0;
        // Taking the messages also empties the queue, so each minute is judged on what it sent
        // itself.
        ASSERT_EQ(TakeCancels(), expected) << minute;
        installs = TakeInstalls();
        ASSERT_EQ(installs.size(), expected) << minute;
        if (expected) {
            EXPECT_EQ(installs[0].Alarm().GetIdentifier(), CEventHandler::AlarmIdentifier(EventOf("pc7", 0)));
        }
    }
}

TEST_F(EventHandlerTest, ReportedValuesFireByTheEventsType) {
    SaveDevice("pc7", 2, "10.0.0.7");
    // The order matters: the table below picks events by their index in this list, so 0 is type 1
    // and 4 is type 1014.
    for (const int type : {1, 2, 13, 1013, 1014}) {
        CCfgDeviceEvent event = DeviceEvent("pc7");
        event.SetType(type);
        event.SetResetWhenNormal(true);
        SaveEvent(event);
    }
    Start();
    StartMonitoring();
    TakeInstalls();
    // All five events have a threshold of 100. Exactly at it, the crossing direction decides: 100
    // fires the high event going up and the low one going down. Fractions are dropped first, so
    // 100.9 counts as 100 and does not fire going down. 3e9 shows that values beyond a signed
    // 32-bit integer still compare as large. The response event goes by 256 instead of the
    // threshold, and the last two ignore even a million.
    const struct {
        const char* name;
        int event;
        double value;
        bool upward;
        bool fires;
    } cases[] = {
        {"high 101", 0, 101, true, true},        {"high 100 up", 0, 100, true, true},
        {"high 100 down", 0, 100, false, false}, {"high 99", 0, 99, true, false},
        {"high 100.9", 0, 100.9, false, false},  {"high 3e9", 0, 3e9, false, true},
        {"low 99", 1, 99, false, true},          {"low 100 down", 1, 100, false, true},
        {"low 100 up", 1, 100, true, false},     {"low 101", 1, 101, false, false},
        {"response 256", 2, 256, true, true},    {"response 255", 2, 255, true, false},
        {"error limit", 3, 1e6, true, false},    {"discovery", 4, 1e6, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventInfo& info = EventOf("pc7", c.event);
        // An entry left by the previous case would make Fired true whatever this case reports.
        if (info.m_ActiveEntry) Log().Reset(*info.m_ActiveEntry);
        Report(info, c.value, c.upward);
        EXPECT_EQ(Fired(info), c.fires);
    }
    // A value on the normal side clears a raised entry that resets when normal.
    EventInfo& high = EventOf("pc7", 0);
    Report(high, 101, true);
    ASSERT_TRUE(Fired(high));
    Report(high, 99, false);
    EXPECT_EQ(high.m_ActiveEntry, nullptr);

    // A disarmed event's serial is no longer known.
    Handler().DisarmEvent(high);
    // Disarming sends the cancel, but a reply may already be on its way, which the next report
    // imitates.
    EXPECT_EQ(TakeCancels(), 1u);
    Report(high, 500, true);
    EXPECT_FALSE(Fired(high));
}

TEST_F(EventHandlerTest, AResponseEventWithoutAnAlarmFiresFromTheActiveTestsAndClearsOnAnyOtherReport) {
    SaveDevice("nb", 5, "NETBEUI");
    CCfgDeviceEvent event = DeviceEvent("nb");
    event.SetType(14);
    event.SetResetWhenNormal(true);
    SaveEvent(event);
    Start();
    StartMonitoring();
    // A NETBEUI address gives no traffic alarm, yet the event must count as armed or the active
    // test's message would find nothing.
    EXPECT_TRUE(TakeInstalls().empty());
    EventInfo& info = EventOf("nb");
    ASSERT_TRUE(Handler().IsArmed(info));
    // The first parameter carries the event's serial and the second the reported value, the same
    // 256 that fires a response event through an alarm.
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_ACTIVETEST_EVENT, WPARAM(info.GetSerial()), 256));
    PumpOnly(WM_ACTIVETEST_EVENT);
    ASSERT_TRUE(Fired(info));
    // The fraction is dropped, so 256.7 is still 256 and the entry stays; 255 then clears it.
    Report(info, 256.7, true);
    EXPECT_TRUE(Fired(info));
    Report(info, 255, true);
    EXPECT_EQ(info.m_ActiveEntry, nullptr);
}

TEST_F(EventHandlerTest, DisarmingAThousandEventsSendsAThousandCancels) {
    SaveDevice("pc7", 2, "10.0.0.7");
    for (int i = 0; i < 1000; ++i)
        SaveEvent(DeviceEvent("pc7"));
    Start();
    StartMonitoring();
    EXPECT_EQ(TakeInstalls().size(), 1000u);
    Handler().DisarmAll();
    // The cancels all sit in the queue together, so none may be merged or lost when many are sent
    // at once.
    EXPECT_EQ(TakeCancels(), 1000u);
    EXPECT_FALSE(Handler().IsArmed(EventOf("pc7", 999)));
}

TEST_F(EventHandlerTest, ADeletedDevicesEntriesLeaveTheLog) {
    SaveDevice("pc7", 2, "10.0.0.7");
    SaveEvent(DeviceEvent("pc7"));
    Start();
    StartMonitoring();
    TakeInstalls();
    ExplorerInfo& device = Device("pc7");
    // Kept as a pointer because the test frees the event itself further down.
    EventInfo* info = &EventOf("pc7");
    Report(*info, 500, true);
    ASSERT_TRUE(Fired(*info));
    // The editor marks the device gone, disarms its events and then frees them.
    device.SetValid(false);
    // Must come before the event is removed and freed, since disarming and clearing its entries
    // still need it.
    Handler().DisarmEvent(*info);
    EXPECT_TRUE(Log().GetEntries().empty());
    ASSERT_TRUE(device.RemoveEvent(info));
    delete info;
    // The event is freed by now, so these ticks would touch dead memory if the log still held an
    // entry for it.
    for (int minute = 0; minute < 20; ++minute)
        Log().OnMinuteTick();
    // Counted last so that it covers the ticks as well: only the disarming sent a cancel.
    EXPECT_EQ(TakeCancels(), 1u);
}

} // namespace
} // namespace vq
