#pragma once

#include "toolkit/frames/TkControlBar.h"
#include "toolkit/lists/TkTabWnd.h"

namespace vq {

class COstrelixApp;
class LogView;

// The docking bar that shows the event log: a tab "All" with every raised event, system events
// included, then a tab per log group with the events reported to that group.
class OutputWindow : public TkControlBar {
public:
    // The tab window's own style bits and its child id (the class library's first pane id).
    static constexpr DWORD kTabStyle = 0x111;
    static constexpr UINT kTabsId = 0xE900;

    explicit OutputWindow(COstrelixApp& app) : m_App(app) {}

    // Builds the tabs anew from the log groups of the configuration model; the views that go stop
    // hearing from the event log.
    void RefreshTabs();
    TkTabWnd& GetTabs() { return m_Tabs; }
    // The view of a tab, null for an index that names none.
    LogView* GetView(int index) const;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void RemoveTabs();
    LogView* AddTab(const char* label);

    COstrelixApp& m_App;
    TkTabWnd m_Tabs;
};

} // namespace vq
