#include "shell/ViewAdmin.h"

#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "shell/COstrelixApp.h"
#include "shell/model/ExplorerInfo.h"

namespace vq {

void ViewAdmin::StartNetworkLogging(ExplorerInfo* network) {
    m_Started.push_back("network " + network->m_Name);
}

void ViewAdmin::StartDeviceLogging(ExplorerInfo* device) {
    m_Started.push_back("device " + device->m_Name);
}

void ViewAdmin::OpenDeviceActiveTestDialog(ExplorerInfo* device) {
    m_Started.push_back("active test " + device->m_Name);
}

CFrameWnd* ViewAdmin::OpenNetworkView(ExplorerInfo* network) {
    m_Started.push_back("network view " + network->m_Name);
    CDocTemplate* networkTemplate = m_App.GetNetworkTemplate();
    CDocument* document = networkTemplate ? networkTemplate->OpenDocumentFile(nullptr) : nullptr;
    if (!document) return nullptr;
    document->SetTitle(network->m_Name.c_str());
    const auto& views = document->GetViews();
    return views.empty() ? nullptr : views.front()->GetParentFrame();
}

void ViewAdmin::CloseConfigWindows() {
    m_Started.push_back("close config windows");
}

void ViewAdmin::CloseTransientDeviceViews() {
    m_Started.push_back("close transient device views");
}

void ViewAdmin::OpenSystemSettings() {
    m_Started.push_back("system settings");
}

void ViewAdmin::OpenLogActivity() {
    m_Started.push_back("log activity");
}

CWnd* ViewAdmin::OpenActiveTestMonitor() {
    m_Started.push_back("active test monitor");
    return nullptr;
}

} // namespace vq
