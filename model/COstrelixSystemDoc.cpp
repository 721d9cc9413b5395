/*
 * Keeps one configuration in step across three places: the database behind m_Store, the lists that
 * own the records, and the explorer objects, which point at those records and may have a tree
 * node. Loading goes from the root record through owners to events, because events find their
 * owners in the name maps. An edited device or network arrives as a copy: its rows are written in
 * a transaction, then the live object is taken out and the copy is placed. Maps, lists and nodes
 * must change together, since lookups go by the names in the maps.
 */
#include "model/COstrelixSystemDoc.h"

#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "config/CCfgOstrelix.h"
#include "config/CCfgReport.h"
#include "config/ConfigTexts.h"
#include "platform/gui/MessageBox.h"
#include "runtime/ConfigFileNames.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "model/ExplorerTreeNodes.h"
#include "model/SystemDocHost.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

namespace vq {
namespace {

// The codes double as tree image numbers: a record whose bitmap is "Switch" gets image 14 through
// DeviceTypeFromName, so an entry here also decides which picture a node asks for.
constexpr std::array<std::pair<int, const char*>, 11> kDeviceTypes{{
    {7, "Server"}, {8, "Router"}, {9, "Workstation"}, {12, "Portable"}, {13, "Gateway"}, {14, "Switch"},
    {15, "Printer"}, {16, "LANDisk"}, {17, "PDA"}, {18, "Wireless"}, {19, "WAN"},
}};
constexpr int kMacAddressType = 1;

void ShowMessage(const std::string& text) {
    MessageBox(0, text.c_str(), "Vorquel", MB_OK | MB_ICONEXCLAMATION);
}

// An empty name finds nothing, even if a map has an entry under the empty string. PlaceDevice
// relies on this to turn down a device without a name.
ExplorerInfo* Find(const COstrelixSystemDoc::NameMap& map, const std::string& name) {
    if (name.empty()) return nullptr;
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

template <class Record>
std::unique_ptr<CCfgEvent> Release(CfgList<Record>& list, const CCfgEvent* record) {
    // The search compares addresses, not contents, so a copy with equal fields is not taken for
    // the held record.
    auto found = std::find_if(list.begin(), list.end(), [record](const auto& held) { return held.get() == record; });
    if (found == list.end()) return nullptr;
    // The slot gives up its pointer before the erase, so the erase drops an empty slot and the
    // record lives on, now owned by the caller through its base class.
    std::unique_ptr<CCfgEvent> taken(found->release());
    list.erase(found);
    return taken;
}

// Binds each event record to its owner's explorer record; an owner that is missing is named in
// `missingText` and the record stays in the list unbound.
template <class Record>
void BindEvents(CfgList<Record>& list, int kind, const COstrelixSystemDoc::NameMap& owners,
                const std::string& missingText) {
    // The list must hold records of the same kind as `kind` and `owners`, as the kind alone
    // decides below which record of the owner an event points to. Records without an owner name
    // are skipped without a message.
    for (const auto& record : list) {
        const std::string owner = record->GetOwnerName();
        if (owner.empty()) continue;
        ExplorerInfo* object = Find(owners, owner);
        if (!object) {
            std::string text = missingText;
            // Each text passed in must contain "%1"; without it find answers npos and replace
            // throws std::out_of_range.
            text.replace(text.find("%1"), 2, owner);
            ShowMessage(text);
            continue;
        }
        // The EventInfo goes to the owner's explorer object, while the record it points to stays
        // owned by the list. Taking a record out of the list therefore means clearing m_CfgEvent
        // too, as the delete methods do.
        auto* event = new EventInfo;
        event->m_Kind = kind;
        event->m_Type = record->GetType();
        event->m_CfgEvent = record.get();
        event->m_Object = kind == EventInfo::kDevice    ? static_cast<Object*>(object->GetDevice())
                          : kind == EventInfo::kNetwork ? static_cast<Object*>(object->GetNetwork())
                                                        : static_cast<Object*>(object->GetClass());
        object->AddEvent(event);
    }
}

// A null record counts as not held, so callers can pass an event's m_CfgEvent without testing it
// first.
template <class Record> bool Holds(const CfgList<Record>& list, const Record* record) {
    return record && std::any_of(list.begin(), list.end(), [record](const auto& held) { return held.get() == record; });
}

// A record handed over by its creator joins the list unless the list holds it already.
template <class Record> void TakeOver(CfgList<Record>& list, Record* record) {
    // From here the list owns the record. Adding a pointer it already holds would give the record
    // two owners and destroy it twice, so a repeated commit of the same object must pass this
    // test.
    if (!Holds(list, record)) list.emplace_back(record);
}

// Answers the record, now the caller's, or null when the list does not hold it.
template <class Record> std::unique_ptr<Record> TakeOut(CfgList<Record>& list, const Record* record) {
    auto found = std::find_if(list.begin(), list.end(), [record](const auto& held) { return held.get() == record; });
    if (found == list.end()) return nullptr;
    // The pointer moves out before the slot is erased. A caller that ignores the result destroys
    // the record at the end of that statement, which the delete methods use on purpose.
    std::unique_ptr<Record> taken = std::move(*found);
    list.erase(found);
    return taken;
}

// Puts `replacement` in the place of `record`, which is destroyed; appended when it had none.
template <class Record> void Replace(CfgList<Record>& list, const Record* record, Record* replacement) {
    // Resetting a slot to the pointer it already holds would destroy the record and leave the slot
    // dangling.
    if (record == replacement) return;
    auto found = std::find_if(list.begin(), list.end(), [record](const auto& held) { return held.get() == record; });
    if (found == list.end() || Holds(list, replacement)) {
        TakeOver(list, replacement);
        if (found != list.end()) list.erase(found);
        return;
    }
    // The new record keeps the old one's position. Every pointer to the old record dangles from
    // here on, so a caller must have read what it needs and must clear its own pointers.
    found->reset(replacement);
}

} // namespace

int DeviceTypeFromName(const std::string& name) {
    // Every name maps back to its code, "WAN" too: a WAN device stored and read again stays one.
    for (const auto& [code, text] : kDeviceTypes)
        if (name == text) return code;
    // "Default" is not in the table, so it comes back as 0 like any other unknown name.
    return 0;
}

// The inverse of DeviceTypeFromName for listed codes: 14 gives "Switch", which gives 14 again. An
// unlisted code does not survive the trip: 10 gives "Default", which is read back as 0.
std::string DeviceTypeName(int code) {
    for (const auto& [known, text] : kDeviceTypes)
        if (known == code) return text;
    return "Default";
}

VQ_IMPLEMENT_RUNTIME_CLASS(COstrelixSystemDoc, Object)

COstrelixSystemDoc::COstrelixSystemDoc(SystemDocHost& app, std::unique_ptr<CConfig> store)
    : m_App(app), m_Store(std::move(store)) {}

COstrelixSystemDoc::~COstrelixSystemDoc() {
    // The explorer records point into the lists, so they go first.
    m_App.GetObjectList().RemoveAll();
}

bool COstrelixSystemDoc::SetPassword(const std::string& password) {
    m_Password = password;
    return true;
}

// Can be called repeatedly: the database is opened once, and later calls only load the root record
// when asked to. The flag is set after a successful open, so a failed attempt can be made again.
bool COstrelixSystemDoc::Open(bool withRoot) {
    if (!m_DatabaseOpen) {
        if (!m_Store->Open(MakeConfigFilePath(m_Folder, m_Name), m_Folder)) return false;
        m_DatabaseOpen = true;
    }
    if (!withRoot) return true;
    std::unique_ptr<CCfgOstrelix> root = m_Store->LoadRoot();
    if (!root) return false;
    // The host becomes the owner of the root record, which Load then reads back through
    // GetRootRecord.
    m_App.SetRootRecord(std::move(root));
    return true;
}

// The order matters: the roots must exist before nodes are hung below them, classes before the
// devices shown under them, and all owners before LoadEvents looks them up by name.
bool COstrelixSystemDoc::Load() {
    if (!Open(true)) return Fail();
    CreateRoots();
    m_App.RebuildProtocolIndex();
    // The root record can be used without a test because Open(true) answers false unless it handed
    // one to the host.
    m_App.SetDataMonitorDisabled(m_App.GetRootRecord()->GetDisableDataMonitor());
    if (!LoadClassesAndDevices() || !LoadNetworks() || !LoadLogGroups()) return Fail();
    LoadEvents();
    if (!m_Store->LoadReports(m_Reports)) return Fail();
    return true;
}

// Only a wrong database type or version returns to the caller, with false and with the document's
// name cleared. Any other reason is fatal, so false from Load stands for one of these two cases.
bool COstrelixSystemDoc::Fail() {
    const std::string reason = m_Store->TakeLastError();
    if (reason == ConfigText(IDS_INVALID_DATABASE_TYPE) || reason == ConfigText(IDS_DATABASE_VERSION_MISMATCH)) {
        ShowMessage(reason);
        m_Name.clear();
        return false;
    }
    m_App.EndWithFatalError(reason, 802);
    // The host ends the process; should it come back, no half-loaded model may go on.
    std::abort();
}

// Creates an explorer object and, when a tree is attached, its node. The parent's node must exist
// already, because its m_TreeItem is read here; a null parent puts the node at the top level. The
// caller still has to set the record and the map entry.
ExplorerInfo* COstrelixSystemDoc::NewObject(int kind, int nodeType, int image, const std::string& name,
                                            ExplorerInfo* parent) {
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->m_Kind = kind;
    object->m_NodeType = nodeType;
    object->m_Image = image;
    object->m_Name = name;
    if (m_Tree) object->m_TreeItem = m_Tree->InsertNode(parent ? parent->m_TreeItem : 0, image, name, object);
    return object;
}

// Runs before the other load steps, which pass these three objects as parents. Later inserts such
// as PlaceNetwork and InsertClassNode dereference them without a test.
void COstrelixSystemDoc::CreateRoots() {
    m_NetworkRoot = NewObject(ExplorerInfo::kNetwork, 1, 1, "Network", nullptr);
    m_DeviceRoot = NewObject(ExplorerInfo::kDevice, 1, 0, "Device", nullptr);
    m_LogRoot = NewObject(ExplorerInfo::kLogGroup, 1, 2, "Log", nullptr);
    for (ExplorerInfo* root : {m_NetworkRoot, m_DeviceRoot, m_LogRoot}) root->m_Root = true;
}

bool COstrelixSystemDoc::LoadClassesAndDevices() {
    // Both lists are filled before any object is made. The loop over classes then comes first, so
    // that a device finds its class's node ready to be its parent.
    if (!Open(false) || !m_Store->LoadDevices(m_Devices) || !m_Store->LoadClasses(m_Classes)) return false;
    for (const auto& record : m_Classes) {
        const std::string name = record->GetName();
        // The duplicate stays in m_Classes but gets no object and no map entry, so FindClass keeps
        // answering the first definition.
        if (m_ClassMap.count(name)) {
            ShowMessage("Class " + name + " has been defined more than once. First definition will be used.");
            continue;
        }
        ExplorerInfo* object = NewObject(ExplorerInfo::kClass, 1, DeviceTypeFromName(record->GetBitmap()), name,
                                         m_DeviceRoot);
        object->SetRecord(record.get());
        m_ClassMap[name] = object;
    }
    for (const auto& record : m_Devices) {
        // The MAC filter is brought in line with each device in both directions: an entry left
        // from earlier is taken out when the device does not report IP conversations.
        if (record->GetIpConversations())
            m_App.AddMacFilterEntry(record->GetAddress());
        else
            m_App.RemoveMacFilterEntry(record->GetAddress());
        ExplorerInfo* parent = m_DeviceRoot;
        const std::string className = record->GetClassName();
        if (!className.empty()) {
            if (ExplorerInfo* cfgClass = FindClass(className)) {
                parent = cfgClass;
            } else {
                ShowMessage("Device " + record->GetName() + " names the class " + className +
                            ", which does not exist; it is shown without a class.");
                // Only the record in memory changes here; the stored row keeps the class name
                // until the device is next saved.
                record->SetClassName("");
            }
        }
        const std::string name = record->GetName();
        ExplorerInfo* object =
            NewObject(ExplorerInfo::kDevice, 1, DeviceTypeFromName(record->GetBitmap()), name, parent);
        object->SetRecord(record.get());
        m_DeviceMap[name] = object;
    }
    return true;
}

bool COstrelixSystemDoc::LoadNetworks() {
    if (!m_Store->LoadNetworks(m_Networks)) return false;
    for (const auto& record : m_Networks) {
        // Interfaces start with image 10, the one for not in use; PlaceNetwork chooses image 1
        // when it commits one that is in use.
        ExplorerInfo* object = NewObject(ExplorerInfo::kNetwork, 1, 10, record->GetName(), m_NetworkRoot);
        object->SetRecord(record.get());
        m_NetworkMap[record->GetName()] = object;
    }
    return true;
}

bool COstrelixSystemDoc::LoadLogGroups() {
    // Levels get no explorer object. They stay in m_Levels and are tied to their group by its name
    // alone, so a change of the group's name has to reach them too.
    if (!m_Store->LoadLogGroups(m_LogGroups) || !m_Store->LoadLogGroupLevels(m_Levels)) return false;
    for (const auto& record : m_LogGroups) {
        ExplorerInfo* object = NewObject(ExplorerInfo::kLogGroup, 4, 2, record->GetName(), m_LogRoot);
        object->SetRecord(record.get());
        m_LogGroupMap[record->GetName()] = object;
    }
    return true;
}

// Needs the class, device and network maps complete, since BindEvents looks up every owner there.
// A failure here does not fail the load, unlike that of the owners.
void COstrelixSystemDoc::LoadEvents() {
    // A kind the store cannot read is left out; the other kinds still load.
    if (m_Store->LoadClassEvents(m_ClassEvents))
        BindEvents(m_ClassEvents, EventInfo::kClass, m_ClassMap, "Class lookup for %1 failed - cannot load event.");
    if (m_Store->LoadDeviceEvents(m_DeviceEvents))
        BindEvents(m_DeviceEvents, EventInfo::kDevice, m_DeviceMap, "Device %1 missing. Event not loaded.");
    if (m_Store->LoadNetworkEvents(m_NetworkEvents))
        BindEvents(m_NetworkEvents, EventInfo::kNetwork, m_NetworkMap,
                   "Network interface %1 missing. Event not loaded.");
}

ExplorerInfo* COstrelixSystemDoc::FindClass(const std::string& name) const {
    return Find(m_ClassMap, name);
}
ExplorerInfo* COstrelixSystemDoc::FindDevice(const std::string& name) const {
    return Find(m_DeviceMap, name);
}
ExplorerInfo* COstrelixSystemDoc::FindNetwork(const std::string& name) const {
    return Find(m_NetworkMap, name);
}
ExplorerInfo* COstrelixSystemDoc::FindLogGroup(const std::string& name) const {
    return Find(m_LogGroupMap, name);
}

// Reports have no map, so the list is searched and the first with the name is answered. The list
// keeps ownership.
CCfgReport* COstrelixSystemDoc::FindReport(const std::string& name) const {
    for (const auto& report : m_Reports)
        if (report->GetName() == name) return report.get();
    return nullptr;
}

// A level's name is unique only within its group, so both names must match: CreateLogGroupObject
// gives each new group a level named "default".
CCfgLogGroupLevel* COstrelixSystemDoc::FindLogGroupLevel(const std::string& group, const std::string& level) const {
    for (const auto& record : m_Levels)
        if (record->GetGroupName() == group && record->GetName() == level) return record.get();
    return nullptr;
}

// False means that there are no levels at all. A group without levels of its own still answers
// true, with `levels` empty, so callers must look at the vector as well.
bool COstrelixSystemDoc::GetLogGroupLevels(const std::string& group, std::vector<CCfgLogGroupLevel*>& levels) const {
    levels.clear();
    if (m_Levels.empty()) return false;
    for (const auto& record : m_Levels)
        if (record->GetGroupName() == group) levels.push_back(record.get());
    return true;
}

// Type and address must both match, and the address is compared as text, so two spellings of one
// address count as different.
bool COstrelixSystemDoc::IsDeviceAddressKnown(int addressType, const std::string& address) const {
    return std::any_of(m_Devices.begin(), m_Devices.end(), [&](const auto& device) {
        return device->GetAddressType() == addressType && device->GetAddress() == address;
    });
}

bool COstrelixSystemDoc::IsAdapterAssigned(const std::string& macText) const {
    return std::any_of(m_Networks.begin(), m_Networks.end(),
                       [&](const auto& network) { return network->GetAdapterAddress() == macText; });
}

void COstrelixSystemDoc::ShowDatabaseError(const std::string& label) {
    m_App.ShowDatabaseError(label, m_Store->TakeLastError());
}

// Answers 0 when no tree is attached. Item 0 means "no node" throughout, and the code that removes
// nodes tests for it.
ExplorerTreeNodes::Item COstrelixSystemDoc::InsertNode(ExplorerInfo& parent, int image, const std::string& name,
                                                       ExplorerInfo& object) {
    return m_Tree ? m_Tree->InsertNode(parent.m_TreeItem, image, name, &object) : 0;
}

// Takes the object off the screen and marks it invalid, but leaves the map entry, the record and
// the object itself to the caller. A second call does no harm to the tree, as the item is 0 by
// then.
void COstrelixSystemDoc::RemoveObjectNode(ExplorerInfo& object) {
    if (m_Tree && object.m_TreeItem) m_Tree->RemoveNode(object.m_TreeItem);
    object.m_TreeItem = 0;
    object.SetValid(false);
}

// Makes a device that lookups find but that has neither a database row nor a tree node. Answers
// null when the name is taken. RemoveDevice is the matching way out, as it leaves the database
// alone.
ExplorerInfo* COstrelixSystemDoc::CreateTransientDevice(const std::string& name) {
    if (m_DeviceMap.count(name)) return nullptr;
    auto record = std::make_unique<CCfgDevice>();
    record->SetNew(true);
    record->SetName(name);
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->SetTransient();
    object->m_Kind = ExplorerInfo::kDevice;
    object->m_Name = name;
    object->SetRecord(record.get());
    m_DeviceMap[name] = object;
    m_Devices.push_back(std::move(record));
    return object;
}

// Creates the device in the list, in the map and in the database, but without a node, which is
// what "quiet" amounts to here. The caller adds the node through InsertDeviceNode or a later
// commit. A name already in the map answers null and changes nothing.
ExplorerInfo* COstrelixSystemDoc::CreateNewDeviceQuiet(const std::string& name, const std::string& className,
                                                       const CCfgDevice* model) {
    if (m_DeviceMap.count(name)) return nullptr;
    auto record = model ? std::make_unique<CCfgDevice>(*model) : std::make_unique<CCfgDevice>();
    // The flag, name and class are set after the copy, so they replace whatever the model carried.
    record->SetNew(true);
    record->SetName(name);
    record->SetClassName(className);
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->m_Kind = ExplorerInfo::kDevice;
    object->m_Name = name;
    object->SetRecord(record.get());
    m_DeviceMap[name] = object;
    // The reference is taken before the move, because `record` is null afterwards while the device
    // itself stays where it is, owned by the list.
    CCfgDevice& written = *record;
    m_Devices.push_back(std::move(record));
    if (!m_Store->SaveDevice(written)) {
        ShowDatabaseError("CreateNewDeviceQuiet");
        return nullptr;
    }
    return object;
}

// Adds a device named after its MAC address, with "LOCAL MAC-" or "MAC-" in front of the text,
// unless a device with that address exists under any name. It also answers false when the name is
// taken.
bool COstrelixSystemDoc::CreateMacDevice(const std::string& macText, bool local, const std::string& className) {
    if (IsDeviceAddressKnown(kMacAddressType, macText)) return false;
    ExplorerInfo* object = CreateNewDeviceQuiet((local ? "LOCAL MAC-" : "MAC-") + macText, className, nullptr);
    if (!object) return false;
    CCfgDevice& record = *object->GetDevice();
    record.SetAddress(macText);
    record.SetAddressType(kMacAddressType);
    InsertDeviceNode(record, *object, *m_DeviceRoot);
    // The row written by CreateNewDeviceQuiet did not have the address yet, so the device is saved
    // a second time.
    if (!m_Store->SaveDevice(record)) {
        ShowDatabaseError("CreateNewMACDevice");
        return false;
    }
    return true;
}

// Brings object, map and tree in line with the record, whose name and bitmap are the source for
// all of them. The parent must be chosen beforehand; the class name in the record is not looked at
// here.
void COstrelixSystemDoc::InsertDeviceNode(CCfgDevice& record, ExplorerInfo& object, ExplorerInfo& parent) {
    const std::string name = record.GetName();
    object.m_Image = DeviceTypeFromName(record.GetBitmap());
    object.m_TreeItem = InsertNode(parent, object.m_Image, name, object);
    m_DeviceMap[name] = &object;
    object.m_Name = name;
    object.m_Kind = ExplorerInfo::kDevice;
    object.m_NodeType = 1;
    object.SetRecord(&record);
}

bool COstrelixSystemDoc::CreateDevice(const std::string& name, const std::string& className) {
    // A device made for the editor reports its IP conversations until the user says otherwise.
    CCfgDevice model;
    model.SetIpConversations(true);
    // The model is copied into the new record, so it may end with this method. The object must
    // exist before the editor opens, as the editor works on it.
    ExplorerInfo* object = CreateNewDeviceQuiet(name, className, &model);
    if (!object) return false;
    m_App.OpenDeviceConfig(*object);
    return true;
}

namespace {

// Collects the records behind an object's events, leaving out events whose record was cleared. The
// cast is unchecked, so the object must be a device: events of other kinds have other record
// types.
std::vector<CCfgDeviceEvent*> DeviceEventRecords(const ExplorerInfo& object) {
    std::vector<CCfgDeviceEvent*> events;
    for (int index = 0; index < object.GetEventCount(); ++index)
        if (auto* record = static_cast<CCfgDeviceEvent*>(object.GetEventAt(index)->m_CfgEvent))
            events.push_back(record);
    return events;
}

// The same for a network object, with the same demand on its kind.
std::vector<CCfgNetworkEvent*> NetworkEventRecords(const ExplorerInfo& object) {
    std::vector<CCfgNetworkEvent*> events;
    for (int index = 0; index < object.GetEventCount(); ++index)
        if (auto* record = static_cast<CCfgNetworkEvent*>(object.GetEventAt(index)->m_CfgEvent))
            events.push_back(record);
    return events;
}

} // namespace

// Steps 2 to 4 of a device's commit, after its row was written; false when the device could not
// be found again and has no node.
bool COstrelixSystemDoc::PlaceDevice(ExplorerInfo& object, std::vector<CCfgDeviceEvent*>& events) {
    CCfgDevice* record = object.GetDevice();
    const std::string name = record->GetName();
    // The entry replaces any other object under this name, so a live object of the same name must
    // have been taken out first; ReplaceDevice calls ForgetDevice for that.
    m_DeviceMap[name] = &object;
    TakeOver(m_Devices, record);

    // The entry was set just above, so this can differ only for an empty name, which Find turns
    // down.
    if (FindDevice(name) != &object) {
        ShowMessage("Device not found");
        return false;
    }
    ExplorerInfo* parent = m_DeviceRoot;
    const std::string className = record->GetClassName();
    if (!className.empty()) {
        if (ExplorerInfo* cfgClass = FindClass(className)) {
            parent = cfgClass;
        } else {
            ShowMessage("Class " + className + " does not exist; device " + name + " is shown without a class.");
            record->SetClassName("");
        }
    }
    InsertDeviceNode(*record, object, *parent);

    // Read before the records are taken over, and handed back so that AddDevice can write exactly
    // these rows.
    events = DeviceEventRecords(object);
    for (int index = 0; index < object.GetEventCount(); ++index) {
        EventInfo& event = *object.GetEventAt(index);
        auto* eventRecord = static_cast<CCfgDeviceEvent*>(event.m_CfgEvent);
        if (!eventRecord) continue;
        // The list takes ownership of a new event's record before the event is armed, so that an
        // armed event has a record that the document keeps alive.
        TakeOver(m_DeviceEvents, eventRecord);
        m_App.ArmEvent(event);
    }
    return true;
}

// Commits a device: its row first, then map, list, node and events, and the event rows last. If
// the first save fails, nothing in memory has changed and the object can be committed again.
void COstrelixSystemDoc::AddDevice(ExplorerInfo& object) {
    CCfgDevice* record = object.GetDevice();
    if (!m_Store->SaveDevice(*record)) {
        ShowDatabaseError("AddDevice(1)");
        return;
    }
    std::vector<CCfgDeviceEvent*> events;
    if (!PlaceDevice(object, events)) return;
    // The store's answer is compared with the object's event count, so a partial write is reported
    // as well. Without events the store is not called.
    if (object.GetEventCount() > 0 && m_Store->ReplaceDeviceEventRecords(events, *record) != object.GetEventCount())
        ShowDatabaseError("AddDevice(2)");
}

void COstrelixSystemDoc::DeleteDevice(CCfgDevice* record) {
    ForgetDevice(record, true);
}

// The delete of a device; without `deleteRows` its rows are left to the caller, who deleted them
// already.
void COstrelixSystemDoc::ForgetDevice(CCfgDevice* record, bool deleteRows) {
    // `owned` keeps the record alive to the end of the method, as the name and the object's
    // pointer are still needed below. If the list did not hold the record, `owned` is null and the
    // record stays its holder's.
    std::unique_ptr<CCfgDevice> owned = TakeOut(m_Devices, record);
    const std::string name = record->GetName();
    ExplorerInfo* object = FindDevice(name);
    if (object) {
        RemoveObjectNode(*object);
        m_DeviceMap.erase(name);
    }
    if (deleteRows && !m_Store->DeleteDevice(name)) ShowDatabaseError("DeleteDevice");
    if (object) {
        for (int index = 0; index < object->GetEventCount(); ++index) {
            EventInfo& event = *object->GetEventAt(index);
            auto* eventRecord = static_cast<CCfgDeviceEvent*>(event.m_CfgEvent);
            // Records outside the list belong to someone else, so their events are neither
            // disarmed nor cleared.
            if (!Holds(m_DeviceEvents, eventRecord)) continue;
            m_App.DisarmEvent(event);
            // The result is dropped, which destroys the record. The event is disarmed before that,
            // while its record still exists, and its pointer is cleared right after.
            TakeOut(m_DeviceEvents, eventRecord);
            event.m_CfgEvent = nullptr;
        }
        if (deleteRows && !m_Store->DeleteDeviceEvents(name)) ShowDatabaseError("DeleteDeviceEvents");
        // Whoever still holds the invalid object finds no record rather than a freed one.
        object->SetRecord(static_cast<CCfgDevice*>(nullptr));
    }
}

// Swaps a live device for its edited copy, which may carry a new name. The database comes first:
// on failure both objects and all lists are as before, and false tells the caller that the live
// device still counts.
bool COstrelixSystemDoc::ReplaceDevice(ExplorerInfo& live, ExplorerInfo& copy) {
    CCfgDevice* liveRecord = live.GetDevice();
    CCfgDevice* record = copy.GetDevice();
    if (!liveRecord || !record) return false;
    const std::string liveName = liveRecord->GetName();
    std::vector<CCfgDeviceEvent*> events = DeviceEventRecords(copy);
    const char* failed = nullptr;
    {
        // The transaction has a block of its own, so it is over before an error is shown or memory
        // is changed. The chain stops at the first failing step and so leaves the block without
        // Commit.
        CConfig::Transaction transaction(*m_Store);
        if (!transaction.IsOpen() || !m_Store->DeleteDevice(liveName))
            failed = "DeleteDevice";
        else if (!m_Store->DeleteDeviceEvents(liveName))
            failed = "DeleteDeviceEvents";
        else if (!m_Store->SaveDevice(*record))
            failed = "AddDevice(1)";
        else if (!events.empty() && m_Store->ReplaceDeviceEventRecords(events, *record) != int(events.size()))
            failed = "AddDevice(2)";
        else if (!transaction.Commit())
            failed = "AddDevice(1)";
    }
    if (failed) {
        ShowDatabaseError(failed);
        return false;
    }
    // The rows are not deleted again: with an unchanged name they are already the copy's. It must
    // also run before PlaceDevice, since it erases the map entry by name and would otherwise take
    // out the copy's.
    ForgetDevice(liveRecord, false);
    PlaceDevice(copy, events);
    return true;
}

// Drops a device from memory only: its rows stay in the database, and its event records stay in
// their list.
void COstrelixSystemDoc::RemoveDevice(CCfgDevice* record) {
    const std::string name = record->GetName();
    if (ExplorerInfo* object = FindDevice(name)) {
        // The explorer and every list that still holds the object find it gone.
        RemoveObjectNode(*object);
        object->SetRecord(static_cast<CCfgDevice*>(nullptr));
        m_DeviceMap.erase(name);
    }
    // Last, because dropping the result destroys the record.
    TakeOut(m_Devices, record);
}

// Saves the class but enters it neither in the map nor in m_Classes; AddClass does both when the
// object is committed. Until then a second call with the same name passes the test here.
ExplorerInfo* COstrelixSystemDoc::CreateNewClass(const std::string& name, const CCfgClass* model) {
    if (m_ClassMap.count(name)) return nullptr;
    auto record = model ? std::make_unique<CCfgClass>(*model) : std::make_unique<CCfgClass>();
    record->SetName(name);
    if (!m_Store->SaveClass(*record)) {
        ShowDatabaseError("CreateNewClass");
        return nullptr;
    }
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->m_Kind = ExplorerInfo::kClass;
    object->m_Name = name;
    object->m_Image = 6;
    // The object now has the only pointer to the record, until AddClass puts it into m_Classes,
    // which owns it from then on.
    object->SetRecord(record.release());
    return object;
}

// The counterpart of InsertDeviceNode: the record supplies name and image, and the object, map and
// tree follow it.
void COstrelixSystemDoc::InsertClassNode(CCfgClass& record, ExplorerInfo& object, ExplorerInfo& parent) {
    const std::string name = record.GetName();
    object.m_Image = DeviceTypeFromName(record.GetBitmap());
    object.m_TreeItem = InsertNode(parent, object.m_Image, name, object);
    m_ClassMap[name] = &object;
    object.m_Name = name;
    object.m_Kind = ExplorerInfo::kClass;
    object.m_NodeType = 2;
    object.SetRecord(&record);
}

// The class lists take over the object's event records and store them as the class's rows.
bool COstrelixSystemDoc::StoreClassEvents(ExplorerInfo& object) {
    std::vector<CCfgClassEvent*> events;
    for (int index = 0; index < object.GetEventCount(); ++index) {
        auto* eventRecord = static_cast<CCfgClassEvent*>(object.GetEventAt(index)->m_CfgEvent);
        if (!eventRecord) continue;
        events.push_back(eventRecord);
        // Records made for the copy enter the list here; those it holds already are left as they
        // are, so storing twice does not add them twice.
        TakeOver(m_ClassEvents, eventRecord);
    }
    return m_Store->ReplaceClassEventRecords(events, *object.GetClass()) == object.GetEventCount();
}

// Saves the row before anything else, so a failed save leaves list, map and tree untouched. Events
// come last, once the class is in place.
void COstrelixSystemDoc::AddClass(ExplorerInfo& object) {
    CCfgClass* record = object.GetClass();
    if (!m_Store->SaveClass(*record)) {
        ShowDatabaseError("AddClass(1)");
        return;
    }
    m_ClassMap[record->GetName()] = &object;
    TakeOver(m_Classes, record);
    InsertClassNode(*record, object, *m_DeviceRoot);
    if (object.GetEventCount() > 0 && !StoreClassEvents(object)) ShowDatabaseError("AddClass(2)");
}

// Puts the edited `copy` in the place of `live`. Mind the order of the arguments, which is the
// reverse of ReplaceDevice's. There is no transaction here: an error is shown and the remaining
// steps still run.
void COstrelixSystemDoc::ModifyClass(ExplorerInfo& copy, ExplorerInfo& live) {
    CCfgClass* record = copy.GetClass();
    // Both names are taken as strings now, because the live record is destroyed further down while
    // the old name is needed to the end.
    const std::string oldName = live.GetClass()->GetName();
    const std::string newName = record->GetName();
    // A copy that carries a node keeps it: the node gets the new text and is pointed at the copy.
    // This way the devices below it stay where they are. Otherwise a new node is made.
    if (m_Tree && copy.m_TreeItem) {
        m_Tree->SetNodeText(copy.m_TreeItem, newName);
        m_Tree->SetNodeObject(copy.m_TreeItem, &copy);
        copy.m_Name = newName;
    } else {
        InsertClassNode(*record, copy, *m_DeviceRoot);
    }
    if (!m_Store->SaveClass(*record, oldName)) ShowDatabaseError("ModifyClass");
    // The copy replaces the live record and its events in the lists, so that lookups find what
    // was committed.
    for (int index = 0; index < live.GetEventCount(); ++index) {
        EventInfo& event = *live.GetEventAt(index);
        // Destroys the live event's record if the list owned it and then clears the pointer. A
        // record that the list does not hold keeps its pointer.
        if (TakeOut(m_ClassEvents, static_cast<CCfgClassEvent*>(event.m_CfgEvent))) event.m_CfgEvent = nullptr;
    }
    Replace(m_Classes, live.GetClass(), record);
    live.SetRecord(static_cast<CCfgClass*>(nullptr));
    // The node may now be the copy's, so the live object must forget it, or removing the live
    // object later would take the copy's node away.
    live.m_TreeItem = 0;
    live.SetValid(false);
    // Deleted under the old name and before the copy's events are stored. With an unchanged name,
    // the other order would delete the rows just written.
    m_Store->DeleteClassEvents(oldName);
    if (copy.GetEventCount() > 0 && !StoreClassEvents(copy)) ShowDatabaseError("ModifyClass(1)");
    // Erased before the new entry is set, so that with an unchanged name the entry ends up
    // pointing at the copy instead of vanishing.
    m_ClassMap.erase(oldName);
    m_ClassMap[newName] = &copy;
    if (newName == oldName) return;
    // Devices refer to their class by name, so a rename has to reach each member and its row.
    // Renaming "A" to "B" saves every device whose class was "A" and leaves the rest alone.
    for (const auto& device : m_Devices) {
        if (device->GetClassName() != oldName) continue;
        device->SetClassName(newName);
        if (!m_Store->SaveDevice(*device)) ShowDatabaseError("ModifyClass(2)");
    }
}

// The class's devices stay configured: their nodes move to the device root before the class node
// takes its children with it.
void COstrelixSystemDoc::MoveDevicesToRoot(const std::string& className) {
    for (const auto& device : m_Devices) {
        ExplorerInfo* member = device->GetClassName() == className ? FindDevice(device->GetName()) : nullptr;
        // Members without a node, such as those made by CreateNewDeviceQuiet and not yet placed,
        // have nothing to move.
        if (!member || !member->m_TreeItem) continue;
        // The item is replaced right after, as the new node below the device root has an item of
        // its own; only the node changes, and the object stays valid.
        if (m_Tree) m_Tree->RemoveNode(member->m_TreeItem);
        member->m_TreeItem = InsertNode(*m_DeviceRoot, member->m_Image, member->m_Name, *member);
    }
}

// Removes the class, its rows and its events, after its devices have been moved out from under its
// node.
void COstrelixSystemDoc::DeleteClass(CCfgClass* record) {
    // Held to the end of the method, since the name and the calls below still need the record
    // after it has left the list.
    std::unique_ptr<CCfgClass> owned = TakeOut(m_Classes, record);
    const std::string name = record->GetName();
    ExplorerInfo* object = FindClass(name);
    if (object) {
        MoveDevicesToRoot(name);
        RemoveObjectNode(*object);
        m_ClassMap.erase(name);
    }
    if (!m_Store->DeleteClass(name)) ShowDatabaseError("DeleteClass");
    if (object) {
        for (int index = 0; index < object->GetEventCount(); ++index) {
            EventInfo& event = *object->GetEventAt(index);
            // As in ModifyClass, the record dies with the condition and the pointer is cleared at
            // once.
            if (TakeOut(m_ClassEvents, static_cast<CCfgClassEvent*>(event.m_CfgEvent))) event.m_CfgEvent = nullptr;
        }
        if (!m_Store->DeleteClassEvents(name)) ShowDatabaseError("DeleteClassEvents");
        object->SetRecord(static_cast<CCfgClass*>(nullptr));
    }
}

// Unlike the device version, this saves the row first and then keeps the record apart from the
// committed ones. The object is not in the map, so FindNetwork does not know the interface until
// PlaceNetwork runs.
ExplorerInfo* COstrelixSystemDoc::CreateNewNetworkQuiet(const std::string& name, const CCfgNet* model,
                                                        const std::string* description) {
    if (m_NetworkMap.count(name)) return nullptr;
    auto record = model ? std::make_unique<CCfgNet>(*model) : std::make_unique<CCfgNet>();
    // Applied after the copy from the model, so a given description wins; a null one keeps the
    // model's.
    if (description) record->SetDescription(*description);
    record->SetNew(true);
    record->SetName(name);
    if (!m_Store->SaveNetwork(*record)) {
        ShowDatabaseError("CreateNewNetworkQuiet");
        return nullptr;
    }
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->m_Kind = ExplorerInfo::kNetwork;
    object->m_Name = name;
    object->SetRecord(record.get());
    // m_NewNetworks owns the record until its first commit. From there PlaceNetwork moves it to
    // m_Networks, or ForgetNetwork destroys it when an edited copy takes its place.
    m_NewNetworks.push_back(std::move(record));
    return object;
}

// Opens the editor on the new interface, which enters the map and the tree only when the editor's
// result is committed.
bool COstrelixSystemDoc::CreateNetwork(const std::string& name) {
    ExplorerInfo* object = CreateNewNetworkQuiet(name, nullptr, nullptr);
    if (!object) return false;
    m_App.OpenNetworkConfig(*object);
    return true;
}

// Steps 2 to 4 of an interface's commit, after its row was written.
void COstrelixSystemDoc::PlaceNetwork(ExplorerInfo& object, bool inUse, std::vector<CCfgNetworkEvent*>& events) {
    CCfgNet* record = object.GetNetwork();
    const std::string name = record->GetName();
    // Like PlaceDevice, this overwrites the entry under the name, so an object being replaced must
    // be gone from the map before.
    m_NetworkMap[name] = &object;
    object.m_Name = name;
    object.m_Kind = ExplorerInfo::kNetwork;
    object.m_NodeType = 1;
    object.m_Image = inUse ? 1 : 10;
    object.m_TreeItem = InsertNode(*m_NetworkRoot, object.m_Image, name, object);
    // A first commit moves the record between lists: taken out here, let go without being
    // destroyed, and taken over on the next line. Without the release the record would be
    // destroyed before m_Networks got it.
    if (std::unique_ptr<CCfgNet> made = TakeOut(m_NewNetworks, record)) made.release();
    TakeOver(m_Networks, record);

    events = NetworkEventRecords(object);
    for (int index = 0; index < object.GetEventCount(); ++index) {
        EventInfo& event = *object.GetEventAt(index);
        auto* eventRecord = static_cast<CCfgNetworkEvent*>(event.m_CfgEvent);
        if (!eventRecord) continue;
        // As for devices, the list owns the event's record before the event is armed.
        TakeOver(m_NetworkEvents, eventRecord);
        m_App.ArmEvent(event);
    }
}

// Commits an interface in the order of AddDevice: row, memory, event rows. A failed first save
// leaves everything as it was.
void COstrelixSystemDoc::AddNetwork(ExplorerInfo& object, bool inUse) {
    CCfgNet* record = object.GetNetwork();
    if (!m_Store->SaveNetwork(*record)) {
        ShowDatabaseError("AddNetwork(1)");
        return;
    }
    std::vector<CCfgNetworkEvent*> events;
    PlaceNetwork(object, inUse, events);
    if (object.GetEventCount() > 0 && m_Store->ReplaceNetworkEventRecords(events, *record) != object.GetEventCount())
        ShowDatabaseError("AddNetwork(2)");
}

void COstrelixSystemDoc::DeleteNetwork(CCfgNet* record) {
    ForgetNetwork(record, true);
}

void COstrelixSystemDoc::ForgetNetwork(CCfgNet* record, bool deleteRows) {
    std::unique_ptr<CCfgNet> owned = TakeOut(m_Networks, record);
    // A new interface's own record, replaced by its edit copy at its first commit.
    if (!owned) owned = TakeOut(m_NewNetworks, record);
    // Copied because the record is renamed or destroyed independently of the map, while both the
    // lookup and the row deletes go by this name.
    const std::string name = record->GetName();
    if (ExplorerInfo* object = FindNetwork(name)) {
        if (object->m_TreeItem) {
            RemoveObjectNode(*object);
            for (int index = 0; index < object->GetEventCount(); ++index) {
                EventInfo& event = *object->GetEventAt(index);
                auto* eventRecord = static_cast<CCfgNetworkEvent*>(event.m_CfgEvent);
                if (!Holds(m_NetworkEvents, eventRecord)) continue;
                m_App.DisarmEvent(event);
                TakeOut(m_NetworkEvents, eventRecord);
                event.m_CfgEvent = nullptr;
            }
            if (deleteRows && !m_Store->DeleteNetworkEvents(name)) ShowDatabaseError("DeleteNetworkEvents");
        }
        m_NetworkMap.erase(name);
        object->SetValid(false);
        object->SetRecord(static_cast<CCfgNet*>(nullptr));
    }
    if (deleteRows && !m_Store->DeleteNetwork(name)) ShowDatabaseError("DeleteNetwork");
}

// Same plan as ReplaceDevice: all rows in one transaction, and memory only after it succeeded.
// False leaves the live interface in place.
bool COstrelixSystemDoc::ReplaceNetwork(ExplorerInfo& live, ExplorerInfo& copy, bool inUse) {
    CCfgNet* liveRecord = live.GetNetwork();
    CCfgNet* record = copy.GetNetwork();
    if (!liveRecord || !record) return false;
    const std::string liveName = liveRecord->GetName();
    std::vector<CCfgNetworkEvent*> events = NetworkEventRecords(copy);
    const char* failed = nullptr;
    {
        // As with devices, the block ends the transaction before the error is shown or the lists
        // are touched.
        CConfig::Transaction transaction(*m_Store);
        if (!transaction.IsOpen() || !m_Store->DeleteNetworkEvents(liveName))
            failed = "DeleteNetworkEvents";
        else if (!m_Store->DeleteNetwork(liveName))
            failed = "DeleteNetwork";
        else if (!m_Store->SaveNetwork(*record))
            failed = "AddNetwork(1)";
        else if (!events.empty() && m_Store->ReplaceNetworkEventRecords(events, *record) != int(events.size()))
            failed = "AddNetwork(2)";
        else if (!transaction.Commit())
            failed = "AddNetwork(1)";
    }
    if (failed) {
        ShowDatabaseError(failed);
        return false;
    }
    // The rows written above may have the same name, hence false for deleting rows. It runs before
    // PlaceNetwork so that it finds the live object under the name and not the copy.
    ForgetNetwork(liveRecord, false);
    // A new interface was not in the map for ForgetNetwork to find: its object lets go of the
    // freed record as a listed one's does.
    if (live.GetNetwork() == liveRecord) {
        live.SetValid(false);
        live.SetRecord(static_cast<CCfgNet*>(nullptr));
    }
    PlaceNetwork(copy, inUse, events);
    return true;
}

template <class Record> void COstrelixSystemDoc::MarkCut(Record& record, ExplorerInfo* object) {
    // The record stays in its list under the prefixed name, so it can still serve as the model for
    // a paste. The callers look up the object and erase the map entry under the plain name first,
    // which leaves that name free.
    record.SetName(kCutPrefix + record.GetName());
    if (!object) return;
    // The cut object raises nothing any more; a pasted copy arms events of its own.
    for (int index = 0; index < object->GetEventCount(); ++index)
        if (object->GetEventAt(index)->m_CfgEvent) m_App.DisarmEvent(*object->GetEventAt(index));
    m_App.RemoveShortcuts(*object);
}

// The database half of a cut: rows, node and map entry go, while the record and the object's
// events stay in memory. A new device is left wholly untouched and counts as success.
bool COstrelixSystemDoc::DeleteDeviceRows(CCfgDevice* record) {
    if (record->IsNew()) return true;
    const std::string name = record->GetName();
    ExplorerInfo* object = FindDevice(name);
    if (object) {
        RemoveObjectNode(*object);
        m_DeviceMap.erase(name);
    }
    // The answer covers the device's own row only; a failure with the event rows is shown but does
    // not change it. The name was copied above because MarkCut renames the record.
    const bool deleted = m_Store->DeleteDevice(name);
    MarkCut(*record, object);
    if (!m_Store->DeleteDeviceEvents(name)) ShowDatabaseError("DeleteDeviceDBOnly");
    return deleted;
}

// The same cut for an interface; a new one is again left alone.
bool COstrelixSystemDoc::DeleteNetworkRows(CCfgNet* record) {
    if (record->IsNew()) return true;
    const std::string name = record->GetName();
    ExplorerInfo* object = FindNetwork(name);
    if (object) {
        RemoveObjectNode(*object);
        m_NetworkMap.erase(name);
    }
    const bool deleted = m_Store->DeleteNetwork(name);
    MarkCut(*record, object);
    if (!m_Store->DeleteNetworkEvents(name)) ShowDatabaseError("DeleteNetworkDBOnly");
    return deleted;
}

bool COstrelixSystemDoc::DeleteClassRows(CCfgClass* record) {
    const std::string name = record->GetName();
    ExplorerInfo* object = FindClass(name);
    if (object) {
        // As in DeleteClass, the members' nodes must leave before the class node is removed with
        // its children.
        MoveDevicesToRoot(name);
        RemoveObjectNode(*object);
        m_ClassMap.erase(name);
    }
    const bool deleted = m_Store->DeleteClass(name);
    MarkCut(*record, object);
    m_Store->DeleteClassEvents(name);
    return deleted;
}

template <class EventRecord, class EventList>
std::vector<EventRecord*> COstrelixSystemDoc::CopyEvents(EventList& list, ExplorerInfo& target,
                                                         const ExplorerInfo& source, Object* targetRecord) {
    std::vector<EventRecord*> copies;
    for (int index = 0; index < source.GetEventCount(); ++index) {
        const EventInfo& sourceEvent = *source.GetEventAt(index);
        const auto* sourceRecord = static_cast<const EventRecord*>(sourceEvent.m_CfgEvent);
        if (!sourceRecord) break;
        // Each event is copied twice over: the record, now under the target's name, goes to the
        // list, and the EventInfo goes to the target object. The source keeps its own, so deleting
        // one side does not affect the other.
        auto record = std::make_unique<EventRecord>(*sourceRecord);
        record->SetOwnerName(target.m_Name);
        // The copy still points at the source's record and owner, so both pointers are set anew
        // before the target gets it.
        auto* event = new EventInfo(sourceEvent);
        event->m_CfgEvent = record.get();
        event->m_Object = targetRecord;
        copies.push_back(record.get());
        list.push_back(std::move(record));
        target.AddEvent(event);
    }
    return copies;
}

// The target must have its final m_Name and its record by now: the name becomes the copies' owner
// name, and the record is used without a test.
void COstrelixSystemDoc::CopyDeviceEvents(ExplorerInfo& target, const ExplorerInfo& source) {
    CCfgDevice& record = *target.GetDevice();
    const auto copies = CopyEvents<CCfgDeviceEvent>(m_DeviceEvents, target, source, &record);
    // Measured against the source's count, so a copy that falls short is reported too.
    if (m_Store->ReplaceDeviceEventRecords(copies, record) != source.GetEventCount())
        ShowDatabaseError("CopyDeviceEvents");
}

void COstrelixSystemDoc::CopyNetworkEvents(ExplorerInfo& target, const ExplorerInfo& source) {
    CCfgNet& record = *target.GetNetwork();
    const auto copies = CopyEvents<CCfgNetworkEvent>(m_NetworkEvents, target, source, &record);
    if (m_Store->ReplaceNetworkEventRecords(copies, record) != source.GetEventCount())
        ShowDatabaseError("CopyNetworkEvents");
}

void COstrelixSystemDoc::CopyClassEvents(ExplorerInfo& target, const ExplorerInfo& source) {
    CCfgClass& record = *target.GetClass();
    const auto copies = CopyEvents<CCfgClassEvent>(m_ClassEvents, target, source, &record);
    if (m_Store->ReplaceClassEventRecords(copies, record) != source.GetEventCount())
        ShowDatabaseError("CopyClassEvents");
}

// Turns a class's events into events of one device, in memory only: no row is written, and
// m_DeviceEvents does not have the records yet. Committing the device later does both, through
// PlaceDevice and the event rows written around it.
void COstrelixSystemDoc::CopyClassEventsToDevice(const ExplorerInfo& cfgClass, ExplorerInfo& device) {
    CCfgDevice* record = device.GetDevice();
    if (!record) return;
    for (int index = 0; index < cfgClass.GetEventCount(); ++index) {
        const EventInfo& classEvent = *cfgClass.GetEventAt(index);
        if (!classEvent.m_CfgEvent) continue;
        auto event = std::make_unique<EventInfo>(classEvent);
        event->m_Kind = EventInfo::kDevice;
        event->m_Object = record;
        // The new device event is built from the class event's record, with the device's name as
        // its owner, so later edits leave the class's event alone.
        event->m_CfgEvent = new CCfgDeviceEvent(device.m_Name, *classEvent.m_CfgEvent);
        device.AddEvent(event.release());
    }
}

// Adds the level in memory only; SaveLogGroup stores it when it is among the levels passed. The
// name is set for both ways of making the record, as one made without a model has none yet.
CCfgLogGroupLevel* COstrelixSystemDoc::AddLogGroupLevel(const std::string& group, const std::string& level,
                                                        const CCfgLogGroupLevel* model) {
    auto record = model ? std::make_unique<CCfgLogGroupLevel>(level, *model) : std::make_unique<CCfgLogGroupLevel>();
    record->SetName(level);
    record->SetGroupName(group);
    m_Levels.push_back(std::move(record));
    return m_Levels.back().get();
}

// Makes record, object, map entry, node and rows in one go, and every new group starts with a
// "default" level.
ExplorerInfo* COstrelixSystemDoc::CreateLogGroupObject(const std::string& name) {
    auto record = std::make_unique<CCfgLogGroup>();
    record->SetName(name);
    CCfgLogGroupLevel* level = AddLogGroupLevel(name, "default", nullptr);
    ExplorerInfo* object = m_App.GetObjectList().Create();
    object->m_Name = name;
    object->m_Kind = ExplorerInfo::kLogGroup;
    object->m_NodeType = 4;
    object->m_Image = 2;
    object->SetRecord(record.get());
    m_LogGroupMap[name] = object;
    // Taken before the move for the same reason as in CreateNewDeviceQuiet: `record` is null
    // afterwards.
    CCfgLogGroup& group = *record;
    m_LogGroups.push_back(std::move(record));
    object->m_TreeItem = InsertNode(*m_LogRoot, 2, name, *object);
    // No old name is given, as there is nothing to rename; the object and map entry made above are
    // therefore left alone.
    SaveLogGroup(group, {level}, std::nullopt);
    return object;
}

void COstrelixSystemDoc::CreateLogGroup(const std::string& name) {
    ExplorerInfo* object = CreateLogGroupObject(name);
    LogGroupsChanged();
    m_App.OpenLogGroupConfig(*object->GetLogGroup());
}

// Answers the number of levels written, or -1 on failure. 0 is a success for a group saved without
// levels, so callers must test for a negative value. `oldName` is empty for a new group and
// otherwise the name it was stored under.
int COstrelixSystemDoc::SaveLogGroup(CCfgLogGroup& group, const std::vector<CCfgLogGroupLevel*>& levels,
                                     const std::optional<std::string>& oldName) {
    if (!m_Store->SaveLogGroup(group, oldName)) return -1;
    const std::string name = group.GetName();
    // The levels stored under the old name would otherwise stay behind as another group's.
    if (oldName && *oldName != name && !m_Store->DeleteLogGroupLevels(*oldName)) return -1;
    const int written = m_Store->ReplaceLogGroupLevelRecords(name, levels);
    // A partial write counts as failure: with 3 levels passed and 2 written the answer is -1, and
    // the tree and map keep the old name.
    if (written != int(levels.size())) return -1;
    if (oldName) {
        if (ExplorerInfo* object = FindLogGroup(*oldName)) {
            m_App.CloseLogGroupViews(*oldName);
            if (m_Tree && object->m_TreeItem) m_Tree->SetNodeText(object->m_TreeItem, name);
            // A second rename finds the group only when the map key and the object's name follow.
            object->m_Name = name;
            // The object was looked up before the erase, so it can be entered again under the new
            // name. With an unchanged name the entry is simply put back.
            m_LogGroupMap.erase(*oldName);
            m_LogGroupMap[name] = object;
        }
    }
    return written;
}

// Hands the level to the caller without touching its row; null when the list does not hold it.
// AdoptLogGroupLevel puts it back.
std::unique_ptr<CCfgLogGroupLevel> COstrelixSystemDoc::ReleaseLogGroupLevel(const CCfgLogGroupLevel* level) {
    return TakeOut(m_Levels, level);
}

// Takes ownership and answers the same record, now at the end of the list, so a released level
// that comes back may change its position.
CCfgLogGroupLevel* COstrelixSystemDoc::AdoptLogGroupLevel(std::unique_ptr<CCfgLogGroupLevel> level) {
    m_Levels.push_back(std::move(level));
    return m_Levels.back().get();
}

void COstrelixSystemDoc::DeleteLogGroup(CCfgLogGroup* group) {
    // Keeps the group alive for the store, which is still given the record itself below; the
    // levels are found through the copied name.
    std::unique_ptr<CCfgLogGroup> owned = TakeOut(m_LogGroups, group);
    const std::string name = group->GetName();
    if (ExplorerInfo* object = FindLogGroup(name)) {
        RemoveObjectNode(*object);
        m_LogGroupMap.erase(name);
        object->SetRecord(static_cast<CCfgLogGroup*>(nullptr));
    }
    if (!m_Store->DeleteLogGroupLevels(name)) ShowDatabaseError("DeleteLogGroup(1)");
    if (!m_Store->DeleteLogGroup(*group)) ShowDatabaseError("DeleteLogGroup(2)");
    // The group and its levels leave memory before LogGroupsChanged is raised, so whoever reads
    // the lists in response no longer finds them.
    owned.reset();
    std::erase_if(m_Levels, [&](const auto& level) { return level->GetGroupName() == name; });
    LogGroupsChanged();
    m_App.CloseLogGroupViews(name);
}

// Stores the report and the membership of devices and networks as one unit. Membership is kept in
// the members, as a bit per report id, so the rows of all of them may have to be written. On
// failure the bits are put back and the report keeps its id and new flag.
bool COstrelixSystemDoc::SaveReport(CCfgReport& report, const std::optional<std::string>& oldName) {
    const auto& items = report.GetItems();
    // The membership bits as they were, put back when the transaction rolls back.
    std::vector<std::function<void()>> undo;
    const auto mark = [&](auto& record, ExplorerInfo* object, int32_t id) {
        const bool was = record.IsReportMember(id);
        // The old value and id are captured by value because the function runs after `mark` has
        // returned. It is queued before the bit changes, so a record whose save then fails is
        // restored as well.
        undo.push_back([&record, was, id] { record.SetReportMember(id, was); });
        // Both directions are covered: an object in the report's items gets the bit, and one that
        // is no longer there loses it.
        record.SetReportMember(id, std::find(items.begin(), items.end(), object) != items.end());
    };

    CConfig::Transaction scope(*m_Store);
    bool stored = scope.IsOpen() && m_Store->SaveReport(report, oldName);
    // The id is asked for only after the save, since a new report has no row before that. An id of
    // 0 or less counts as a failure.
    const int32_t id = stored ? m_Store->GetReportId(report.GetName()) : 0;
    stored = stored && id > 0;
    // Only this content kind is kept as membership bits; for others the devices and networks are
    // not touched.
    if (stored && report.GetContent() == 1) {
        for (const auto& [name, object] : m_DeviceMap)
            if (CCfgDevice* device = object->GetDevice(); device && stored) {
                mark(*device, object, id);
                stored = m_Store->SaveDevice(*device);
            }
        for (const auto& [name, object] : m_NetworkMap)
            if (CCfgNet* network = object->GetNetwork(); network && stored) {
                mark(*network, object, id);
                stored = m_Store->SaveNetwork(*network);
            }
    }
    stored = stored && scope.Commit();
    if (!stored) {
        for (const auto& restore : undo) restore();
        ShowDatabaseError("SaveReport");
        return false;
    }
    // Set only after the commit, so the report does not carry the id of a row that was rolled
    // back.
    report.SetId(id);
    report.SetNew(false);
    return true;
}

// The pointer is taken by reference so that a failed save leaves the report with the caller, who
// can correct it and try again. On success the caller's pointer is null.
bool COstrelixSystemDoc::AddReport(std::unique_ptr<CCfgReport>& report) {
    if (!report || !SaveReport(*report, std::nullopt)) return false;
    m_Reports.push_back(std::move(report));
    return true;
}

void COstrelixSystemDoc::DeleteReport(CCfgReport* report) {
    if (!report) return;
    if (!m_Store->DeleteReport(report->GetName())) ShowDatabaseError("DeleteReport");
    // After the row, because the name is read from the report and this line destroys it. It leaves
    // the list even when the row could not be deleted.
    TakeOut(m_Reports, report);
}

// The caller need not know the kind of the event, as each list is tried in turn; null means that
// none holds it. Rows stay, and any EventInfo pointing at the record still does, so the caller
// must see to both.
std::unique_ptr<CCfgEvent> COstrelixSystemDoc::ReleaseEventRecord(const CCfgEvent* record) {
    if (auto taken = Release(m_DeviceEvents, record)) return taken;
    if (auto taken = Release(m_NetworkEvents, record)) return taken;
    return Release(m_ClassEvents, record);
}

} // namespace vq
