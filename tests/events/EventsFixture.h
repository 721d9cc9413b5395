#pragma once

#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "events/CEventHandler.h"
#include "events/LogDoc.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarm.h"
#include "monitor/MonitorControlMessage.h"
#include "platform/thread/MessageQueue.h"
#include "platform/time/Clock.h"
#include "platform/time/FileTime.h"
#include "platform/time/LocalTime.h"
#include "runtime/EngineGlobals.h"
#include "runtime/ThreadObject.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/LocalTicks.h"

#include <algorithm>
#include <ctime>
#include <functional>

namespace vq::test {

// Stands for the monitor thread: what is sent to it lands in this thread's own queue.
class MonitorQueue : public ThreadObject {
public:
    // The id is taken at construction, so the object has to be made on the thread that runs the
    // test.
    MonitorQueue() { SetThreadId(CurrentThreadId()); }
};

// A configuration database "site.vqd" made by the test, an application loaded from it, the event
// log and the event handler started as on the first monitor-start reply, at 22:15:03 on 8 December
// 2026.
class EventsFixture : public ShellFixture {
protected:
    struct Level {
        std::string name;
        bool ackRequired = false;
        int autoAckMinutes = 0;
        // Runs after the other fields are set and so can override them; left empty, it is skipped.
        std::function<void(CCfgLogGroupLevel&)> more;
    };

    void SetUp() override {
        ShellFixture::SetUp();
        m_Engine = std::make_unique<ScopedEngineGlobals>();
        // Set before the database is made or the application loaded, so that everything later
        // starts from the same moment.
        m_Clock.Set(LocalTicks(2026, 12, 8, 22, 15, 3));
        m_Store.SetProgramFolder(ProgramFolder());
        ASSERT_TRUE(m_Store.CreateDatabase(m_Dir.Path().string(), "site"));
        ASSERT_TRUE(m_Store.Open(DatabasePath(), m_Dir.Path().string()));
    }
    void TearDown() override {
        // Delivered while the application still exists, since the handlers work on it.
        Pump();
        m_App.reset();
        // Comes after the application is gone, to free whatever is still queued for the monitor,
        // including anything sent during its destruction. The engine globals are released only
        // after that.
        TakeSent(0, 0xFFFF);
        m_Engine.reset();
        ShellFixture::TearDown();
    }

    std::string DatabasePath() const { return m_Dir.File("site.vqd"); }

    void SaveLevels(const std::string& group, const std::vector<Level>& levels) {
        CCfgLogGroup record;
        record.SetName(group);
        // A failed assertion leaves this helper but not the test that called it; the test is
        // marked failed and carries on.
        ASSERT_TRUE(m_Store.SaveLogGroup(record)) << m_Store.TakeLastError();
        for (const Level& level : levels) {
            CCfgLogGroupLevel row;
            row.SetGroupName(group);
            row.SetName(level.name);
            row.SetAckRequired(level.ackRequired);
            row.SetAutoAckMinutes(level.autoAckMinutes);
            if (level.more) level.more(row);
            ASSERT_TRUE(m_Store.SaveLogGroupLevel(row)) << m_Store.TakeLastError();
        }
    }
    void SaveDevice(const std::string& name, int addressType, const std::string& address) {
        CCfgDevice record;
        record.SetName(name);
        record.SetAddressType(addressType);
        record.SetAddress(address);
        record.SetBitmap("Server");
        ASSERT_TRUE(m_Store.SaveDevice(record)) << m_Store.TakeLastError();
    }
    void SaveNetwork(const std::string& name, int adapterIndex) {
        CCfgNet record;
        record.SetName(name);
        record.SetAdapterIndex(adapterIndex);
        record.SetAdapterAddress("02:00:00:00:00:01");
        ASSERT_TRUE(m_Store.SaveNetwork(record)) << m_Store.TakeLastError();
    }
    // A "High Traffic Volume" event of 100 per second, reported to Ops/Info unless changed.
    static CCfgDeviceEvent DeviceEvent(const std::string& owner) {
        CCfgDeviceEvent record;
        record.SetOwnerName(owner);
        record.SetType(1);
        record.SetThreshold(100);
        // A sample time is the start of the period schedule plus a span in days, hours, minutes
        // and seconds. One minute here becomes an alarm period of 60 seconds.
        record.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 1, 0));
        record.SetFrequency(ScheduleStart(kScheduleOff));
        // Only names are stored. The group and level exist only if the test also calls SaveLevels.
        record.SetPrimaryGroup("Ops");
        record.SetPrimaryLevel("Info");
        return record;
    }
    void SaveEvent(const CCfgDeviceEvent& record) {
        ASSERT_TRUE(m_Store.SaveDeviceEvent(record)) << m_Store.TakeLastError();
    }
    void SaveEvent(const CCfgNetworkEvent& record) {
        ASSERT_TRUE(m_Store.SaveNetworkEvent(record)) << m_Store.TakeLastError();
    }

    // Loads the application and its log; `configure` sets the root record before the log opens.
    void Start(const std::function<void(CCfgOstrelix&)>& configure = {}) {
        m_App = std::make_unique<COstrelixApp>();
        m_App->RegisterMainThread();
        m_App->GetSystemDoc().SetPath(m_Dir.Path().string());
        m_App->GetSystemDoc().SetName("site.vqd");
        // Reads the database as it is now, so records have to be saved before Start. If loading
        // fails, the function returns without a log, and Log() must not be used.
        ASSERT_TRUE(m_App->LoadConfiguration());
        if (configure) configure(*m_App->GetRootRecord());
        m_App->SetLogDoc(std::make_unique<LogDoc>());
        m_App->GetLogDoc()->Initialize(*m_App);
        // Replaces the handler's target, so alarm requests go to this thread's queue instead of a
        // running monitor.
        m_App->GetEventHandler().SetMonitorThread(&m_Monitor);
    }
    // The first monitor-start reply: monitoring runs and every event is armed.
    void StartMonitoring() {
        ASSERT_TRUE((new MonitorControlStartMessage(false, true))->Send(&m_App->GetThreadObject()));
        PumpOnly(WM_Monitor_Start);
    }
    // Dispatches the queued messages with these ids only, leaving the monitor's in the queue.
    static void PumpOnly(UINT id) {
        MSG msg;
        // Equal bounds select the one id. The loop also picks up messages with that id which the
        // handlers send while it runs.
        while (PeekMessage(&msg, 0, id, id, PM_REMOVE))
            DispatchMessage(&msg);
    }
    static void Pump() {
        MSG msg;
        // Covers the whole application range, so messages for the monitor are taken as well;
        // installs or cancels to be counted must be taken out first.
        while (PeekMessage(&msg, 0, WM_USER, WM_USER + 0x7000, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // The thread messages sent to the monitor with ids in the range, taken out of the queue; the
    // alarms of install messages are taken from them.
    struct Sent {
        std::unique_ptr<ThreadMessage> message;
        std::unique_ptr<MonitorAction> action;
        // Valid only for messages that carried an alarm. The action is null for messages that are
        // not action requests, and an action of another type makes the cast throw.
        MonitorAlarm& Alarm() const { return dynamic_cast<MonitorAlarm&>(*action); }
    };
    std::vector<Sent> TakeSent(std::uint32_t first, std::uint32_t last) {
        std::vector<Sent> taken;
        QueueEntry entry;
        // Only ids in the thread message range carry an object pointer, so a wider request, such
        // as 0 to 0xFFFF in TearDown, is narrowed before anything is cast.
        const MessageRange range{std::max(first, kFirstThreadMessageId),
                                 std::min(last, kLastThreadMessageId)};
        while (MessageQueue::Current().Peek(entry, TargetFilter::ThreadOnly(), range)) {
            // The queue entry holds the only pointer to the message, so from here on Sent has to
            // delete it.
            Sent sent{std::unique_ptr<ThreadMessage>(reinterpret_cast<ThreadMessage*>(entry.lParam)),
                      nullptr};
            // The action is moved out of the request, so it is owned apart from the message that
            // brought it.
            if (auto* request = dynamic_cast<MonitorActionRequestMessage*>(sent.message.get()))
                sent.action = request->TakeAction();
            taken.push_back(std::move(sent));
        }
        return taken;
    }
    std::vector<Sent> TakeInstalls() { return TakeSent(WM_Alarm_Install, WM_Alarm_Install); }
    // The count uses the messages up: a second call without new cancels gives 0.
    std::size_t TakeCancels() { return TakeSent(WM_Alarm_Uninstall, WM_Alarm_Uninstall).size(); }

    ExplorerInfo& Device(const std::string& name) { return *m_App->GetSystemDoc().FindDevice(name); }
    // Neither lookup is checked, so the device must have been saved before Start. The index
    // follows the order in which its events were saved, from 0.
    EventInfo& EventOf(const std::string& device, int index = 0) { return *Device(device).GetEventAt(index); }
    LogDoc& Log() { return *m_App->GetLogDoc(); }

    std::unique_ptr<ScopedEngineGlobals> m_Engine;
    ManualClock m_Clock;
    // Refers to the clock above it and so has to be declared after it.
    ScopedClock m_InstalledClock{m_Clock};
    CConfig m_Store{{}, [](const std::string&) {}};
    MonitorQueue m_Monitor;
    // Declared after the monitor queue, so it is destroyed first and the handler's pointer to the
    // queue never outlives its target.
    std::unique_ptr<COstrelixApp> m_App;
};

} // namespace vq::test
