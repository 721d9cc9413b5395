#pragma once

#include <cstdint>

namespace vq {

class CDisplayDoc;

// The owner record of a display's monitor action: the record names the requesting document, the
// subject the action is about and the kind the document gave it. The action carries the record's
// serial as its identifier, never its address, and serials are never reused: a reply that
// outlived its record finds nothing, even when a new record now stands where the old one stood.
class MonitorOwnerRecord {
public:
    MonitorOwnerRecord(CDisplayDoc* document, int key, std::uintptr_t subject = 0);
    ~MonitorOwnerRecord();
    MonitorOwnerRecord(const MonitorOwnerRecord&) = delete;
    MonitorOwnerRecord& operator=(const MonitorOwnerRecord&) = delete;

    // What an action built for this record carries as its identifier.
    const void* GetIdentifier() const { return reinterpret_cast<const void*>(m_Serial); }
    // The record an action's identifier names, or null when no such record exists now.
    static const MonitorOwnerRecord* Find(const void* identifier);

    CDisplayDoc* const m_Document;
    const int m_Key;
    const std::uintptr_t m_Subject;

private:
    const std::uintptr_t m_Serial;
};

} // namespace vq
