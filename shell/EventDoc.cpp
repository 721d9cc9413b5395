/*
 * Ties an event editor to its event and to the view that opened it. The close message reaches that
 * view through GetOwnerView, which answers null once the window is gone.
 */
#include "shell/EventDoc.h"

#include "platform/classlib/View.h"
#include "shell/ShellTexts.h"
#include "model/EventInfo.h"
#include "shell/res/EventEditorIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(EventDoc, CDocument)

int EventDoc::GetEventType() const {
    return m_Event ? m_Event->m_Type : 0;
}

void EventDoc::SetOwnerView(CView* owner) {
    m_Owner = owner;
    m_OwnerWindow = owner ? owner->m_hWnd : 0;
}

CView* EventDoc::GetOwnerView() const {
    if (!m_Owner || !::vq::IsWindow(m_OwnerWindow)) return nullptr;
    // A window handle can be reused, so it must still belong to the same view object; only
    // pointers are compared.
    return CWnd::FromHandlePermanent(m_OwnerWindow) == m_Owner ? m_Owner : nullptr;
}

std::string EventDoc::GetTitleText() const {
    if (!m_Event) return {};
    return m_Event->GetObjectName() + ":" + ResourceString(IDS_EVENT_CONFIGURE) + m_Event->GetTypeName();
}

void EventDoc::NotifyOwner() const {
    if (CView* owner = GetOwnerView()) owner->PostMessage(WM_EVENT_EDITOR_CLOSED, 0, 0);
}

} // namespace vq
