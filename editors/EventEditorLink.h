#pragma once

#include "shell/EventDoc.h"

namespace vq {

class CView;
class EventInfo;

// An open event editor as the record editor that opened it sees it. The event editor writes into
// the record editor's edit copy, so the record editor settles the event editor before it stores,
// discards or frees that copy: OK checks, then stores; Cancel, deleting the edited event and
// closing the record editor's frame close it unstored.
class EventEditorLink {
public:
    virtual ~EventEditorLink() = default;

    // The event being edited (one of the owner's edit copy).
    virtual EventInfo* GetEditedEvent() const = 0;
    // Checks every page without storing anything. On a failure it shows the message, makes the
    // failing page the active tab with the field selected, and answers false.
    virtual bool CheckPages() = 0;
    // Stores the pages into the event record (Filter, Report, then Main) and closes the editor
    // before returning; the owner is not notified.
    virtual void StoreAndClose() = 0;
    // Closes the editor before returning, storing nothing and notifying no one.
    virtual void CloseUnstored() = 0;

protected:
    EventEditorLink() = default;
    EventEditorLink(const EventEditorLink&) = delete;
    EventEditorLink& operator=(const EventEditorLink&) = delete;
};

// The event editor enters itself while its window lives, with the view that opened it, and
// leaves before its window goes. At most one event editor is open at a time.
void RegisterEventEditor(EventEditorLink& editor, const CView* owner);
void UnregisterEventEditor(const EventEditorLink& editor);

// The open event editor that `owner` opened, or null.
EventEditorLink* FindEventEditor(const CView* owner);

// Names the event editor's document, frame and view to the application before it starts.
void RegisterEventEditorWindows();

} // namespace vq
