#include "monitor/ReplyGate.h"

#include "platform/thread/QueueRegistry.h"

namespace vq {

// The unread count and the waiting flag are read and written in one total order (sequentially
// consistent): a sender that marks itself waiting and a reader that counts out the last update
// cannot both miss the other's write, so a waiting sender is always woken.
struct ReplyGate::Ticket::State {
    std::atomic<int> m_Unread{0};
    std::atomic<bool> m_Waiting{false};
    std::atomic<ThreadId> m_Sender{};
    std::atomic<std::uint32_t> m_Wake{0};
};

ReplyGate::Ticket& ReplyGate::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        Release();
        m_State = std::move(other.m_State);
    }
    return *this;
}

void ReplyGate::Ticket::Release() {
    if (!m_State) return;
    if (m_State->m_Unread.fetch_sub(1) == 1 && m_State->m_Waiting.exchange(false))
        PostThreadMessage(m_State->m_Sender.load(), m_State->m_Wake.load(), 0, 0);
    m_State.reset();
}

ReplyGate::ReplyGate() : m_State(std::make_shared<Ticket::State>()) {}

bool ReplyGate::MustWait() const {
    m_State->m_Waiting.store(true);
    if (m_State->m_Unread.load() > 0) return true;
    m_State->m_Waiting.store(false);
    return false;
}

ReplyGate::Ticket ReplyGate::Issue(std::uint32_t wake) const {
    m_State->m_Sender.store(CurrentThreadId());
    m_State->m_Wake.store(wake);
    m_State->m_Unread.fetch_add(1);
    return Ticket(m_State);
}

} // namespace vq
