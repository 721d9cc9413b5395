/*
 * Makes, starts and stops the history thread. The constructor publishes the object in the
 * monitor's globals before any thread runs, and stopping joins the thread before the object is
 * unregistered and deleted.
 */
#include "monitor/HistoryService.h"

#include "monitor/MonitorGlobals.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"

namespace vq {

HistoryService::HistoryService(std::string databasePath, int32_t flags)
    : VQ_Thread("History"), m_DatabasePath(std::move(databasePath)), m_Flags(flags) {
    MonitorGlobals& globals = TheMonitorGlobals();
    globals.m_History = this;
    globals.SetHistoryDatabasePath(m_DatabasePath);
}

HistoryService::~HistoryService() {
    HistoryService* self = this;
    // Cleared only while it still names this object, so a history thread made later stays
    // published.
    TheMonitorGlobals().m_History.compare_exchange_strong(self, nullptr);
}

bool StartHistoryThread(std::unique_ptr<HistoryService>& history) {
    // Here the caller keeps the object; after a refusal by the pool it is deleted and the pointer
    // is null.
    if (!history->CreateThread()) return false;
    if (Engine().m_ThreadPool.Add(history.get())) return true;
    StopHistoryThread(history);
    return false;
}

void StopHistoryThread(std::unique_ptr<HistoryService>& history) {
    AskHistoryThreadToStop(history);
    JoinHistoryThread(history);
}

void AskHistoryThreadToStop(const std::unique_ptr<HistoryService>& history) {
    if (history) PostThreadMessage(history->GetThreadId(), WM_QUIT, 0, 0);
}

void JoinHistoryThread(std::unique_ptr<HistoryService>& history) {
    if (!history) return;
    history->Join();
    Engine().m_ThreadPool.Remove(history.get());
    history.reset();
}

} // namespace vq
