#pragma once

#include "platform/classlib/Document.h"
#include "platform/gui/WindowSystem.h"

#include <string>

namespace vq {

class CView;
class EventInfo;

// Tells the view that opened an event editor that the editor closed, so that it reads its event
// list again. Posted, without parameters.
inline constexpr UINT WM_EVENT_EDITOR_CLOSED = WM_USER + 3;

// The event editor's document: the event it edits and the view that opened the editor. The event
// lives in the opening editor's edit copy; the document owns neither.
class EventDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(EventDoc)
public:
    void SetEventInfo(EventInfo* event) { m_Event = event; }
    EventInfo* GetEventInfo() const { return m_Event; }
    // The event's type code, 0 without an event.
    int GetEventType() const;
    void SetOwnerView(CView* owner);
    // The view that opened the editor while its window lives, else null.
    CView* GetOwnerView() const;
    // The object's name, ":", "Configure " and the event type's name.
    std::string GetTitleText() const;
    // Posts WM_EVENT_EDITOR_CLOSED to the owner view, only while its window exists: a record
    // editor closed under the event editor has nobody left to tell.
    void NotifyOwner() const;

private:
    EventInfo* m_Event = nullptr;
    CView* m_Owner = nullptr;
    // Checked before the owner is touched: the view may have been destroyed since.
    HWND m_OwnerWindow = 0;
};

} // namespace vq
