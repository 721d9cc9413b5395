#pragma once

#include "platform/classlib/ImageList.h"
#include "model/ExplorerTreeNodes.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <string>

namespace vq {

class COstrelixApp;
class ExplorerWindow;

// The explorer's tree: a double click on an object's node goes to the explorer, the rest (roots
// expanding and collapsing, empty space) to the tree's own handling.
class ExplorerTree : public TkTreeCtrl {
public:
    explicit ExplorerTree(ExplorerWindow& owner) : m_Owner(owner) {}

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    ExplorerWindow& m_Owner;
};

// The docking bar that shows the configured objects as a tree under "Network", "Device" and
// "Log", each node with the state image of its object's event status. Its popups open displays
// and editors, switch views, start active tests and trace routes, add shortcuts, delete, and cut,
// copy and paste devices, classes and interfaces; the commands act on the current node, the one
// last right-clicked or double-clicked.
class ExplorerWindow : public TkControlBar, public ExplorerTreeNodes {
public:
    static constexpr UINT kTreeId = 107;

    ExplorerWindow();

    // Makes the tree with its image lists inside the bar; false when its window cannot be made.
    bool CreateTree();
    Item InsertNode(Item parent, int image, const std::string& name, ExplorerInfo* object) override;
    void RemoveNode(Item item) override;
    void SetNodeText(Item item, const std::string& name) override;
    void SetNodeObject(Item item, ExplorerInfo* object) override;
    void SetNodeImage(Item item, int image);
    // The first direct child of `parent` (none: the root of the kind) whose object has the kind
    // and exactly the name; 0 when there is none.
    Item FindItem(const std::string& name, int kind, Item parent = 0) const;
    ExplorerInfo* FindObject(int kind, const std::string& name) const;
    ExplorerInfo* GetObject(Item item) const;
    ExplorerInfo* GetCurrentObject() const;

    // Opens what a double click on the node opens; false leaves the click to the tree.
    bool OpenNode(HTREEITEM item);
    BOOL QueryHide() override;

    TkTreeCtrl& GetTree() { return m_Tree; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool OnContextMenu(LPARAM point);
    void PreparePopup(HMENU popup, const ExplorerInfo& object, int enablePosition, bool paste, bool cutCopy,
                      bool& clipboardOpen);
    bool OnCommand(UINT command);
    void OnObjectStatus(ExplorerInfo* object);
    void OnActiveTest(ExplorerInfo& object);
    void OnTrace(ExplorerInfo& object);
    void OnAddShortcut(ExplorerInfo& object);
    void OnDelete(ExplorerInfo& object);
    void OnCutOrCopy(ExplorerInfo& object, bool cut);
    void OnPaste(ExplorerInfo& target);
    // The paste of the source under the new name onto the target; the new object, or null.
    ExplorerInfo* PasteObject(UINT format, ExplorerInfo& source, ExplorerInfo& target, const std::string& name);
    void OpenEditor(ExplorerInfo& object);
    UINT FormatOf(int kind) const;
    void Message(UINT stringId, UINT style) const;
    Item RootOf(int kind) const;

    COstrelixApp* m_App = nullptr;
    ExplorerTree m_Tree{*this};
    CImageList m_Images;
    CImageList m_StateImages;
    HTREEITEM m_Current = nullptr;
};

} // namespace vq
