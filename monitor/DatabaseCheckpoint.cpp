/*
 * Carries one interval from the monitor to the history thread. SendCheckpoint freezes the data
 * set's current interval into a snapshot, wraps it in a checkpoint and a message, records it in
 * the backlog and posts it. The private model is built later, in full by Thaw, or by
 * ThawForWriting with the conversations left as frozen entries. Each import runs inside an
 * ImportScope on the checkpoint's own environment and brings the interfaces in before the
 * conversations. m_Frozen tells the two phases apart: it is set until a thaw moves it out.
 */
#include "monitor/DatabaseCheckpoint.h"

#include "monitor/ActiveDataSet.h"
#include "monitor/HistoryMessages.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/ImportScope.h"
#include "netmodel/InterfaceInfo.h"
#include "runtime/VQ_Thread.h"

#include <memory>
#include <new>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(DatabaseCheckpoint, Describable)

namespace {

// The cast is unchecked and holds because the function is listed only in the member row of
// DatabaseCheckpoint itself. The owner is stored as an integer and turned back into a pointer just
// for printing.
std::string FormatIdentifier(const Object& object, uint32_t, int) {
    const std::uintptr_t owner = static_cast<const DatabaseCheckpoint&>(object).GetIdentifier();
    return FormatMember(reinterpret_cast<const void*>(owner), "$%p");
}

} // namespace

DatabaseCheckpoint::DatabaseCheckpoint(std::uintptr_t owner, const Traffic* closed, const Timestamp& endTime,
                                       const TimeSpan& length, const Environment& source)
    : m_Identifier(owner), m_Environment(uint8_t(0)), m_EndTime(endTime), m_Length(length), m_Traffic(1) {
    Import(closed, source.GetInterfaceTable());
}

DatabaseCheckpoint::DatabaseCheckpoint(std::uintptr_t owner, std::unique_ptr<TrafficSnapshot> frozen,
                                       const Timestamp& endTime, const TimeSpan& length)
    : m_Identifier(owner), m_Environment(uint8_t(0)), m_EndTime(endTime), m_Length(length), m_Traffic(1),
      m_Frozen(std::move(frozen)) {}

// The copy comes out thawed even when the other is frozen: the snapshot is read in place and stays
// with the other, and m_Frozen here stays null.
DatabaseCheckpoint::DatabaseCheckpoint(const DatabaseCheckpoint& other)
    : Describable(), m_Identifier(other.m_Identifier), m_Name(other.m_Name), m_Environment(uint8_t(0)),
      m_EndTime(other.m_EndTime), m_Length(other.m_Length), m_Traffic(1) {
    if (other.m_Frozen)
        Import(*other.m_Frozen);
    else
        Import(&other.m_Traffic, other.m_Environment.GetInterfaceTable());
}

DatabaseCheckpoint& DatabaseCheckpoint::operator=(const DatabaseCheckpoint& other) {
    // Without this the checkpoint would import its own traffic into itself.
    if (this == &other) return *this;
    m_Identifier = other.m_Identifier;
    // Thawed first, so that the other's contents join a model that is already built. A snapshot
    // left in place would keep IsFrozen true and be imported on top by a later Thaw. Name, end
    // time and length keep their own values.
    Thaw();
    if (other.m_Frozen)
        Import(*other.m_Frozen);
    else
        Import(&other.m_Traffic, other.m_Environment.GetInterfaceTable());
    return *this;
}

void DatabaseCheckpoint::Thaw() {
    if (!m_Frozen) return;
    // Freed whether the import ends or fails: a failed one leaves a checkpoint nobody writes.
    const std::unique_ptr<TrafficSnapshot> frozen = std::move(m_Frozen);
    Import(*frozen);
}

std::unique_ptr<TrafficSnapshot> DatabaseCheckpoint::ThawForWriting() {
    if (!m_Frozen) return nullptr;
    // Moved out before any import, so a second call answers null. If an import throws, this local
    // frees the snapshot.
    std::unique_ptr<TrafficSnapshot> frozen = std::move(m_Frozen);
    const ImportScope import(m_Environment);
    ImportInterfaces(*frozen);
    m_FrozenConversations.Import(*frozen, m_Environment);
    // The fold was the last search among these hosts and addresses: the writer lists them and
    // searches its own model, so the index and the address maps would only add to the peak the
    // write reaches.
    m_Environment.GetHostTable().ReleaseEqualityIndex();
    m_Environment.ReleaseAddressLookups();
    return frozen;
}

MemberTable DatabaseCheckpoint::Members() {
    static constexpr MemberRow rows[] = {{"m_Identifier", "ID", 10, &FormatIdentifier}};
    return {Class(), rows};
}

// Number and name must both match for an interface to be skipped: two interfaces that share number
// 3 under different names are both imported.
void DatabaseCheckpoint::ImportInterface(const InterfaceInfo& interface) {
    // Imported rather than copied: a copy would share the source's interface hosts.
    if (m_Environment.GetInterfaceTable().FindExact(interface.GetNumber(), interface.GetName())) return;
    m_Environment.ImportInterface(interface);
}

// A null traffic still brings in every interface, so an interval without conversations yields a
// checkpoint that knows the interfaces of its source.
void DatabaseCheckpoint::Import(const Traffic* traffic, const InterfaceTable& interfaces) {
    const ImportScope import(m_Environment);
    for (int i = 0; i < interfaces.GetCount(); ++i)
        if (const InterfaceInfo* interface = interfaces.GetAt(i)) ImportInterface(*interface);
    if (traffic) m_Environment.ImportTraffic(*traffic, m_Traffic, 0);
}

void DatabaseCheckpoint::Import(const TrafficSnapshot& frozen) {
    const ImportScope import(m_Environment);
    ImportInterfaces(frozen);
    m_Environment.ImportSnapshot(frozen, m_Traffic);
}

void DatabaseCheckpoint::ImportInterfaces(const TrafficSnapshot& frozen) {
    for (const auto& interface : frozen.GetInterfaces())
        ImportInterface(*interface);
}

// To be called before the ring advances: the end time and the current slot both belong to the
// interval being closed, and HistoryBuffer::Advance moves both on. The data set must have a ring.
bool SendCheckpoint(std::uintptr_t owner, const ActiveDataSet& dataSet, const Environment& live,
                    ThreadObject* history, VQ_Thread& handler) {
    const HistoryBuffer& ring = *dataSet.GetRing();
    return SendCheckpoint(owner, dataSet, live, history, handler, ring.GetEndTime(), ring.GetInterval());
}

bool SendCheckpoint(std::uintptr_t owner, const ActiveDataSet& dataSet, const Environment& live,
                    ThreadObject* history, VQ_Thread& handler, const Timestamp& endTime, const TimeSpan& length) {
    try {
        const IntervalData* closed = dataSet.GetCurrent();
        const TrafficStore* store = closed ? closed->GetTraffic() : nullptr;
        auto frozen = std::make_unique<TrafficSnapshot>(store ? store->GetConversations() : nullptr,
                                                        live.GetInterfaceTable());
        // Counted before the snapshot is moved into the checkpoint, after which `frozen` is null.
        const uint64_t conversations = frozen->GetEntries().GetCount();
        auto message = std::make_unique<HistoryCheckpointUpdateMessage>(
            std::make_unique<DatabaseCheckpoint>(owner, std::move(frozen), endTime, length),
            false, true);
        if (!history) return false;
        HistoryBacklog& backlog = TheMonitorGlobals().m_HistoryBacklog;
        Timestamp start = endTime;
        start.Subtract(length);
        // The recorded stretch is worked back from the end: an end at 600 ticks with a length of
        // 60 starts at 540. If recording runs out of memory, nothing has been posted yet and the
        // message is freed on the way out.
        backlog.Sent({start, endTime, conversations});
        // A refused send leaves the message, and with it the checkpoint, to be freed here.
        if (!message->Send(history)) {
            // Removes the newest entry, which is the one just recorded as long as a single thread
            // does the sending.
            backlog.Withdrawn();
            return false;
        }
        // Once posted, the message belongs to the receiving thread; keeping it in the unique_ptr
        // would free it a second time.
        message.release();
        return true;
    } catch (const std::bad_alloc&) {
        handler.ExceptionHandler(std::current_exception());
        return false;
    }
}

} // namespace vq
