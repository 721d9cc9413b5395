#include "editors/EventEditorLink.h"

namespace vq {

namespace {

// Windows live on the main thread only, so the one open editor needs no lock.
struct OpenEditor {
    EventEditorLink* editor = nullptr;
    const CView* owner = nullptr;
};

OpenEditor& TheOpenEditor() {
    static OpenEditor open;
    return open;
}

} // namespace

void RegisterEventEditor(EventEditorLink& editor, const CView* owner) {
    TheOpenEditor() = {&editor, owner};
}

void UnregisterEventEditor(const EventEditorLink& editor) {
    if (TheOpenEditor().editor == &editor) TheOpenEditor() = {};
}

EventEditorLink* FindEventEditor(const CView* owner) {
    const OpenEditor& open = TheOpenEditor();
    return open.editor && open.owner == owner ? open.editor : nullptr;
}

} // namespace vq
