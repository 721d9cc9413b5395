#include "events/LogTemplateDoc.h"

#include "events/LogView.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogTemplateDoc, CDocument)

int LogTemplateDoc::GetKind() const {
    return m_GroupName.empty() ? LogView::kAllEvents : LogView::kLogGroup;
}

BOOL LogTemplateDoc::OnOpenDocument(const char* name) {
    if (!CDocument::OnOpenDocument(name)) return FALSE;
    m_GroupName = name ? name : "";
    return TRUE;
}

} // namespace vq
