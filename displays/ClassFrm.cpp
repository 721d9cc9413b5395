/*
 * Builds the two tabs of a class display and ties the frame to its document. OnCreateClient makes
 * the tabs and remembers the layout view; SetDocument later sets caption, icon and active tab from
 * the document, and takes null as well.
 */
#include "displays/ClassFrm.h"

#include "displays/ClassDoc.h"
#include "displays/ClassSummary.h"
#include "displays/NetworkLayoutView.h"
#include "events/LogView.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ClassFrm, DisplayFrame)

BOOL ClassFrm::OnCreateClient(CCreateContext* context) {
    // The order must match TabIndex, because kLayoutTab is used below as an index into these tabs.
    const Tab tabs[] = {
        {IDS_TAB_SUMMARY, ClassSummary::Class(), IDI_TAB_SUMMARY},
        {IDS_TAB_LAYOUT, NetworkLayoutView::Class(), IDI_TAB_LAYOUT},
    };
    if (!CreateTabs(context, tabs, LogView::kNone)) return FALSE;
    // The cast gives null if the tab holds another kind of view, so users of GetLayoutView have to
    // allow for null.
    m_LayoutView = dynamic_cast<NetworkLayoutView*>(TabView(kLayoutTab));
    return TRUE;
}

void ClassFrm::SetDocument(ClassDoc* document) {
    m_Document = document;
    if (document && document->IsAttached()) {
        SetSmallIcon(IDI_DEVICE_FRAME);
        SetCaption(document->GetObjectName());
    } else {
        SetCaption(ResourceString(IDS_CLASS_VIEW_CAPTION));
    }
    // A remembered tab the frame does not have leaves the active one as it is.
    if (document) m_Tabs.ActivateTab(document->GetActiveTab());
}

} // namespace vq
