/*
 * Pairs a tuple with its traffic counters and passes each counted frame to both. The tuple is
 * either borrowed or a copy made here, and OwnsTuple decides whether letting go of it also deletes
 * it. Copying from another conversation goes through SetFrom, which settles the tuple first and
 * the counters after it.
 */
#include "netmodel/Conversation.h"

#include "netmodel/BlockPool.h"
#include "netmodel/FrameView.h"
#include "netmodel/Tuple.h"

namespace vq {

Conversation::Conversation(uint8_t kind) : m_Traffic(kind), m_Kind(kind) {}

// m_Kind reads m_Traffic, so the class must declare m_Traffic before it.
Conversation::Conversation(Tuple* tuple)
    : m_Tuple(tuple), m_Traffic(tuple != nullptr ? tuple->GetLive() : 0), m_Kind(m_Traffic.m_Kind) {}

Conversation::Conversation(Tuple* tuple, const uint32_t* halves, const Timestamp& first,
                           const Timestamp& last)
    : m_Tuple(tuple), m_Traffic(halves, first, last), m_TimesTaken(true) {}

Conversation::Conversation(const Conversation& other, int copyMode) {
    SetFrom(other, copyMode);
}

// Overwrites the tuple pointer without freeing anything, so a copy still owned must be released
// beforehand.
void Conversation::Renew(Tuple* tuple) {
    SetObjectState(ObjectNormal);
    SetOwner(nullptr);
    m_TimesTaken = false;
    m_Kind = tuple != nullptr ? tuple->GetLive() : 0;
    m_CopiedTuple = false;
    m_Tuple = tuple;
    m_Traffic.Renew(m_Kind);
}

void Conversation::Renew(const Conversation& other, int copyMode) {
    Renew(nullptr);
    SetFrom(other, copyMode);
}

Conversation::~Conversation() {
    ReleaseTuple();
}

void* Conversation::operator new(size_t size) {
    return PooledBySize<Conversation>::Allocate(size);
}

void Conversation::operator delete(void* block, size_t size) noexcept {
    PooledBySize<Conversation>::Free(block, size);
}

// The flag is tested first, so a borrowed pointer is not followed; a copy that has since been
// given another owner is not deleted here.
bool Conversation::OwnsTuple() const {
    return m_CopiedTuple && m_Tuple->GetOwner() == this;
}

void Conversation::ReleaseTuple() {
    if (OwnsTuple()) delete m_Tuple;
    m_Tuple = nullptr;
    m_CopiedTuple = false;
}

void Conversation::SetTraffic(const TrafficCounters& traffic) {
    m_Traffic.Copy(traffic);
    TakeTimes();
}

void Conversation::SetFrom(const Conversation& other, int copyMode) {
    // The pointer is shared, not owned: the tuple must outlive its use here.
    if (copyMode == PointerAssignment) {
        if (m_Tuple != other.m_Tuple) {
            ReleaseTuple();
            m_Tuple = other.m_Tuple;
        }
    } else {
        // ReleaseTuple nulls the pointer, so if the copy below throws, no dangling tuple remains.
        ReleaseTuple();
        if (other.m_Tuple != nullptr) {
            auto* copy = new Tuple(*other.m_Tuple, copyMode, other.m_Tuple->GetLive());
            copy->SetOwner(this);
            m_Tuple = copy;
            m_CopiedTuple = true;
        }
    }
    SetTraffic(other.m_Traffic);
}

void Conversation::AddPacket(const FrameView& frame) {
    // The traffic takes the frame's time first, so the actions that see the frame next find it as
    // the conversation's last time.
    m_Traffic.AddPacket(frame, this);
    if (m_Tuple != nullptr) m_Tuple->AddPacket(frame, this);
}

} // namespace vq
