#pragma once

#include "toolkit/frames/TkWorkbook.h"
#include "toolkit/lists/Tk3DTabWnd.h"

#include <span>
#include <string>
#include <vector>

namespace vq {

class CDisplayDoc;
class ExplorerInfo;
class LogView;

// The frame of a live display: a worksheet whose whole client area is a tab window with one view
// per tab. The frame sets its title and icon itself, so the class library never adds the
// document's name to its caption.
class DisplayFrame : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(DisplayFrame)
public:
    // The tab window's own style bits and the pane id it takes.
    static constexpr DWORD kTabStyle = 0x50000111;
    static constexpr UINT kTabId = 0xE900;
    static constexpr int kSmallIconSize = 16;

    // One tab: its label string, the view it shows and its 16 x 16 icon.
    struct Tab {
        UINT label;
        const RuntimeClass& view;
        UINT icon;
    };

    ~DisplayFrame() override;

    Tk3DTabWnd& GetTabWnd() { return m_Tabs; }
    CDisplayDoc* GetDisplayDocument() const { return m_Document; }
    LogView* GetLogView() const { return m_LogView; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // Makes the tab window and a view per tab, each view for the context's document but the log
    // view, which lists the event log and has no document. The log view learns which kind of
    // object it lists.
    BOOL CreateTabs(CCreateContext* context, std::span<const Tab> tabs, int logKind);
    // The log view stops hearing of log changes before the frame and its views go.
    void OnClose() override;
    // The log view hears of log changes from now on.
    void RegisterLogView();
    // Tabs 3, 2 and 1 go, highest first so the lower indices stay valid, when the object has
    // switched off protocols, conversations or trends.
    void RemoveSwitchedOffTabs(const ExplorerInfo& object);
    // The tab made at that index goes, and its view with it; later calls do nothing.
    void RemoveTab(int index);
    CWnd* TabView(int index) const;
    void SetSmallIcon(UINT id);
    void SetCaption(const std::string& text);

    Tk3DTabWnd m_Tabs;
    // The tab window owns the views.
    LogView* m_LogView = nullptr;
    CDisplayDoc* m_Document = nullptr;

private:
    // The view of each tab by the index it was made at.
    std::vector<CWnd*> m_TabViews;
    HICON m_SmallIcon = nullptr;
};

} // namespace vq
