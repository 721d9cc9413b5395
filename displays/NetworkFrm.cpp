/*
 * Builds the tabbed window of an interface's display and fits it to the document it is bound to.
 * OnCreateClient makes all six tabs; SetDocument then points the log view at the document, sets
 * the caption and drops the tabs the object has switched off. SetDocument can run repeatedly on
 * one frame, so each step in it must bear repeating.
 */
#include "displays/NetworkFrm.h"

#include "config/CCfgNet.h"
#include "displays/NetworkConversation.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkLayoutView.h"
#include "displays/NetworkProtocol.h"
#include "displays/NetworkSummary.h"
#include "displays/NetworkTrend.h"
#include "events/LogView.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkFrm, DisplayFrame)

BOOL NetworkFrm::OnCreateClient(CCreateContext* context) {
    // The order must match TabIndex and the fixed indices 1 to 3 in RemoveSwitchedOffTabs. The log
    // must stay last, since CreateTabs looks for the log view in the last tab.
    const Tab tabs[] = {
        {IDS_TAB_SUMMARY, NetworkSummary::Class(), IDI_TAB_SUMMARY},
        {IDS_TAB_TRENDS, NetworkTrend::Class(), IDI_TAB_TRENDS},
        {IDS_TAB_CONVERSATIONS, NetworkConversation::Class(), IDI_TAB_CONVERSATIONS},
        {IDS_TAB_PROTOCOLS, NetworkProtocol::Class(), IDI_TAB_PROTOCOLS},
        {IDS_TAB_LAYOUT, NetworkLayoutView::Class(), IDI_TAB_LAYOUT},
        {IDS_TAB_LOG, LogView::Class(), IDI_SETTINGS_LOG},
    };
    if (!CreateTabs(context, tabs, LogView::kNetwork)) return FALSE;
    // Only the tabs there are may be remembered as the active one.
    if (auto* document = dynamic_cast<CDisplayDoc*>(context ? context->m_pCurrentDoc : nullptr))
        if (document->GetActiveTab() >= kLogTab) document->SetActiveTab(kSummaryTab);
    return TRUE;
}

void NetworkFrm::SetDocument(NetworkDoc* document) {
    m_Document = document;
    const bool attached = document && document->IsAttached();
    if (m_LogView) {
        // An unattached document clears the name, so none is left over from an earlier binding.
        m_LogView->SetNetworkName(attached ? document->GetObjectName() : std::string());
        m_LogView->SetObject(document);
        RegisterLogView();
    }
    if (attached) {
        if (m_LogView) {
            if (const CCfgNet* record = document->GetCfgNet()) m_LogView->SetNetworkName(record->GetName());
            m_LogView->SetFilterKind(LogView::kNetworkFilter);
        }
        SetSmallIcon(IDI_NETWORK_FRAME);
        SetCaption(document->GetObjectName());
    } else {
        SetCaption(ResourceString(IDS_NETWORK_VIEW_CAPTION));
    }
    if (const ExplorerInfo* subject = document ? document->GetExplorerInfo() : nullptr)
        RemoveSwitchedOffTabs(*subject);
    // Comes after the removals, which may shift the later tabs. Index 0 stays valid because only
    // tabs 1 to 3 can be switched off.
    m_Tabs.ActivateTab(kSummaryTab);
}

} // namespace vq
