/*
 * Builds the tabbed window of a device display and ties it to its document. The tabs are created
 * first; SetDocument then passes the device on to the log view, sets caption and icon, and drops
 * the tabs switched off for the device. It can be called repeatedly, also with a null or
 * unattached document.
 */
#include "displays/DeviceFrm.h"

#include "config/CCfgDevice.h"
#include "displays/CDisplaySummary.h"
#include "displays/DeviceConversation.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceProtocol.h"
#include "displays/DeviceTrend.h"
#include "events/LogView.h"
#include "platform/gui/Help.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceFrm, DisplayFrame)

namespace {

constexpr UINT kIgnoredCommand = 32787;
constexpr UINT kFileSave = 0xE103;

} // namespace

// Both commands end here in an empty handler instead of going on to DisplayFrame's map.
VQ_BEGIN_MESSAGE_MAP(DeviceFrm, DisplayFrame)
VQ_ON_COMMAND(kFileSave, OnIgnoredCommand)
VQ_ON_COMMAND(kIgnoredCommand, OnIgnoredCommand)
VQ_END_MESSAGE_MAP()

BOOL DeviceFrm::OnCreateClient(CCreateContext* context) {
    // The order must match TabIndex, since tabs are addressed by position.
    const Tab tabs[] = {
        {IDS_TAB_SUMMARY, CDisplaySummary::Class(), IDI_TAB_SUMMARY},
        {IDS_TAB_TRENDS, DeviceTrend::Class(), IDI_TAB_TRENDS},
        {IDS_TAB_CONVERSATIONS, DeviceConversation::Class(), IDI_TAB_CONVERSATIONS},
        {IDS_TAB_PROTOCOLS, DeviceProtocol::Class(), IDI_TAB_PROTOCOLS},
        {IDS_TAB_LOG, LogView::Class(), IDI_SETTINGS_LOG},
    };
    return CreateTabs(context, tabs, LogView::kDevice);
}

void DeviceFrm::SetDocument(DeviceDoc* document) {
    m_Document = document;
    const bool attached = document && document->IsAttached();
    if (m_LogView) {
        m_LogView->SetObject(document);
        m_LogView->SetDeviceName(attached ? document->GetObjectName() : std::string());
        RegisterLogView();
    }
    if (attached) {
        if (m_LogView) {
            // The record's name takes precedence over the object name set above, which remains
            // when there is no record.
            if (const CCfgDevice* record = document->GetCfgDevice()) m_LogView->SetDeviceName(record->GetName());
            m_LogView->SetFilterKind(LogView::kDeviceFilter);
        }
        const ExplorerInfo* subject = document->GetExplorerInfo();
        SetCaption(subject ? subject->GetDisplayName() : document->GetObjectName());
        SetSmallIcon(IDI_DEVICE_FRAME);
    } else {
        SetCaption(ResourceString(IDS_DEVICE_VIEW_CAPTION));
    }
    if (const ExplorerInfo* subject = document ? document->GetExplorerInfo() : nullptr)
        RemoveSwitchedOffTabs(*subject);
    // Comes after the removal of tabs. Each call brings the Summary tab to the front, whichever
    // tab was open.
    m_Tabs.ActivateTab(kSummaryTab);
}

BOOL DeviceFrm::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Help is marked as handled even when no application object is found, so the base class does
    // not see the message.
    if (message == WM_HELP) {
        if (auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp())) app->WinHelp(kHelpTopic, COstrelixApp::kHelpContext);
        *result = TRUE;
        return TRUE;
    }
    return DisplayFrame::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
