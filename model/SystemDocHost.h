#pragma once

#include <memory>
#include <string>

namespace vq {

class CCfgLogGroup;
class CCfgOstrelix;
class COstrelixSystemDoc;
class EventInfo;
class ExplorerInfo;
class ExplorerObjectList;

// What the configuration model asks of the program that holds it: where the explorer records and
// the root record live, the state derived from a load, the MAC filter of configured devices, and
// the end of the program when the database fails. The desktop application implements it.
class SystemDocHost {
public:
    virtual ~SystemDocHost() = default;

    virtual COstrelixSystemDoc& GetSystemDoc() = 0;
    // Every explorer record of the run; the model empties it when it goes.
    virtual ExplorerObjectList& GetObjectList() = 0;
    virtual CCfgOstrelix* GetRootRecord() const = 0;
    virtual void SetRootRecord(std::unique_ptr<CCfgOstrelix> root) = 0;
    // A load rebuilds the protocol index of the tree and takes the data monitor's switch from the
    // root record.
    virtual void RebuildProtocolIndex() = 0;
    virtual void SetDataMonitorDisabled(bool disabled) = 0;
    virtual void AddMacFilterEntry(const std::string& macText) = 0;
    virtual void RemoveMacFilterEntry(const std::string& macText) = 0;
    // The event handler's arming (never forced) and disarming of one event.
    virtual void ArmEvent(EventInfo& event) = 0;
    virtual void DisarmEvent(EventInfo& event) = 0;
    // The one form of database errors: the label of the failed operation and the store's text.
    virtual void ShowDatabaseError(const std::string& label, const std::string& error) = 0;
    // The configuration windows a new object opens in.
    virtual void OpenDeviceConfig(ExplorerInfo& device) = 0;
    virtual void OpenNetworkConfig(ExplorerInfo& network) = 0;
    virtual void OpenLogGroupConfig(CCfgLogGroup& group) = 0;
    // Takes the object's items off the shortcut bars.
    virtual void RemoveShortcuts(ExplorerInfo& object) = 0;
    // Closes the log views of the named group.
    virtual void CloseLogGroupViews(const std::string& group) = 0;
    // Shows "Fatal Error <code> - <text>" and ends the process.
    [[noreturn]] virtual void EndWithFatalError(const std::string& text, int code) = 0;
};

} // namespace vq
