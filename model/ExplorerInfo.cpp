/*
 * Ties an explorer object to its configuration record, its events and a status computed from
 * counters of raised levels. Adding an event or raising or clearing a level ends in Recompute,
 * which posts a message to the two status windows when the status changes. For editing, CopyFrom
 * duplicates an object with its own records, and DeleteRecords frees them if the model has not
 * taken them over. The explorer object owns its EventInfo objects, but the configuration records
 * are raw pointers that its destructor leaves alone.
 */
#include "model/ExplorerInfo.h"

#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "platform/classlib/WinApp.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/SystemDocHost.h"

#include <algorithm>

namespace vq {
namespace {

// Shared by all explorer objects: the explorer's window first, then the shortcuts' window. A null
// entry is skipped when a status change is posted.
HWND statusWindows[2] = {0, 0};

// A new event record of the object's kind, copied from `event`.
CCfgEvent* CopyEventRecord(int32_t kind, const CCfgEvent& event) {
    // Device and class records are copied only from a record of the same type, and a mismatch
    // gives null. A network record can be built from any event record.
    switch (kind) {
    case ExplorerInfo::kDevice:
        if (auto* own = dynamic_cast<const CCfgDeviceEvent*>(&event)) return new CCfgDeviceEvent(*own);
        return nullptr;
    case ExplorerInfo::kNetwork: return new CCfgNetworkEvent(event);
    case ExplorerInfo::kClass:
        if (auto* own = dynamic_cast<const CCfgClassEvent*>(&event)) return new CCfgClassEvent(*own);
        return nullptr;
    default: return nullptr;
    }
}

// A live object's event record belongs to the model's lists; an edit copy's to the copy.
void DeleteEventRecord(CCfgEvent* record) {
    // When the model held the record, ownership passes to `held`, which frees it on return.
    // Otherwise the record is deleted directly, so it is freed once either way.
    auto* app = dynamic_cast<SystemDocHost*>(AfxGetApp());
    std::unique_ptr<CCfgEvent> held = app ? app->GetSystemDoc().ReleaseEventRecord(record) : nullptr;
    if (!held) delete record;
}

bool OwnsEventRecords(int32_t kind) {
    return kind == ExplorerInfo::kDevice || kind == ExplorerInfo::kNetwork || kind == ExplorerInfo::kClass;
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(ExplorerInfo, Object)

ExplorerInfo::ExplorerInfo() {
    // An invalid time marks that no test result exists yet, and GetActiveTestResult answers 4 for
    // it.
    m_LastTestTime.SetStatus(OleDateTime::invalid);
}

ExplorerInfo::~ExplorerInfo() = default;

HWND ExplorerInfo::GetExplorerStatusWindow() {
    return statusWindows[0];
}

HWND ExplorerInfo::GetShortcutStatusWindow() {
    return statusWindows[1];
}

void ExplorerInfo::SetStatusWindows(HWND explorer, HWND shortcuts) {
    statusWindows[0] = explorer;
    statusWindows[1] = shortcuts;
}

void ExplorerInfo::SetRecord(CCfgDevice* device) {
    m_Record = device;
}
void ExplorerInfo::SetRecord(CCfgNet* network) {
    m_Record = network;
}
void ExplorerInfo::SetRecord(CCfgClass* cfgClass) {
    m_Record = cfgClass;
}
void ExplorerInfo::SetRecord(CCfgLogGroup* logGroup) {
    m_Record = logGroup;
}

// Takes ownership of the event. Events of a class leave status and reset flag untouched, since
// they mark nothing on the class itself.
bool ExplorerInfo::AddEvent(EventInfo* event) {
    event->m_Owner = this;
    m_Events.emplace_back(event);
    if (m_Kind != kClass) {
        RaiseStatus(1);
        if (event->m_CfgEvent && event->m_CfgEvent->GetResetWhenNormal()) m_ResetWhenNormal = true;
    }
    return true;
}

// The event's configuration record is freed, but the event itself is handed back to the caller. An
// empty list counts as success and leaves the event untouched; an event missing from a filled list
// gives false.
bool ExplorerInfo::RemoveEvent(EventInfo* event) {
    if (m_Events.empty()) return true;
    auto found = std::find_if(m_Events.begin(), m_Events.end(),
                              [event](const std::unique_ptr<EventInfo>& held) { return held.get() == event; });
    if (found == m_Events.end()) return false;
    // Released before the erase, which would otherwise destroy the event that the next lines still
    // write to.
    found->release();
    m_Events.erase(found);
    event->m_Owner = nullptr;
    if (OwnsEventRecords(m_Kind)) {
        DeleteEventRecord(event->m_CfgEvent);
        event->m_CfgEvent = nullptr;
    }
    return true;
}

EventInfo* ExplorerInfo::GetEventAt(int index) const {
    return index >= 0 && index < GetEventCount() ? m_Events[std::size_t(index)].get() : nullptr;
}

void ExplorerInfo::RaiseStatus(int level) {
    if (level == 1) m_Configured = 1;
    if (level >= 2 && level <= 4) ++m_Levels[level - 2];
    Recompute();
}

// Level 1 has no counter, so clearing it changes nothing. Counters stop at 0: were one surplus
// clear to leave -1, the next raise would bring it to 0 and stay invisible.
void ExplorerInfo::ClearStatus(int level) {
    int32_t* counter = level == 0 ? &m_Level0 : level >= 2 && level <= 4 ? &m_Levels[level - 2] : nullptr;
    if (counter && --*counter < 0) *counter = 0;
    Recompute();
}

int ExplorerInfo::GetLevelCount(int level) const {
    if (level == 0) return m_Level0;
    return level >= 2 && level <= 4 ? m_Levels[level - 2] : 0;
}

// The highest level with a nonzero counter wins. With one raise at level 2 and two at level 4 the
// status is 4, and it drops to 2 only after both level 4 raises are cleared.
void ExplorerInfo::Recompute() {
    int32_t status = m_Configured ? 1 : 0;
    for (int level = 4; level >= 2; --level) {
        if (m_Levels[level - 2] != 0) {
            status = level;
            break;
        }
    }
    if (status == m_Status) return;
    m_Status = status;
    // Posting returns at once and the window handles the message later, so the object passed by
    // pointer must still exist then.
    for (HWND window : statusWindows)
        if (window) PostMessage(window, WM_OBJECT_STATUS, WPARAM(this), 0);
}

int ExplorerInfo::GetDisplayStatus() const {
    return m_Status == 1 && m_ResetWhenNormal ? 2 : m_Status;
}

// Answers 0 without a device, 1 when its tests are off and 4 before the first result. The output
// arguments are written only past these checks, so callers must not read them after such an early
// return.
int ExplorerInfo::GetActiveTestResult(std::uint32_t& roundTrip, OleDateTime& time, std::string& text) const {
    const CCfgDevice* device = GetDevice();
    if (!device) return 0;
    if (!device->GetPerformTest()) return 1;
    if (m_LastTestTime.GetStatus() != OleDateTime::valid) return 4;
    roundTrip = m_LastTestRoundTrip;
    time = m_LastTestTime;
    text.clear();
    return m_LastTestStatus;
}

// Kind and record must be in place before the events are copied, because CopyEventRecord,
// RecordObject and AddEvent depend on them. An object that is not a device, network or class keeps
// sharing the source's record. Level counters are not copied, so with its own counters at zero a
// copied status of 3 falls to 1 once a device's first event is added.
void ExplorerInfo::CopyFrom(const ExplorerInfo& source) {
    m_Root = source.m_Root;
    m_Record = source.m_Record;
    m_TreeItem = source.m_TreeItem;
    m_Name = source.m_Name;
    m_Status = source.m_Status;
    m_Image = source.m_Image;
    m_Kind = source.m_Kind;
    m_NodeType = source.m_NodeType;
    m_Events.clear();
    m_Valid = true;

    if (const CCfgDevice* device = source.GetDevice()) {
        auto* copy = new CCfgDevice(*device);
        copy->SetName(device->GetName());
        m_Record = copy;
    } else if (const CCfgNet* network = source.GetNetwork()) {
        auto* copy = new CCfgNet(*network);
        copy->SetName(network->GetName());
        m_Record = copy;
    } else if (const CCfgClass* cfgClass = source.GetClass()) {
        auto* copy = new CCfgClass(*cfgClass);
        copy->SetName(cfgClass->GetName());
        m_Record = copy;
    }

    for (const auto& event : source.m_Events) {
        auto copy = std::make_unique<EventInfo>(*event);
        // The copied event must point to the new records. Left on the source's, edits would reach
        // the live object and DeleteRecords would free records still in use there.
        copy->m_CfgEvent = event->m_CfgEvent ? CopyEventRecord(m_Kind, *event->m_CfgEvent) : nullptr;
        copy->m_Object = RecordObject();
        AddEvent(copy.release());
    }
}

// Event records go through the model's lists first, but the object's own record is deleted
// outright, so it must not be held by a list. The events stay in place with null records.
void ExplorerInfo::DeleteRecords() {
    if (!OwnsEventRecords(m_Kind) || m_Root) return;
    for (auto& event : m_Events) {
        DeleteEventRecord(event->m_CfgEvent);
        event->m_CfgEvent = nullptr;
    }
    switch (m_Kind) {
    case kDevice: delete GetDevice(); break;
    case kNetwork: delete GetNetwork(); break;
    case kClass: delete GetClass(); break;
    default: break;
    }
    m_Record = nullptr;
}

Object* ExplorerInfo::RecordObject() const {
    if (CCfgDevice* device = GetDevice()) return device;
    if (CCfgNet* network = GetNetwork()) return network;
    return GetClass();
}

std::string ExplorerInfo::GetDescription() const {
    if (const CCfgDevice* device = GetDevice()) return device->GetDescription();
    if (const CCfgNet* network = GetNetwork()) return network->GetDescription();
    if (const CCfgClass* cfgClass = GetClass()) return cfgClass->GetDescription();
    return {};
}

// Name "Srv", description "Mail" and address "A1" give "Srv Mail (A1)". The space after the name
// stays even when the description is empty.
std::string ExplorerInfo::GetDisplayName() const {
    std::string address;
    if (const CCfgDevice* device = GetDevice()) address = device->GetAddress();
    if (const CCfgNet* network = GetNetwork()) address = network->GetAdapterAddress();
    std::string text = m_Name + " " + GetDescription();
    if (!address.empty()) text += " (" + address + ")";
    return text;
}

// The list owns the new object, and the returned pointer stays valid as the list grows because
// each object is allocated separately.
ExplorerInfo* ExplorerObjectList::Create() {
    m_Records.push_back(std::make_unique<ExplorerInfo>());
    return m_Records.back().get();
}

} // namespace vq
