#include "shell/ExplorerWindow.h"

namespace vq {

namespace {
constexpr DWORD kTreeStyle = 0x50000007;
} // namespace

bool ExplorerWindow::CreateTree() {
    RECT client;
    GetClientRect(m_hWnd, &client);
    return m_Tree.Create(kTreeStyle, client, this, kTreeId) != FALSE;
}

ExplorerTreeNodes::Item ExplorerWindow::InsertNode(Item parent, int image, const std::string& name,
                                                   ExplorerInfo* object) {
    const HTREEITEM under = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
    const HTREEITEM item = m_Tree.InsertItem(name.c_str(), image, image, under, TVI_LAST);
    if (item) m_Tree.SetItemData(item, LPARAM(object));
    return reinterpret_cast<Item>(item);
}

void ExplorerWindow::RemoveNode(Item item) {
    if (item) m_Tree.DeleteItem(reinterpret_cast<HTREEITEM>(item));
}

void ExplorerWindow::SetNodeText(Item item, const std::string& name) {
    if (item) m_Tree.SetItemText(reinterpret_cast<HTREEITEM>(item), name.c_str());
}

void ExplorerWindow::SetNodeObject(Item item, ExplorerInfo* object) {
    if (item) m_Tree.SetItemData(reinterpret_cast<HTREEITEM>(item), LPARAM(object));
}

} // namespace vq
