#pragma once

#include "shell/model/ExplorerTreeNodes.h"
#include "toolkit/frames/TkControlBar.h"
#include "toolkit/lists/TkTreeCtrl.h"

namespace vq {

// The explorer, standing in until its commands and menus are built: a docking bar holding a tree
// into which the configuration model inserts its nodes.
class ExplorerWindow : public TkControlBar, public ExplorerTreeNodes {
public:
    static constexpr UINT kTreeId = 107;

    // Makes the tree inside the bar; false when its window cannot be made.
    bool CreateTree();
    Item InsertNode(Item parent, int image, const std::string& name, ExplorerInfo* object) override;
    void RemoveNode(Item item) override;
    void SetNodeText(Item item, const std::string& name) override;
    void SetNodeObject(Item item, ExplorerInfo* object) override;
    TkTreeCtrl& GetTree() { return m_Tree; }

private:
    TkTreeCtrl m_Tree;
};

} // namespace vq
