#pragma once

#include "platform/thread/ThreadId.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vq {

// Counts the updates of one action that its reply thread has not finished with. Each update
// carries a ticket; the ticket counts itself out when its message goes, handled or freed unread,
// on whichever thread that happens. The count outlives whichever of the two goes first.
class ReplyGate {
public:
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept = default;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket() { Release(); }

    private:
        friend class ReplyGate;
        struct State;
        explicit Ticket(std::shared_ptr<State> state) : m_State(std::move(state)) {}
        void Release();

        std::shared_ptr<State> m_State;
    };

    ReplyGate();
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;

    // Whether an update is still unread. When one is, the ticket that counts out the last posts
    // the wake message of the tickets to the thread that issued them.
    bool MustWait() const;
    // Issued on the thread that sends the updates; it is the one woken. Handing out a ticket
    // changes only the shared count, not the gate.
    Ticket Issue(std::uint32_t wake) const;

private:
    std::shared_ptr<Ticket::State> m_State;
};

} // namespace vq
