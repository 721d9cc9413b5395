/*
 * Builds the records that carry a device's test between threads. ForDevice starts from Naming's
 * bare request and adds the settings and response events, while CopyForWindow makes a reduced copy
 * for display.
 */
#include "events/ActiveTestInfo.h"

#include "config/CCfgDevice.h"
#include "config/CCfgEvent.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"

namespace vq {

std::unique_ptr<ActiveTestInfo> ActiveTestInfo::Naming(ExplorerInfo& device) {
    auto test = std::make_unique<ActiveTestInfo>();
    test->m_Device = &device;
    test->m_DeviceName = device.m_Name;
    return test;
}

std::unique_ptr<ActiveTestInfo> ActiveTestInfo::ForDevice(ExplorerInfo& device) {
    auto test = Naming(device);
    if (const CCfgDevice* record = device.GetDevice()) {
        test->m_Interval = record->GetTestTime();
        test->m_Address = record->GetAddress();
    }
    for (int i = 0; EventInfo* event = device.GetEventAt(i); ++i) {
        // The range test relies on the three types being consecutive, 13 to 15.
        if (event->m_Type < ActiveTestEvent::kSlowResponse || event->m_Type > ActiveTestEvent::kResponds)
            continue;
        ActiveTestEvent tested;
        tested.m_EventSerial = event->GetSerial();
        tested.m_Type = event->m_Type;
        // Without a configuration record both values stay 0, so RequiredCount is met at the first
        // hit.
        if (event->m_CfgEvent) {
            tested.m_Threshold = event->m_CfgEvent->GetThreshold();
            tested.m_Limit = event->m_CfgEvent->GetLimit();
        }
        test->m_Events.push_back(tested);
    }
    return test;
}

// Copied field by field because the owned last result makes the struct move-only; the copy's
// serial and worker key stay 0.
ActiveTestInfo ActiveTestInfo::CopyForWindow() const {
    ActiveTestInfo copy;
    copy.m_Slot = m_Slot;
    copy.m_Remaining = m_Remaining;
    copy.m_Interval = m_Interval;
    copy.m_Device = m_Device;
    copy.m_DeviceName = m_DeviceName;
    copy.m_Address = m_Address;
    return copy;
}

} // namespace vq
