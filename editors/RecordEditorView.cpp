/*
 * Carries the part that record editors with events have in common: the event list, its commands
 * and the event editor opened from it. Commands arrive in OnCmdMsg and list notifications in
 * OnWndMsg, and both lead to the same few event methods. Rows hold pointers to events of the edit
 * copy, so the list and any open event editor must be kept in step with that copy. Storing and
 * cancelling the record itself are left to the derived class.
 */
#include "editors/RecordEditorView.h"

#include "editors/EventEditorLink.h"
#include "editors/EventTypes.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/MessageBox.h"
#include "shell/COstrelixApp.h"
#include "shell/EventDoc.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(RecordEditorView, CFormView)

RecordEditorView::RecordEditorView(UINT templateId, const EventControls& controls)
    : CFormView(templateId), m_Controls(controls) {}

void RecordEditorView::InitEventControls() {
    // Must be set first, because the popup for the "New" button is taken from the application's
    // context menu. The form's controls must already exist, since the list is subclassed from the
    // dialog.
    m_App = static_cast<COstrelixApp*>(AfxGetApp());
    m_NewButton.AttachButton(m_Controls.newButton, this, GetSubMenu(m_App->GetContextMenu(), m_Controls.popup), 0,
                             0);
    m_Events.SubclassDlgItem(m_Controls.list, this);
    InitEventListColumns(m_Events);
}

void RecordEditorView::RefreshEvents() {
    if (ExplorerInfo* copy = GetEditCopy()) FillEventList(*copy, m_Events);
    ApplyEventSelection();
}

// "Edit" and "Delete" act on the chosen event: without one they are greyed, not offered to do nothing.
void RecordEditorView::ApplyEventSelection() {
    const bool chosen = SelectedEvent() != nullptr;
    for (UINT button : {m_Controls.edit, m_Controls.remove})
        ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(button)), chosen);
}

void RecordEditorView::FixFrameSize() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    // Changed style bits do not alter a frame already drawn; SWP_FRAMECHANGED makes the window
    // work out its borders again, while the other flags keep its place, size and order.
    const std::intptr_t style = ::vq::GetWindowLongPtr(frame->m_hWnd, GWL_STYLE);
    ::vq::SetWindowLongPtr(frame->m_hWnd, GWL_STYLE, style & ~std::intptr_t(WS_MAXIMIZE | WS_THICKFRAME | WS_MAXIMIZEBOX));
    ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void RecordEditorView::NewEvent(int type) {
    BeforeEventCommand();
    ExplorerInfo* copy = GetEditCopy();
    if (!copy) return;
    EventInfo* event = m_Controls.newEvent(*copy, type);
    // Runs before the event editor opens, so by default the list already shows the new event
    // behind it. It runs even when newEvent returned null, in which case no editor is opened.
    OnEventAdded();
    if (event) m_App->GetViewAdmin().OpenEventConfig(event, this);
}

// The row's item data is the event pointer itself, valid as long as the row and the edit copy
// agree.
EventInfo* RecordEditorView::SelectedEvent() const {
    const int row = m_Events.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? nullptr : reinterpret_cast<EventInfo*>(m_Events.GetItemData(row));
}

void RecordEditorView::EditEvent() {
    BeforeEventCommand();
    if (EventInfo* event = SelectedEvent()) m_App->GetViewAdmin().OpenEventConfig(event, this);
}

void RecordEditorView::DeleteEvent() {
    BeforeEventCommand();
    EventInfo* event = SelectedEvent();
    ExplorerInfo* copy = GetEditCopy();
    if (!event || !copy) return;
    // The editor of that event writes into its record, which the removal frees.
    if (EventEditorLink* editor = FindEventEditor(this); editor && editor->GetEditedEvent() == event)
        editor->CloseUnstored();
    // The event is deleted only after the copy has let go of it; if the copy refuses, the event
    // and its row both stay.
    if (!copy->RemoveEvent(event)) return;
    delete event;
    m_Events.DeleteItem(m_Events.GetNextItem(-1, LVNI_SELECTED));
    ApplyEventSelection();
}

// With no event editor open there is nothing to settle, which counts as success. StoreAndClose
// relies on the fields read by CheckPages, so the check has to come first.
bool RecordEditorView::SettleEventEditor() {
    EventEditorLink* editor = FindEventEditor(this);
    if (!editor) return true;
    if (!editor->CheckPages()) return false;
    editor->StoreAndClose();
    return true;
}

void RecordEditorView::CloseEventEditor() {
    if (EventEditorLink* editor = FindEventEditor(this)) editor->CloseUnstored();
}

void RecordEditorView::CloseFrame() {
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

// An unchanged name passes even when taken is true, as the object may have found itself: stored
// "A" and entered "A" is accepted, while "B" is refused if taken.
bool RecordEditorView::CheckName(const std::string& name, const std::string& stored, bool taken, UINT nameControl) {
    std::string refusal;
    if (name.empty()) {
        refusal = ResourceString(IDS_NAME_NEEDED);
    } else if (name != stored && taken) {
        refusal = ResourceString(IDS_NAME_TAKEN);
        if (const std::size_t at = refusal.find("%1"); at != std::string::npos) refusal.replace(at, 2, name);
    }
    if (refusal.empty()) return true;
    MessageBox(m_hWnd, refusal.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONSTOP);
    ::vq::SetFocus(::vq::GetDlgItem(m_hWnd, nameControl));
    return false;
}

BOOL RecordEditorView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND) {
        const int eventType = EventTypeOfCommand(id, m_Controls.network);
        const bool edit = id == m_Controls.edit;
        // An event command that has no type for this kind of editor, such as a response event in a
        // network editor, gives 0 and goes on to the base class.
        const bool handled = eventType != 0 || edit || id == m_Controls.remove || id == IDOK || id == IDCANCEL;
        if (handled && !info) {
            if (eventType != 0)
                NewEvent(eventType);
            else if (edit)
                EditEvent();
            else if (id == m_Controls.remove)
                DeleteEvent();
            else if (id == IDOK)
                Store();
            else
                Cancel();
        }
        if (handled) return TRUE;
    }
    return CFormView::OnCmdMsg(id, code, extra, info);
}

BOOL RecordEditorView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_EVENT_EDITOR_CLOSED:
        OnEventEditorClosed();
        if (result) *result = 0;
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == m_Controls.list && header->code == NM_DBLCLK) {
            EditEvent();
            if (result) *result = 0;
            return TRUE;
        }
        // Selecting or deselecting a row brings this notification, which keeps "Edit" and "Delete"
        // in step with the selection; the base class still receives it.
        if (header && header->idFrom == m_Controls.list && header->code == LVN_ITEMCHANGED) ApplyEventSelection();
        break;
    }
    case WM_HELP:
        // m_App is null until InitEventControls has run; a help request before that is taken
        // without opening anything.
        if (m_App) m_App->WinHelp(m_nIDTemplate, COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    case WM_DESTROY:
        // However the window goes, the event editor must not outlive the copy it writes into.
        CloseEventEditor();
        break;
    default:
        break;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
