/*
 * Carries out, on the monitor thread, the messages posted to it. The dispatcher deals with the
 * plain signals first, then picks a handler by message id and runs it inside one shared
 * accept-and-complete wrapper. The handlers work on the adapter set, the live data set, the four
 * action pools and the live model; log messages and the restart notice travel on to the history
 * thread. Reset and restart both pause the adapters, call AfterStop, clear the data and only then
 * resume. Once m_CountingStopped is set, neither a start request nor a resume reaches the
 * adapters.
 */
#include "monitor/HistoryMessages.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorGlobals.h"
#include "runtime/EngineGlobals.h"
#include "runtime/GeneralThreadMessage.h"
#include "runtime/MessageIds.h"

#include <exception>
#include <memory>

namespace vq {
namespace {

// The live model's integrity check that a dump kind runs; 0 for none.
int ModelCheckOf(std::uintptr_t dumpKind) {
    switch (dumpKind) {
    case 3:
        return 1;
    case 4:
        return 3;
    case 6:
        return 5;
    // OnGeneralDump handles kinds 0, 1 and 2 itself, so this covers the rest: kind 5, for example,
    // gives 0 and the dump request ends without effect.
    default:
        return 0;
    }
}

// An option field: 0 clears the switch, 1 sets it, anything else leaves it alone.
void ApplyOption(std::atomic<uint8_t>& option, int32_t value) {
    if (value == 0 || value == 1) option = uint8_t(value);
}

MonitorActionPools& Pools() {
    return TheMonitorGlobals().m_Pools;
}

Environment& LiveEnvironment() {
    return *TheMonitorGlobals().m_Environment;
}

} // namespace

// The handler pattern for every message: accept, act, complete, delete when told. A message of
// another class under the id is accepted and completed without effect.
template <typename Message, typename Act>
void HandleMessage(VQ_Thread& thread, ThreadMessage& message, Act act) {
    // A message that refuses to be received is left untouched: it is neither completed nor deleted
    // here.
    if (!message.Receive()) return;
    if (auto* typed = dynamic_cast<Message*>(&message)) {
        try {
            act(*typed);
        } catch (...) {
            // Caught here rather than further out, so that a failing handler still reaches
            // Complete below and the message is not left half handled.
            thread.ExceptionHandler(std::current_exception());
        }
    }
    // Complete tells whether deleting falls to this thread. The message must not be used after
    // this line, so anything the caller still needs has to be taken out inside act.
    if (message.Complete()) delete &message;
}

void Monitor::OnThreadMessage(const QueueEntry& entry) {
    // The signals up to TakeWrittenAnswer come before lParam is read as a message pointer; a new
    // signal that carries no ThreadMessage has to be tested up here too.
    if (entry.message == kStopCounting) {
        StopCounting(ThreadId(entry.wParam));
        return;
    }
    if (entry.message == kReplayGo) {
        m_ReplayHeld = false;
        // A file with no frames completes no read that would tell of its end.
        CloseReplayedInterval();
        return;
    }
    if (entry.message == kUpdatesRead) {
        Pools().SendWaitingUpdates();
        return;
    }
    if (TakeWrittenAnswer(entry)) return;
    auto* message = reinterpret_cast<ThreadMessage*>(entry.lParam);
    if (!message) return;
    MonitorActionPools& pools = Pools();
    // Shared by the four install ids, which differ only in their pool. The pointer lives outside
    // the handler because it is needed after HandleMessage has completed, and perhaps deleted, the
    // request.
    const auto install = [this, message](MonitorActionPool& pool) {
        MonitorAction* unowned = nullptr;
        HandleMessage<MonitorActionRequestMessage>(
            *this, *message, [&](MonitorActionRequestMessage& m) { unowned = OnActionInstall(m, pool); });
        // Uninstalling waits until the request is completed, so the requester's message is
        // finished with before the action starts to go.
        if (unowned) unowned->Uninstall();
    };
    const auto cancel = [this, message](MonitorActionPool& pool) {
        HandleMessage<MonitorActionCancelMessage>(
            *this, *message, [&](MonitorActionCancelMessage& m) { OnActionCancel(m, pool); });
    };
    switch (entry.message) {
    case WM_General_Command:
    case WM_General_Reply:
    case WM_Trend_Update:
    case WM_Alarm_Triggered:
    case WM_Conversation_Update:
    case WM_Summary_Update:
        // These ids ask nothing of the monitor, but the message still has to be received and
        // completed, or a message the receiver must delete would stay behind.
        HandleMessage<ThreadMessage>(*this, *message, [](ThreadMessage&) {});
        break;
    case WM_General_Dump:
        HandleMessage<GeneralThreadMessage>(*this, *message, [this](auto& m) { OnGeneralDump(m); });
        break;
    case WM_Monitor_Start:
        HandleMessage<MonitorControlStartMessage>(*this, *message, [this](auto& m) { OnMonitorStart(m); });
        break;
    case WM_Monitor_Stop:
        HandleMessage<MonitorControlMessage>(*this, *message, [this](auto& m) { OnMonitorStop(m); });
        break;
    case WM_Monitor_Pause:
        HandleMessage<MonitorControlMessage>(*this, *message, [this](auto& m) { OnMonitorPause(m); });
        break;
    case WM_Monitor_Unpause:
        HandleMessage<MonitorControlMessage>(*this, *message, [this](auto& m) { OnMonitorUnpause(m); });
        break;
    case WM_Monitor_Reset:
        HandleMessage<MonitorControlResetMessage>(*this, *message, [this](auto& m) { OnMonitorReset(m); });
        break;
    case WM_Monitor_Restart:
        HandleMessage<MonitorControlMessage>(*this, *message, [this](auto& m) { OnMonitorRestart(m); });
        break;
    case WM_Monitor_Lookup:
        HandleMessage<MonitorControlLookupMessage>(*this, *message, [this](auto& m) { OnMonitorLookup(m); });
        break;
    case WM_Monitor_CaptureOn:
        HandleMessage<MonitorControlStartCaptureMessage>(*this, *message,
                                                         [this](auto& m) { OnMonitorCaptureOn(m); });
        break;
    case WM_Monitor_CaptureOff:
        HandleMessage<MonitorControlMessage>(*this, *message, [this](auto& m) { OnMonitorCaptureOff(m); });
        break;
    case WM_State_Announce:
        HandleMessage<MonitorStateAnnounceMessage>(*this, *message, [this](auto& m) { OnStateAnnounce(m); });
        break;
    case WM_State_IntegrityCheck:
        HandleMessage<MonitorStateIntegrityCheckMessage>(*this, *message,
                                                         [this](auto& m) { OnStateIntegrityCheck(m); });
        break;
    case WM_Trend_Install:
        install(pools.Trends());
        break;
    case WM_Trend_Uninstall:
        cancel(pools.Trends());
        break;
    case WM_Alarm_Install:
        install(pools.Alarms());
        break;
    case WM_Alarm_Uninstall:
        cancel(pools.Alarms());
        break;
    case WM_Conversation_Install:
        install(pools.Conversations());
        break;
    case WM_Conversation_Uninstall:
        cancel(pools.Conversations());
        break;
    case WM_Summary_Install:
        install(pools.Summaries());
        break;
    case WM_Summary_Uninstall:
        cancel(pools.Summaries());
        break;
    case WM_Checkpoint_Install:
        HandleMessage<HistoryCheckpointRequestMessage>(*this, *message,
                                                       [this](auto& m) { OnCheckpointInstall(m); });
        break;
    case WM_Database_Reply:
        HandleMessage<HistoryDatabaseReplyMessage>(*this, *message, [this](auto& m) { OnDatabaseReply(m); });
        break;
    case WM_Database_Log:
        // Goes around HandleMessage on purpose: the message is passed on to the history thread, so
        // it must not be received or completed here first.
        OnDatabaseLog(*message);
        break;
    default:
        break;
    }
}

// Kind 0 runs every check, then both dumps; 1 and 2 dump the message pool and the thread registry.
void Monitor::OnGeneralDump(GeneralThreadMessage& message) {
    EngineGlobals& engine = Engine();
    const std::uintptr_t kind = message.GetPayload();
    if (kind == 0) {
        // The same checks that kinds 4, 6 and 3 run one at a time, in that order.
        for (const int check : {3, 5, 1})
            LiveEnvironment().CheckIntegrity(check, false);
        engine.m_MessagePool.TraceDump();
        engine.m_ThreadPool.TraceDump();
    } else if (kind == 1) {
        engine.m_MessagePool.TraceDump();
    } else if (kind == 2) {
        engine.m_ThreadPool.TraceDump();
    } else if (const int check = ModelCheckOf(kind)) {
        LiveEnvironment().CheckIntegrity(check, false);
    }
}

void Monitor::OnMonitorStart(MonitorControlStartMessage& message) {
    // After counting has stopped the adapters stay as they are, yet the requester still gets its
    // answer and the tick is still started.
    if (!m_CountingStopped) m_AdapterSet->Start(message.GetAdapters());
    if (message.GetWantsReply()) {
        auto answer = std::make_unique<MonitorControlStartMessage>(false, true);
        // The answer lists the adapters that really capture now, not those asked for, so a
        // requester can see which ones failed to start. With adapters 0 to 2 and only 0 and 2
        // capturing, it holds 0 and 2.
        for (int index = 0; index < m_AdapterSet->GetAdapterCount(); ++index)
            if (m_AdapterSet->IsCapturing(index)) answer->AddAdapter(uint16_t(index));
        const HistoryBuffer& ring = *m_DataSet->GetRing();
        // The ring's interval and count go along so that requesters can know its shape without
        // touching the live data set.
        answer->SetGeometry(RingGeometry{ring.GetInterval(), ring.GetCount()});
        message.Reply(answer.release());
    }
    StartTick();
}

void Monitor::OnMonitorStop(MonitorControlMessage& message) {
    m_AdapterSet->Stop(message.GetAdapters());
    m_AdapterSet->AfterStop(message.GetAdapters());
}

// Once the run has stopped counting, nothing starts it again: what the history writes is what the
// final figures hold.
void Monitor::ResumeCounting(const CaptureAdapters::List& adapters) {
    if (!m_CountingStopped) m_AdapterSet->Resume(adapters);
}

void Monitor::OnMonitorPause(MonitorControlMessage& message) {
    m_AdapterSet->Pause(message.GetAdapters());
}

void Monitor::OnMonitorUnpause(MonitorControlMessage& message) {
    ResumeCounting(message.GetAdapters());
}

// Alarms keep their data: only what displays show starts over.
void Monitor::OnMonitorReset(MonitorControlResetMessage& message) {
    const CaptureAdapters::List& adapters = message.GetAdapters();
    try {
        // The adapters stay paused until the data set and the pools are cleared; ResumeCounting at
        // the end is the counterpart.
        m_AdapterSet->Pause(adapters);
        m_AdapterSet->AfterStop(adapters);
        m_DataSet->Reset(uint32_t(message.GetFlags()));
        // Sent once the data set is cleared but before the pools are, so a failure while resetting
        // an action cannot hold the answer back.
        if (message.GetWantsReply()) message.SendReply();
        MonitorActionPools& pools = Pools();
        pools.Trends().ResetAll();
        pools.Conversations().ResetAll();
        pools.Summaries().ResetAll();
    } catch (...) {
        ExceptionHandler(std::current_exception());
    }
    // Outside the try block, so that a reset that failed halfway does not leave the adapters
    // paused.
    ResumeCounting(adapters);
}

// Every message still in flight is dropped unread, so no answer of a deleted action arrives after
// the restart's own answer.
void Monitor::OnMonitorRestart(MonitorControlMessage& message) {
    try {
        m_AdapterSet->Pause({});
        m_AdapterSet->AfterStop({});
        // Has to come before the history restart and the reply are sent, since marking the pool
        // later would drop those two as well.
        Engine().m_MessagePool.SetAllStates(ThreadMessage::STATE_DELETE_ON_RECEIPT);
        m_DataSet->Restart(MonitorControlResetMessage::kResetEverything);
        auto restart = std::make_unique<HistoryControlRestartMessage>(false, true);
        // Ownership is given up only when the history thread accepted the message; after a refusal
        // the unique_ptr deletes it and the restart goes on.
        if (restart->Send(m_History.get())) restart.release();
        if (message.GetWantsReply()) message.SendReply();
        ForgetHistoryRequests();
        // Follows ForgetHistoryRequests, which uninstalls the startup summary through a pointer of
        // its own and so should run while the actions still exist.
        Pools().DeleteAll();
        // The deleted actions are still in the tuples' sets: the model's reset drops both.
        LiveEnvironment().Reset();
        CompactHeap();
    } catch (...) {
        ExceptionHandler(std::current_exception());
    }
    ResumeCounting({});
}

void Monitor::OnMonitorLookup(MonitorControlLookupMessage& message) {
    LiveEnvironment().SetLookup(int(message.GetTableMask()), message.GetEnable());
}

void Monitor::OnMonitorCaptureOn(MonitorControlStartCaptureMessage& message) {
    m_AdapterSet->StartCapture(message.GetAdapters(), message.GetFiles());
}

void Monitor::OnMonitorCaptureOff(MonitorControlMessage& message) {
    m_AdapterSet->StopCapture(message.GetAdapters());
}

// The first field and the third to seventh are the announce switches, the second the one kept
// apart.
void Monitor::OnStateAnnounce(MonitorStateAnnounceMessage& message) {
    GlobalState& state = Engine().m_State;
    ApplyOption(state.m_AnnounceOptions[0], message.GetOption(0));
    ApplyOption(state.m_AnnounceFlag, message.GetOption(1));
    // Field 1 went to the separate flag, so the later fields move down by one: field 2 sets switch
    // 1 and field 6, the last, sets switch 5.
    for (std::size_t field = 2; field < MonitorStateAnnounceMessage::kOptionCount; ++field)
        ApplyOption(state.m_AnnounceOptions[field - 1], message.GetOption(field));
}

void Monitor::OnStateIntegrityCheck(MonitorStateIntegrityCheckMessage& message) {
    GlobalState& state = Engine().m_State;
    // No field is set apart here, so field and switch numbers agree from 0 to 6.
    for (std::size_t field = 0; field < MonitorStateIntegrityCheckMessage::kOptionCount; ++field)
        ApplyOption(state.m_IntegrityOptions[field], message.GetOption(field));
}

// The action is the monitor's from here on: whatever fails, it ends in its pool or is answered for
// uninstalling, never left to nobody.
MonitorAction* Monitor::OnActionInstall(MonitorActionRequestMessage& message, MonitorActionPool& pool) {
    // Returns the action when the caller must uninstall it, or null when there is none, when the
    // pool holds it installed or when the pool has already deleted it.
    std::unique_ptr<MonitorAction> action = message.TakeAction();
    if (!action) return nullptr;
    // The reference is taken before the pointer moves into the pool, because `action` is empty
    // after that and the steps below still need the object.
    MonitorAction& taken = *action;
    taken.TakeThisThreadsTime(HasReplayEnded());
    try {
        taken.SetAdapters(*m_AdapterSet);
    } catch (...) {
        ExceptionHandler(std::current_exception());
        // The action is in no pool yet, so it is released to the caller instead of being deleted
        // here without a word to its requester.
        return action.release();
    }
    try {
        pool.Add(std::move(action));
    } catch (...) {
        // The pool deleted the action it could not install.
        ExceptionHandler(std::current_exception());
        return nullptr;
    }
    try {
        taken.Start(nullptr);
    } catch (...) {
        // A failed start does not decide the outcome by itself; the IsInstalled test below does.
        ExceptionHandler(std::current_exception());
    }
    return taken.IsInstalled() ? nullptr : &taken;
}

void Monitor::OnActionCancel(MonitorActionCancelMessage& message, MonitorActionPool& pool) {
    // An identifier the pool does not know is no error: the action may have ended already, and the
    // cancel message is completed all the same.
    if (MonitorAction* action = pool.Find(message.GetIdentifier())) action->Uninstall();
}

void Monitor::OnCheckpointInstall(HistoryCheckpointRequestMessage& message) {
    // Kept as a number, not as a pointer to call through.
    m_CheckpointOwner = reinterpret_cast<std::uintptr_t>(message.GetHistory());
}

void Monitor::OnDatabaseLog(ThreadMessage& message) {
    // An accepted message belongs to the history thread and must not be touched again. After a
    // refusal it is deleted here only if the receiver was to delete it; otherwise it stays with
    // its sender.
    if (!message.Send(m_History.get()) && message.GetReceiverDeletes()) delete &message;
}

} // namespace vq
