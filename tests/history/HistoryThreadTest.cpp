/*
 * Drives a running history thread through its messages, with the test thread in the monitor's
 * place. HistoryRig starts the thread and posts checkpoints, requests and control messages to it;
 * what the thread sends back reaches MonitorSide only while the test thread pumps its queue, which
 * is why the waits go through PumpUntil. Messages are handled behind one another, so the reply to
 * a later request also tells that the earlier messages are done. The last test checks the stored
 * file across two processes by running this program a second time as the writer.
 */
#include "history/History.h"
#include "history/HistoryDB_Create.h"
#include "history/HistoryThreadMessages.h"
#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryDataSet.h"
#include "monitor/HistoryMessages.h"
#include "monitor/MonitorGlobals.h"
#include "runtime/MessageIds.h"
#include "tests/history/HistoryFixtures.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vq::history {
namespace {

using namespace vq::history::test;

// The monitor's side of the exchange: keeps the install and the replies it is sent.
class MonitorSide : public ReportingApp {
public:
    // These pointers are not owned; the service belongs to the rig.
    std::vector<HistoryService*> installs;
    // Replies are owned here and never removed, so a raw pointer handed to a test stays valid
    // until the rig goes.
    std::vector<std::unique_ptr<DatabaseReply>> replies;

protected:
    void OnThreadMessage(std::uint32_t id, ThreadMessage* message) override {
        if (id == WM_Checkpoint_Install) {
            // The handler leaves the message alone if Receive returns false. Otherwise it takes
            // what it needs first and calls Complete last, because a true result makes this side
            // the one that deletes the message.
            if (!message->Receive()) return;
            installs.push_back(static_cast<HistoryCheckpointRequestMessage*>(message)->GetHistory());
            if (message->Complete()) delete message;
            return;
        }
        if (id == WM_Database_Reply) {
            if (!message->Receive()) return;
            // The reply is moved out before Complete, since the message may be deleted right
            // after.
            replies.push_back(static_cast<HistoryDatabaseReplyMessage*>(message)->TakeReply());
            if (message->Complete()) delete message;
            return;
        }
        ReportingApp::OnThreadMessage(id, message);
    }
};

// Pumps the test thread's queue until the condition holds (or ten seconds pass).
template <typename Condition> bool PumpUntil(MonitorSide& side, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that came true during the last pump
    // still counts, and one that already holds returns without pumping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        side.PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// How many descriptors of this process are open on the file.
int OpenDescriptors(const std::string& path) {
    int count = 0;
    // The links in /proc/self/fd hold resolved absolute paths, so the path is resolved too before
    // the two are compared.
    const std::string target = std::filesystem::weakly_canonical(path).string();
    for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The history thread may close a descriptor while the directory is being walked. With an
        // error code the failed read gives an empty path, which matches nothing, instead of an
        // exception.
        if (std::filesystem::read_symlink(link.path(), error).string() == target) ++count;
    }
    return count;
}

// A fresh engine, the monitor's side on the calling thread and a history thread to talk to.
class HistoryRig {
public:
    HistoryRig()
        : m_Engine(std::make_unique<ScopedEngineGlobals>()), m_Side(std::make_unique<MonitorSide>()) {
        m_Side->Register();
    }
    ~HistoryRig() {
        // The order matters: first the thread stops, then the messages it had already sent are
        // taken, and only then do the receiver and the engine globals under them go. A test may
        // have stopped the thread itself, in which case m_History is already null here.
        StopHistoryThread(m_History);
        m_Side->PumpPending();
        m_Side.reset();
        m_Engine.reset();
    }

    // Starts the thread on a path and waits for its install.
    bool Start(const std::string& path, int32_t flags = 25) {
        // The default flags of 25 include OPEN_CREATE, so a path with no file yet gets a new one.
        m_History = MakeHistory(path, flags);
        if (!StartHistoryThread(m_History)) return false;
        // installs is never emptied, so this wait tells something only for the first start of a
        // rig.
        return PumpUntil(*m_Side, [&] { return !m_Side->installs.empty(); });
    }

    template <typename M, typename... Args> bool Post(Args&&... args) {
        // Once Send succeeds the message belongs to the receiving side and must not be touched
        // here. A refused message stays with the sender, which has to delete it.
        auto* message = new M(std::forward<Args>(args)...);
        if (message->Send(m_History.get())) return true;
        delete message;
        return false;
    }

    bool Request(std::uintptr_t identifier, const std::string& name, const Timestamp& from,
                 const Timestamp& to) {
        auto request = std::make_unique<DatabaseRequest>();
        request->m_Identifier = identifier;
        // An empty name asks for the default database, the one the thread was started on.
        request->m_DatabaseName = name;
        request->m_Kind = 2;
        request->m_From = from;
        request->m_To = to;
        return Post<HistoryDatabaseRequestMessage>(std::move(request), false, true);
    }

    DatabaseReply* WaitForReply(size_t count) {
        // count is the number of replies since the rig was made, not since the last wait: 1 is the
        // first reply, and a test's third request waits for 3. A timeout gives null.
        if (!PumpUntil(*m_Side, [&] { return m_Side->replies.size() >= count; })) return nullptr;
        return m_Side->replies[count - 1].get();
    }

    bool PostCheckpoint(CheckpointBuilder& builder, const Timestamp& end) {
        // source ends with this call while the message goes on to another thread, so it is the
        // snapshot that travels.
        CheckpointSource source = builder.At(end);
        // Frozen, as the monitor sends it: the history thread builds the model.
        auto checkpoint = std::make_unique<DatabaseCheckpoint>(
            std::uintptr_t(m_History.get()),
            std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()), end,
            source.m_Length);
        return Post<HistoryCheckpointUpdateMessage>(std::move(checkpoint), false, true);
    }

    std::unique_ptr<ScopedEngineGlobals> m_Engine;
    std::unique_ptr<MonitorSide> m_Side;
    std::unique_ptr<HistoryService> m_History;
};

class HistoryThreadTest : public ::testing::Test {
protected:
    HistoryRig m_Rig;
    vq::test::TempDir m_Dir;
};

TEST(HistoryFlagsTest, HistoryFlagsBecomeOpenFlags) {
    // 25 is the default of HistoryRig::Start and gives all four flags. 5 lacks writing, and 0
    // reads and writes but does not create.
    EXPECT_EQ(History::OpenFlagsFor(25), OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE);
    EXPECT_EQ(History::OpenFlagsFor(5), OPEN_READ | OPEN_CREATE);
    EXPECT_EQ(History::OpenFlagsFor(0), OPEN_READ | OPEN_WRITE);
}

TEST_F(HistoryThreadTest, ControlMessagesAreTakenAndRestartReopensOnlyTheDefault) {
    const std::string path = m_Dir.File("default.db");
    const std::string other = m_Dir.File("other.db");
    // A request does not create the database it names, so this one has to exist beforehand.
    ASSERT_TRUE(DatabaseCreate(other, true));
    ASSERT_TRUE(m_Rig.Start(path));
    ASSERT_EQ(m_Rig.m_Side->installs.size(), 1u);
    EXPECT_EQ(m_Rig.m_Side->installs[0], m_Rig.m_History.get());
    EXPECT_TRUE(std::filesystem::exists(path));

    // The pause is lifted again before the request goes out. Control messages send no reply; the
    // answer to request 7, queued behind them, shows that they have been taken.
    ASSERT_TRUE(m_Rig.Post<HistoryControlPauseMessage>(false, true));
    ASSERT_TRUE(m_Rig.Post<HistoryControlUnpauseMessage>(false, true));
    ASSERT_TRUE(m_Rig.Post<HistoryControlResetMessage>(false, true));
    ASSERT_TRUE(m_Rig.Post<HistoryDatabaseCancelMessage>(nullptr, false, true));
    ASSERT_TRUE(m_Rig.Request(7, other, NULL_TIME, NULL_TIME));
    DatabaseReply* reply = m_Rig.WaitForReply(1);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetIdentifier(), 7u);
    EXPECT_FALSE(reply->IsFailed());
    // A database opened for a request stays open after its reply, which gives the restart below
    // something to close.
    EXPECT_GT(OpenDescriptors(other), 0);
    // Everything sent so far has been taken and deleted: only the reply's set is still around.
    EXPECT_EQ(Engine().m_MessagePool.GetSize(), 0u);

    ASSERT_TRUE(m_Rig.Post<HistoryControlRestartMessage>(false, true));
    // The restart sends no reply either. Waiting for this request makes sure it has finished
    // before the descriptors are counted.
    ASSERT_TRUE(m_Rig.Request(8, std::string(), NULL_TIME, NULL_TIME));
    ASSERT_NE(m_Rig.WaitForReply(2), nullptr);
    EXPECT_EQ(OpenDescriptors(other), 0);
    EXPECT_GT(OpenDescriptors(path), 0);
    EXPECT_TRUE(m_Rig.m_Side->reports.empty());
}

TEST_F(HistoryThreadTest, AnUnopenableDefaultEndsTheThreadAndLaterSendsAreRefused) {
    m_Rig.m_History = MakeHistory(m_Dir.File("missing-folder/h.db"), 25);
    ASSERT_TRUE(StartHistoryThread(m_Rig.m_History));
    // The folder does not exist, so the file cannot be created. The failure shows as two reports
    // and no install.
    ASSERT_TRUE(PumpUntil(*m_Rig.m_Side, [&] { return m_Rig.m_Side->reports.size() >= 2; }));
    EXPECT_TRUE(m_Rig.m_Side->installs.empty());
    // The send below has to meet a thread that has ended; without the join it could still be on
    // its way out.
    m_Rig.m_History->Join();
    auto* late = new HistoryControlPauseMessage(false, true);
    EXPECT_FALSE(late->Send(m_Rig.m_History.get()));
    delete late;
}

TEST_F(HistoryThreadTest, EveryRequestIsAnsweredFailuresAsFailedRepliesWithAReport) {
    const std::string path = m_Dir.File("h.db");
    ASSERT_TRUE(m_Rig.Start(path));
    ASSERT_TRUE(m_Rig.Request(10, std::string(), NULL_TIME, NULL_TIME));
    DatabaseReply* empty = m_Rig.WaitForReply(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsFailed());
    ASSERT_NE(empty->GetDataSet()->GetRing(), nullptr);
    // A database without intervals still answers a ring of two slots, as Query does, and does not
    // count as failed.
    EXPECT_EQ(empty->GetDataSet()->GetRing()->GetCount(), 2);
    EXPECT_TRUE(m_Rig.m_Side->reports.empty());

    ASSERT_TRUE(m_Rig.Request(11, m_Dir.File("nothing-here.db"), NULL_TIME, NULL_TIME));
    DatabaseReply* missing = m_Rig.WaitForReply(2);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetIdentifier(), 11u);
    EXPECT_TRUE(missing->IsFailed());
    ASSERT_NE(missing->GetDataSet(), nullptr);
    // A failed reply still carries a data set, but one without a ring, so a caller has to test
    // GetRing before using it.
    EXPECT_EQ(missing->GetDataSet()->GetRing(), nullptr);
    // Nothing is pumped after the wait, so the report must have come in no later than the reply.
    EXPECT_EQ(m_Rig.m_Side->reports.size(), 1u);

    TwoHostCheckpoint checkpoint;
    ASSERT_TRUE(m_Rig.PostCheckpoint(checkpoint, Utc(2026, 3, 3, 10, 5)));
    ASSERT_TRUE(m_Rig.Request(12, std::string(), NULL_TIME, NULL_TIME));
    // The checkpoint is in the file once this reply is here. Only then does the test thread add
    // its own row, whose time index 77 has no interval, to make the next query fail.
    ASSERT_NE(m_Rig.WaitForReply(3), nullptr);
    db::Database::Open(path)->Execute("INSERT INTO Data VALUES (9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77)");
    ASSERT_TRUE(m_Rig.Request(13, std::string(), NULL_TIME, NULL_TIME));
    DatabaseReply* broken = m_Rig.WaitForReply(4);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetIdentifier(), 13u);
    EXPECT_TRUE(broken->IsFailed());
    EXPECT_EQ(m_Rig.m_Side->reports.size(), 2u);
}

// Once the writing is given up the thread reads no checkpoint more: the file keeps what it stored
// before, and the backlog names what it lacks from when on.
TEST_F(HistoryThreadTest, CheckpointsAfterTheWritingIsGivenUpStayUnwrittenAndTheBacklogSaysWhich) {
    const std::string path = m_Dir.File("h.db");
    ASSERT_TRUE(m_Rig.Start(path));
    HistoryBacklog& backlog = TheMonitorGlobals().m_HistoryBacklog;
    TwoHostCheckpoint checkpoint;
    // As the monitor sends them: each recorded before its message goes.
    const auto send = [&](int minute) {
        // The 2 is the number of conversations in the checkpoint. The backlog learns it here,
        // before the thread can report the interval as handled.
        backlog.Sent({Utc(2026, 3, 3, 10, minute - 5), Utc(2026, 3, 3, 10, minute), 2});
        return m_Rig.PostCheckpoint(checkpoint, Utc(2026, 3, 3, 10, minute));
    };
    const auto handled = [&] { return backlog.Read().intervals == 0; };
    ASSERT_TRUE(send(5));
    // The first checkpoint has to be written before the writing is given up; otherwise it could be
    // left out as well and the counts below would not hold.
    ASSERT_TRUE(PumpUntil(*m_Rig.m_Side, handled));
    EXPECT_EQ(backlog.Read().unwrittenIntervals, 0u);

    backlog.Abandon();
    ASSERT_TRUE(send(10));
    ASSERT_TRUE(send(15));
    ASSERT_TRUE(PumpUntil(*m_Rig.m_Side, handled));
    const HistoryBacklog::State state = backlog.Read();
    // Two checkpoints of 2 conversations each were left out, hence 4. The time is the start of the
    // first of them, 10:05 for the interval that ends at 10:10.
    EXPECT_EQ(state.unwrittenIntervals, 2u);
    EXPECT_EQ(state.unwrittenConversations, 4u);
    EXPECT_EQ(state.unwrittenFrom, Utc(2026, 3, 3, 10, 5));
    EXPECT_NE(HistoryBacklog::DescribeUnwritten(state, path).find("4 conversations in 2 intervals"), std::string::npos);
    // The thread is stopped before the file is read, so the counts are final: one interval and its
    // two conversations from the checkpoint of 10:05.
    StopHistoryThread(m_Rig.m_History);
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM TimeLine"), 1);
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Data"), 2);
}

TEST_F(HistoryThreadTest, StopFreesWhatIsStillQueued) {
    ASSERT_TRUE(m_Rig.Start(m_Dir.File("h.db")));
    TwoHostCheckpoint checkpoint;
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(m_Rig.PostCheckpoint(checkpoint, Utc(2026, 3, 3, 10, 5 * i)));
    ASSERT_TRUE(m_Rig.Request(1, std::string(), NULL_TIME, NULL_TIME));
    StopHistoryThread(m_Rig.m_History);
    EXPECT_EQ(m_Rig.m_History, nullptr);
}

// Writer and reader run in different processes and share nothing but the file, so both take the
// interval count and the base time from here.
constexpr int kIntervals = 6;
const Timestamp kBase = Utc(2026, 3, 3, 10, 0);

// The writing process of the test below, which starts it: the history thread on a missing path,
// checkpoints and a log mark through the thread messages, then the stop.
TEST(HistoryWriterProcess, WritesThroughTheHistoryThread) {
    // The variable is both the switch and the path. In an ordinary run it is not set and the test
    // skips itself.
    const char* path = std::getenv("VQ_HISTORY_WRITER");
    if (path == nullptr) GTEST_SKIP() << "runs as the writer of TheHistoryReadsBackInAnotherProcess";
    HistoryRig writer;
    ASSERT_TRUE(writer.Start(path));
    TwoHostCheckpoint checkpoint;
    for (int i = 1; i <= kIntervals; ++i) {
        checkpoint.Clear();
        checkpoint.Count(checkpoint.ab, 100 * i, i);
        checkpoint.Count(checkpoint.ba, 10 * i, 1);
        ASSERT_TRUE(writer.PostCheckpoint(checkpoint, kBase + Minutes(5 * i)));
    }
    // The mark at 10:07 lies between two intervals. It adds a row to TimeLine but must not show up
    // as a slot when the history is read.
    ASSERT_TRUE(writer.Post<HistoryDatabaseLogMessage>(kBase + Minutes(7), "mark", false, true));
    // No reply is awaited here, so the 7 rows the reader counts depend on the stop letting the
    // queued messages be written first.
    StopHistoryThread(writer.m_History);
}

// Runs this test program again as the writer and answers its exit status.
int RunWriter(const std::string& path) {
    std::vector<std::string> environment{"VQ_HISTORY_WRITER=" + path};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    // The pointers are taken only once environment is complete, because a growing vector moves its
    // strings. posix_spawn needs the null at the end.
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // Without the filter the child would run every test, the one that starts a writer included,
    // and so start further children.
    std::string filter = "--gtest_filter=HistoryWriterProcess.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // -1 stands for a child that could not be started or was ended by a signal; otherwise 0 means
    // that its tests passed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One process writes, another reads: the history survives the first one's end.
TEST_F(HistoryThreadTest, TheHistoryReadsBackInAnotherProcess) {
    const std::string path = m_Dir.File("shared.db");
    const Timestamp base = kBase;
    ASSERT_EQ(RunWriter(path), 0);
    // A skipped writer would also exit with 0, so the rows are counted: 6 intervals and the log
    // mark make 7.
    ASSERT_EQ(Scalar(path, "SELECT count(*) FROM TimeLine"), kIntervals + 1);

    ASSERT_TRUE(m_Rig.Start(path));
    ASSERT_TRUE(m_Rig.Request(1, std::string(), NULL_TIME, NULL_TIME));
    ASSERT_TRUE(m_Rig.Request(2, std::string(), base + Minutes(10), base + Minutes(20)));
    DatabaseReply* all = m_Rig.WaitForReply(1);
    DatabaseReply* middle = m_Rig.WaitForReply(2);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_FALSE(all->IsFailed());

    // Sums the octets of one application in one direction; forward means that the source is
    // 10.0.0.1.
    auto octetsOf = [](const DataRoot& root, uint16_t application, bool forward) {
        int64_t octets = 0;
        size_t position = 0;
        while (Conversation* c = root.GetTraffic()->GetConversations()->GetNextConversation(position)) {
            const Tuple* tuple = c->GetTuple();
            const bool isForward = tuple->GetSource()->GetIp().GetText() == "10.0.0.1";
            if (tuple->GetField(FieldApplication) == application && isForward == forward)
                octets += c->GetTraffic().Get(TrafficData::Octets);
        }
        return octets;
    };
    HistoryBuffer* ring = all->GetDataSet()->GetRing();
    ASSERT_EQ(ring->GetCount(), kIntervals);
    for (int i = 0; i < kIntervals; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ring->GetSlot(i)->GetTime(), base + Minutes(5 * (i + 1)));
        EXPECT_EQ(octetsOf(*ring->GetSlot(i), 80, true), 100 * (i + 1));
        EXPECT_EQ(octetsOf(*ring->GetSlot(i), 80, false), 10 * (i + 1));
    }
    // 1 + 2 + ... + 6 is 21, so the totals are 2100 octets forward and 210 back.
    EXPECT_EQ(octetsOf(all->GetDataSet()->GetTotal(), 80, true), 100 * 21);
    EXPECT_EQ(octetsOf(all->GetDataSet()->GetTotal(), 80, false), 10 * 21);

    HistoryBuffer* part = middle->GetDataSet()->GetRing();
    // Minutes 10, 15 and 20 are in the range, both ends included. They are slots 1 to 3 of the
    // whole ring, hence the shift by one.
    ASSERT_EQ(part->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(part->GetSlot(i)->GetTime(), ring->GetSlot(i + 1)->GetTime());
        EXPECT_EQ(octetsOf(*part->GetSlot(i), 80, true), octetsOf(*ring->GetSlot(i + 1), 80, true));
    }

    // Hosts, addresses, names and interfaces come back with the tuples.
    Environment* model = all->GetEnvironment();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTuplePool().GetCount(), 2);
    EXPECT_EQ(model->GetHostTable().GetCount(), 2);
    bool named = false;
    // One host with the name is enough; the order of the hosts in the table does not matter.
    for (HostAddress* host : model->GetHostTable().GetHosts())
        named |= host->GetIp().GetNameAt(0) == "alpha";
    EXPECT_TRUE(named);
    ASSERT_EQ(model->GetInterfaceTable().GetCount(), 1);
    EXPECT_EQ(model->GetInterfaceTable().GetAt(0)->GetName(), "eth0");
}

} // namespace
} // namespace vq::history
