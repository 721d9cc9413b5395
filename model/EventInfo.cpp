/*
 * Answers questions about one configured event from three pointers it does not own: the owner's
 * explorer record, the watched object's record and the event record. The event's kind decides
 * which of them is consulted. Kinds that do not fit get a fallback such as 0, an empty string or
 * "Oops!". ExplorerInfo builds, copies and keeps these objects, and fills in the pointers.
 */
#include "model/EventInfo.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgEvent.h"
#include "config/CCfgNet.h"
#include "model/ExplorerInfo.h"

#include <atomic>

namespace vq {
namespace {

// The increment comes before the return, so the first serial is 1. The atomic counter keeps
// numbers distinct when several threads create events.
std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(EventInfo, Object)

EventInfo::EventInfo() : m_Schedule(1910, 1, 1, 0, 0, 0), m_Serial(NextSerial()) {}

// The pointers are copied as they are, so the copy shares the source's event record until the
// caller replaces it, as ExplorerInfo::CopyFrom does. m_ActiveEntry is left out and starts as
// null.
EventInfo::EventInfo(const EventInfo& other)
    : Object(), m_RemainingDays(other.m_RemainingDays), m_Schedule(other.m_Schedule), m_Owner(other.m_Owner),
      m_Type(other.m_Type), m_Kind(other.m_Kind), m_Object(other.m_Object), m_CfgEvent(other.m_CfgEvent),
      m_Serial(NextSerial()) {}

bool EventInfo::GetResetWhenNormal() const {
    return (m_Kind == kDevice || m_Kind == kNetwork) && m_CfgEvent && m_CfgEvent->GetResetWhenNormal();
}

int EventInfo::GetObjectImage() const {
    constexpr int kSystemImage = 11;
    return (m_Kind == kDevice || m_Kind == kNetwork) && m_Owner ? m_Owner->m_Image : kSystemImage;
}

bool EventInfo::HasRecord() const {
    return (m_Kind == kDevice || m_Kind == kNetwork) && m_CfgEvent;
}

std::string EventInfo::GetTypeName() const {
    return GetEventTypeName(m_Type);
}

// The kind and the record's real type must agree. A null or mismatched m_Object falls through to
// the last line.
std::string EventInfo::GetObjectName() const {
    if (auto* device = dynamic_cast<const CCfgDevice*>(m_Object); device && m_Kind == kDevice) return device->GetName();
    if (auto* cls = dynamic_cast<const CCfgClass*>(m_Object); cls && m_Kind == kClass) return cls->GetName();
    if (auto* network = dynamic_cast<const CCfgNet*>(m_Object); network && m_Kind == kNetwork) return network->GetName();
    return m_Kind == kSystem ? "Configure " : "Oops!";
}

std::string EventInfo::GetObjectDescription() const {
    if (auto* device = dynamic_cast<const CCfgDevice*>(m_Object); device && m_Kind == kDevice)
        return device->GetDescription();
    if (auto* cls = dynamic_cast<const CCfgClass*>(m_Object); cls && m_Kind == kClass) return cls->GetDescription();
    if (auto* network = dynamic_cast<const CCfgNet*>(m_Object); network && m_Kind == kNetwork)
        return network->GetDescription();
    return m_Kind == kSystem ? "" : "Oops!";
}

// Class events show their message here, while GetMessage answers an empty string for them because
// HasRecord excludes their kind.
std::string EventInfo::GetDisplayMessage() const {
    if (m_Kind == kSystem) return "Configure ";
    if (m_Kind < kDevice || m_Kind > kNetwork) return "Oops!";
    return m_CfgEvent ? m_CfgEvent->GetMessage() : "";
}

std::string EventInfo::GetMessage() const {
    return HasRecord() ? m_CfgEvent->GetMessage() : "";
}

std::string EventInfo::GetLogGroupName(int pair) const {
    if (!HasRecord()) return "";
    return pair == 1 ? m_CfgEvent->GetPrimaryGroup() : pair == 2 ? m_CfgEvent->GetSecondaryGroup() : "";
}

// Any pair other than 2 reads the primary level, whereas GetLogGroupName answers empty for a pair
// other than 1 or 2.
std::string EventInfo::GetLevelName(int pair) const {
    if (!HasRecord()) return "";
    return pair == 2 ? m_CfgEvent->GetSecondaryLevel() : m_CfgEvent->GetPrimaryLevel();
}

int EventInfo::GetThreshold() const {
    return HasRecord() ? m_CfgEvent->GetThreshold() : 0;
}

int EventInfo::GetSeverity() const {
    return m_CfgEvent ? m_CfgEvent->GetSeverity() : 0;
}

} // namespace vq
