#pragma once

#include "history/CheckpointDisposer.h"
#include "history/HistoryDatabaseMap.h"
#include "monitor/HistoryService.h"
#include "platform/thread/ThreadId.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vq {
class DatabaseReply;
class HistoryBacklog;
class HistoryCheckpointUpdateMessage;
struct DatabaseRequest;
class ThreadMessage;
} // namespace vq

namespace vq::history {

// Bits of the history flags the monitor passes (the program passes 25).
enum HistoryFlag : int32_t { HISTORY_CREATE = 1, HISTORY_READONLY = 4, HISTORY_LOAD_MASK = 0x38 };

// The thread that alone touches the history databases: it writes each checkpoint and log mark and
// answers each history request. It asks the thread that made it (the monitor) for checkpoints once
// its default database is open; when that cannot be opened it says why, answers what it was sent and
// ends at once.
class History : public HistoryService {
public:
    History(std::string databasePath, int32_t flags);
    ~History() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool CompactHeap() override;
    bool ResetMemoryLevel() override;

    // The open flags of the default database for the history flags.
    static int OpenFlagsFor(int32_t flags);
    bool OpenDefaultDatabase();
    bool CloseAllDatabases();
    bool ReopenDatabases();

    // The severity of the report of a database that cannot be used: one the user is shown.
    static constexpr int kUnusableSeverity = 4;

    // For tests, on the history thread only.
    HistoryDatabaseMap& GetDatabaseMap() { return m_Databases; }

protected:
    void OnThreadMessage(const QueueEntry& entry) override;

private:
    static bool IsHistoryMessage(std::uint32_t id);
    void DeclineQueued();
    void Handle(std::uint32_t id, ThreadMessage& message);
    // Writes the checkpoint and tells the backlog the write has ended, stored or not.
    void Write(HistoryCheckpointUpdateMessage& update);
    bool Store(HistoryCheckpointUpdateMessage& update, HistoryBacklog& backlog);
    void Answer(ThreadMessage& message, const DatabaseRequest& request);
    std::unique_ptr<DatabaseReply> BuildReply(const DatabaseRequest& request);

    HistoryDatabaseMap m_Databases;
    ThreadId m_Creator;
    CheckpointDisposer m_Disposer;
};

// The history thread the monitor makes for a database path and flags.
std::unique_ptr<HistoryService> MakeHistory(const std::string& path, int32_t flags);

} // namespace vq::history
