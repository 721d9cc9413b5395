#include "history/History.h"

#include "history/HistoryThreadMessages.h"
#include "history/HistoryTrafficStore.h"
#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryDataSet.h"
#include "monitor/HistoryMessages.h"
#include "monitor/MonitorGlobals.h"
#include "platform/sys/Heap.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <new>

namespace vq::history {
namespace {

void Report(const char* method, const std::string& text) {
    PostNotification(2, 0, text.c_str(), "History", method, nullptr, nullptr, -1);
}

TrafficStoreFactory ConversationStores() {
    return [](int32_t kind) { return std::make_unique<HistoryTrafficStore>(kind); };
}

} // namespace

History::History(std::string databasePath, int32_t flags)
    : HistoryService(std::move(databasePath), flags), m_Creator(CurrentThreadId()) {
    m_Databases.SetDefaultName(GetDatabasePath());
}

History::~History() = default;

int History::OpenFlagsFor(int32_t flags) {
    int open = (flags & HISTORY_CREATE) != 0 ? OPEN_READ | OPEN_CREATE : OPEN_READ;
    if ((flags & HISTORY_READONLY) == 0) open |= OPEN_WRITE;
    if ((flags & HISTORY_LOAD_MASK) != 0) open |= OPEN_LOAD;
    return open;
}

bool History::OpenDefaultDatabase() {
    return m_Databases.Open(std::string(), OpenFlagsFor(GetFlags())) != nullptr;
}

bool History::CloseAllDatabases() {
    return m_Databases.CloseAll();
}

bool History::ReopenDatabases() {
    return CloseAllDatabases() && OpenDefaultDatabase();
}

bool History::InitInstance() {
    // Every checkpoint is thawed into a model of its own, tens of thousands of small objects made
    // and freed again: on large pages they fault far fewer pages in.
    AdviseLargePagesForThreadHeap();
    try {
        CreateWindowAndTimers();
        m_TickTimer->Enable();
        m_TickTimer->SetDefaultPeriod(TimeSpan(10, Unit::Seconds));
        m_TickTimer->Start(TimeSpan());
        // Enabled for the memory guard's use; nothing here starts it.
        m_MemoryTimer->Enable();
        if (!OpenDefaultDatabase()) {
            const std::string& reason = m_Databases.GetLastOpenError();
            PostNotification(kUnusableSeverity, 0,
                             ((reason.empty() ? GetDatabasePath() + ": cannot be opened" : reason) +
                              "; nothing is recorded")
                                 .c_str(),
                             "History", "InitInstance", nullptr, nullptr, -1);
            DeclineQueued();
            return false;
        }
        auto* install = new HistoryCheckpointRequestMessage(this);
        if (!install->SendToThread(m_Creator)) delete install;
    } catch (const std::bad_alloc&) {
        Report("InitInstance", "out of memory: the history thread ends");
        return false;
    }
    return HistoryService::InitInstance();
}

// Whoever sent a message before the thread gave up would wait for its answer for ever: the queue
// is closed first, so that a later send fails at once, and what it held is answered unhandled.
void History::DeclineQueued() {
    for (const QueueEntry& entry : MessageQueue::Current().CloseAndTake()) {
        if (!IsHistoryMessage(entry.message)) continue;
        if (entry.message == WM_Checkpoint_Update) TheMonitorGlobals().m_HistoryBacklog.Ended(false);
        auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
        if (message != nullptr && message->Receive() && message->Complete()) delete message;
    }
}

int History::ExitInstance() {
    CloseAllDatabases();
    return HistoryService::ExitInstance();
}

// A low memory level never pauses anything here, so both only do what the base does.
bool History::CompactHeap() {
    HistoryService::CompactHeap();
    return true;
}

bool History::ResetMemoryLevel() {
    HistoryService::ResetMemoryLevel();
    return true;
}

bool History::IsHistoryMessage(std::uint32_t id) {
    switch (id) {
    case WM_History_Start:
    case WM_History_Stop:
    case WM_History_Pause:
    case WM_History_Unpause:
    case WM_History_Reset:
    case WM_History_Restart:
    case WM_Checkpoint_Update:
    case WM_Database_Request:
    case WM_Database_Cancel:
    case WM_Database_Log:
        return true;
    default:
        return false;
    }
}

void History::OnThreadMessage(const QueueEntry& entry) {
    if (!IsHistoryMessage(entry.message)) return;
    auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
    if (message == nullptr || !message->Receive()) return;
    try {
        Handle(entry.message, *message);
    } catch (const std::bad_alloc&) {
        ExceptionHandler(std::current_exception());
    }
    if (message->Complete()) delete message;
}

void History::Handle(std::uint32_t id, ThreadMessage& message) {
    switch (id) {
    case WM_History_Start:
        OpenDefaultDatabase();
        break;
    case WM_History_Stop:
        CloseAllDatabases();
        break;
    case WM_History_Restart:
        ReopenDatabases();
        break;
    case WM_Checkpoint_Update:
        if (auto* update = dynamic_cast<HistoryCheckpointUpdateMessage*>(&message)) Write(*update);
        break;
    case WM_Database_Request:
        if (auto* request = dynamic_cast<HistoryDatabaseRequestMessage*>(&message)) {
            if (request->GetRequest() != nullptr) Answer(message, *request->GetRequest());
        }
        break;
    case WM_Database_Log:
        if (auto* mark = dynamic_cast<HistoryDatabaseLogMessage*>(&message))
            m_Databases.WriteLogMark(mark->GetTime(), std::string());
        break;
    default:
        break;
    }
}

void History::Write(HistoryCheckpointUpdateMessage& update) {
    HistoryBacklog& backlog = TheMonitorGlobals().m_HistoryBacklog;
    bool stored = false;
    try {
        stored = Store(update, backlog);
    } catch (...) {
        backlog.Ended(false);
        throw;
    }
    backlog.Ended(stored);
}

// Once the writing is given up, a checkpoint is not even read: the history keeps the intervals
// before the first one given up, and none after that gap.
bool History::Store(HistoryCheckpointUpdateMessage& update, HistoryBacklog& backlog) {
    DatabaseCheckpoint* checkpoint = update.GetCheckpoint();
    if (checkpoint == nullptr || backlog.IsAbandoned()) return false;
    backlog.BeginStep(HistoryBacklog::Step::Reading, 0);
    // Written, never read again: its conversations need no objects of their own.
    m_Disposer.Dispose(checkpoint->ThawForWriting());
    // The conversations stay here, so that the model goes as soon as the write has read it: while
    // their rows are written, not while the next interval's model is built.
    const FrozenConversations conversations = checkpoint->TakeFrozenConversations();
    const std::string name = checkpoint->GetName();
    QueueEntry next;
    const bool followed = MessageQueue::Current().Peek(next, TargetFilter::Any(),
                                                       MessageRange{WM_Checkpoint_Update, WM_Checkpoint_Update}, PeekKeep);
    const bool stored = m_Databases.WriteCheckpoint(
        name, {checkpoint->GetEndTime(), checkpoint->GetLength(), checkpoint->GetEnvironment(),
               checkpoint->GetTraffic(), &conversations,
               [this, &update] { m_Disposer.Dispose(update.TakeCheckpoint()); }, &backlog, followed});
    // Still here when the write failed before it had read the model.
    m_Disposer.Dispose(update.TakeCheckpoint());
    return stored;
}

void History::Answer(ThreadMessage& message, const DatabaseRequest& request) {
    std::unique_ptr<DatabaseReply> reply;
    try {
        reply = BuildReply(request);
    } catch (const std::bad_alloc&) {
        Report("Answer", "out of memory answering a history request");
    }
    if (!reply) {
        // Whoever waits for this answer stops waiting: a failed reply serves as an empty one.
        reply = std::make_unique<DatabaseReply>(request.m_Identifier, std::make_unique<HistoryDataSet>(),
                                                std::make_unique<Environment>(uint8_t(0)));
        reply->SetFailed(true);
    }
    auto* answer = new HistoryDatabaseReplyMessage(std::move(reply), false, true);
    if (!answer->SendToThread(message.GetSender())) delete answer;
}

std::unique_ptr<DatabaseReply> History::BuildReply(const DatabaseRequest& request) {
    std::unique_ptr<HistoryQueryData> data =
        m_Databases.Query(request.m_DatabaseName, request.m_From, request.m_To);
    if (!data) return nullptr;
    auto fill = [&data](HistoryBuffer& ring) {
        int32_t set = 0;
        for (int32_t i = 0; i < ring.GetCount() && i < data->GetCount(); ++i) {
            ring.GetSlot(i)->SetTime(data->m_SlotTimes[size_t(i)]);
            set += data->m_SlotTimes[size_t(i)] != NULL_TIME;
        }
        return set;
    };
    auto dataSet =
        std::make_unique<HistoryDataSet>(request, data->m_Interval, data->m_FirstTime, data->m_LastTime,
                                         data->m_Start, data->m_End, fill, ConversationStores());
    HistoryBuffer& ring = *dataSet->GetRing();
    for (int32_t i = 0; i < ring.GetCount() && i < data->GetCount(); ++i)
        ring.GetSlot(i)->GetTraffic()->GetConversations()->CopyFrom(*data->m_Slots[size_t(i)]);
    dataSet->GetTotal().GetTraffic()->GetConversations()->CopyFrom(*data->m_Total);
    return std::make_unique<DatabaseReply>(request.m_Identifier, std::move(dataSet),
                                           std::move(data->m_Environment));
}

std::unique_ptr<HistoryService> MakeHistory(const std::string& path, int32_t flags) {
    return std::make_unique<History>(path, flags);
}

} // namespace vq::history
