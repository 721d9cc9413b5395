#include "netmodel/PackedConversations.h"

#include "netmodel/Conversation.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"

#include <array>
#include <cstring>
#include <memory>

namespace vq {
namespace {

// A record is written whole into one of these before it is appended: one append per conversation
// rather than one per byte. Its fifteen numbers take at most ten bytes each.
constexpr size_t kMostRecordBytes = sizeof(Tuple*) + 2 + (4 + TrafficData::CounterCount) * 10;
using RecordBytes = std::array<uint8_t, kMostRecordBytes>;

// Seven bits a byte, low first: most counters of one interval fit in one or two bytes.
uint8_t* PutNumber(uint8_t* out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = uint8_t(value | 0x80);
        value >>= 7;
    }
    *out++ = uint8_t(value);
    return out;
}

uint64_t TakeNumber(const uint8_t*& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *at++;
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

// A time is kept as its distance from a nearby one, either way: a conversation's times lie within
// the interval, and the counters' times mostly equal the conversation's.
uint8_t* PutTime(uint8_t* out, const Timestamp& time, const Timestamp& near) {
    const auto distance = int64_t(time.GetTicks() - near.GetTicks());
    return PutNumber(out, (uint64_t(distance) << 1) ^ uint64_t(distance >> 63));
}

Timestamp TakeTime(const uint8_t*& at, const Timestamp& near) {
    const uint64_t folded = TakeNumber(at);
    const uint64_t distance = (folded >> 1) ^ (~(folded & 1) + 1);
    return Timestamp(near.GetTicks() + distance);
}

// The fields of one packed conversation, as they are read back.
struct Record {
    Tuple* tuple = nullptr;
    uint8_t kind = 0;
    Timestamp first;
    Timestamp last;
};

// Reads one conversation's fields and fills `traffic` with its counters, times and kind.
Record TakeRecord(const uint8_t*& at, TrafficData& traffic) {
    Record record;
    std::memcpy(&record.tuple, at, sizeof(record.tuple));
    at += sizeof(record.tuple);
    record.kind = *at++;
    traffic.m_Kind = *at++;
    record.first = Timestamp(TakeNumber(at));
    record.last = TakeTime(at, record.first);
    traffic.m_FirstTime = TakeTime(at, record.first);
    traffic.m_LastTime = TakeTime(at, record.last);
    for (auto& counter : traffic.m_Counters)
        counter = int64_t(TakeNumber(at));
    return record;
}

} // namespace

bool PackedConversations::Pack(const Traffic& traffic) {
    Clear();
    std::vector<uint8_t> bytes;
    // About what a conversation of one interval takes; the rest is handed back below.
    bytes.reserve(size_t(traffic.GetCount()) * 48);
    size_t count = 0;
    size_t position = 0;
    RecordBytes record;
    while (const Conversation* conversation = traffic.GetNextConversation(position)) {
        Tuple* tuple = conversation->GetTuple();
        if (conversation->OwnsTuple()) return false;
        const TrafficData& counts = conversation->m_Traffic;
        uint8_t* out = record.data();
        std::memcpy(out, &tuple, sizeof(tuple));
        out += sizeof(tuple);
        *out++ = conversation->m_Kind;
        *out++ = counts.m_Kind;
        out = PutNumber(out, conversation->m_FirstTime.GetTicks());
        out = PutTime(out, conversation->m_LastTime, conversation->m_FirstTime);
        out = PutTime(out, counts.m_FirstTime, conversation->m_FirstTime);
        out = PutTime(out, counts.m_LastTime, conversation->m_LastTime);
        for (const int64_t counter : counts.m_Counters)
            out = PutNumber(out, uint64_t(counter));
        bytes.insert(bytes.end(), record.data(), out);
        ++count;
    }
    bytes.shrink_to_fit();
    m_Bytes.swap(bytes);
    m_Count = count;
    return true;
}

void PackedConversations::UnpackInto(Traffic& traffic) const {
    const uint8_t* at = m_Bytes.data();
    for (size_t i = 0; i < m_Count; ++i) {
        auto conversation = std::make_unique<Conversation>();
        const Record record = TakeRecord(at, conversation->m_Traffic);
        conversation->m_Tuple = record.tuple;
        conversation->m_Kind = record.kind;
        conversation->m_FirstTime = record.first;
        conversation->m_LastTime = record.last;
        traffic.Add(conversation.get());
        conversation.release();
    }
}

void PackedConversations::ForEach(const Visit& visit) const {
    TrafficData traffic;
    const uint8_t* at = m_Bytes.data();
    for (size_t i = 0; i < m_Count; ++i) {
        const Record record = TakeRecord(at, traffic);
        visit(record.tuple, traffic);
    }
}

void PackedConversations::Clear() {
    std::vector<uint8_t>().swap(m_Bytes);
    m_Count = 0;
}

} // namespace vq
