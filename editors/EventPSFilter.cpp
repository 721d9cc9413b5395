/*
 * Shows the protocols an event counts as a tree and keeps the selection as bits in a working copy
 * of the event's filter words. Load copies the event into members and builds the tree; clicks and
 * the context menu reach the tree control first, which calls back into the page to flip or clear
 * bits. Images are derived from the bits, so a change of bits has to be followed by RefreshLayer.
 * The all-packets state lies over the selection without altering it, and Store is what finally
 * writes to the event.
 */
#include "editors/EventPSFilter.h"

#include "capture/ProtocolTable.h"
#include "editors/ConfigEventView.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/ListViewTypes.h"
#include "platform/gui/Menu.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "model/EventInfo.h"
#include "shell/res/EventEditorIds.h"

namespace vq {
namespace {

constexpr int kReportAfterMinimum = 0;
constexpr int kReportAfterMaximum = 9999;
// The spin's arrows stop at 100, while a typed number may go up to 9999.
constexpr int kReportAfterSpinMaximum = 100;
constexpr int kBitsPerWord = 32;
// Item data of the root and the layer nodes; rows carry their index, always below it.
constexpr LPARAM kNodeData = 201;
constexpr int kRootImage = 0;
constexpr int kSelectedRowImage = 1;
constexpr int kRowImage = 0;
constexpr int kAllPacketsImage = 15;
constexpr int kImageSize = 16;
constexpr int kImageCount = 16;
constexpr int kFilterPopup = 14;
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// The kind doubles as the index into m_LayerItems, and the image is the one for a layer with
// nothing selected: Transport shows 7, and 8 once one of its rows is selected.
struct Layer {
    int kind;
    const char* name;
    int image;
};
// From the wire up, as the tree shows them; a layer with a selected row shows its next image.
constexpr Layer kLayers[] = {
    {6, "Data Link", 3}, {5, "Network", 5},       {4, "Transport", 7},
    {3, "Session", 9},   {2, "Presentation", 11}, {1, "Application", 13},
};

int BaseImage(int kind) {
    for (const Layer& layer : kLayers)
        if (layer.kind == kind) return layer.image;
    return kRootImage;
}

// The signed macros matter: on a monitor left of the main one x can be -10, which LOWORD would
// turn into 65526. The test for -1 in OnContextMenu relies on the sign too.
POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(EventPSFilter, CFormView)

EventPSFilter::EventPSFilter() : EventPage(IDD_EVENT_FILTER), m_Tree(*this) {}

// Fills the members before the tree is built, because BuildTree picks images from m_Words and
// ShowAllPackets needs both m_AllPackets and the root item.
void EventPSFilter::Load() {
    m_LimitSpin.SubclassDlgItem(IDC_FILTER_REPORT_AFTER_SPIN, this);
    m_LimitSpin.SetRange32(0, kReportAfterSpinMaximum);
    // An interface's traffic has no direction of its own.
    if (ConfigEventView* view = EditorView(); view && view->GetObjectKind() == EventInfo::kNetwork)
        for (UINT id : {IDC_FILTER_RECEIVED, IDC_FILTER_TRANSMITTED, IDC_FILTER_BOTH}) EnableControl(id, false);
    if (const CCfgEvent* event = Event()) {
        m_Limit = event->GetLimit();
        m_Direction = event->GetDirection();
        for (int word = 0; word < CCfgEvent::kFilterWords; ++word) m_Words[std::size_t(word)] = event->GetFilterWord(word);
    }
    // All packets has no field of its own in the event; it is read from the words. Eight zero
    // words give 1, and a single set bit in one of them gives 0.
    m_AllPackets = 1;
    for (std::uint32_t word : m_Words)
        if (word) m_AllPackets = 0;
    BuildTree();
    ShowAllPackets();
}

void EventPSFilter::BuildTree() {
    // If the control can't be replaced, m_Root and the item arrays stay null, and ShowAllPackets
    // then does nothing.
    if (!m_Tree.ReplaceDlgItem(IDC_FILTER_TREE, this)) return;
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR | ILC_MASK, kImageCount, 0);
    LoadObjectImages(m_Images, kProtocolImages, kSmallImages);
    m_Tree.SetImageList(&m_Images, TVSIL_NORMAL);
    m_Tree.SetImageList(&m_Images, TVSIL_STATE);
    m_Tree.ModifyTreeStyle(0, kTreeStyles, FALSE);
    m_Tree.SetNotifyWnd(this);
    m_Root = m_Tree.InsertItem(ResourceString(IDS_FILTER_PROTOCOLS).c_str(), kRootImage, kRootImage);
    m_Tree.SetItemData(m_Root, kNodeData);
    // Layer nodes come first, since the rows are inserted beneath them.
    for (const Layer& layer : kLayers) {
        HTREEITEM node = m_Tree.InsertItem(layer.name, layer.image, layer.image, m_Root);
        m_Tree.SetItemData(node, kNodeData);
        m_LayerItems[std::size_t(layer.kind)] = node;
    }
    const auto rows = ProtocolRows();
    // A hidden row gets no item and its slot in m_RowItems stays null, which RefreshLayer tests
    // for; rows beyond the array's 200 slots are left out as well.
    for (const Layer& layer : kLayers)
        for (std::size_t row = 0; row < rows.size() && row < m_RowItems.size(); ++row) {
            const ProtocolRow& protocol = rows[row];
            if (protocol.layer != layer.kind || (protocol.flags & kHiddenInFilterTree)) continue;
            HTREEITEM item = m_Tree.InsertItem(protocol.name, kRowImage, kRowImage, m_LayerItems[std::size_t(layer.kind)]);
            m_Tree.SetItemData(item, LPARAM(row));
            m_RowItems[row] = item;
        }
    for (const Layer& layer : kLayers) RefreshLayer(layer.kind);
}

// Collapses and disables the tree while all packets is on, or opens and enables it again. m_Words
// is left alone, so clearing the check box brings the earlier selection back.
void EventPSFilter::ShowAllPackets() {
    if (!m_Root) return;
    if (m_AllPackets) {
        m_Tree.SetItemText(m_Root, ResourceString(IDS_FILTER_ALL_PACKETS).c_str());
        m_Tree.SetItemImage(m_Root, kAllPacketsImage, kAllPacketsImage);
        m_Tree.Expand(m_Root, TVE_COLLAPSE);
        ::vq::EnableWindow(m_Tree.m_hWnd, FALSE);
    } else {
        m_Tree.SetItemText(m_Root, ResourceString(IDS_FILTER_PROTOCOLS).c_str());
        m_Tree.SetItemImage(m_Root, kRootImage, kRootImage);
        m_Tree.ExpandAll(m_Root, TRUE);
        ::vq::EnableWindow(m_Tree.m_hWnd, TRUE);
    }
    ::vq::InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

// A row's group picks the word and its item the bit: group 2, item 5 is mask 0x20 in m_Words[2].
// The row must be a valid table index, as nothing checks it here.
bool EventPSFilter::IsRowSelected(int row) const {
    const ProtocolRow& protocol = ProtocolRows()[std::size_t(row)];
    return (m_Words[std::size_t(protocol.group)] >> protocol.item) & 1u;
}

void EventPSFilter::SetRowBit(int row, bool selected) {
    const ProtocolRow& protocol = ProtocolRows()[std::size_t(row)];
    const std::uint32_t bit = std::uint32_t(1) << protocol.item;
    std::uint32_t& word = m_Words[std::size_t(protocol.group)];
    word = selected ? (word | bit) : (word & ~bit);
}

// Goes through the whole layer even when one row changed, because the layer's own image depends on
// whether some shown row is still selected. Rows without an item are passed over and don't light
// the layer.
void EventPSFilter::RefreshLayer(int kind) {
    const auto rows = ProtocolRows();
    bool any = false;
    for (std::size_t row = 0; row < rows.size() && row < m_RowItems.size(); ++row) {
        if (rows[row].layer != kind || !m_RowItems[row]) continue;
        const bool selected = IsRowSelected(int(row));
        any = any || selected;
        const int image = selected ? kSelectedRowImage : kRowImage;
        m_Tree.SetItemImage(m_RowItems[row], image, image);
    }
    if (HTREEITEM node = m_LayerItems[std::size_t(kind)]) {
        const int image = BaseImage(kind) + (any ? 1 : 0);
        m_Tree.SetItemImage(node, image, image);
    }
}

// The null test comes first because an unfilled slot of m_LayerItems is null too and would match a
// null item.
bool EventPSFilter::IsLayer(HTREEITEM item) const {
    return item && LayerKindOf(item) != 0;
}

// The root and the layers are ruled out by handle before the item data is read as a row index.
// Rows from kFirstAuxiliaryRow on don't count as rows here, so ToggleRow and Clear ignore them.
bool EventPSFilter::IsRow(HTREEITEM item) const {
    if (!item || item == m_Root || IsLayer(item)) return false;
    return m_Tree.GetItemData(item) < kFirstAuxiliaryRow;
}

int EventPSFilter::LayerKindOf(HTREEITEM item) const {
    for (const Layer& layer : kLayers)
        if (m_LayerItems[std::size_t(layer.kind)] == item) return layer.kind;
    return 0;
}

HTREEITEM EventPSFilter::GetRowItem(int row) const {
    return row >= 0 && std::size_t(row) < m_RowItems.size() ? m_RowItems[std::size_t(row)] : nullptr;
}

HTREEITEM EventPSFilter::GetLayerItem(int kind) const {
    return kind >= 1 && kind <= kLayerCount ? m_LayerItems[std::size_t(kind)] : nullptr;
}

void EventPSFilter::ToggleRow(HTREEITEM item) {
    if (!IsRow(item)) return;
    const int row = int(m_Tree.GetItemData(item));
    SetRowBit(row, !IsRowSelected(row));
    RefreshLayer(ProtocolRows()[std::size_t(row)].layer);
    ::vq::InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

// The caller says whether the item is a layer, and the item is checked against that; a mismatch
// changes nothing.
void EventPSFilter::Clear(HTREEITEM item, bool layer) {
    const auto rows = ProtocolRows();
    if (layer) {
        const int kind = LayerKindOf(item);
        if (!kind) return;
        for (std::size_t row = 0; row < rows.size() && row < m_RowItems.size(); ++row)
            if (rows[row].layer == kind) SetRowBit(int(row), false);
        RefreshLayer(kind);
    } else {
        if (!IsRow(item)) return;
        const int row = int(m_Tree.GetItemData(item));
        SetRowBit(row, false);
        RefreshLayer(rows[std::size_t(row)].layer);
    }
    ::vq::InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

void EventPSFilter::DoDataExchange(CDataExchange* exchange) {
    DDX_Radio(exchange, IDC_FILTER_RECEIVED, m_Direction);
    DDX_Text(exchange, IDC_FILTER_REPORT_AFTER, m_Limit);
    DDV_MinMaxInt(exchange, m_Limit, kReportAfterMinimum, kReportAfterMaximum);
    DDX_Check(exchange, IDC_FILTER_ALL_PACKETS, m_AllPackets);
}

// Relies on the members, so the fields must have been exchanged beforehand. With all packets on,
// zeros are stored in place of the selection. Clearing the check box without selecting a protocol
// stores zeros too, and Load then shows it as all packets.
void EventPSFilter::Store() {
    CCfgEvent* event = Event();
    if (!event) return;
    event->SetLimit(m_Limit);
    if (m_Direction >= 0) event->SetDirection(m_Direction);
    for (int word = 0; word < CCfgEvent::kFilterWords; ++word)
        event->SetFilterWord(word, m_AllPackets ? 0 : m_Words[std::size_t(word)]);
}

BOOL EventPSFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Reads this one check box instead of exchanging the page, so an unfinished number in the
    // limit field isn't checked on the click.
    if (LOWORD(wParam) == IDC_FILTER_ALL_PACKETS && HIWORD(wParam) == BN_CLICKED) {
        m_AllPackets = IsChecked(IDC_FILTER_ALL_PACKETS) ? 1 : 0;
        ShowAllPackets();
        return TRUE;
    }
    return EventPage::OnCommand(wParam, lParam);
}

BOOL EventPSFilterTreeCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    bool handled = false;
    switch (message) {
    case WM_LBUTTONUP: handled = OnLeftButtonUp(lParam); break;
    case WM_CONTEXTMENU: handled = OnContextMenu(lParam); break;
    case WM_COMMAND:
        // A zero lParam marks a command from a menu rather than a control. It acts on the item
        // remembered by OnContextMenu, as the command itself names none.
        if (LOWORD(wParam) == ID_FILTER_CLEAR && lParam == 0) {
            m_Page.Clear(m_MenuItem, m_MenuOnLayer);
            handled = true;
        }
        break;
    default: break;
    }
    if (!handled) return TkTreeCtrl::OnWndMsg(message, wParam, lParam, result);
    if (result) *result = 0;
    return TRUE;
}

void EventPSFilterTreeCtrl::FinishClick(LPARAM lParam) {
    // The tree's own release ends what its press began (capture, a pending drag).
    LRESULT ignored = 0;
    TkTreeCtrl::OnWndMsg(WM_LBUTTONUP, 0, lParam, &ignored);
}

// For both kinds of click the tree's own release handling runs before the page changes anything. A
// release elsewhere is not handled here and goes on to the base class.
bool EventPSFilterTreeCtrl::OnLeftButtonUp(LPARAM lParam) {
    UINT flags = 0;
    HTREEITEM item = HitTest(PointOf(lParam), &flags);
    if (m_Page.IsLayer(item)) {
        FinishClick(lParam);
        Expand(item, TVE_TOGGLE);
        return true;
    }
    // The icon alone toggles a protocol; a click on its label is left to the tree as an ordinary
    // selection.
    if (m_Page.IsRow(item) && (flags & TVHT_ONITEMICON)) {
        FinishClick(lParam);
        m_Page.ToggleRow(item);
        return true;
    }
    return false;
}

bool EventPSFilterTreeCtrl::OnContextMenu(LPARAM lParam) {
    POINT at = PointOf(lParam);
    // Windows sends -1, -1 when the menu is asked for from the keyboard; there is no point to test
    // for an item, so the base class gets the message.
    if (at.x == -1 && at.y == -1) return false;
    POINT inTree = at;
    ::vq::ScreenToClient(m_hWnd, &inTree);
    UINT flags = 0;
    HTREEITEM item = HitTest(inTree, &flags);
    const bool layer = m_Page.IsLayer(item);
    if (!layer && !m_Page.IsRow(item)) return false;
    auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp());
    HMENU popup = app ? GetSubMenu(app->GetShortcutMenu(), kFilterPopup) : nullptr;
    if (!popup) return false;
    // Stored before the menu opens, because the chosen command arrives as a separate message. The
    // menu is placed by the screen point, while the hit test above needed client coordinates.
    m_MenuItem = item;
    m_MenuOnLayer = layer;
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    return true;
}

} // namespace vq
