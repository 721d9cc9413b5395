#pragma once

#include "platform/classlib/FormView.h"
#include "platform/classlib/ListCtrl.h"
#include "toolkit/controls/TkMenuButton.h"

#include <string>

namespace vq {

class COstrelixApp;
class EventInfo;
class ExplorerInfo;

// A record editor whose object carries events (a device, a class, a network interface): the form
// of the object's edit copy with its event list, the "New" button's popup of event kinds, the
// event editor it opens on one of them, and OK, Cancel and F1. The event editor writes into the
// edit copy, so it is settled before the copy is stored or let go: OK checks and stores it first,
// everything else closes it unstored.
class RecordEditorView : public CFormView {
    VQ_DECLARE_RUNTIME_CLASS(RecordEditorView)
public:
    // The event controls of one editor's form, and what its events are.
    struct EventControls {
        UINT list;
        UINT newButton;
        UINT edit;
        UINT remove;
        // The popup of the program's context menu that the "New" button drops.
        int popup;
        // Network events, else device events (a class's too).
        bool network;
        // Adds a new event of the type, with its defaults, to the edit copy.
        EventInfo* (*newEvent)(ExplorerInfo& copy, int type);
    };

    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // OK: false when the window stays open with nothing stored.
    virtual bool Store() = 0;
    virtual void Cancel() = 0;

protected:
    RecordEditorView(UINT templateId, const EventControls& controls);

    // The object being edited; null when there is none.
    virtual ExplorerInfo* GetEditCopy() const = 0;
    // The first step of every event command.
    virtual void BeforeEventCommand() {}
    // A new event is in the copy, its editor about to open.
    virtual void OnEventAdded() { RefreshEvents(); }
    // The event editor this view opened has gone.
    virtual void OnEventEditorClosed() { RefreshEvents(); }

    // Remembers the application, makes the "New" button drop its popup and gives the list its
    // columns.
    void InitEventControls();
    void RefreshEvents();
    void ApplyEventSelection();
    // Takes the frame's maximised state and sizing border away.
    void FixFrameSize();
    // The first steps of OK: false when the event editor's pages refused, which stores nothing;
    // otherwise the event editor, if open, has stored and closed.
    bool SettleEventEditor();
    // Closes the event editor this view opened, storing nothing.
    void CloseEventEditor();
    void CloseFrame();
    // False, after saying why and with the focus in the name's box, when the name is empty or,
    // changed from the stored one, already another object's: objects are stored under their
    // names, so that one would be overwritten.
    bool CheckName(const std::string& name, const std::string& stored, bool taken, UINT nameControl);

    COstrelixApp* m_App = nullptr;
    CListCtrl m_Events;

private:
    void NewEvent(int type);
    EventInfo* SelectedEvent() const;
    void EditEvent();
    void DeleteEvent();

    EventControls m_Controls;
    TkMenuButton m_NewButton;
};

} // namespace vq
