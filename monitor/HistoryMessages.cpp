/*
 * Implements the messages that pass between the monitor and the history thread, and the reply one
 * of them carries. Each constructor hands its message id and delivery flags to ThreadMessage;
 * owned contents are moved in, and are freed with their holder unless a Take method moves them
 * out.
 */
#include "monitor/HistoryMessages.h"

#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryDataSet.h"
#include "netmodel/Environment.h"
#include "runtime/MessageIds.h"

namespace vq {

// The failed flag stays false here, but the missing data set is enough for HistoryMap to serve the
// reply as empty.
DatabaseReply::DatabaseReply(std::uintptr_t identifier) : m_Identifier(identifier) {}

DatabaseReply::DatabaseReply(std::uintptr_t identifier, std::unique_ptr<HistoryDataSet> dataSet,
                             std::unique_ptr<Environment> environment)
    : m_Identifier(identifier), m_Environment(std::move(environment)), m_DataSet(std::move(dataSet)) {}

// Defined here because the header only declares the held classes, and unique_ptr needs the
// complete types to delete them.
DatabaseReply::~DatabaseReply() = default;

// Leaves null behind, so a second call gives nothing. Whoever takes the data must also keep the
// model alive for as long, since the conversations refer to its tuples.
std::unique_ptr<HistoryDataSet> DatabaseReply::TakeDataSet() {
    return std::move(m_DataSet);
}

std::unique_ptr<Environment> DatabaseReply::TakeEnvironment() {
    return std::move(m_Environment);
}

// Wants no answer and is deleted by the receiver; the history pointer is only borrowed.
HistoryCheckpointRequestMessage::HistoryCheckpointRequestMessage(HistoryService* history)
    : ThreadMessage(WM_Checkpoint_Install, false, true), m_History(history) {}

HistoryCheckpointUpdateMessage::HistoryCheckpointUpdateMessage(std::unique_ptr<DatabaseCheckpoint> checkpoint,
                                                               bool wantsAnswer, bool receiverDeletes)
    : ThreadMessage(WM_Checkpoint_Update, wantsAnswer, receiverDeletes), m_Checkpoint(std::move(checkpoint)) {
}

HistoryCheckpointUpdateMessage::~HistoryCheckpointUpdateMessage() = default;

std::unique_ptr<DatabaseCheckpoint> HistoryCheckpointUpdateMessage::TakeCheckpoint() {
    return std::move(m_Checkpoint);
}

HistoryControlRestartMessage::HistoryControlRestartMessage(bool wantsAnswer, bool receiverDeletes)
    : ThreadMessage(WM_History_Restart, wantsAnswer, receiverDeletes) {}

HistoryDatabaseRequestMessage::HistoryDatabaseRequestMessage(std::unique_ptr<DatabaseRequest> request,
                                                             bool wantsAnswer, bool receiverDeletes)
    : ThreadMessage(WM_Database_Request, wantsAnswer, receiverDeletes), m_Request(std::move(request)) {}

HistoryDatabaseReplyMessage::HistoryDatabaseReplyMessage(std::unique_ptr<DatabaseReply> reply,
                                                         bool wantsAnswer, bool receiverDeletes)
    : ThreadMessage(WM_Database_Reply, wantsAnswer, receiverDeletes), m_Reply(std::move(reply)) {}

HistoryDatabaseReplyMessage::~HistoryDatabaseReplyMessage() = default;

} // namespace vq
