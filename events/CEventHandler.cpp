/*
 * Turns configured events into monitor alarms and the values that come back into log entries.
 * ArmEvent records the event under its serial, BuildAlarm gives the alarm its tuples and
 * threshold, and a message carries it to the monitor; OnAlarmValue finds the event again by that
 * serial. The map of armed events holds plain pointers, so an event must be disarmed before it is
 * destroyed. ArmAll has to run first: until it sets m_Started, disarming and reported values are
 * ignored and ArmEvent works only when forced.
 */
#include "events/CEventHandler.h"

#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "config/CCfgEvent.h"
#include "config/CCfgNet.h"
#include "events/EventHost.h"
#include "events/LogDoc.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarm.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/HeadlessApp.h"
#include "runtime/TimeUnits.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"

#include <array>
#include <utility>
#include <vector>

namespace vq {
namespace {

constexpr double kRateBase = 1000.0;
constexpr int kFilterBits = 32;

enum AddressType : int { kMacAddress = 1, kIpAddress = 2, kIpName = 3, kIpxAddress = 4 };
enum Direction : int { kReceived = 0, kTransmitted = 1, kBoth = 2 };

// The tuple key bit that a protocol row's layer kind sets.
int32_t KeyOfLayer(int32_t layer) {
    switch (layer) {
    case 6:
        return KEY_DataLinkProtocol;
    case 5:
        return KEY_NetworkProtocol;
    case 4:
        return KEY_TransportProtocol;
    case 3:
        return KEY_ReferenceSession;
    case 2:
        return KEY_PresentationProtocol;
    default:
        // AddDeviceSelections skips a protocol row that gets this key, so its filter bit adds no
        // condition.
        return KEY_NONE;
    }
}

// The traffic types of devices (1-12) and of network interfaces (1001-1012): odd ones watch for too
// much, even ones for too little.
int TrafficType(int type) {
    if (type >= 1 && type <= 12) return type;
    // Both ranges share one numbering: 1004 becomes 4, a low type, just as a device's 4 is.
    if (type >= 1001 && type <= 1012) return type - 1000;
    return 0;
}

// A type outside both ranges gives 0, which is even, so it is not high.
bool IsHighType(int type) {
    return TrafficType(type) % 2 == 1;
}

bool IsLowType(int type) {
    const int traffic = TrafficType(type);
    // The test for 0 is needed because 0 is even too: type 13 would otherwise count as low.
    return traffic != 0 && traffic % 2 == 0;
}

bool IsResponseType(int type) {
    return type >= 13 && type <= 15;
}

// A check frequency that re-arms: a period or recurring schedule with a time.
bool IsRecurring(const OleDateTime& frequency) {
    // The year field carries the kind of schedule here, not a calendar year, and the range test
    // relies on the order of the schedule constants.
    const int year = frequency.GetYear();
    return year >= kSchedulePeriod && year <= kScheduleAnnually && ScheduleHasTime(frequency);
}

} // namespace

CEventHandler::CEventHandler(EventHost& app) : m_App(app) {
    // Only the map by tree position is kept, for the filter bits; this one is filled along with it
    // and dropped.
    std::map<std::int32_t, std::int32_t> byParentAndNumber;
    BuildProtocolIndexMaps(byParentAndNumber, m_ProtocolsByTreePosition);
}

CEventHandler::~CEventHandler() = default;

const void* CEventHandler::AlarmIdentifier(const EventInfo& info) {
    // The pointer is a number in disguise: it may be compared or cast back, but not dereferenced.
    return reinterpret_cast<const void*>(std::uintptr_t(info.GetSerial()));
}

ThreadObject* CEventHandler::MonitorThread() const {
    // The result can be null when neither thread exists, so callers test it before sending.
    return m_MonitorThread ? m_MonitorThread : m_App.GetMonitor();
}

bool CEventHandler::IsArmed(const EventInfo& info) const {
    return m_ArmedEvents.count(info.GetSerial()) != 0;
}

bool CEventHandler::IsScheduled(const EventInfo& info) const {
    return m_ScheduledEvents.count(info.GetSerial()) != 0;
}

void CEventHandler::ArmAll(const ExplorerObjectList& objects) {
    for (const auto& object : objects.GetRecords()) {
        if (object->m_Kind != ExplorerInfo::kDevice && object->m_Kind != ExplorerInfo::kNetwork) continue;
        for (int index = 0; index < object->GetEventCount(); ++index) {
            EventInfo* info = object->GetEventAt(index);
            // ArmEvent gives up on an event without an owner, so the owner is set first.
            info->m_Owner = object.get();
            // Forced, because m_Started is still false while the first list is being armed.
            ArmEvent(*info, true);
        }
    }
    m_Started = true;
}

void CEventHandler::ArmEvent(EventInfo& info, bool force) {
    if (!m_App.IsEventHandlerRunning() || !(m_Started || force) || m_App.GetMonitorState() != 1) return;
    // The old alarm has the same identifier, so it is cancelled before the new one is sent. This
    // comes before the checks below: an event whose owner has left the model ends up disarmed.
    if (IsArmed(info)) DisarmEvent(info);
    if (!info.m_Owner || !info.m_CfgEvent) return;
    const COstrelixSystemDoc& model = m_App.GetSystemDoc();
    const std::string& name = info.m_Owner->m_Name;
    if (info.m_Kind == EventInfo::kDevice) {
        if (!model.FindDevice(name)) return;
    } else if (info.m_Kind == EventInfo::kNetwork) {
        if (!model.FindNetwork(name)) return;
    } else {
        return;
    }
    // Armed before its selections, so that an event without an alarm still takes the active tests'
    // reports.
    m_ArmedEvents[info.GetSerial()] = &info;
    std::unique_ptr<MonitorAlarm> alarm = BuildAlarm(info);
    if (!alarm) return;
    auto* message = new MonitorAlarmRequestMessage(alarm.get(), false, true);
    ThreadObject* monitor = MonitorThread();
    // Once sent, the message and its alarm are no longer this method's to free. If sending fails,
    // the message is deleted here and the unique_ptr frees the alarm; the event stays in
    // m_ArmedEvents.
    if (monitor && message->Send(monitor)) {
        alarm.release();
    } else {
        delete message;
    }
}

// Builds one tuple for each watched side, puts the protocol conditions of the filter into them and
// then hands them to the alarm. On false the alarm has received no selection.
bool CEventHandler::AddDeviceSelections(EventInfo& info, MonitorAlarm& alarm) const {
    const CCfgDevice* device = info.m_Owner->GetDevice();
    if (!device) return false;
    const std::string address = device->GetAddress();
    std::vector<std::unique_ptr<Tuple>> tuples;
    const int direction = info.m_CfgEvent->GetDirection();
    std::vector<int> sides;
    // Traffic the device receives has its address as destination, traffic it sends has it as
    // source. kBoth passes both tests and gives two tuples.
    if (direction == kReceived || direction == kBoth) sides.push_back(KEY_Destination);
    if (direction == kTransmitted || direction == kBoth) sides.push_back(KEY_Source);
    for (const int side : sides) {
        switch (device->GetAddressType()) {
        case kMacAddress: {
            MacAddress mac(address.c_str(), true);
            tuples.push_back(std::make_unique<Tuple>(mac, side, true));
            break;
        }
        case kIpAddress:
        case kIpName: {
            IpAddress ip(address.c_str(), true);
            tuples.push_back(std::make_unique<Tuple>(ip, side, true));
            break;
        }
        case kIpxAddress: {
            IpxAddress ipx(address.c_str(), true);
            tuples.push_back(std::make_unique<Tuple>(ipx, side, true));
            break;
        }
        default:
            return false;
        }
    }
    for (int word = 0; word < CCfgEvent::kFilterWords; ++word)
        for (int bit = 0; bit < kFilterBits; ++bit) {
            if (!info.m_CfgEvent->IsFilterBit(word, bit)) continue;
            // The map leads from a filter bit's place in the protocol tree to a row index; a bit
            // without a row is skipped.
            const auto row = m_ProtocolsByTreePosition.find(ProtocolTreeKey(word, bit));
            if (row == m_ProtocolsByTreePosition.end()) continue;
            const ProtocolRow& protocol = ProtocolRows()[std::size_t(row->second)];
            const int32_t key = KeyOfLayer(protocol.layer);
            if (key == KEY_NONE) continue;
            // The condition goes into each side's tuple, so that both directions are filtered
            // alike.
            for (auto& tuple : tuples)
                tuple->SetKeyValue(uint16_t(protocol.number), key);
        }
    // The tuples are moved away here, so their keys must be complete by now.
    for (auto& tuple : tuples)
        alarm.AddSelection(std::move(tuple));
    return true;
}

// Returns null when the owner has no device or network configuration or the device's address type
// is unknown; ArmEvent then sends nothing.
std::unique_ptr<MonitorAlarm> CEventHandler::BuildAlarm(EventInfo& info) {
    const CCfgEvent& event = *info.m_CfgEvent;
    const auto seconds = std::int64_t(ScheduleDurationSeconds(event.GetSampleTime()));
    const OleDateTime frequency = event.GetFrequency();
    const bool scheduled = IsRecurring(frequency);
    auto alarm =
        std::make_unique<MonitorAlarm>(AlarmIdentifier(info), SOURCE_LIVE_RING, SCOPE_TUPLES, TARGET_CURRENT,
                                       TimeSpan(seconds, Unit::Seconds), scheduled ? 1 : 0);
    alarm->SetEvaluation(event.GetMeasure() != 0 ? MODE_OCTETS : MODE_PACKETS, EVALUATE_RATE, kRateBase);
    // The monitor's reports go to the application's thread object, not to the thread that
    // measures.
    alarm->SetReplyThread(&m_App.GetThreadObject());
    if (info.m_Kind == EventInfo::kDevice) {
        if (!AddDeviceSelections(info, *alarm)) return nullptr;
    } else {
        const CCfgNet* network = info.m_Owner->GetNetwork();
        if (!network) return nullptr;
        alarm->AddSelection(std::make_unique<Tuple>(uint16_t(network->GetAdapterIndex()), KEY_Interface));
    }
    // The countdown starts after the selections have succeeded, so a failed build leaves none
    // behind. It stays if sending the alarm fails, and the event is tried again when it is next
    // due.
    if (scheduled) ScheduleStartCountdown(frequency, m_ScheduledEvents[info.GetSerial()]);
    alarm->AddDefaultElement();
    alarm->SetThreshold(std::make_unique<AlarmThreshold>(double(event.GetThreshold()), MODE_CROSSING,
                                                         kLimitNotSet, MODE_UNSET));
    return alarm;
}

void CEventHandler::DisarmEvent(EventInfo& info) {
    if (!m_App.IsEventHandlerRunning() || !m_Started) return;
    auto* cancel = new MonitorAlarmCancelMessage(AlarmIdentifier(info), false, true);
    ThreadObject* monitor = MonitorThread();
    // A message that was not sent still belongs to this method.
    if (!monitor || !cancel->Send(monitor)) delete cancel;
    // The monitor names the alarm's reports by the serial, which is never used again, so the
    // event may go at once.
    if (LogDoc* log = m_App.GetLogDoc()) {
        // An entry whose owner is no longer valid is cleared outright; otherwise it is reset only
        // if the event asks for that.
        if (info.m_Owner && !info.m_Owner->IsValid())
            log->ClearEventEntry(info);
        else if (info.GetResetWhenNormal())
            log->ResetIfNormal(info);
    }
    m_ArmedEvents.erase(info.GetSerial());
    m_ScheduledEvents.erase(info.GetSerial());
}

void CEventHandler::DisarmAll() {
    // DisarmEvent erases from m_ArmedEvents, which would invalidate the iterator of a loop over
    // the map itself, so the pointers are copied first.
    std::vector<EventInfo*> armed;
    for (const auto& [serial, info] : m_ArmedEvents)
        armed.push_back(info);
    for (EventInfo* info : armed)
        DisarmEvent(*info);
}

void CEventHandler::OnAlarmValue(std::uint64_t serial, int value, bool reachedUpward) {
    if (!m_Started) return;
    const auto found = m_ArmedEvents.find(serial);
    if (found == m_ArmedEvents.end()) return;
    EventInfo& info = *found->second;
    const bool configured = info.m_Kind == EventInfo::kDevice || info.m_Kind == EventInfo::kNetwork;
    const int threshold = configured ? info.GetThreshold() : 0;
    const bool resetWhenNormal = configured && info.GetResetWhenNormal();
    // At the threshold itself the direction decides. With a threshold of 50, a high type fires at
    // 51, and at 50 only if the value rose to it; a low type fires at 49, and at 50 only if it did
    // not rise. Response types ignore the threshold and fire at exactly 256.
    bool fires = false;
    if (IsHighType(info.m_Type))
        fires = value > threshold || (value == threshold && reachedUpward);
    else if (IsLowType(info.m_Type))
        fires = value < threshold || (value == threshold && !reachedUpward);
    else if (IsResponseType(info.m_Type))
        fires = value == 256;
    LogDoc* log = m_App.GetLogDoc();
    if (!log) return;
    if (fires)
        log->RaiseEvent(info, OleDateTime::GetCurrentTime());
    else if (resetWhenNormal)
        log->ResetIfNormal(info);
}

void CEventHandler::RearmScheduled() {
    // Arming erases and adds countdowns, so the due serials are collected before m_ScheduledEvents
    // is changed.
    std::vector<std::uint64_t> due;
    for (auto& [serial, countdown] : m_ScheduledEvents)
        if (ScheduleCountdownTick(countdown)) due.push_back(serial);
    // The serial is looked up again for each event, and arming it starts a fresh countdown in
    // BuildAlarm.
    for (const std::uint64_t serial : due)
        if (const auto found = m_ArmedEvents.find(serial); found != m_ArmedEvents.end())
            ArmEvent(*found->second, false);
}

} // namespace vq
