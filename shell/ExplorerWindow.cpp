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

} // namespace vq
