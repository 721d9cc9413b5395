/*
 * Keeps one log entry's hit count and its timed walk through the states. Both constructors call
 * Evaluate(1), which sets m_NextState and m_Minutes; LogDoc counts the minutes down and moves the
 * entry on. A configured entry takes its timing from its log group level in the model, while a
 * system entry has no level and is reset after m_ClearMinutes.
 */
#include "events/EventActive.h"

#include "config/CCfgEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"

namespace vq {

EventActive::EventActive(EventInfo& info, const OleDateTime& time, const COstrelixSystemDoc& model,
                         int clearMinutes)
    : m_Origin(kConfigured), m_Time(time), m_Info(&info), m_Model(&model), m_ClearMinutes(clearMinutes) {
    Evaluate(1);
    m_GroupName = info.GetLogGroupName(1);
    m_SecondaryGroupName = info.GetLogGroupName(2);
}

EventActive::EventActive(std::unique_ptr<SystemEventInfo> info, const OleDateTime& time, int clearMinutes)
    : m_Reported(true), m_Origin(kSystem), m_Time(time), m_SystemInfo(std::move(info)),
      m_ClearMinutes(clearMinutes) {
    Evaluate(1);
}

EventActive::~EventActive() {
    // The event must outlive its entry, since its back pointer is read here. Only a pointer to
    // this very entry is cleared.
    if (m_Info && m_Info->m_ActiveEntry == this) m_Info->m_ActiveEntry = nullptr;
}

int EventActive::GetObjectImage() const {
    constexpr int kSystemImage = 11;
    const EventInfo* info = GetInfo();
    return info ? info->GetObjectImage() : kSystemImage;
}

bool EventActive::IsObjectValid() const {
    const EventInfo* info = GetInfo();
    return info && info->m_Owner && info->m_Owner->IsValid();
}

void EventActive::CountHit() {
    if (m_Reported) return;
    if (m_Origin == kSystem) {
        m_Reported = true;
        return;
    }
    if (m_Info->m_Kind != EventInfo::kDevice && m_Info->m_Kind != EventInfo::kNetwork) return;
    ++m_HitCount;
    // The limit itself does not report: with a limit of 3 the first three hits stay silent and the
    // fourth sets m_Reported.
    if (m_Info->m_CfgEvent && m_HitCount > m_Info->m_CfgEvent->GetLimit()) m_Reported = true;
}

void EventActive::ClearIfNormal() {
    if (m_Reported && m_Origin == kConfigured && m_Info->GetResetWhenNormal()) m_Reported = false;
}

int EventActive::Evaluate(int step) {
    const CCfgLogGroupLevel* level =
        m_Origin == kConfigured
            ? m_Model->FindLogGroupLevel(m_Info->GetLogGroupName(1), m_Info->GetLevelName(1))
            : nullptr;
    if (!level) {
        m_NextState = step == 1 ? kReset : kRemoved;
        m_Minutes = m_ClearMinutes;
        return m_NextState;
    }
    if (step == 1) {
        m_NextState = level->GetAckRequired() ? kAcknowledged : kReset;
        // An auto-acknowledge time of 0 leaves m_Minutes at 0, which OnMinuteTick skips, so time
        // alone never moves such an entry on.
        m_Minutes = level->GetAckRequired() ? level->GetAutoAckMinutes() : m_ClearMinutes;
    } else if (step == 2) {
        m_NextState = kReset;
        m_Minutes = 1;
    } else if (step >= 3) {
        m_NextState = kRemoved;
        m_Minutes = 1;
    }
    return m_NextState;
}

} // namespace vq
