#include "netmodel/PackedConversations.h"

#include "netmodel/Conversation.h"
#include "netmodel/PackedNumbers.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"

#include <array>
#include <memory>
#include <utility>

namespace vq {
namespace {

using packed::Distance;
using packed::PutNumber;
using packed::TakeDistance;
using packed::TakeNumber;

// A record's numbers (tuple, head, two times, up to eleven counters) take at most ten bytes each.
constexpr size_t kMostRecordBytes = (4 + TrafficCounters::CounterCount) * packed::kMostNumberBytes;

// The head of a record: which counters follow (one bit each, counter order), whether the
// conversation took its traffic's times, then the two kinds.
constexpr int kTimesTakenShift = TrafficCounters::CounterCount;
constexpr int kConversationKindShift = kTimesTakenShift + 1;
constexpr int kTrafficKindShift = kConversationKindShift + 8;

// What a record is written against: the one before it. Conversations are listed about as their
// tuples were made and their traffic began, so the tuple's address and the first time mostly lie
// a short distance past the previous record's.
struct Neighbour {
    uint64_t tuple = 0;
    uint64_t first = 0;
};

// The fields of one packed conversation, as they are read back.
struct Record {
    Tuple* tuple = nullptr;
    uint8_t kind = 0;
    bool timesTaken = false;
};

// Writes one record: the tuple, the head, the traffic's two times, then the counters that are not 0.
// The conversation's own times are the traffic's (see Conversation::GetFirstTime): the head's bit
// says whether it took them.
uint8_t* PutRecord(uint8_t* out, const Conversation& conversation, const TrafficCounters& counts, bool timesTaken,
                   Neighbour& before) {
    const auto tuple = reinterpret_cast<uint64_t>(conversation.GetTuple());
    const uint64_t first = counts.m_FirstTime.GetTicks();
    const uint64_t last = counts.m_LastTime.GetTicks();
    uint64_t head = uint64_t(timesTaken) << kTimesTakenShift |
                    uint64_t(conversation.m_Kind) << kConversationKindShift |
                    uint64_t(counts.m_Kind) << kTrafficKindShift;
    for (size_t i = 0; i < counts.m_Counters.size(); ++i)
        head |= uint64_t(counts.m_Counters[i] != 0) << i;
    out = PutNumber(out, Distance(tuple, before.tuple));
    out = PutNumber(out, head);
    out = PutNumber(out, Distance(first, before.first));
    out = PutNumber(out, Distance(last, first));
    for (const int64_t counter : counts.m_Counters)
        if (counter != 0) out = PutNumber(out, uint64_t(counter));
    before = Neighbour{tuple, first};
    return out;
}

// Reads one conversation's fields and fills `traffic` with its counters, times and kind.
Record TakeRecord(const uint8_t*& at, TrafficCounters& traffic, Neighbour& before) {
    const uint64_t tuple = TakeDistance(at, before.tuple);
    const uint64_t head = TakeNumber(at);
    const uint64_t first = TakeDistance(at, before.first);
    const uint64_t last = TakeDistance(at, first);
    Record record;
    record.tuple = reinterpret_cast<Tuple*>(tuple);
    record.kind = uint8_t(head >> kConversationKindShift);
    record.timesTaken = (head >> kTimesTakenShift & 1) != 0;
    traffic.m_Kind = uint8_t(head >> kTrafficKindShift);
    traffic.m_FirstTime = Timestamp(first);
    traffic.m_LastTime = Timestamp(last);
    for (size_t i = 0; i < traffic.m_Counters.size(); ++i)
        traffic.m_Counters[i] = (head >> i & 1) != 0 ? int64_t(TakeNumber(at)) : 0;
    before = Neighbour{tuple, first};
    return record;
}

} // namespace

bool PackedConversations::Pack(const Traffic& traffic) {
    Clear();
    PackedRecords records;
    Neighbour before;
    size_t position = 0;
    while (const Conversation* conversation = traffic.GetNextConversation(position)) {
        if (conversation->OwnsTuple()) return false;
        uint8_t* out = records.Room(kMostRecordBytes);
        records.Wrote(PutRecord(out, *conversation, conversation->m_Traffic, conversation->m_TimesTaken, before));
    }
    records.Trim();
    m_Records = std::move(records);
    m_Count = position;
    return true;
}

void PackedConversations::UnpackInto(Traffic& traffic) const {
    Neighbour before;
    for (PackedRecords::Cursor records(m_Records); records.More();) {
        auto conversation = std::make_unique<Conversation>();
        const Record record = TakeRecord(records.At(), conversation->m_Traffic, before);
        conversation->m_Tuple = record.tuple;
        conversation->m_Kind = record.kind;
        conversation->m_TimesTaken = record.timesTaken;
        traffic.Add(conversation.get());
        conversation.release();
    }
}

void PackedConversations::ForEach(const Visit& visit) const {
    TrafficCounters traffic;
    Neighbour before;
    for (PackedRecords::Cursor records(m_Records); records.More();) {
        const Record record = TakeRecord(records.At(), traffic, before);
        visit(record.tuple, traffic);
    }
}

void PackedConversations::Clear() {
    m_Records.Clear();
    m_Count = 0;
}

} // namespace vq
