#pragma once

#include "platform/gui/WindowSystem.h"

#include <functional>
#include <string>
#include <thread>

namespace vq {

// Sent to the settings window's frame before the program's end closes it: what the user changed and
// did not save goes without the question a close by the user asks.
inline constexpr UINT WM_DISCARD_SETTINGS = WM_APP + 21;

class CCfgLogGroup;
class CDlg_ActiveTestMonitor;
class CDlg_LogActivity;
class CDocument;
class CFrameWnd;
class CMultiDocTemplate;
class COstrelixApp;
class CView;
class EventInfo;
class ExplorerInfo;
class RuntimeClass;

// Decides for every kind of window whether an existing one comes to the front or a new one
// opens, closes the windows of an object being deleted or re-edited, starts the CSV-logging
// documents and opens the modeless tool dialogs, refusing those whose service does not run.
// Windows live on the main thread, so it is used there only.
class ViewAdmin {
public:
    explicit ViewAdmin(COstrelixApp& app);
    ~ViewAdmin();
    ViewAdmin(const ViewAdmin&) = delete;
    ViewAdmin& operator=(const ViewAdmin&) = delete;

    // A new device display every time; false (and system event 280 with the name) for a device
    // without an address type.
    bool OpenDeviceView(ExplorerInfo* device);
    bool OpenClassView(ExplorerInfo* cfgClass);
    // A new network display every time, or the message box of an interface without adapter;
    // answers the display's frame, null when none opened.
    CFrameWnd* OpenNetworkView(ExplorerInfo* network);
    void OpenDeviceConfig(ExplorerInfo* device);
    void OpenClassConfig(ExplorerInfo* cfgClass);
    void OpenNetworkConfig(ExplorerInfo* network);
    void OpenEventConfig(EventInfo* event, CView* owner);
    void OpenLogGroupConfig(CCfgLogGroup* group);
    // One view per log group, one for every event (an empty name).
    void OpenLogView(const std::string& groupName);
    void OpenReportConfig(const std::string& reportName);
    void OpenSystemSettings();
    CFrameWnd* ActivateNetworkDisplay();

    // The CSV-logging documents, which have no window.
    bool StartDeviceLogging(ExplorerInfo* device);
    // 1 started or running, 0 not started, -1 for an interface without adapter.
    int StartNetworkLogging(ExplorerInfo* network);

    // Each asks the windows of the object to close, posted: they go after the caller is done.
    void CloseDeviceViews(ExplorerInfo* device);
    void CloseNetworkViews(ExplorerInfo* network);
    void CloseClassViews(ExplorerInfo* cfgClass);
    void CloseLogGroupViews(const CCfgLogGroup* group);
    // The views of the group of that name, as a renamed group's views still show its old name.
    void CloseLogGroupViews(const std::string& name);
    void CloseTransientDeviceViews();
    // Every configuration window, at once, in the order of their templates.
    void CloseConfigWindows();

    void OpenTraceDialog(const std::string& target, const std::string& device, const std::string& detail);
    // The trace to a configured device: its address traced, its name and description shown. A
    // device whose address cannot be traced is refused with message 405 over `owner`.
    void OpenDeviceTraceDialog(const ExplorerInfo& device, HWND owner);
    void OpenActiveTestDialog(const std::string& address, const std::string& name, const std::string& detail);
    void OpenDeviceActiveTestDialog(ExplorerInfo* device);
    // The new monitor dialog for the caller to attach, or null: refused, or one is open already.
    CDlg_ActiveTestMonitor* OpenActiveTestMonitor();
    void ForgetActiveTestMonitor() { m_Monitor = nullptr; }
    void OpenLogActivity();
    void ForgetLogActivity() { m_LogActivity = nullptr; }
    // The host's names and the devices that carry them; the host value is not shown.
    void OpenNamesDialog(const std::string& dnsName, const std::string& ip, const std::string& ipx,
                         const std::string& mac, int hostValue);

    CDlg_ActiveTestMonitor* GetActiveTestMonitor() const { return m_Monitor; }
    CDlg_LogActivity* GetLogActivity() const { return m_LogActivity; }

private:
    // The first document of the template that passes `shows`, whose first view is of `viewClass`
    // where one is given. `ended` tells a matching document without views, which ends the caller.
    CDocument* Find(CMultiDocTemplate* docTemplate, const std::function<bool(CDocument&)>& shows,
                    const RuntimeClass* viewClass, bool& ended) const;
    // Brings the frame of the document's first view to the front; false when it has no view.
    static bool Activate(CDocument& document);
    struct NewWindow {
        std::string name;
        std::function<void(CDocument&)> bind;
        HICON icon = nullptr;
        std::string title;
        std::string caption;
        bool keepName = false;
    };
    CDocument* Create(CMultiDocTemplate* docTemplate, const NewWindow& window);
    CDocument* StartLogging(CMultiDocTemplate* docTemplate, ExplorerInfo* object);
    void CloseWindows(CMultiDocTemplate* docTemplate, const std::function<bool(CDocument&)>& shows, bool send,
                      bool firstOnly = false);
    bool ServiceRefused(bool running) const;
    void AssertMainThread() const;

    COstrelixApp& m_App;
    std::thread::id m_Thread;
    CDlg_ActiveTestMonitor* m_Monitor = nullptr;
    CDlg_LogActivity* m_LogActivity = nullptr;
    // The settings window has no document to be found by.
    HWND m_SettingsFrame = 0;
    HICON m_ConfigIcon = nullptr;
    HICON m_ReportIcon = nullptr;
};

} // namespace vq
