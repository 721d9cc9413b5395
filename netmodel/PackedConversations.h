#pragma once

#include "netmodel/PackedRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vq {

class Traffic;
class TrafficCounters;
class Tuple;

// The conversations of a closed container, packed into a few runs of bytes: a container kept for
// hours and read only now and then costs some 20 bytes a conversation instead of a pool's object,
// list entry and search slots. Only conversations that share their tuple are packed, so the
// tuples stay where they are; every counter, time and kind is kept exactly.
class PackedConversations {
public:
    using Visit = std::function<void(const Tuple* tuple, const TrafficCounters& traffic)>;

    // Replaces what was packed by the traffic's conversations, in their order. False, with nothing
    // packed, when a conversation owns its tuple. Out of memory leaves nothing packed and is passed on.
    bool Pack(const Traffic& traffic);
    // Appends the packed conversations to the traffic, in their order; out of memory is passed on,
    // with the ones made so far appended.
    void UnpackInto(Traffic& traffic) const;
    // Each packed conversation's tuple and counters, in order, without making a conversation.
    void ForEach(const Visit& visit) const;
    // Gives the memory back.
    void Clear();

    bool IsEmpty() const { return m_Count == 0; }
    std::size_t GetCount() const { return m_Count; }
    std::size_t GetByteCount() const { return m_Records.GetByteCount(); }

private:
    PackedRecords m_Records;
    std::size_t m_Count = 0;
};

} // namespace vq
