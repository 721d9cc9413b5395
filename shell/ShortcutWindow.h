#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ImageList.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/lists/TkShortcutBar.h"
#include "toolkit/lists/TkShortcutListCtrl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class COstrelixApp;
class ExplorerInfo;

// One shortcut: the object it opens, with what its item shows of it.
class ShortcutInfo : public Object {
public:
    ShortcutInfo() = default;
    // A shortcut of the object, taking its kind, name, node type and image.
    explicit ShortcutInfo(ExplorerInfo& object);

    ExplorerInfo* m_Object = nullptr;
    int m_Kind = 0;
    std::string m_Name;
    int m_NodeType = 0;
    int m_Image = 0;
};

// The docked panel of named bars of shortcuts to configured objects. Each item shows its object's
// name and status; a click opens the object's display, the context menu its editors and the bars'
// own management. The window owns every shortcut it was given, also those whose items went.
class ShortcutWindow : public TkControlBar {
public:
    static constexpr UINT kShortcutBarId = 1000;

    ShortcutWindow();
    ~ShortcutWindow() override;

    // Keeps the shortcut and appends its item to the active bar; a panel without bars first gets
    // the default bar.
    BOOL AddShortcut(std::unique_ptr<ShortcutInfo> info);
    void AddItem(ShortcutInfo* info, const std::string& text);
    void AddBar(const std::string& title);
    // False for the last bar or with no bar open; the bar that takes the deleted one's place, or
    // the new last one, opens.
    bool DeleteBar();
    bool RenameBar(const std::string& title);
    void DeleteShortcut(int index);
    // Re-points the shortcuts of the old object in every bar; answers the number of bars.
    int ReplaceObject(ExplorerInfo* oldObject, ExplorerInfo* newObject);
    void RemoveObject(ExplorerInfo* object);
    // The bars of the set-up a workspace restored, or the default bar without one.
    void BuildBars();
    // Opens the bar at once, without the slide a header click shows.
    void OpenBar(int index);

    TkShortcutBar& GetShortcutBar() { return m_Bars; }
    TkListBar* GetListBar(int index) const;
    ShortcutInfo* GetInfo(int bar, int item) const;
    // The text of an item of the object: its name and the suffix of its display status.
    std::string StatusText(const ExplorerInfo& object) const;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int OnCreate();
    void OnItemClicked();
    void OnObjectStatus(ExplorerInfo* object);
    void Redraw();

    COstrelixApp* m_App = nullptr;
    std::vector<std::unique_ptr<ShortcutInfo>> m_Infos;
    TkShortcutBar m_Bars;
    CImageList m_SmallImages;
    CImageList m_LargeImages;
    // "(Fault)", "(Warning)", "????", "OK".
    std::array<std::string, 4> m_Suffixes;
};

// The list of one shortcut bar: its context menu by the kind of the object under the click, and
// the commands of that menu.
class ShortcutWindowList : public TkShortcutListCtrl {
    VQ_DECLARE_RUNTIME_CLASS(ShortcutWindowList)
    VQ_DECLARE_MESSAGE_MAP()
public:
    ShortcutWindowList();

    // The object of that item of the active bar; null for a negative index.
    ExplorerInfo* GetObjectAt(int index) const;
    void PrepareContextMenu(HMENU menu) override;

    std::string m_NewBarName;

protected:
    LRESULT OnListContextMenu(WPARAM wParam, LPARAM point);
    void OnView();
    void OnActiveTest();
    void OnTrace();
    void OnModify();
    void OnDeleteShortcut();
    void OnAddBar();
    void OnDeleteBar();
    void OnRenameBar();
    void OnNoAction() {}

private:
    ExplorerInfo* ContextObject() const { return GetObjectAt(m_ContextItem); }
    ShortcutWindow* Owner() const;
    // Asks for a bar name; the name typed, empty when cancelled or left empty.
    std::string AskBarName();

    int m_ContextItem = -1;
    POINT m_ContextPoint{-1, -1};
    COstrelixApp* m_App = nullptr;
};

// Asks the name of a shortcut bar for its owner list.
class CDlgAddSCBar : public CDialog {
public:
    explicit CDlgAddSCBar(ShortcutWindowList* owner);

    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

    std::string m_Name;

private:
    ShortcutWindowList* m_Owner;
};

} // namespace vq
