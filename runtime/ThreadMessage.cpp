/*
 * Carries message objects between threads by posting their address to the target thread's queue. A
 * pooled message registers itself on construction; Send records state and sender and then posts,
 * and the receiving thread calls Receive, which moves the state on and says whether the handler
 * may act. Complete ends the handling and, through SendReply and Reply, may send an answer back.
 * Send and Receive both ask Refused first, so a shutdown stops traffic at either end.
 */
#include "runtime/ThreadMessage.h"

#include "platform/core/Format.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/EngineGlobals.h"
#include "runtime/MessageIds.h"
#include "runtime/SystemText.h"
#include "runtime/ThreadObject.h"

#include <new>

namespace vq {
namespace {

// Its address stands for "no sink": Send compares against it to skip building the line.
void DiscardTrace(const std::string&) {}

// While the program shuts down or the application closes, no message moves any more; the first
// refusal makes the shutdown switch stick for every thread.
bool Refused() {
    EngineGlobals& engine = Engine();
    if (!engine.m_State.m_ShuttingDown) {
        ThreadObject* main = engine.m_ThreadPool.GetMainThread();
        // Without a main thread object nothing counts as closing, so messages still move.
        if (!main || !main->IsClosing()) return false;
    }
    engine.m_State.m_ShuttingDown = 1;
    return true;
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(ThreadMessage, Object)

std::atomic<bool> ThreadMessage::s_TraceEnabled{true};

// Destination 0 means not addressed yet; the first Send fills it in. Add comes last, so a pool
// walk on another thread finds the fields already set.
ThreadMessage::ThreadMessage(std::uint32_t messageId, bool wantsReply, bool receiverDeletes)
    : m_SerialId(Engine().m_MessagePool.NextSerialId()), m_WantsReply(wantsReply),
      m_ReceiverDeletes(receiverDeletes), m_Originator(CurrentThreadId()), m_Destination(0),
      m_MessageId(messageId), m_State(STATE_CREATED), m_Sender(CurrentThreadId()) {
    Engine().m_MessagePool.Add(this);
}

// A request last sent by thread 7 to thread 9 gives an answer with destination 7 and sender 9. It
// wants no reply itself, which keeps two threads from answering each other endlessly, and it takes
// its own place in the pool instead of copying the request's links.
ThreadMessage::ThreadMessage(const ThreadMessage& request)
    : Object(), m_SerialId(request.m_SerialId), m_WantsReply(false), m_ReceiverDeletes(true),
      m_Originator(CurrentThreadId()), m_Destination(request.GetSender()), m_MessageId(request.m_MessageId),
      m_State(STATE_CREATED), m_Sender(request.GetDestination()) {
    Engine().m_MessagePool.Add(this);
}

ThreadMessage::ThreadMessage(FixedTag, std::uint32_t messageId)
    : m_SerialId(0), m_WantsReply(false), m_ReceiverDeletes(false), m_Originator(CurrentThreadId()),
      m_Destination(0), m_MessageId(messageId), m_State(STATE_CREATED), m_Sender(CurrentThreadId()),
      m_Fixed(true) {}

ThreadMessage::~ThreadMessage() {
    // The pool's destructor deletes messages while holding its lock. Calling Remove then would
    // lock the same non-recursive mutex again, so that state skips it.
    if (m_Pool && GetState() != STATE_POOL_DTOR) m_Pool->Remove(this);
    SetState(STATE_DESTROYED);
}

bool ThreadMessage::Send(ThreadObject* thread) {
    if (Refused()) return false;
    if (!thread) return false;
    const ThreadId target = thread->GetThreadId();
    if (m_Fixed) return Post(target);

    // A destination that is already set stays, so the thread posted to may differ from the final
    // receiver.
    if (GetDestination() == 0) m_Destination.store(target, std::memory_order_relaxed);
    if (IsTraceEnabled()) {
        // Formatting the line costs more than the send itself: a line nobody keeps is never built.
        const TraceSink sink = GetTraceSink();
        if (sink != &DiscardTrace)
            sink(Format("-- %s -- being sent to thread %lu (0x%0X)\n", GetClassName(),
                        static_cast<unsigned long>(GetDestination()), GetDestination()));
    }

    const ThreadId self = CurrentThreadId();
    const std::uint32_t state = GetState();
    // When a thread sends to itself, its id can't tell the way out from the way back, so the
    // previous state decides: created or ready goes out, received comes back.
    if (GetOriginator() == GetDestination()) {
        if (state == STATE_CREATED || state == STATE_READY)
            SetState(STATE_SENT);
        else if (state == STATE_RECEIVED)
            SetState(STATE_REPLIED);
        else
            SetState(STATE_UNKNOWN);
    } else {
        SetState(self == GetOriginator() ? STATE_SENT : STATE_REPLIED);
    }
    // State and sender must be written before Post: once posted, the receiver may already be using
    // or deleting the object.
    m_Sender.store(self, std::memory_order_relaxed);
    return Post(target);
}

// Leaves state and sender alone. A new message therefore reaches the intermediate thread still in
// STATE_CREATED, which makes Receive forward it: posted via thread 5 for thread 9, it gets 5 as
// originator and goes on to 9 as STATE_SENT.
bool ThreadMessage::PostVia(ThreadObject* via, ThreadObject* destination) {
    if (!via || !destination) return false;
    m_Destination.store(destination->GetThreadId(), std::memory_order_relaxed);
    return Post(via->GetThreadId());
}

bool ThreadMessage::Receive(std::uint32_t newState) {
    if (Refused()) {
        // The object isn't deleted here. It stays linked for the pool's destructor, and in this
        // state its own destructor wouldn't unlink it.
        if (!m_Fixed) SetState(STATE_POOL_DTOR);
        return false;
    }
    if (m_Fixed) return true;

    const std::uint32_t state = GetState();
    if (state == STATE_DELETE_ON_RECEIPT) {
        // No member may be touched after this; false tells the handler to leave the object alone.
        delete this;
        return false;
    }
    const ThreadId self = CurrentThreadId();
    // Still in the created state, so it came through PostVia: this thread becomes the originator
    // and passes it on. The handler gets false because the message is meant for another receiver.
    if (state == STATE_CREATED) {
        m_Originator.store(self, std::memory_order_relaxed);
        SendToThread(GetDestination());
        return false;
    }
    // A nonzero argument overrides this choice. A message to the own thread runs SENT, RECEIVED,
    // REPLIED, READY; between two threads, the originator gets READY and the other side RECEIVED,
    // or DESTROYING when the receiver is to delete it.
    if (newState == 0) {
        if (GetOriginator() == GetDestination())
            newState = state == STATE_SENT ? STATE_RECEIVED : STATE_READY;
        else if (self == GetOriginator())
            newState = STATE_READY;
        else
            newState = m_ReceiverDeletes ? STATE_DESTROYING : STATE_RECEIVED;
    }
    SetState(newState);
    return true;
}

bool ThreadMessage::Reply(ThreadMessage* answer) {
    m_Replied = answer && answer->SendToThread(GetSender());
    // Takes ownership of the answer: one that could not be sent is deleted here, and a null answer
    // just yields false. m_Replied then keeps Complete from answering a second time.
    if (!m_Replied) delete answer;
    return m_Replied;
}

std::string ThreadMessage::Describe() const {
    return Format("%s [id=%d] orig=%d sender=%d dest=%d state=%s recvdel=%s", GetMessageIdName(m_MessageId),
                  int(m_SerialId), int(GetOriginator()), int(GetSender()), int(GetDestination()),
                  GetStateName(GetState()), BoolText(m_ReceiverDeletes));
}

bool ThreadMessage::SendReply() {
    return false;
}

const char* ThreadMessage::GetClassName() const {
    return "ThreadMessage";
}

bool ThreadMessage::IsTraceEnabled() const {
    return TraceEnabledWith(s_TraceEnabled.load());
}

ThreadMessage::TraceSink ThreadMessage::GetTraceSink() const {
    return &DiscardTrace;
}

bool ThreadMessage::TraceEnabledWith(bool classSwitch) const {
    return classSwitch && s_TraceEnabled.load() && !Engine().m_State.m_TraceSuppressed;
}

bool ThreadMessage::SendToThread(ThreadId thread) {
    // An id with no registered thread gives null, which Send turns into false.
    return Send(Engine().m_ThreadPool.FindThread(thread));
}

// A fixed message has both flags false, so it is neither answered nor deleted.
bool ThreadMessage::Complete() {
    if (m_WantsReply && !m_Replied) SendReply();
    return m_ReceiverDeletes;
}

const char* ThreadMessage::GetStateName(std::uint32_t state) {
    // Indexed by the State values, so the order must follow the enum. The table ends at 8; larger
    // values give "invalid".
    static const char* const names[] = {"STATE_UNKNOWN",    "STATE_CREATED",   "STATE_SENT",
                                        "STATE_RECEIVED",   "STATE_REPLIED",   "STATE_READY",
                                        "STATE_DESTROYING", "STATE_DESTROYED", "STATE_POOL_DTOR"};
    return state < std::size(names) ? names[state] : "invalid";
}

bool ThreadMessage::Post(ThreadId thread) {
    // Only the address travels, so the object must stay alive until the receiver has taken it.
    return PostThreadMessage(thread, m_MessageId, 0, reinterpret_cast<std::intptr_t>(this));
}

} // namespace vq
