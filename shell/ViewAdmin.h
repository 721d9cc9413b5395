#pragma once

#include <string>
#include <vector>

namespace vq {

class CFrameWnd;
class COstrelixApp;
class CWnd;
class ExplorerInfo;

// The view administration, standing in until it is built: it records what it is asked to open
// and close, and opens the network displays of the default layout as plain windows.
class ViewAdmin {
public:
    explicit ViewAdmin(COstrelixApp& app) : m_App(app) {}

    void StartNetworkLogging(ExplorerInfo* network);
    void StartDeviceLogging(ExplorerInfo* device);
    void OpenDeviceActiveTestDialog(ExplorerInfo* device);
    // A window of the network display template titled with the interface's name.
    CFrameWnd* OpenNetworkView(ExplorerInfo* network);
    void CloseConfigWindows();
    void CloseTransientDeviceViews();
    void OpenSystemSettings();
    void OpenLogActivity();
    // The new Active Test Monitor window, or null when none was opened.
    CWnd* OpenActiveTestMonitor();

    std::vector<std::string> m_Started;

private:
    COstrelixApp& m_App;
};

} // namespace vq
