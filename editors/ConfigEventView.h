#pragma once

#include "editors/EventEditorLink.h"
#include "platform/classlib/FormView.h"
#include "toolkit/frames/TkWorkbook.h"
#include "toolkit/lists/TkTabWnd.h"

namespace vq {

class CCfgEvent;
class COstrelixApp;
class EventDoc;
class EventInfo;
class EventPage;

// The event editor's frame: closing it ends the editor, so a new one may open.
class EventFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(EventFrm)
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// The event editor: the event's Main page (by its type), its Filter and its Report page on tabs,
// writing into the event record of the record editor's edit copy. OK reads and checks every page
// before anything is stored; a field that fails keeps the editor open on its page with the field
// selected. The editor tells the view that opened it when OK or Cancel closes it, and answers
// that view through its link while it lives.
class ConfigEventView : public CFormView, public EventEditorLink {
    VQ_DECLARE_RUNTIME_CLASS(ConfigEventView)
public:
    enum Page { kMain, kFilter, kReport, kPageCount };

    ConfigEventView();

    void OnInitialUpdate() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The edited event's record for device, class and interface events, else null.
    CCfgEvent* GetCfgEvent() const;
    // The kind of the object the event watches (EventInfo::Kind), 0 without an event.
    int GetObjectKind() const;
    EventDoc* GetEventDoc() const;
    TkTabWnd& GetTabs() { return m_Tabs; }
    // Null for a page the event does not have.
    EventPage* GetPage(Page page) const { return m_Pages[page]; }

    // Reads and checks every page; on a failure the user was told and sees the page and field.
    bool CheckPages() override;
    EventInfo* GetEditedEvent() const override;
    void StoreAndClose() override;
    void CloseUnstored() override;
    // Stores the pages after a successful CheckPages: Filter, Report, then Main, whose fields win
    // where two pages write the same one.
    void StorePages();
    // OK: false, with nothing stored, while a page refuses a field.
    bool Ok();
    // Cancel: the record stays as it was.
    void Cancel();

private:
    void AddPage(Page page, const RuntimeClass& pageClass, UINT label);
    void FitFrame();
    // Tells the owner, frees the editor for the next one and closes the frame.
    void Close();
    // Ends the editor at once: its frame is gone on return.
    void CloseNow();
    // Leaves the application's flag and the link's register.
    void Leave();

    TkTabWnd m_Tabs;
    EventPage* m_Pages[kPageCount]{};
    // The tab index of each page, -1 for none.
    int m_TabIndex[kPageCount]{-1, -1, -1};
};

} // namespace vq
