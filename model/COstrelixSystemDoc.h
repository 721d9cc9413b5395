#pragma once

#include "config/CConfig.h"
#include "model/ExplorerTreeNodes.h"
#include "platform/core/RuntimeClass.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq {

class CCfgClass;
class CCfgClassEvent;
class CCfgDevice;
class CCfgDeviceEvent;
class CCfgEvent;
class CCfgLogGroup;
class CCfgLogGroupLevel;
class CCfgNet;
class CCfgNetworkEvent;
class CCfgReport;
class ExplorerInfo;
class SystemDocHost;

// Device type codes, which are also the explorer's images of devices and classes.
int DeviceTypeFromName(const std::string& name);
std::string DeviceTypeName(int code);

// The whole configuration in memory: the records of the configuration database, and for each
// object its explorer record, registered in the application's maps and shown in the tree.
class COstrelixSystemDoc : public Object {
    VQ_DECLARE_RUNTIME_CLASS(COstrelixSystemDoc)
public:
    using NameMap = std::map<std::string, ExplorerInfo*>;

    COstrelixSystemDoc(SystemDocHost& app, std::unique_ptr<CConfig> store);
    ~COstrelixSystemDoc() override;

    // Reads the database named by folder and file name into the model and the tree. A database of
    // the wrong type or version is refused with a message and empties the name; any other store
    // failure ends the program (802).
    bool Load();
    bool IsDatabaseOpen() const { return m_DatabaseOpen; }
    void SetTree(ExplorerTreeNodes* tree) { m_Tree = tree; }

    void SetPath(std::string folder) { m_Folder = std::move(folder); }
    const std::string& GetPath() const { return m_Folder; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& GetName() const { return m_Name; }
    bool SetPassword(const std::string& password);
    bool CheckPassword(const std::string& text) const { return text == m_Password; }

    ExplorerInfo* FindClass(const std::string& name) const;
    ExplorerInfo* FindDevice(const std::string& name) const;
    ExplorerInfo* FindNetwork(const std::string& name) const;
    const NameMap& GetNetworkMap() const { return m_NetworkMap; }
    ExplorerInfo* FindLogGroup(const std::string& name) const;
    CCfgReport* FindReport(const std::string& name) const;
    const CfgList<CCfgReport>& GetReports() const { return m_Reports; }
    CCfgLogGroupLevel* FindLogGroupLevel(const std::string& group, const std::string& level) const;
    bool GetLogGroupLevels(const std::string& group, std::vector<CCfgLogGroupLevel*>& levels) const;
    // Every level of every log group, in the model's order.
    const CfgList<CCfgLogGroupLevel>& GetLogGroupLevels() const { return m_Levels; }
    bool IsDeviceAddressKnown(int addressType, const std::string& address) const;
    bool IsAdapterAssigned(const std::string& macText) const;

    // Editing. Every change of the configuration goes through these, which keep the database, the
    // record lists, the name maps, the tree and the armed events in step, in that order; a failed
    // write is shown with the operation's label.

    // A device made on the fly and never stored; none when the name is taken.
    ExplorerInfo* CreateTransientDevice(const std::string& name);
    // A new device written at once, without a tree node; none when the name is taken or the write
    // failed (the object then stays in the map and the list).
    ExplorerInfo* CreateNewDeviceQuiet(const std::string& name, const std::string& className,
                                       const CCfgDevice* model);
    // A new device written at once, reporting its IP conversations, its configuration window
    // opened; false when none was made.
    bool CreateDevice(const std::string& name, const std::string& className);
    // Creates "MAC-" or, with `local`, "LOCAL MAC-" + the MAC text in the class; false when none
    // was made, also when a device configured by MAC address holds the MAC already.
    bool CreateMacDevice(const std::string& macText, bool local, const std::string& className);
    // The commit of a new or edited device: the lists take over its record and its event records.
    void AddDevice(ExplorerInfo& object);
    // Deletes the device and its events; its explorer record stays on the object list, invalid.
    void DeleteDevice(CCfgDevice* record);
    // The commit of an edited device in place of the live one: the rows of both are written as
    // one, and only once they are stored does the model change. False, with the failed write shown
    // and nothing changed, when the database refused.
    bool ReplaceDevice(ExplorerInfo& live, ExplorerInfo& copy);
    // Forgets a transient device.
    void RemoveDevice(CCfgDevice* record);
    void InsertDeviceNode(CCfgDevice& record, ExplorerInfo& object, ExplorerInfo& parent);

    // A new class written at once and kept by the caller, outside the lists and the tree; none
    // when the name is taken or the write failed.
    ExplorerInfo* CreateNewClass(const std::string& name, const CCfgClass* model);
    void AddClass(ExplorerInfo& object);
    // The commit of an edited class: the copy takes the live object's place, its devices follow a
    // new name.
    void ModifyClass(ExplorerInfo& copy, ExplorerInfo& live);
    // Deletes the class and its events; its devices keep their class name and move under the
    // device root.
    void DeleteClass(CCfgClass* record);
    void InsertClassNode(CCfgClass& record, ExplorerInfo& object, ExplorerInfo& parent);

    // A new network interface written at once and kept by the caller, outside the lists and the
    // tree; none when the name is taken or the write failed.
    ExplorerInfo* CreateNewNetworkQuiet(const std::string& name, const CCfgNet* model, const std::string* description);
    bool CreateNetwork(const std::string& name);
    // The commit of a new or edited interface, shown as in use (image 1) or not (10).
    void AddNetwork(ExplorerInfo& object, bool inUse);
    // As ReplaceDevice, for an interface.
    bool ReplaceNetwork(ExplorerInfo& live, ExplorerInfo& copy, bool inUse);
    void DeleteNetwork(CCfgNet* record);

    // A cut: the object's rows are deleted and it leaves the tree, its map and the shortcut bars,
    // its events disarmed; its record stays in the list renamed kCutPrefix + name, the source of a
    // later paste. Answers whether the object's row was deleted.
    static constexpr const char* kCutPrefix = "DELxxyyzzDEL";
    bool DeleteDeviceRows(CCfgDevice* record);
    bool DeleteNetworkRows(CCfgNet* record);
    bool DeleteClassRows(CCfgClass* record);
    // A paste: the target, made from the source's record, gets copies of the source's events,
    // stored as its rows.
    void CopyDeviceEvents(ExplorerInfo& target, const ExplorerInfo& source);
    void CopyNetworkEvents(ExplorerInfo& target, const ExplorerInfo& source);
    void CopyClassEvents(ExplorerInfo& target, const ExplorerInfo& source);
    // Every event of the class, as new device events of the device's edit copy, which owns their
    // records until it is committed; nothing is written.
    void CopyClassEventsToDevice(const ExplorerInfo& cfgClass, ExplorerInfo& device);

    // A new log group, its configuration window opened.
    void CreateLogGroup(const std::string& name);
    // A new log group with one level, "default", in the tree and written.
    ExplorerInfo* CreateLogGroupObject(const std::string& name);
    CCfgLogGroupLevel* AddLogGroupLevel(const std::string& group, const std::string& level,
                                        const CCfgLogGroupLevel* model);
    // Takes a level record out of the model's list for the caller to keep or free; null when the
    // list does not hold it.
    std::unique_ptr<CCfgLogGroupLevel> ReleaseLogGroupLevel(const CCfgLogGroupLevel* level);
    // Appends a level record to the model's list.
    CCfgLogGroupLevel* AdoptLogGroupLevel(std::unique_ptr<CCfgLogGroupLevel> level);
    // Writes the group and replaces its levels by `levels`; with `oldName`, the group was renamed
    // from it: its node, map key and views follow once every row is written. Answers the levels
    // written, or -1 with nothing in memory changed.
    int SaveLogGroup(CCfgLogGroup& group, const std::vector<CCfgLogGroupLevel*>& levels,
                     const std::optional<std::string>& oldName);
    void DeleteLogGroup(CCfgLogGroup* group);

    // Writes a listed report's row, under `oldName` when it was renamed from it, reads its number
    // back and, for "selected items", writes every device's and interface's membership of it: one
    // transaction. False, with the database error shown and memory as before, when it failed.
    bool SaveReport(CCfgReport& report, const std::optional<std::string>& oldName);
    // A report never stored: saved as above, then the report list owns it. On failure it stays
    // with the caller.
    bool AddReport(std::unique_ptr<CCfgReport>& report);
    // Deletes the report's row by name and frees the report when the list holds it.
    void DeleteReport(CCfgReport* report);

    // Takes an event record out of the model's lists for its explorer record to delete; null when
    // the model does not hold it.
    std::unique_ptr<CCfgEvent> ReleaseEventRecord(const CCfgEvent* record);

    CConfig& GetStore() { return *m_Store; }
    ExplorerInfo* GetDeviceRoot() const { return m_DeviceRoot; }
    ExplorerInfo* GetNetworkRoot() const { return m_NetworkRoot; }
    ExplorerInfo* GetLogRoot() const { return m_LogRoot; }
    const CfgList<CCfgDevice>& GetDevices() const { return m_Devices; }
    const CfgList<CCfgClass>& GetClasses() const { return m_Classes; }
    const CfgList<CCfgDeviceEvent>& GetDeviceEvents() const { return m_DeviceEvents; }
    // The network interfaces in the database's order.
    const CfgList<CCfgNet>& GetNetworks() const { return m_Networks; }
    // The log groups in the database's order.
    const CfgList<CCfgLogGroup>& GetLogGroups() const { return m_LogGroups; }
    // Whoever shows the log groups (the log output's tabs) is told after one was created or
    // deleted; an empty hook tells no one.
    void SetLogGroupsChangedHook(std::function<void()> hook) { m_LogGroupsChanged = std::move(hook); }
    void LogGroupsChanged() const {
        if (m_LogGroupsChanged) m_LogGroupsChanged();
    }

    NameMap m_ClassMap;
    NameMap m_DeviceMap;
    NameMap m_NetworkMap;
    NameMap m_LogGroupMap;

private:
    bool Open(bool withRoot);
    bool Fail();
    void CreateRoots();
    bool LoadClassesAndDevices();
    bool LoadNetworks();
    bool LoadLogGroups();
    void LoadEvents();
    ExplorerInfo* NewObject(int kind, int nodeType, int image, const std::string& name, ExplorerInfo* parent);
    void ShowDatabaseError(const std::string& label);
    void ForgetDevice(CCfgDevice* record, bool deleteRows);
    void MoveDevicesToRoot(const std::string& className);
    bool PlaceDevice(ExplorerInfo& object, std::vector<CCfgDeviceEvent*>& events);
    void ForgetNetwork(CCfgNet* record, bool deleteRows);
    void PlaceNetwork(ExplorerInfo& object, bool inUse, std::vector<CCfgNetworkEvent*>& events);
    // The cut's steps after the row went: the record's new name, the events, the shortcuts.
    template <class Record> void MarkCut(Record& record, ExplorerInfo* object);
    template <class EventRecord, class EventList>
    std::vector<EventRecord*> CopyEvents(EventList& list, ExplorerInfo& target, const ExplorerInfo& source,
                                         Object* targetRecord);
    // Takes the node out of the tree; the object is no longer valid.
    void RemoveObjectNode(ExplorerInfo& object);
    bool StoreClassEvents(ExplorerInfo& object);
    ExplorerTreeNodes::Item InsertNode(ExplorerInfo& parent, int image, const std::string& name, ExplorerInfo& object);

    SystemDocHost& m_App;
    std::unique_ptr<CConfig> m_Store;
    ExplorerTreeNodes* m_Tree = nullptr;
    ExplorerInfo* m_DeviceRoot = nullptr;
    ExplorerInfo* m_NetworkRoot = nullptr;
    ExplorerInfo* m_LogRoot = nullptr;
    CfgList<CCfgDeviceEvent> m_DeviceEvents;
    CfgList<CCfgNetworkEvent> m_NetworkEvents;
    CfgList<CCfgClassEvent> m_ClassEvents;
    CfgList<CCfgClass> m_Classes;
    CfgList<CCfgDevice> m_Devices;
    CfgList<CCfgNet> m_Networks;
    // Interfaces made but not yet added: their records until the commit or the end.
    CfgList<CCfgNet> m_NewNetworks;
    CfgList<CCfgLogGroup> m_LogGroups;
    CfgList<CCfgLogGroupLevel> m_Levels;
    CfgList<CCfgReport> m_Reports;
    std::string m_Folder;
    std::string m_Name;
    bool m_DatabaseOpen = false;
    std::string m_Password;
    std::function<void()> m_LogGroupsChanged;
};

} // namespace vq
