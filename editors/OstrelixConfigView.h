#pragma once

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

class OstrelixConfigFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(OstrelixConfigFrm)
};

// The system settings window's view: the five pages as tabs. "Save this record" checks every page
// first and stores nothing unless all of them pass; the root record is then written at once.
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

private:
    bool CheckPages();
    void FitFrameToTabs(SIZE tabs);
    void FillWithTabs(int width, int height);

    TkTabWnd m_Tabs;
    SettingsPage* m_Pages[kPageCount]{};
};

// Names the settings window's classes to the application; called before it starts.
void RegisterSettingsWindow();

} // namespace vq
