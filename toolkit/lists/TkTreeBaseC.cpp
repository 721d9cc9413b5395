// The tree's model: nodes, their rows in the list, insertion, deletion, expansion and selection.
#include "toolkit/lists/TkTreeBaseC.h"

#include "platform/gui/Messages.h"

#include <algorithm>
#include <cstring>

namespace vq {

namespace {

// The states a node and its row share. UpdateRowState copies them without translation, which works
// because the TVIS_ and LVIS_ constants for selected, cut and drop-highlighted have equal values.
constexpr UINT RowStateBits = LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
constexpr UINT TreeColumnFormat = 2;

// Handles from 0xFFFF0000 to 0xFFFF00FF are taken for markers of the TVI_ kind. They are not
// addresses of nodes and must not be dereferenced.
bool IsSpecial(HTREEITEM item) {
    const auto value = reinterpret_cast<std::uintptr_t>(item);
    return value >= 0xFFFF0000u && value <= 0xFFFF00FFu;
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(TkTreeBaseC, TkListCtrl)

TkTreeBaseC::TkTreeBaseC() {
    ModifyListStyle(0, LVS_REPORT | LVS_SHAREIMAGELISTS, FALSE);
    // The root is a node without a row that holds the top-level items. It is expanded because
    // IsShown demands an expanded parent, and it is entered in live_ like other nodes so that its
    // handle resolves.
    root_ = CreateNode();
    live_.insert(root_.get());
    root_->SetExpanded(TRUE);
}

TkTreeBaseC::~TkTreeBaseC() {
    // The storage goes before the nodes, which serve as its keys.
    storage_.reset();
    live_.clear();
    root_.reset();
}

std::unique_ptr<TreeItemNode> TkTreeBaseC::CreateNode() {
    return std::make_unique<TreeItemNode>();
}

BOOL TkTreeBaseC::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) {
    // A report list needs a column to show its rows in, so one is added unless the caller already
    // inserted columns.
    if (GetColumnCount() == 0) InsertColumn(0, "", TreeColumnFormat, 0, 0, -1, FALSE);
    return TkListCtrl::Create(style, exStyle, rect, parent, id);
}

BOOL TkTreeBaseC::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return Create(style, 0, rect, parent, id);
}

// The tree's bits come off the window's styles before the list takes its own.
void TkTreeBaseC::SplitCreateStyles(CREATESTRUCT& cs) {
    // The list uses low style bits of its own, so bits meant for the tree must not reach it. A
    // style of 0x50000007, for example, splits into 0x7 for the tree and 0x50000000 for the list.
    const DWORD treeBits = cs.style & 0x43F;
    cs.style &= ~DWORD(0x43F);
    ModifyTreeStyle(0, treeBits, FALSE);
    const DWORD treeExBits = cs.dwExStyle & 0x3F00000;
    cs.dwExStyle &= ~DWORD(0x3F00000);
    ModifyTreeExStyle(0, treeExBits, FALSE);
    TkListCtrl::SplitCreateStyles(cs);
}

// ---- nodes and rows

TreeItemNode* TkTreeBaseC::Resolve(HTREEITEM item) const {
    // Null and TVI_ROOT both mean the root, so callers that must not touch the root test for it
    // themselves. Other handles are looked up in live_ before use, so the handle of a deleted item
    // gives null instead of being dereferenced.
    if (!item || item == TVI_ROOT) return root_.get();
    if (IsSpecial(item) || !live_.count(item)) return nullptr;
    return item;
}

// The caller owns the returned node, and the node is already in live_. Whoever discards it without
// DestroyNode must erase it from live_ as well.
TreeItemNode* TkTreeBaseC::NewNode() {
    std::unique_ptr<TreeItemNode> node = CreateNode();
    TreeItemNode* made = node.release();
    live_.insert(made);
    return made;
}

void TkTreeBaseC::DestroyNode(TreeItemNode* node) {
    // This drops the handle and the memory but not the links: the node must have been unlinked and
    // have no children.
    live_.erase(node);
    delete node;
}

BOOL TkTreeBaseC::IsValidItem(HTREEITEM item) const {
    // Stricter than Resolve: null and the root are not items here.
    return item && !IsSpecial(item) && item != root_.get() && live_.count(item) ? TRUE : FALSE;
}

TreeItemNode* TkTreeBaseC::NodeOfRow(std::int32_t row) const {
    // Each row carries its node's address in `data`. Callers pass -1 or one past the last row and
    // count on a null record, hence a null node, at both ends.
    const TkListItem* record = GetItemRecord(row);
    return record ? reinterpret_cast<TreeItemNode*>(record->data) : nullptr;
}

std::int32_t TkTreeBaseC::RowOfNode(const TreeItemNode* node) const {
    if (!node || node == root_.get()) return -1;
    // rowHint is a cache that goes stale when rows above are added or removed, so it is trusted
    // only if that row still names the node. If a node with hint 5 moved down by one, row 5 names
    // another node, the scan finds it at 6 and stores 6. A node without a row costs a scan of the
    // whole list.
    if (NodeOfRow(node->rowHint) == node) return node->rowHint;
    for (std::int32_t row = 0; row < GetItemCount(); ++row) {
        if (NodeOfRow(row) == node) {
            const_cast<TreeItemNode*>(node)->rowHint = row;
            return row;
        }
    }
    return -1;
}

BOOL TkTreeBaseC::IsShown(const TreeItemNode* node) const {
    if (!node) return FALSE;
    // Judged by links and flags alone, without looking at rows, so it can tell which rows ought to
    // exist. The root counts as shown, and a node that is not linked below the root does not.
    for (const TreeItemNode* n = node; n != root_.get(); n = n->Parent()) {
        if (!n || (n->exState & TreeItemNode::Hidden)) return FALSE;
        const TreeItemNode* parent = n->Parent();
        if (!parent || !parent->IsExpanded()) return FALSE;
    }
    return TRUE;
}

// Finds the node whose row comes directly before this one's. With A open over A1 and A2 and then a
// sibling B, the answer for B is A2; for A1 it is the parent A. For the first top-level item it is
// the root, which has no row. It assumes that the node's ancestors are shown.
const TreeItemNode* TkTreeBaseC::PreviousShown(const TreeItemNode* node) const {
    const TreeItemNode* previous = node->PrevSibling();
    while (previous && (previous->exState & TreeItemNode::Hidden))
        previous = previous->PrevSibling();
    if (!previous) return node->Parent();
    for (;;) {
        if (!previous->IsExpanded()) return previous;
        const TreeItemNode* last = static_cast<TreeItemNode*>(previous->GetLastChild());
        // Hidden children have no rows. If they are all hidden, the open sibling itself is the row
        // before.
        while (last && (last->exState & TreeItemNode::Hidden))
            last = last->PrevSibling();
        if (!last) return previous;
        previous = last;
    }
}

std::unique_ptr<TkListItem> TkTreeBaseC::NewRowRecord(TreeItemNode* node) {
    auto record = NewItemRecord();
    record->data = reinterpret_cast<LPARAM>(node);
    record->image = node->item.iImage;
    // Of the state just the cut bit goes into the record; selection is set once the row exists.
    // The row gets no text either, since GetItemText reads column 0 from the node.
    record->state = node->item.state & LVIS_CUT;
    record->text.Set(nullptr);
    return record;
}

std::int32_t TkTreeBaseC::InsertRowAt(TreeItemNode* node, std::int32_t row) {
    const std::int32_t at = InsertItemRecord(row, NewRowRecord(node));
    node->rowHint = at;
    if (node->item.state & TVIS_SELECTED) TkListBaseC::SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
    return at;
}

std::int32_t TkTreeBaseC::InsertRow(TreeItemNode* node) {
    const TreeItemNode* previous = PreviousShown(node);
    // The root has no row, so a node that follows it starts at 0. Otherwise the new row goes below
    // its predecessor: after row 4 it becomes row 5.
    const std::int32_t row = previous == root_.get() ? 0 : RowOfNode(previous) + 1;
    return InsertRowAt(node, row);
}

void TkTreeBaseC::CollectShownDescendants(TreeItemNode* node, std::vector<TreeItemNode*>& nodes) const {
    // Collects in display order, parent before children, and does not enter closed or hidden
    // branches. The recursion is as deep as the open part of the tree.
    for (TreeItemNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->exState & TreeItemNode::Hidden) continue;
        nodes.push_back(child);
        if (child->IsExpanded()) CollectShownDescendants(child, nodes);
    }
}

// Without animation the rows go in as one piece, so opening a large branch moves the rows below
// it once rather than once per row.
std::int32_t TkTreeBaseC::InsertDescendantRows(TreeItemNode* node, std::int32_t row) {
    if (!(treeExStyle_ & TreeExAnimate)) {
        std::vector<TreeItemNode*> nodes;
        CollectShownDescendants(node, nodes);
        std::vector<std::unique_ptr<TkListItem>> records;
        records.reserve(nodes.size());
        for (TreeItemNode* n : nodes)
            records.push_back(NewRowRecord(n));
        // For a node at row 4 with three shown descendants the block starts at 5, the hints become
        // 5, 6 and 7, and 7 is returned as the last row of the branch.
        const std::int32_t first = InsertItemRecords(row + 1, std::move(records));
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            nodes[k]->rowHint = first + std::int32_t(k);
            if (nodes[k]->item.state & TVIS_SELECTED)
                TkListBaseC::SetItemState(nodes[k]->rowHint, LVIS_SELECTED, LVIS_SELECTED);
        }
        return first + std::int32_t(nodes.size()) - 1;
    }
    // Here rows go in one by one. `row` is the last row filled so far, and the nested call hands
    // back its own last row, so the next sibling lands below the whole sub-branch.
    for (TreeItemNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->exState & TreeItemNode::Hidden) continue;
        row = InsertRowAt(child, row + 1);
        if (treeExStyle_ & TreeExAnimate) {
            ++animationCounter_;
            // Single rows are repainted just until the counter passes animationDivisor_; in a long
            // branch the later rows go in without a repaint of their own.
            if (m_hWnd && animationCounter_ <= animationDivisor_) {
                InvalidateItem(row, FALSE, TRUE, FALSE, TRUE);
            }
        }
        if (child->IsExpanded()) row = InsertDescendantRows(child, row);
    }
    return row;
}

void TkTreeBaseC::RemoveDescendantRows(TreeItemNode* node) {
    const std::int32_t row = RowOfNode(node);
    // The root's row is -1 too, but for the root that is right: its descendants start at row -1 +
    // 1 = 0.
    if (row < 0 && node != root_.get()) return;
    std::int32_t count = 0;
    // Descendants follow their node without gaps, so counting stops at the first row that is not
    // below it. For a node at row 2 with descendants at 3, 4 and 5 the count is 3.
    while (NodeOfRow(row + 1 + count) && node->IsAncestorOf(NodeOfRow(row + 1 + count)))
        ++count;
    if (!count) return;
    // Selection comes off first, while the rows are still there and name their nodes.
    for (std::int32_t r = row + 1; r < row + 1 + count; ++r)
        if (IsItemSelected(r)) TkListBaseC::SetItemState(r, 0, LVIS_SELECTED);
    if (!(treeExStyle_ & TreeExAnimate) || !m_hWnd) {
        DeleteItems(row + 1, count);
        return;
    }
    // Spreads the repaints over the removal. With 100 rows and a divisor of 8 there is one after
    // every 12 rows; with 5 rows the quotient is 0 and is raised to 1. The inner max keeps a
    // divisor of 0 from dividing.
    const std::int32_t every = std::max(count / std::max(animationDivisor_, 1), 1);
    for (std::int32_t k = 1; k <= count; ++k) {
        // The index stays the same because the remaining rows move up into it.
        DeleteItems(row + 1, 1);
        if (k % every == 0) UpdateWindow(m_hWnd);
    }
    UpdateWindow(m_hWnd);
}

// Rows are always a pre-order subsequence of the nodes, so one walk with a cursor into the rows
// finds every row to add or drop.
BOOL TkTreeBaseC::RebuildRows() {
    std::int32_t row = 0;
    for (TreeItemNode* node = root_->NextInOrder(); node; node = node->NextInOrder()) {
        const BOOL shown = IsShown(node);
        if (NodeOfRow(row) == node) {
            if (shown) {
                node->rowHint = row++;
                continue;
            }
            // The cursor does not advance after a deletion, since the next row slides into its
            // place. If A was closed over A1 and B follows, the rows A, A1, B are handled so: A
            // keeps 0, A1 is dropped at 1, and B is then found at 1.
            TkListBaseC::SetItemState(row, 0, LVIS_SELECTED);
            DeleteItems(row, 1);
        } else if (shown) {
            // A row that lands anywhere but at the cursor would put the walk out of step, so the
            // rebuild stops there, with the rows done so far left in place.
            if (InsertRowAt(node, row) != row) return FALSE;
            ++row;
        }
    }
    // Whatever lies past the cursor was matched by no shown node.
    if (row < GetItemCount()) DeleteItems(row, GetItemCount() - row);
    return TRUE;
}

BOOL TkTreeBaseC::DeleteItems(std::int32_t first, std::int32_t count) {
    // The deleted rows may include the widest one, so the remembered width can no longer be relied
    // on.
    widestStale_ = true;
    return TkListCtrl::DeleteItems(first, count);
}

void TkTreeBaseC::Relayout() {
    UpdateLayout();
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- navigation

HTREEITEM TkTreeBaseC::GetChildItem(HTREEITEM item) const {
    // Null resolves to the root, so asking for the child of null gives the first top-level item.
    const TreeItemNode* node = Resolve(item);
    return node ? node->FirstChild() : nullptr;
}

HTREEITEM TkTreeBaseC::GetNextSiblingItem(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    return node && node != root_.get() ? node->NextSibling() : nullptr;
}

HTREEITEM TkTreeBaseC::GetPrevSiblingItem(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    return node && node != root_.get() ? node->PrevSibling() : nullptr;
}

HTREEITEM TkTreeBaseC::GetParentItem(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return nullptr;
    TreeItemNode* parent = node->Parent();
    // The root is not handed out as an item: top-level items report no parent.
    return parent == root_.get() ? nullptr : parent;
}

HTREEITEM TkTreeBaseC::GetRootItem(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    if (!node) return nullptr;
    if (node == root_.get()) return root_->FirstChild();
    while (node->Parent() && node->Parent() != root_.get())
        node = node->Parent();
    return node->FirstChild();
}

HTREEITEM TkTreeBaseC::GetFirstVisibleItem() const {
    return NodeOfRow(GetTopIndex());
}

HTREEITEM TkTreeBaseC::GetNextVisibleItem(HTREEITEM item) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return nullptr;
    const std::int32_t row = RowOfNode(node);
    // Visible here means having a row, even one scrolled out of sight. An item without a row is
    // answered by walking on through the tree to the next node that is shown.
    if (row >= 0) return NodeOfRow(row + 1);
    for (TreeItemNode* n = node->NextInOrder(); n; n = n->NextInOrder())
        if (IsShown(n)) return n;
    return nullptr;
}

HTREEITEM TkTreeBaseC::GetPrevVisibleItem(HTREEITEM item) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return nullptr;
    const std::int32_t row = RowOfNode(node);
    if (row >= 0) return NodeOfRow(row - 1);
    // The walk backwards ends at the root, which IsShown would accept although it is no item.
    for (auto* n = static_cast<TreeItemNode*>(node->GetPrevInOrder()); n && n != root_.get();
         n = static_cast<TreeItemNode*>(n->GetPrevInOrder()))
        if (IsShown(n)) return n;
    return nullptr;
}

HTREEITEM TkTreeBaseC::GetLastVisibleItem() const {
    return NodeOfRow(GetItemCount() - 1);
}

HTREEITEM TkTreeBaseC::GetDropHilightItem() const {
    return NodeOfRow(GetDropHighlight());
}

HTREEITEM TkTreeBaseC::GetCaretItem() const {
    return NodeOfRow(GetFocusItem());
}

HTREEITEM TkTreeBaseC::GetFirstSelectedItem() {
    // Starting from -1 makes row 0 the first one examined.
    return NodeOfRow(TkListBaseC::GetNextItem(-1, LVNI_SELECTED | LVNI_BELOW));
}

HTREEITEM TkTreeBaseC::GetNextSelectedItem(HTREEITEM item) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return nullptr;
    std::int32_t row = RowOfNode(node);
    if (row < 0) {
        // From the nearest shown node before it, which itself comes before the item.
        HTREEITEM before = GetPrevVisibleItem(node);
        row = before ? RowOfNode(before) : -1;
    }
    return NodeOfRow(TkListBaseC::GetNextItem(row, LVNI_SELECTED | LVNI_BELOW));
}

HTREEITEM TkTreeBaseC::GetPrevSelectedItem(HTREEITEM item) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return nullptr;
    std::int32_t row = RowOfNode(node);
    if (row < 0) {
        HTREEITEM after = GetNextVisibleItem(node);
        // With nothing shown after the item, the upward search starts one past the end: with 10
        // rows it starts from 10 and looks at row 9 first.
        row = after ? RowOfNode(after) : GetItemCount();
    }
    return NodeOfRow(TkListBaseC::GetNextItem(row, LVNI_SELECTED | LVNI_ABOVE));
}

// Maps the tree-view relation codes to the methods above. The codes for the root, the first
// visible, the caret, the drop highlight and the first selected item ignore `item`; an unlisted
// code gives null.
HTREEITEM TkTreeBaseC::GetNextItem(HTREEITEM item, UINT code) {
    switch (code) {
    case TVGN_ROOT:
        return GetRootItem(nullptr);
    case TVGN_NEXT:
        return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(item);
    case TVGN_PARENT:
        return GetParentItem(item);
    case TVGN_CHILD:
        return GetChildItem(item);
    case TVGN_FIRSTVISIBLE:
        return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE:
        return GetNextVisibleItem(item);
    case TVGN_PREVIOUSVISIBLE:
        return GetPrevVisibleItem(item);
    case TVGN_DROPHILITE:
        return GetDropHilightItem();
    case TVGN_CARET:
        return GetCaretItem();
    case TreeGetFirstSelected:
        return GetFirstSelectedItem();
    case TreeGetNextSelected:
        return GetNextSelectedItem(item);
    case TreeGetPrevSelected:
        return GetPrevSelectedItem(item);
    default:
        return nullptr;
    }
}

HTREEITEM TkTreeBaseC::GetNextInOrder(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    // Null stands for the root, so passing it starts a walk over the whole tree at the first
    // top-level item.
    return node ? node->NextInOrder() : nullptr;
}

HTREEITEM TkTreeBaseC::GetPrevInOrder(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    if (!node) return nullptr;
    auto* previous = static_cast<TreeItemNode*>(node->GetPrevInOrder());
    return previous == root_.get() ? nullptr : previous;
}

// ---- item records

TVITEM TkTreeBaseC::ItemRecord(const TreeItemNode* node, UINT mask) const {
    // A shallow copy: pszText still points at the node's own text, so the record must not outlive
    // the node.
    TVITEM record = node->item;
    record.mask = mask;
    record.hItem = const_cast<TreeItemNode*>(node);
    return record;
}

LRESULT TkTreeBaseC::SendTreeNotify(NMHDR* header) {
    // Items can be added and changed before the window exists; notifications are then dropped and
    // count as answered with 0.
    if (!m_hWnd) return 0;
    return SendNotify(header);
}

void TkTreeBaseC::NotifyTreeGetDispInfo(TVITEM* record) {
    TV_DISPINFO info;
    info.hdr.code = TVN_GETDISPINFOA;
    // The owner works on a copy, which is then taken back whole, so its answers reach the caller's
    // record. Without a window the record comes back unchanged.
    info.item = *record;
    SendTreeNotify(&info.hdr);
    *record = info.item;
}

LRESULT TkTreeBaseC::NotifyTreeSetDispInfo(const TVITEM& record) {
    TV_DISPINFO info;
    info.hdr.code = TVN_SETDISPINFOA;
    info.item = record;
    return SendTreeNotify(&info.hdr);
}

void TkTreeBaseC::ApplyItem(TreeItemNode* node, const TVITEM& record, UINT* callbacks) {
    TVITEM& item = node->item;
    const auto store = [&](UINT bit, int& field, int value) {
        if (!(record.mask & bit)) return;
        // A stored -1 means that the owner supplies the value, so it is not overwritten; the bit
        // is reported through `callbacks` instead. If the node's image is -1 and the record says
        // 3, the node keeps -1 and TVIF_IMAGE is reported.
        if (field == -1)
            *callbacks |= bit;
        else
            field = value;
    };
    store(TVIF_CHILDREN, item.cChildren, record.cChildren);
    store(TVIF_IMAGE, item.iImage, record.iImage);
    store(TVIF_SELECTEDIMAGE, item.iSelectedImage, record.iSelectedImage);
    if (record.mask & TVIF_PARAM) item.lParam = record.lParam;
    if (record.mask & TVIF_STATE)
        item.state = (item.state & ~record.stateMask) | (record.state & record.stateMask);
    if (record.mask & TVIF_TEXT) {
        // The callback marker can replace ordinary text, but ordinary text does not replace the
        // marker: such a change is reported for the owner to store.
        if (record.pszText == LPSTR_TEXTCALLBACKA)
            node->SetText(LPSTR_TEXTCALLBACKA);
        else if (node->HasCallbackText())
            *callbacks |= TVIF_TEXT;
        else
            node->SetText(record.pszText);
    }
}

// Has three results: TRUE, FALSE for an unknown item, and -1 when the text belongs to the owner
// and askParent is off. Callers therefore compare with TRUE instead of testing for non-zero.
BOOL TkTreeBaseC::GetItem(TVITEM* record, BOOL copyText, BOOL askParent) {
    if (!root_ || !record) return FALSE;
    TreeItemNode* node = Resolve(record->hItem);
    if (!node) return FALSE;
    const TVITEM& item = node->item;
    UINT callbacks = 0;
    const auto copy = [&](UINT bit, int& field, int value) {
        if (!(record->mask & bit)) return;
        field = value;
        // The -1 is copied out as well, and its bit marks the field as one to ask the owner for.
        if (value == -1) callbacks |= bit;
    };
    copy(TVIF_CHILDREN, record->cChildren, item.cChildren);
    copy(TVIF_IMAGE, record->iImage, item.iImage);
    copy(TVIF_SELECTEDIMAGE, record->iSelectedImage, item.iSelectedImage);
    if (record->mask & TVIF_PARAM) record->lParam = item.lParam;
    if (record->mask & TVIF_STATE) record->state = item.state & record->stateMask;
    if (record->mask & TVIF_TEXT) {
        if (node->HasCallbackText()) {
            if (!askParent) {
                record->pszText = const_cast<char*>(LPSTR_TEXTCALLBACKA);
                return -1;
            }
            callbacks |= TVIF_TEXT;
        } else if (copyText) {
            if (record->pszText && record->cchTextMax > 0) {
                const char* text = item.pszText ? item.pszText : "";
                // Leaves room for the terminator: a buffer of 10 takes at most 9 characters, and
                // longer text is cut off.
                const std::size_t length = std::min(std::strlen(text), std::size_t(record->cchTextMax - 1));
                std::memmove(record->pszText, text, length);
                record->pszText[length] = '\0';
            }
        } else {
            // Without copying, the caller gets the node's own string, which it must neither change
            // nor keep beyond the next change of the item.
            record->pszText = item.pszText;
        }
    }
    if (askParent && callbacks) {
        record->lParam = item.lParam;
        // The mask is narrowed to the fields the owner has to fill, and the caller finds it so
        // afterwards. lParam goes along unasked so that the owner can recognise the item.
        record->mask = callbacks;
        record->hItem = node;
        NotifyTreeGetDispInfo(record);
    }
    return TRUE;
}

BOOL TkTreeBaseC::SetItem(const TVITEM* record) {
    if (!record) return FALSE;
    TreeItemNode* node = Resolve(record->hItem);
    if (!node || node == root_.get()) return FALSE;
    UINT callbacks = 0;
    ApplyItem(node, *record, &callbacks);
    if (callbacks) {
        // The owner is told just of the fields it keeps itself; the others are already in the
        // node.
        TVITEM parts = *record;
        parts.mask = callbacks;
        NotifyTreeSetDispInfo(parts);
        // The owner may have deleted the item while handling the notification, so the node is
        // checked before it is used again.
        if (!IsValidItem(node)) return FALSE;
    }
    const std::int32_t row = RowOfNode(node);
    if (row < 0) return TRUE;
    UpdateRowState(node, row, record->mask);
    // Just changes that can alter how the row is drawn or how wide it is lead to a new
    // measurement; selection and cut alone do not. The row being edited is left out.
    const bool look =
        (record->mask & (TVIF_TEXT | TVIF_IMAGE)) ||
        ((record->mask & TVIF_STATE) &&
         (record->stateMask & (TVIS_DROPHILITED | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK | TVIS_BOLD)));
    if (look && row != editItem_) RemeasureItem(row);
    return TRUE;
}

void TkTreeBaseC::UpdateRowState(TreeItemNode* node, std::int32_t row, UINT mask) {
    LV_ITEM rowRecord;
    rowRecord.iItem = row;
    if (mask & TVIF_STATE) {
        rowRecord.mask |= LVIF_STATE;
        const UINT state = node->item.state;
        rowRecord.state = state & RowStateBits;
        // The row notes merely that there is an overlay or state image, by setting the whole
        // field: overlay bits of 0x0100 in the node become 0x0F00 in the row. Which image it is
        // remains in the node.
        if (state & TVIS_OVERLAYMASK) rowRecord.state |= LVIS_OVERLAYMASK;
        if (state & TVIS_STATEIMAGEMASK) rowRecord.state |= LVIS_STATEIMAGEMASK;
        rowRecord.stateMask = RowStateBits | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
    }
    if (mask & TVIF_IMAGE) {
        rowRecord.mask |= LVIF_IMAGE;
        rowRecord.iImage = node->item.iImage;
    }
    if (rowRecord.mask) TkListBaseC::SetItem(&rowRecord, TRUE);
}

BOOL TkTreeBaseC::SetItem(HTREEITEM item, UINT mask, const char* text, int image, int selectedImage,
                          UINT state, UINT stateMask, LPARAM data) {
    TVITEM record;
    record.mask = mask;
    record.hItem = item;
    record.pszText = const_cast<char*>(text);
    record.iImage = image;
    record.iSelectedImage = selectedImage;
    record.state = state;
    record.stateMask = stateMask;
    record.lParam = data;
    return SetItem(&record);
}

std::string TkTreeBaseC::GetItemText(HTREEITEM item, std::int32_t subItem) {
    std::string text;
    GetItemText(item, subItem, text);
    return text;
}

BOOL TkTreeBaseC::GetItemText(HTREEITEM item, std::int32_t subItem, std::string& text) {
    // The result is TRUE in all cases; an unknown item, or one with no text to be found, shows as
    // an empty string.
    text.clear();
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return TRUE;
    if (subItem == 0) {
        TVITEM record;
        record.mask = TVIF_TEXT | TVIF_HANDLE;
        record.hItem = node;
        // textBuffer_ is reused between calls. Emptying it keeps an earlier text from being
        // returned when the owner gives no answer.
        textBuffer_[0] = '\0';
        record.pszText = textBuffer_.data();
        record.cchTextMax = TextBufferSize;
        if (GetItem(&record, TRUE, TRUE) != TRUE) return TRUE;
        // Read through the record and not from the buffer, because the owner may have pointed
        // pszText at a string of its own.
        if (record.pszText && record.pszText != LPSTR_TEXTCALLBACKA) text = record.pszText;
        return TRUE;
    }
    if (storage_) {
        storage_->GetSubItemText(node, subItem, textBuffer_.data(), TextBufferSize);
        text = textBuffer_.data();
        return TRUE;
    }
    // Without a storage the texts of further columns live in the row, so an item that has no row
    // yields an empty text.
    const std::int32_t row = RowOfNode(node);
    if (row >= 0) text = TkListBaseC::GetItemText(row, subItem);
    return TRUE;
}

BOOL TkTreeBaseC::SetItemText(HTREEITEM item, const char* text) {
    return SetItem(item, TVIF_TEXT | TVIF_HANDLE, text, 0, 0, 0, 0, 0);
}

BOOL TkTreeBaseC::SetItemText(HTREEITEM item, std::int32_t subItem, const char* text) {
    if (subItem == 0) return SetItemText(item, text);
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return FALSE;
    const std::int32_t row = RowOfNode(node);
    // For the same reason an item without a row cannot take such a text unless there is a storage
    // to keep it.
    if (!storage_) return row >= 0 ? TkListBaseC::SetItemText(row, subItem, text) : FALSE;
    if (subItem >= GetColumnCount()) return FALSE;
    if (!storage_->SetSubItemText(node, subItem, text)) return FALSE;
    if (row >= 0) RemeasureItem(row);
    return TRUE;
}

BOOL TkTreeBaseC::GetItemRect(HTREEITEM item, RECT* rect, std::int32_t code) {
    const std::int32_t row = RowOfNode(Resolve(item));
    return row >= 0 ? TkListBaseC::GetItemRect(row, rect, code) : FALSE;
}

BOOL TkTreeBaseC::GetItemImage(HTREEITEM item, int& image, int& selectedImage) {
    TVITEM record;
    record.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = item;
    if (GetItem(&record, FALSE, TRUE) != TRUE) return FALSE;
    image = record.iImage;
    selectedImage = record.iSelectedImage;
    return TRUE;
}

BOOL TkTreeBaseC::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    return SetItem(item, TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0,
                   0);
}

UINT TkTreeBaseC::GetItemState(HTREEITEM item, UINT mask) {
    const TreeItemNode* node = Resolve(item);
    // Reads the stored state directly; the owner is not asked.
    return node && node != root_.get() ? node->item.state & mask : 0;
}

BOOL TkTreeBaseC::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    return SetItem(item, TVIF_HANDLE | TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

LPARAM TkTreeBaseC::GetItemData(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    return node && node != root_.get() ? node->item.lParam : 0;
}

BOOL TkTreeBaseC::SetItemData(HTREEITEM item, LPARAM data) {
    return SetItem(item, TVIF_HANDLE | TVIF_PARAM, nullptr, 0, 0, 0, 0, data);
}

std::int32_t TkTreeBaseC::SetItemRowValue(HTREEITEM item, std::int32_t value) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return 0;
    const std::int32_t previous = node->rowValue;
    node->rowValue = value;
    const std::int32_t row = RowOfNode(node);
    if (row >= 0) {
        // Setting the height to -1 discards the row's remembered height before the row is measured
        // again with the new value.
        GetItemRecord(row)->rowHeight = -1;
        RemeasureItem(row);
    }
    return previous;
}

BOOL TkTreeBaseC::ItemHasChildren(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    return node && node->FirstChild();
}

BOOL TkTreeBaseC::IsExpanded(HTREEITEM item) const {
    const TreeItemNode* node = Resolve(item);
    return node && node->IsExpanded();
}

std::int32_t TkTreeBaseC::CountChildren(HTREEITEM item, BOOL recursive, BOOL expandedOnly) const {
    const TreeItemNode* node = Resolve(item);
    if (!node) return 0;
    std::int32_t count = 0;
    for (const TreeItemNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        ++count;
        if (recursive && child->FirstChild() && (!expandedOnly || child->IsExpanded()))
            count += CountChildren(const_cast<TreeItemNode*>(child), TRUE, FALSE);
    }
    return count;
}

std::int32_t TkTreeBaseC::GetCount() const {
    // Counts hidden items and those in closed branches too, but not the root. It walks the whole
    // tree each time, so it is not cheap in a loop.
    return CountChildren(root_.get(), TRUE, FALSE);
}

BOOL TkTreeBaseC::IsItemSelected(HTREEITEM item) {
    // Asks the row and not the node's stored state, so an item in a closed branch answers FALSE.
    const std::int32_t row = RowOfNode(Resolve(item));
    return row >= 0 && IsItemSelected(row);
}

BOOL TkTreeBaseC::SetItemExState(HTREEITEM item, const TkTreeExState& state) {
    TreeItemNode* node = Resolve(item);
    if (!node || node == root_.get()) return FALSE;
    if (!(state.mask & 1)) return TRUE;
    // Of the extra states just Marked and Hidden can be set here. Rows are not touched: a node
    // newly hidden keeps its row until the rows are rebuilt.
    const DWORD bits = state.stateMask & (TreeItemNode::Marked | TreeItemNode::Hidden);
    node->exState = (node->exState & ~bits) | (state.state & bits);
    return TRUE;
}

BOOL TkTreeBaseC::GetItemExState(HTREEITEM item, TkTreeExState* state, BOOL /*notify*/) {
    const TreeItemNode* node = Resolve(item);
    if (!node || !state) return FALSE;
    if (state->mask & 1) state->state = node->exState & state->stateMask;
    return TRUE;
}

// ---- insertion

// The parent takes the node over, leaving `node` empty; on failure the caller keeps it.
BOOL TkTreeBaseC::LinkNode(TreeItemNode* parent, std::unique_ptr<TreeItemNode>& node, HTREEITEM insertAfter) {
    TkTreeNode* where = TkTreeNode::AddLast;
    if (insertAfter == TVI_FIRST) {
        where = TkTreeNode::AddFirst;
    } else if (insertAfter == TVI_SORT || insertAfter == TreeInsertSortDescending) {
        const bool descending = insertAfter == TreeInsertSortDescending;
        where = TkTreeNode::AddFirst;
        // Expects the children to be in order already and stops at the first one that belongs
        // after the new node. Inserting 6 ascending among 2, 5 and 9 stops at 9 and links after 5.
        // Equal items do not stop the walk, so a new one goes behind its equals.
        for (TreeItemNode* child = parent->FirstChild(); child; child = child->NextSibling()) {
            const std::int32_t order = CompareItems(child, node.get());
            if (descending ? order < 0 : order > 0) break;
            where = child;
        }
    } else if (insertAfter && insertAfter != TVI_ROOT && insertAfter != TVI_LAST) {
        where = IsSpecial(insertAfter) || !live_.count(insertAfter) ? nullptr : insertAfter;
        // A handle that names no live node is refused if the parent has children; under an empty
        // parent there is one possible place, so it is accepted.
        if (!where && parent->GetRawFirstChild()) return FALSE;
        if (!where) where = TkTreeNode::AddLast;
    }
    // AddChild takes a pointer to the base type, so ownership moves through `linked`. If the
    // parent refuses, the node is still in `linked` and goes back to the caller; otherwise `node`
    // ends up null.
    std::unique_ptr<TkTreeNode> linked(node.release());
    const BOOL done = parent->AddChild(linked, where);
    node.reset(static_cast<TreeItemNode*>(linked.release()));
    return done;
}

HTREEITEM TkTreeBaseC::InsertItem(const TVINSERTSTRUCT* record) {
    if (!record) return nullptr;
    if (!root_) {
        root_ = CreateNode();
        live_.insert(root_.get());
        root_->SetExpanded(TRUE);
    }
    TreeItemNode* parent = Resolve(record->hParent);
    if (!parent) return nullptr;
    std::unique_ptr<TreeItemNode> node(NewNode());
    node->item.hItem = node.get();
    TVITEM fields = record->item;
    fields.mask |= TVIF_HANDLE;
    UINT ignored = 0;
    ApplyItem(node.get(), fields, &ignored);
    // ApplyItem may have copied the expanded bit. It is taken out here and set through SetExpanded
    // further down, once the node is linked.
    node->item.state &= ~TVIS_EXPANDED;
    // LinkNode empties `node` on success, so the address is kept for the steps that follow.
    TreeItemNode* added = node.get();
    if (!LinkNode(parent, node, record->hInsertAfter)) {
        // The node made for a refused insertion goes again at once.
        live_.erase(added);
        return nullptr;
    }
    const TVITEM& item = record->item;
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED) && (item.state & TVIS_EXPANDED))
        added->SetExpanded(TRUE);
    // An item under a closed or hidden parent gets no row now; its row is made when the branch is
    // opened.
    if (IsShown(added)) InsertRow(added);
    // With automatic update off, a caller can add many items and lay out once at the end.
    if (GetAutoUpdate()) Relayout();
    return added;
}

HTREEITEM TkTreeBaseC::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                  UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM insertAfter) {
    TVINSERTSTRUCT record;
    record.hParent = parent;
    record.hInsertAfter = insertAfter;
    record.item.mask = mask;
    record.item.pszText = const_cast<char*>(text);
    record.item.iImage = image;
    record.item.iSelectedImage = selectedImage;
    record.item.state = state;
    record.item.stateMask = stateMask;
    record.item.lParam = data;
    return InsertItem(&record);
}

HTREEITEM TkTreeBaseC::InsertItem(const char* text, HTREEITEM parent, HTREEITEM insertAfter) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

HTREEITEM TkTreeBaseC::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                  HTREEITEM insertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0,
                      parent, insertAfter);
}

BOOL TkTreeBaseC::InsertItems(const TVITEM* records, HTREEITEM parentItem, std::int32_t count, BOOL redraw) {
    if (!records || count <= 0) return FALSE;
    TreeItemNode* parent = Resolve(parentItem);
    if (!parent) return FALSE;
    TreeItemNode* first = nullptr;
    for (std::int32_t k = 0; k < count; ++k) {
        std::unique_ptr<TreeItemNode> node(NewNode());
        node->item.hItem = node.get();
        TVITEM fields = records[k];
        fields.mask |= TVIF_HANDLE;
        UINT ignored = 0;
        ApplyItem(node.get(), fields, &ignored);
        TreeItemNode* added = node.get();
        if (!LinkNode(parent, node, TVI_LAST)) {
            live_.erase(added);
            return FALSE;
        }
        if (!first) first = added;
    }
    // The new nodes are the parent's last children and have none of their own, so their rows are
    // adjacent. Just the first place has to be searched: if it is row 7, three items take 7, 8 and
    // 9.
    if (IsShown(first)) {
        std::int32_t row = InsertRow(first);
        for (TreeItemNode* n = first->NextSibling(); n; n = n->NextSibling())
            row = InsertRowAt(n, row + 1);
    }
    if (redraw) Relayout();
    return TRUE;
}

// ---- deletion

BOOL TkTreeBaseC::DeleteItem(HTREEITEM item) {
    // Null has to be refused here, because Resolve would read it as the root and the whole tree
    // would be emptied.
    if (!item) return FALSE;
    const BOOL done = DeleteItemInternal(item);
    if (GetAutoUpdate()) Relayout();
    return done;
}

BOOL TkTreeBaseC::DeleteAllItems() {
    return DeleteItem(TVI_ROOT);
}

void TkTreeBaseC::NotifyTreeDeleteItem(TreeItemNode* node) {
    if (GetNotifyTarget()) {
        NMTREEVIEW record;
        record.hdr.code = TVN_DELETEITEMA;
        record.itemOld = ItemRecord(node, TVIF_HANDLE | TVIF_PARAM);
        SendTreeNotify(&record.hdr);
    }
    // Done after the owner was told, so during the notification the item's column texts can still
    // be read. It also happens when there is no one to notify.
    if (storage_) storage_->RemoveItem(node);
}

// The rows of the subtree go first, in one piece, so no row ever names a destroyed node while the
// owner hears of the deletions; then the nodes, leaves first, each announced after it is unlinked
// and before it is destroyed. The owner may change the tree meanwhile, so links are read afresh.
BOOL TkTreeBaseC::DeleteItemInternal(HTREEITEM item) {
    if (!root_) return TRUE;
    TreeItemNode* node = item == TVI_ROOT ? root_.get() : Resolve(item);
    if (!node) return FALSE;
    const bool root = node == root_.get();
    bool rowGone = false;
    if (root) {
        // For the root the rows go in one call, without looking for the ranges of single branches.
        TkListBaseC::DeleteAllItems();
    } else if (const std::int32_t row = RowOfNode(node); row >= 0) {
        RemoveDescendantRows(node);
        if (IsItemSelected(row)) TkListBaseC::SetItemState(row, 0, LVIS_SELECTED);
        // The row is looked up afresh, since the steps before may have moved it.
        DeleteItems(RowOfNode(node), 1);
        rowGone = true;
    }
    const auto remove = [&](TreeItemNode* gone) {
        // Destroying a node that has children would leave them without a parent, so the removal is
        // refused.
        if (gone->GetRawFirstChild()) return false;
        gone->Unlink();
        // Without a window no notification is sent, but the storage must still forget the node
        // before its address is freed.
        if (m_hWnd)
            NotifyTreeDeleteItem(gone);
        else if (storage_)
            storage_->RemoveItem(gone);
        DestroyNode(gone);
        return true;
    };
    bool ownerTold = false;
    // Each pass starts again from `node`, which the owner may itself have deleted meanwhile, hence
    // the look into live_. Below it, A with A1 and A2 and then B go in the order A1, A2, A, B.
    while (live_.count(node) && node->GetRawFirstChild()) {
        ownerTold = true;
        TkTreeNode* leaf = node->GetRawFirstChild();
        while (leaf->GetRawFirstChild())
            leaf = leaf->GetRawFirstChild();
        auto* gone = static_cast<TreeItemNode*>(leaf);
        // Only a node the owner showed again meanwhile can still have a row.
        if (IsShown(gone))
            if (const std::int32_t row = RowOfNode(gone); row >= 0) DeleteItems(row, 1);
        if (!remove(gone)) return FALSE;
    }
    // The node was already deleted by a call made during a notification, so nothing is left to do
    // for it here.
    if (!live_.count(node)) return FALSE;
    if (!root) {
        // A row gone above comes back only if the owner showed the node again while told of its
        // children: a leaf is not looked for again, which would read every row to find none.
        if ((!rowGone || ownerTold) && IsShown(node))
            if (const std::int32_t row = RowOfNode(node); row >= 0) DeleteItems(row, 1);
        return remove(node);
    }
    // The hidden level belongs to the tree, not to the items, so the new root keeps it.
    const std::uint16_t level = root_->GetHiddenLevel();
    // The old root leaves live_ before it is freed, so its handle stops resolving. It is replaced
    // without being announced to the owner, and a pointer to it must not be kept across
    // DeleteAllItems.
    live_.erase(root_.get());
    root_.reset();
    TkListBaseC::DeleteAllItems();
    root_ = CreateNode();
    live_.insert(root_.get());
    root_->SetExpanded(TRUE);
    root_->SetHiddenLevel(level);
    return TRUE;
}

} // namespace vq
