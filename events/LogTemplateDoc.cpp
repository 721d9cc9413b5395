/*
 * Opens a log document by name: a null or empty name selects every event, any other a log group.
 */
#include "events/LogTemplateDoc.h"

#include "events/LogView.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogTemplateDoc, CDocument)

BOOL LogTemplateDoc::OnOpenDocument(const char* name) {
    if (!CDocument::OnOpenDocument(name)) return FALSE;
    m_ViewName = name ? name : "";
    m_ViewKind = m_ViewName.empty() ? LogView::kAllEvents : LogView::kLogGroup;
    return TRUE;
}

} // namespace vq
