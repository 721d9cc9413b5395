#pragma once

#include "platform/classlib/Button.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "toolkit/frames/TkWorkbook.h"
#include "toolkit/lists/TkTabWnd.h"

namespace vq {

class SettingsPage;

// The settings window's document: it holds nothing, the pages edit the application's records.
class OstrelixConfigDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(OstrelixConfigDoc)
};

// Closed by its close box with changes not saved, it asks whether to save them.
class OstrelixConfigFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(OstrelixConfigFrm)
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// The system settings window's view: the five pages as tabs over "OK" and "Cancel". "OK" ("Save
// this record") checks every page first and stores nothing unless all of them pass; the root record
// is then written at once. "Cancel" closes the window and keeps nothing.
class OstrelixConfigView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(OstrelixConfigView)
public:
    enum Page { kConfiguration, kMonitor, kLog, kPacket, kHistory, kPageCount };

    void OnInitialUpdate() override;
    void OnDraw(HDC) override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    SettingsPage* GetPage(Page page) const { return m_Pages[page]; }
    TkTabWnd& GetTabs() { return m_Tabs; }
    // "Save this record": false when the window stays open.
    bool Save();
    // Whether a field was changed since the window opened or last saved.
    bool HasChanges() const { return m_Changed; }
    // Before the window closes other than by "OK" or "Cancel": with changes, asks whether to save
    // them. False when the window stays (the user cancelled, or a page refused a field).
    bool QueryClose();
    // The next close asks nothing.
    void DiscardChanges() { m_Changed = false; }

private:
    bool CheckPages();
    // Stores every page and the root record; false, with nothing stored, when a page refuses.
    bool StoreAll(bool& stop);
    void FitFrameToTabs(SIZE tabs);
    // The tab window over the band of the buttons, both filling the view.
    void Place(int width, int height);
    void Close(bool stop);

    TkTabWnd m_Tabs;
    CButton m_Ok;
    CButton m_Cancel;
    SettingsPage* m_Pages[kPageCount]{};
    bool m_Changed = false;
};

// Names the settings window's classes to the application; called before it starts.
void RegisterSettingsWindow();

} // namespace vq
