#pragma once

#include "netmodel/Environment.h"
#include "netmodel/FrozenConversations.h"
#include "netmodel/Traffic.h"
#include "netmodel/TrafficSnapshot.h"
#include "runtime/MemberDescription.h"
#include "runtime/TimeSpan.h"
#include "runtime/Timestamp.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class ActiveDataSet;
class ThreadObject;
class VQ_Thread;

// One closed interval for the history recorder: its conversations on private copies of every tuple,
// host, address and interface they refer to, plus every interface of the model it came from. It
// shares no object with that model, so it may travel to another thread and outlive the model's
// contents.
//
// The monitor only freezes the interval (TrafficSnapshot) and sends the checkpoint frozen; the
// message owns it, and once posted it belongs to the history thread alone, which thaws it: the
// model and conversations are built there, off the monitor's road.
class DatabaseCheckpoint : public Describable {
    VQ_DECLARE_RUNTIME_CLASS(DatabaseCheckpoint)

public:
    // The owner is the thread object that asked for checkpoints (0 before it asked).
    DatabaseCheckpoint(std::uintptr_t owner, const Traffic* closed, const Timestamp& endTime,
                       const TimeSpan& length, const Environment& source);
    // Frozen: the model and conversations stay empty until Thaw builds them from the snapshot.
    DatabaseCheckpoint(std::uintptr_t owner, std::unique_ptr<TrafficSnapshot> frozen, const Timestamp& endTime,
                       const TimeSpan& length);
    // Imports the other's contents again, frozen or not: nothing is shared with it either.
    DatabaseCheckpoint(const DatabaseCheckpoint& other);
    // Takes the other's owner and adds its interfaces and conversations to these.
    DatabaseCheckpoint& operator=(const DatabaseCheckpoint& other);

    // Builds the model and conversations from the frozen interval, which then goes; nothing to do
    // for a checkpoint that is not frozen. The result is what the other constructor would have built
    // from the interval when it was frozen. Out of memory is passed on.
    void Thaw();
    // What Thaw does for a checkpoint that is only written: the model's hosts and interfaces are
    // built, but the conversations stay frozen entries (GetFrozenConversations), folded as the
    // traffic would have absorbed them, with their tuples as keys on the model's hosts: the model's
    // pool and the traffic stay empty. A copy of the checkpoint
    // would not hold them. The frozen interval is handed back, of no further use: the caller frees
    // it where that costs least (none for a checkpoint that is not frozen).
    std::unique_ptr<TrafficSnapshot> ThawForWriting();
    bool IsFrozen() const { return m_Frozen != nullptr; }

    std::uintptr_t GetIdentifier() const { return m_Identifier; }
    // Empty: the default history database.
    const std::string& GetName() const { return m_Name; }
    Environment& GetEnvironment() { return m_Environment; }
    const Environment& GetEnvironment() const { return m_Environment; }
    const Timestamp& GetEndTime() const { return m_EndTime; }
    const TimeSpan& GetLength() const { return m_Length; }
    const Traffic& GetTraffic() const { return m_Traffic; }
    const FrozenConversations& GetFrozenConversations() const { return m_FrozenConversations; }
    // Hands the frozen conversations over, leaving none: a writer keeps them while the checkpoint,
    // with the model, is freed before the conversations are written.
    FrozenConversations TakeFrozenConversations() { return std::move(m_FrozenConversations); }

    static MemberTable Members();

protected:
    MemberTable DescribedMembers() const override { return Members(); }

private:
    // One import of the source's interfaces and of the conversations with what they refer to.
    void Import(const Traffic* traffic, const InterfaceTable& interfaces);
    void Import(const TrafficSnapshot& frozen);
    // Within an open import: the frozen interval's interfaces.
    void ImportInterfaces(const TrafficSnapshot& frozen);
    // Within an open import: an interface of the same number and name is not imported again.
    void ImportInterface(const InterfaceInfo& interface);

    std::uintptr_t m_Identifier;
    std::string m_Name;
    // Before the traffic: the conversations refer to its tuples, so they must go first.
    Environment m_Environment;
    Timestamp m_EndTime;
    TimeSpan m_Length;
    Traffic m_Traffic;
    FrozenConversations m_FrozenConversations;
    std::unique_ptr<TrafficSnapshot> m_Frozen;
};

// The end of a live interval: freezes the data set's current interval (ending at the ring's end
// time) with the live model's interfaces and sends it as a checkpoint to the history thread. Without a history
// thread, or when the send is refused, the checkpoint is freed. Answers whether it was sent; out of
// memory goes to the handler's thread exception handler, with nothing left behind.
bool SendCheckpoint(std::uintptr_t owner, const ActiveDataSet& dataSet, const Environment& live,
                    ThreadObject* history, VQ_Thread& handler);
// The same for an interval closed before its end: the checkpoint ends at `endTime` and stands for
// `length`, the part of the interval that passed.
bool SendCheckpoint(std::uintptr_t owner, const ActiveDataSet& dataSet, const Environment& live,
                    ThreadObject* history, VQ_Thread& handler, const Timestamp& endTime, const TimeSpan& length);

} // namespace vq
