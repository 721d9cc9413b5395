// A long run of the monitor on injected time. Replayed captures feed it frame by frame while
// installs, cancels, re-used identifiers, resets, restarts and late, empty or failed history
// answers come in a seeded random order. Every answer the actions send is counted where it is sent
// and where it arrives; at each minute and at the end nothing may be left waiting, in flight or in
// the message pool. VQ_SOAK_SEED and VQ_SOAK_MINUTES change the run.

#include "MonitorTestSupport.h"
#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "history/HistoryTrafficStore.h"
#include "monitor/AlarmThreshold.h"
#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryDataSet.h"
#include "monitor/HistoryMessages.h"
#include "monitor/HistoryService.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorAlarm.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorSummary.h"
#include "monitor/MonitorTrend.h"
#include "netmodel/Environment.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "netmodel/TupleKey.h"
#include "platform/packet/CaptureFileReader.h"
#include "runtime/MessageIds.h"
#include "runtime/TimeUnits.h"
#include "tests/support/TestPaths.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

namespace vq {
namespace {

// Ids of the test's own posts: kAnswer and kSync go to the history thread, kServiced and kAnswered
// come back to the main thread. They carry no message pointer, so they must stay distinct from the
// ids whose parameter is cast to one.
constexpr std::uint32_t kServiced = 0x0409;
constexpr std::uint32_t kAnswer = 0x040A;
constexpr std::uint32_t kAnswered = 0x040B;
constexpr std::uint32_t kSync = 0x040C;

constexpr std::uint64_t kDefaultSeed = 20261210;
constexpr int kDefaultMinutes = 60;
// Passes of the main loop for each injected minute; the default 60 minutes make 60 * 120 = 7200
// passes.
constexpr int kTicksPerMinute = 120;
// Installs pick among these 6 per kind, so identifiers soon repeat. Cancels pick among 8, the last
// two of which are never installed.
constexpr int kIdentifiersPerKind = 6;
// The generated traffic runs between 10.0.0.1 and 10.0.0.40.
constexpr int kHosts = 40;

using Pool = TupleOfferSink::Pool;

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// since that is what strtoull returns for it.
std::uint64_t Setting(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Initialize and Update for each kind, in pool order.
constexpr std::uint32_t kReplyIds[Pool::PoolCount][2] = {
    {WM_Alarm_Initialize, WM_Alarm_Triggered},
    {WM_Trend_Initialize, WM_Trend_Update},
    {WM_Conversation_Initialize, WM_Conversation_Update},
    {WM_Summary_Initialize, WM_Summary_Update},
};

// What the actions sent, counted by the actions themselves as the monitor thread runs them.
std::array<std::array<std::atomic<std::uint64_t>, 2>, Pool::PoolCount>& SentReplies() {
    // Shared by the whole process, so the fixture sets it to zero for each test. The first index
    // is the pool and the second is 0 for initialize or 1 for update, the same layout as
    // kReplyIds.
    static std::array<std::array<std::atomic<std::uint64_t>, 2>, Pool::PoolCount> sent{};
    return sent;
}

// A real kind that counts the answers it got out.
template <typename Kind, Pool K> class Counted final : public Kind {
public:
    using Kind::Kind;

    bool SendInitialize() override { return Count(Kind::SendInitialize(), 0); }
    bool SendUpdate() override { return Count(Kind::SendUpdate(), 1); }

private:
    // The count rises only after the base class has sent, so the main thread may hold an answer
    // that is not counted yet. The two sides may be compared only after the monitor thread has
    // been waited for, as CheckQuiet does.
    static bool Count(bool sent, int what) {
        if (sent) ++SentReplies()[K][std::size_t(what)];
        return sent;
    }
};

// The frames of several capture files, over and over.
class CaptureLoop {
public:
    explicit CaptureLoop(std::vector<std::string> paths) : m_Paths(std::move(paths)) {}

    // Reads on in the current file and opens the next one when it ends or could not be opened.
    // With three paths the loop makes four passes: the first finds the old reader finished, the
    // other three try each file once. Only when none yields a frame is the result false. The list
    // needs at least one path, because the index is taken modulo its size.
    bool Next(RecordedFrame& frame) {
        for (std::size_t opened = 0; opened <= m_Paths.size(); ++opened) {
            if (m_Reader && m_Reader->Next(frame)) return true;
            m_Reader = CaptureFileReader::Open(m_Paths[m_Next++ % m_Paths.size()]);
        }
        return false;
    }

private:
    std::vector<std::string> m_Paths;
    std::size_t m_Next = 0;
    std::unique_ptr<CaptureFileReader> m_Reader;
};

// One port of the replay: frames are its own by number only.
class ReplayPort : public PacketAdapter {
public:
    explicit ReplayPort(int number) : PacketAdapter(0, number) { SetHasIpAddress(true); }
    // Both questions are answered no, so no address found in a capture is taken for the port's
    // own.
    bool IsOwnAddress(std::span<const uint8_t, 6>, bool) const override { return false; }
    bool IsOwnIpAddress(uint32_t, bool) const override { return false; }
    void LearnIpAddress(const std::string&) override {}
};

// Two adapters whose slots deliver replayed frames through the decoders into the monitor's sink,
// stamped with the injected time; the main thread hears when a slot was serviced.
class ReplayAdapters : public FakeAdapters {
public:
    explicit ReplayAdapters(uint32_t slots, std::vector<std::string> captures)
        : FakeAdapters(slots), m_Loop(std::move(captures)) {
        Register(0, 0);
        Register(1, 1);
        SetCapable({true, true});
        // The list pointer and the callback both refer to this object, so it must stay at one
        // address; the fixture creates it on the heap and passes on only the pointer.
        adapterList = &m_List;
        onService = [this](int32_t slot) { Deliver(slot); };
    }

    void SetPacketSink(PacketSink* sink) override { m_Sink = sink; }
    // Read by the monitor thread when it services the next slot.
    void SetBatch(int frames) { m_Batch = frames; }
    std::uint64_t GetDelivered() const { return m_Delivered; }

private:
    // Runs when the monitor services a signalled slot. Without a sink or with a batch of 0 it
    // delivers nothing but still posts kServiced, so Feed does not wait in vain. The count is
    // tested before Next, so no frame is drawn from the loop and then lost.
    void Deliver(int32_t slot) {
        RecordedFrame frame;
        for (int i = m_Batch.load(); i > 0 && m_Sink && m_Loop.Next(frame); --i) {
            // The packet lives for one pass only and is gone before Next fills the same frame
            // again.
            Packet packet(frame.data, frame.capturedLength, m_Ports[std::size_t(slot)], 0, Timestamp::Now(),
                          ++m_Sequence, frame.originalLength);
            packet.Analyse(*m_Sink);
            ++m_Delivered;
        }
        // Emptied before the post, while the main thread still waits in Feed, so the record does
        // not grow over a long run.
        serviced.clear();
        PostThreadMessage(MainThreadId(), kServiced, 0, 0);
    }

    TestAdapterList m_List{2};
    std::array<ReplayPort, 2> m_Ports{ReplayPort(0), ReplayPort(1)};
    CaptureLoop m_Loop;
    PacketSink* m_Sink = nullptr;
    std::atomic<int> m_Batch{0};
    // Atomic because the main thread reads it for the report; the sequence number below is touched
    // by Deliver alone and needs no such care.
    std::atomic<std::uint64_t> m_Delivered{0};
    std::uint64_t m_Sequence = 0;
};

// The main thread: counts every message that reaches it, by id, and frees what it accepts. A
// message a restart dropped is freed by its receipt.
class CountingApp : public HeadlessApp {
public:
    // Counted before Receive is asked, so messages refused on receipt are included. That is why
    // these numbers can equal the sent ones even after a restart.
    std::map<std::uint32_t, std::uint64_t> arrived;
    std::map<std::uint32_t, std::uint64_t> droppedOnReceipt;

protected:
    void OnThreadMessage(std::uint32_t id, ThreadMessage* message) override {
        ++arrived[id];
        // After a refusal the message must not be touched again, not even to delete it.
        if (!message->Receive()) {
            ++droppedOnReceipt[id];
            return;
        }
        // The geometry is taken out of the start answer here, since the message may be deleted
        // just below.
        if (auto* start = dynamic_cast<MonitorControlStartMessage*>(message))
            TheMonitorGlobals().m_RingGeometry.Keep(start->GetGeometry());
        if (message->Complete()) delete message;
    }
};

// How the history thread answers a request.
enum class Answer : std::uintptr_t { Data, Empty, Failed, Bare, Count };

// A history thread that holds every request until the test tells it to answer one, and keeps the
// latest checkpoint as its whole database: answers over it carry that checkpoint's conversations
// on a model of their own, within the times the checkpoints covered.
class AnsweringHistory : public HistoryService {
public:
    AnsweringHistory() : HistoryService("soak.vqh", 25) {}

    bool InitInstance() override {
        CreateWindowAndTimers();
        // Without a monitor no checkpoints are asked for; m_Checkpoint then stays empty and Build
        // answers Data requests as Empty.
        if (Monitor* monitor = TheMonitorGlobals().m_Monitor.load()) {
            auto* install = new HistoryCheckpointRequestMessage(this);
            // A message that could not be sent still belongs to the sender. After a successful
            // Send it must not be used here any more.
            if (!install->Send(monitor)) delete install;
        }
        return HistoryService::InitInstance();
    }
    // Frees the held messages on the history thread before the base class shuts down, so GetHeld
    // is 0 from then on.
    int ExitInstance() override {
        std::lock_guard lock(m_Mutex);
        m_Pending.clear();
        m_Checkpoint.reset();
        return HistoryService::ExitInstance();
    }

    // Messages kept here: the requests not yet answered and the latest checkpoint.
    std::size_t GetHeld() const {
        // Called from the main thread while the history thread may be adding or removing, hence
        // the lock.
        std::lock_guard lock(m_Mutex);
        return m_Pending.size() + (m_Checkpoint ? 1 : 0);
    }
    std::size_t GetPending() const {
        std::lock_guard lock(m_Mutex);
        return m_Pending.size();
    }

    std::atomic<std::uint64_t> requests{0};
    std::atomic<std::uint64_t> requestsDropped{0};
    std::atomic<std::uint64_t> checkpoints{0};
    std::atomic<std::uint64_t> checkpointsDropped{0};
    std::atomic<std::uint64_t> restarts{0};
    std::array<std::atomic<std::uint64_t>, std::size_t(Answer::Count)> answers{};

protected:
    void OnThreadMessage(const QueueEntry& entry) override {
        // These two ids must be handled before the cast below, because their lParam is a number or
        // nothing. For kAnswer, wParam tells how to answer and lParam which request to take. The
        // reply is posted even when no request was pending, so the main thread gets its kAnswered
        // each time. Posts are handled in order, so a kSync reply also proves that everything
        // queued earlier is done.
        if (entry.message == kAnswer || entry.message == kSync) {
            if (entry.message == kAnswer) AnswerOne(Answer(entry.wParam), std::size_t(entry.lParam));
            PostThreadMessage(MainThreadId(), kAnswered, 0, 0);
            return;
        }
        auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
        if (!message) return;
        // Asked once for each message. When it is false only the counters below are moved and the
        // message is left alone.
        const bool taken = message->Receive();
        switch (entry.message) {
        case WM_Database_Request:
            ++(taken ? requests : requestsDropped);
            if (taken) {
                std::lock_guard lock(m_Mutex);
                // The request is kept without Complete, so it must return here and skip the common
                // end; AnswerOne completes it later.
                m_Pending.emplace_back(static_cast<HistoryDatabaseRequestMessage*>(message));
                return;
            }
            break;
        case WM_Checkpoint_Update:
            ++(taken ? checkpoints : checkpointsDropped);
            if (taken) {
                Keep(static_cast<HistoryCheckpointUpdateMessage*>(message));
                return;
            }
            break;
        case WM_History_Restart:
            // Adds 1 for a message that was taken and 0 for a refused one.
            restarts += taken;
            break;
        default:
            break;
        }
        if (taken && message->Complete()) delete message;
    }

private:
    void Keep(HistoryCheckpointUpdateMessage* message) {
        std::lock_guard lock(m_Mutex);
        if (DatabaseCheckpoint* checkpoint = message->GetCheckpoint()) {
            checkpoint->Thaw();
            // Zero ticks mean that no checkpoint has come yet. The start is fixed once, from the
            // first one: an end at tick 900 with a length of 300 gives 600. Later checkpoints move
            // only the end.
            if (m_First.GetTicks() == 0)
                m_First = Timestamp(checkpoint->GetEndTime().GetTicks() -
                                    uint64_t(checkpoint->GetLength().GetTicks()));
            m_Last = checkpoint->GetEndTime();
            m_Interval = checkpoint->GetLength();
        }
        // Deletes the update held before, so there is at most one and GetHeld adds no more than 1
        // for it.
        m_Checkpoint.reset(message);
    }

    void AnswerOne(Answer how, std::size_t pick) {
        std::unique_ptr<HistoryDatabaseRequestMessage> message;
        {
            // The lock covers only the removal and must be released before Build, which takes the
            // same mutex; it is not recursive, so holding it on would block this thread for good.
            std::lock_guard lock(m_Mutex);
            if (m_Pending.empty()) return;
            // Any number is a valid pick: with 5 requests pending, 13 takes the one at index 3.
            // Requests are therefore answered out of order.
            const auto at = m_Pending.begin() + std::ptrdiff_t(pick % m_Pending.size());
            message = std::move(*at);
            m_Pending.erase(at);
        }
        // A reference into the message, valid because the message is held until the end of this
        // method.
        const DatabaseRequest& request = *message->GetRequest();
        std::unique_ptr<DatabaseReply> reply = Build(how, request);
        // Counts the way that was asked for. Build works on its own copy of the value, so a Data
        // answer that found nothing still counts as data.
        ++answers[std::size_t(how)];
        auto* answer = new HistoryDatabaseReplyMessage(std::move(reply), false, true);
        if (!answer->SendToThread(message->GetSender())) delete answer;
        // The unique_ptr deletes the request at the end only if Complete says so; otherwise it
        // must let go of the pointer.
        if (!message->Complete()) message.release();
    }

    std::unique_ptr<DatabaseReply> Build(Answer how, const DatabaseRequest& request) {
        const std::uintptr_t id = request.m_Identifier;
        std::lock_guard lock(m_Mutex);
        if (how == Answer::Data) {
            // Clamped to what the database holds, as the recorder does; too short a range finds nothing.
            const Timestamp from = Later(request.m_From, m_First);
            const Timestamp to = Earlier(request.m_To, m_Last);
            // At least three whole intervals are needed. With an interval of 300 and a start at
            // 1000, an end at 1800 is below 1900 and becomes Empty, while an end at 1900 gets
            // data. A changed value falls through to the switch below.
            if (!m_Checkpoint || to.GetTicks() < from.GetTicks() + 3 * uint64_t(m_Interval.GetTicks()))
                how = Answer::Empty;
            else
                return DataReply(request, from, to);
        }
        // Empty carries a data set and a model with nothing in them, Failed is the same with its
        // flag set, and Bare carries the identifier alone, with neither data set nor model.
        switch (how) {
        case Answer::Empty:
            return std::make_unique<DatabaseReply>(id, std::make_unique<HistoryDataSet>(),
                                                   std::make_unique<Environment>(uint8_t(0)));
        case Answer::Failed: {
            auto reply = std::make_unique<DatabaseReply>(id, std::make_unique<HistoryDataSet>(),
                                                         std::make_unique<Environment>(uint8_t(0)));
            reply->SetFailed(true);
            return reply;
        }
        default:
            return std::make_unique<DatabaseReply>(id);
        }
    }

    // Called by Build with the mutex held, because it reads the checkpoint and its times.
    std::unique_ptr<DatabaseReply> DataReply(const DatabaseRequest& request, const Timestamp& from,
                                             const Timestamp& to) {
        const TimeSpan interval = m_Interval;
        // Stamps ring slots with their start times and returns how many it used, stopping at the
        // end time or when the ring is full. From 1000 to 1900 in steps of 300 it stamps 1000,
        // 1300 and 1600; the end itself is left out. It refers to locals of this method, so it may
        // be called only before the method returns.
        auto fill = [&](HistoryBuffer& ring) {
            int32_t set = 0;
            for (Timestamp time = from; set < ring.GetCount() && time.GetTicks() < to.GetTicks();
                 time = time + interval)
                ring.GetSlot(set++)->SetTime(time);
            return set;
        };
        auto dataSet = std::make_unique<HistoryDataSet>(
            request, interval, m_First, m_Last, from, to, fill,
            [](int32_t kind) { return std::make_unique<history::HistoryTrafficStore>(kind); });
        auto model = std::make_unique<Environment>(uint8_t(0));
        const DatabaseCheckpoint& checkpoint = *m_Checkpoint->GetCheckpoint();
        // Both imports must fall between BeginImport and EndImport and go into the same model. The
        // checkpoint's traffic is put in twice, for the total and for the first slot; the other
        // slots get only their time. Data set and model then travel together in one reply.
        model->BeginImport();
        model->ImportTraffic(checkpoint.GetTraffic(), *dataSet->GetTotal().GetTraffic()->GetConversations(),
                             0);
        model->ImportTraffic(checkpoint.GetTraffic(),
                             *dataSet->GetRing()->GetSlot(0)->GetTraffic()->GetConversations(), 0);
        model->EndImport();
        return std::make_unique<DatabaseReply>(request.m_Identifier, std::move(dataSet), std::move(model));
    }

    static Timestamp Later(const Timestamp& a, const Timestamp& b) {
        return a.GetTicks() > b.GetTicks() ? a : b;
    }
    static Timestamp Earlier(const Timestamp& a, const Timestamp& b) {
        // A zero first argument stands for an open end, so the second wins: 0 and 1900 give 1900,
        // where a plain minimum would give 0 and leave no range. The order of the arguments
        // therefore matters.
        return a.GetTicks() == 0 || a.GetTicks() > b.GetTicks() ? b : a;
    }

    // Guards the members below. The history thread changes them while the main thread asks for
    // their number; it is mutable so that the const getters can lock it.
    mutable std::mutex m_Mutex;
    std::deque<std::unique_ptr<HistoryDatabaseRequestMessage>> m_Pending;
    std::unique_ptr<HistoryCheckpointUpdateMessage> m_Checkpoint;
    Timestamp m_First;
    Timestamp m_Last;
    TimeSpan m_Interval;
};

// Drives the run from the main thread. Feed and AnswerRequest wait until the other thread reports
// back, while Send only queues, so cancels, resets and restarts can overtake work still under way.
// Each random choice is drawn here from one generator, which keeps the sequence of actions tied to
// the seed.
class MonitorSoakTest : public ::testing::Test {
protected:
    MonitorSoakTest() {
        app.Register();
        MonitorGlobals& globals = TheMonitorGlobals();
        // Both factories are in place before the monitor thread starts. They hand ownership to
        // their caller and leave the fixture a borrowed pointer, usable only as long as that owner
        // lives.
        globals.m_AdaptersFactory = [this](uint32_t slots) {
            auto made = std::make_unique<ReplayAdapters>(
                slots,
                std::vector<std::string>{vq::test::TestPath("VQ_SOAK_CAPTURE"),
                                         vq::test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap",
                                         vq::test::TestPath("VQ_TEST_DATA_DIR") + "/captures/crafted.pcap"});
            adapters = made.get();
            return std::unique_ptr<CaptureAdapters>(std::move(made));
        };
        globals.m_HistoryFactory = [this](const std::string&, int32_t) {
            auto made = std::make_unique<AnsweringHistory>();
            history = made.get();
            return std::unique_ptr<HistoryService>(std::move(made));
        };
        monitor = std::make_unique<ProbeMonitor>(&app);
        monitor->SetHistoryDatabase("soak.vqh", 25);
        EXPECT_TRUE(StartWorkerThread(*monitor));
        // Done after the start but before the first install, so no answer can have been counted
        // yet.
        for (auto& kind : SentReplies())
            for (auto& count : kind)
                count = 0;
    }
    ~MonitorSoakTest() override {
        StopWorkerThread(monitor);
        DrainQueue();
    }

    // A failed ASSERT leaves only this helper, not the test. The main loop goes on until it looks
    // at HasFailure at the end of the minute.
    void WaitFor(std::uint32_t id) { ASSERT_TRUE(WaitForMain(id)); }
    void Send(ThreadMessage* message) { ASSERT_TRUE(message->Send(monitor.get())); }
    // Runs on the monitor thread once it handled everything sent before.
    void OnMonitor(std::function<void()> work) { ASSERT_TRUE(RunOnMonitor(*monitor, std::move(work))); }
    void Feed(int adapter, int frames) {
        // The batch is set before the signal, since the monitor thread reads it while servicing.
        // Waiting afterwards keeps the next Feed from changing it too early.
        adapters->SetBatch(frames);
        adapters->Signal(adapter);
        WaitFor(kServiced);
    }
    // The history thread answers one held request, chosen by `pick`; its answer is queued to the
    // monitor before anything sent afterwards.
    void AnswerRequest(Answer how, std::size_t pick) {
        ASSERT_TRUE(
            PostThreadMessage(history->GetThreadId(), kAnswer, std::uintptr_t(how), std::intptr_t(pick)));
        WaitFor(kAnswered);
    }
    void Tick() { ASSERT_TRUE(TickMonitor(clock, *monitor)); }
    // The monitor and the history thread handled everything sent to them, the main thread what it
    // got: every message still alive is one the history thread holds.
    void CheckQuiet(const char* when) {
        SCOPED_TRACE(when);
        // The order follows the messages. The monitor sends to both other threads and is waited
        // for first, then the history thread, and last the main thread empties its own queue. In
        // another order a message could still be queued when the pool is counted.
        OnMonitor([] {});
        ASSERT_TRUE(PostThreadMessage(history->GetThreadId(), kSync, 0, 0));
        WaitFor(kAnswered);
        app.PumpPending();
        // With two unanswered requests and one checkpoint held, the pool must contain exactly 3
        // messages.
        EXPECT_EQ(engine.Get().m_MessagePool.GetSize(), history->GetHeld());
        for (int kind = 0; kind < Pool::PoolCount; ++kind)
            for (int what = 0; what < 2; ++what) {
                // Both sides count from the start of the run, so one lost answer shows at every
                // later check too. An id that never arrived reads as 0 from the map.
                EXPECT_EQ(app.arrived[kReplyIds[kind][what]],
                          SentReplies()[std::size_t(kind)][std::size_t(what)].load())
                    << "kind " << kind << (what ? " updates" : " initializes");
            }
    }

    std::unique_ptr<Tuple> RandomSelection() {
        switch (rng() % 3) {
        case 0:
            return std::make_unique<Tuple>(uint16_t(rng() % 2), KEY_Interface);
        default: {
            // The last part runs from 1 to 40, the hosts of the generated traffic.
            IpAddress ip(("10.0.0." + std::to_string(1 + rng() % kHosts)).c_str(), true);
            return std::make_unique<Tuple>(ip, rng() % 2 ? KEY_Source : KEY_Destination, true);
        }
        }
    }
    TimeSpan RandomPeriod() {
        static const int64_t seconds[] = {1, 5, 30, 60};
        return TimeSpan(seconds[rng() % 4], Unit::Seconds);
    }
    uint32_t RandomRepetitions() { return rng() % 4 == 0 ? uint32_t(1 + rng() % 5) : 0; }
    // A range on whole intervals, some reaching before the first checkpoint or after now.
    TimeRange RandomRange() {
        const int64_t interval = TimeSpan(5, Unit::Minutes).GetTicks();
        const uint64_t now = Timestamp::Now().GetTicks();
        // Rounds now down to a whole interval and adds one interval half the time. If now is
        // minute 67, the end is 65 or 70, the latter still ahead. The start lies 2 to 13 intervals
        // earlier, 10 to 65 minutes. The values are unsigned, so the clock must stand later than
        // that or the subtraction would wrap.
        const uint64_t end = now - now % uint64_t(interval) + uint64_t(interval) * (rng() % 2);
        const uint64_t start = end - uint64_t(interval) * (2 + rng() % 12);
        return TimeRange(Timestamp(start), Timestamp(end));
    }
    template <typename Action> void Select(Action& action) {
        const int selections = 1 + int(rng() % 2);
        for (int i = 0; i < selections; ++i)
            action.AddSelection(RandomSelection());
        // Discrete elements are possible only with two selections, and then half the time; a
        // single selection gets the default element.
        if (selections > 1 && rng() % 2)
            action.AddDiscreteElements();
        else
            action.AddDefaultElement();
        // Directs the answers to the app, whose counts CheckQuiet compares with the sent ones.
        action.SetReplyThread(&app);
    }

    void InstallRandom() {
        const Pool kind = Pool(rng() % Pool::PoolCount);
        // The identifier is just the address of one byte in the row of this kind, so equal picks
        // give equal identifiers and different kinds never share one.
        const void* id = &identifiers[std::size_t(kind)][rng() % kIdentifiersPerKind];
        // Drawn for each kind, used or not: an alarm ignores this and the data type, a summary
        // uses only this one.
        const bool fromHistory = rng() % 4 == 0;
        const int32_t dataType = rng() % 2 ? DATA_PERIODIC : DATA_CUMULATIVE;
        const int32_t target = rng() % 2 ? TARGET_CURRENT : TARGET_TOTAL;
        const int32_t mode = rng() % 2 ? MODE_PACKETS : MODE_OCTETS;
        ++installs;
        switch (kind) {
        case Pool::Alarm: {
            auto alarm = new Counted<MonitorAlarm, Pool::Alarm>(id, SOURCE_LIVE, SCOPE_TUPLES, target,
                                                                RandomPeriod(), RandomRepetitions());
            alarm->SetEvaluation(mode, EVALUATE_RATE, 1000.0);
            Select(*alarm);
            alarm->SetThreshold(
                std::make_unique<AlarmThreshold>(double(rng() % 50), MODE_RISING, kLimitNotSet, MODE_UNSET));
            // All settings are made before the send, because from then on the action is in the
            // monitor thread's hands. The same holds for the kinds below.
            Send(new MonitorAlarmRequestMessage(alarm, false, true));
            break;
        }
        case Pool::Trend: {
            auto trend = new Counted<MonitorTrend, Pool::Trend>(
                id, fromHistory ? SOURCE_HISTORY : SOURCE_LIVE, fromHistory ? SCOPE_DATA_SET : SCOPE_TUPLES,
                target, dataType, RandomPeriod(), RandomRepetitions());
            // Only a history action gets a range.
            if (fromHistory) trend->SetRange(RandomRange());
            trend->SetEvaluation(mode, EVALUATE_RAW, 1000.0);
            Select(*trend);
            Send(new MonitorTrendRequestMessage(trend, false, true));
            break;
        }
        case Pool::Conversation: {
            auto conversation = new Counted<MonitorConversation, Pool::Conversation>(
                id, fromHistory ? SOURCE_HISTORY : SOURCE_LIVE, SCOPE_TUPLES, target, dataType,
                rng() % 2 ? MonitorConversation::OPTION_BIDIRECTIONAL : 0u, RandomPeriod(),
                RandomRepetitions());
            if (fromHistory) conversation->SetRange(RandomRange());
            conversation->SetEvaluation(mode, EVALUATE_RAW, 1000.0);
            Select(*conversation);
            Send(new MonitorConversationRequestMessage(conversation, false, true));
            break;
        }
        default: {
            auto summary = new Counted<MonitorSummary, Pool::Summary>(
                id, fromHistory ? SOURCE_HISTORY : SOURCE_LIVE_RING,
                fromHistory ? SCOPE_DATA_SET : SCOPE_TUPLES, TimeSpan(5, Unit::Minutes), RandomRepetitions());
            if (fromHistory) summary->SetRange(RandomRange());
            static const int64_t minutes[] = {5, 60, 480};
            // A bit mask from 1 to 7, so at least one period is chosen: 5 has bits 0 and 2 set and
            // adds 5 and 480 minutes.
            const unsigned periods = 1 + unsigned(rng() % 7);
            for (unsigned i = 0; i < 3; ++i)
                if (periods & (1u << i)) summary->AddPeriod(TimeSpan(minutes[i], Unit::Minutes));
            Select(*summary);
            Send(new MonitorSummaryRequestMessage(summary, false, true));
            break;
        }
        }
    }
    // Known and unknown identifiers alike.
    void CancelRandom() {
        const Pool kind = Pool(rng() % Pool::PoolCount);
        const void* id = &identifiers[std::size_t(kind)][rng() % (kIdentifiersPerKind + 2)];
        ++cancels;
        switch (kind) {
        case Pool::Alarm:
            return Send(new MonitorAlarmCancelMessage(id, false, true));
        case Pool::Trend:
            return Send(new MonitorTrendCancelMessage(id, false, true));
        case Pool::Conversation:
            return Send(new MonitorConversationCancelMessage(id, false, true));
        default:
            return Send(new MonitorSummaryCancelMessage(id, false, true));
        }
    }
    void ResetRandom() {
        auto* reset = new MonitorControlResetMessage(true, true);
        // Replaces the flags set by the constructor with a value from 1 to 11, so at least one bit
        // is on and bits 4 and 8 are never on together.
        reset->SetFlags(int32_t(1 + rng() % 11));
        if (rng() % 2) reset->AddAdapter(uint16_t(rng() % 2));
        ++resets;
        Send(reset);
    }

    EngineTestClock clock;
    // Outlive the engine state, whose pools may still refer to them at its end.
    std::array<std::array<char, kIdentifiersPerKind + 2>, Pool::PoolCount> identifiers{};
    // Members are destroyed in reverse order: the monitor goes before the app it was given, the
    // app before the engine, and the clock last. Moving a declaration changes this.
    ScopedEngineGlobals engine;
    CountingApp app;
    ReplayAdapters* adapters = nullptr;
    AnsweringHistory* history = nullptr;
    std::unique_ptr<Monitor> monitor;
    std::mt19937_64 rng;
    std::uint64_t installs = 0, cancels = 0, resets = 0, restarts = 0;
};

TEST_F(MonitorSoakTest, EveryAnswerArrivesAndNothingIsLeftWaitingOrAliveOverLongInjectedTime) {
    const std::uint64_t seed = Setting("VQ_SOAK_SEED", kDefaultSeed);
    const int minutes = int(Setting("VQ_SOAK_MINUTES", kDefaultMinutes));
    std::printf("soak: seed %llu, %d injected minutes\n", static_cast<unsigned long long>(seed), minutes);
    rng.seed(seed);
    const auto started = std::chrono::steady_clock::now();

    Send(new MonitorControlStartMessage(true, true));
    // Waits until the start is handled, so that traffic does not overtake it. The pump then takes
    // the answer, from which the app keeps the ring geometry.
    OnMonitor([] {});
    app.PumpPending();

    for (int tick = 1; tick <= minutes * kTicksPerMinute; ++tick) {
        // Nine passes in ten feed 0 to 19 frames to one of the two adapters.
        if (rng() % 10 != 0) Feed(int(rng() % 2), int(rng() % 20));
        // One roll picks at most one action: 0 to 59 installs, 60 to 89 cancels, 90 to 119 answers
        // a request, 120 to 125 resets, 126 and 127 restart, and the rest do nothing. Over 7200
        // passes that is about 432 installs, 216 cancels, 216 answers, 43 resets and 14 restarts.
        const unsigned roll = unsigned(rng() % 1000);
        if (roll < 60)
            InstallRandom();
        else if (roll < 90)
            CancelRandom();
        else if (roll < 120)
            AnswerRequest(Answer(rng() % std::uintptr_t(Answer::Count)), std::size_t(rng()));
        else if (roll < 126)
            ResetRandom();
        else if (roll < 128) {
            ++restarts;
            Send(new MonitorControlRestartMessage(true, true));
        }
        Tick();
        // Between these pumps answers can stay queued, which gives a restart something in flight
        // to drop. 120 is not a multiple of 16, so CheckQuiet pumps for itself.
        if (tick % 16 == 0) app.PumpPending();
        if (tick % kTicksPerMinute == 0) {
            CheckQuiet(("minute " + std::to_string(tick / kTicksPerMinute)).c_str());
            // Stops at the first bad minute, which keeps the failure close to its cause.
            if (HasFailure()) break;
        }
    }

    // Late answers for whatever still waits: every request is answered or was dropped by a restart.
    while (history->GetPending() != 0)
        AnswerRequest(Answer(rng() % std::uintptr_t(Answer::Count)), std::size_t(rng()));
    // The last answers may still be queued to the monitor; CheckQuiet waits for them before the
    // final checks.
    Tick();
    CheckQuiet("end");
    // The map and the pools are read on the monitor thread, which works with them, and not from
    // here.
    OnMonitor([&] {
        EXPECT_EQ(monitor->GetHistoryMap().GetOutstandingCount(), 0u);
        EXPECT_EQ(monitor->GetStartupSummary(), nullptr);
        MonitorActionPools& pools = TheMonitorGlobals().m_Pools;
        for (int kind = 0; kind < Pool::PoolCount; ++kind) {
            MonitorActionPool& pool = pools.Get(Pool(kind));
            auto position = pool.Begin();
            // GetNext moves the position on and returns null after the last action.
            while (MonitorAction* action = pool.GetNext(position))
                EXPECT_EQ(action->GetHistoryMap(), nullptr) << "an action still waits for history";
        }
    });
    EXPECT_EQ(history->GetPending(), 0u);
    std::uint64_t answered = 0;
    for (const auto& count : history->answers)
        answered += count;
    // Requests refused on receipt are counted apart and do not enter this sum. AnswerOne counts
    // nothing when no request is pending, so each one taken adds exactly 1.
    EXPECT_EQ(answered, history->requests.load()) << "every request the history thread took was answered";
    // Every restart told the history thread, after the restart dropped what was in flight.
    EXPECT_EQ(history->restarts.load(), restarts);

    // These two sums serve the report only; the matching of sent and received was checked by
    // CheckQuiet.
    std::uint64_t sent = 0, dropped = 0;
    for (int kind = 0; kind < Pool::PoolCount; ++kind)
        for (int what = 0; what < 2; ++what) {
            sent += SentReplies()[std::size_t(kind)][std::size_t(what)];
            dropped += app.droppedOnReceipt[kReplyIds[kind][what]];
        }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Printed before the monitor is stopped, because adapters and history are borrowed pointers
    // that may not outlive it. The last four numbers follow the order of Answer.
    std::printf(
        "soak: %d minutes in %.1f s; %llu frames; %llu installs, %llu cancels, %llu resets, %llu restarts;"
        " %llu answers sent and received, %llu of them dropped on receipt by a restart;"
        " history: %llu requests (%llu dropped), %llu checkpoints (%llu dropped), answers %llu data,"
        " %llu empty, %llu failed, %llu bare\n",
        minutes, wall, static_cast<unsigned long long>(adapters->GetDelivered()),
        static_cast<unsigned long long>(installs), static_cast<unsigned long long>(cancels),
        static_cast<unsigned long long>(resets), static_cast<unsigned long long>(restarts),
        static_cast<unsigned long long>(sent), static_cast<unsigned long long>(dropped),
        static_cast<unsigned long long>(history->requests.load()),
        static_cast<unsigned long long>(history->requestsDropped.load()),
        static_cast<unsigned long long>(history->checkpoints.load()),
        static_cast<unsigned long long>(history->checkpointsDropped.load()),
        static_cast<unsigned long long>(history->answers[0].load()),
        static_cast<unsigned long long>(history->answers[1].load()),
        static_cast<unsigned long long>(history->answers[2].load()),
        static_cast<unsigned long long>(history->answers[3].load()));

    // What is still alive once the threads stopped was refused on receipt and goes with the pool.
    StopWorkerThread(monitor);
    app.PumpPending();
    std::istringstream alive(engine.Get().m_MessagePool.Describe());
    for (std::string line; std::getline(alive, line);) {
        // Only lines naming a state describe a message; the others are skipped.
        if (line.find("STATE_") == std::string::npos) continue;
        EXPECT_NE(line.find("STATE_POOL_DTOR"), std::string::npos) << line;
    }
}

} // namespace
} // namespace vq
