/*
 * Keeps a tree control in step with the configured objects and turns clicks, popup commands and
 * clipboard actions on its nodes into calls on the views, the system document and the active test
 * thread. Each node stores its object's pointer as item data, and the object holds its node, so
 * lookups work both ways. A right click or double click sets the current node, and a command
 * arriving later as WM_COMMAND acts on that node's object. Cut, copy and paste pass a token rather
 * than the object, and a paste resolves it again before creating anything.
 */
#include "shell/ExplorerWindow.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "events/LogDoc.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/thread/QueueRegistry.h"
#include "shell/CDlg_NewName.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "shell/ExplorerClipboard.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <iterator>

namespace vq {

namespace {

constexpr DWORD kTreeStyle = 0x50000007;
constexpr DWORD kTreeToolkitStyle = 0x800000;
constexpr DWORD kTreeListStyle = 0x4000000;
constexpr int kImageSize = 16;
// The object list starts with room for 20 images and grows 5 at a time; the state list starts with
// 4 and grows by 1.
constexpr int kObjectImageCount = 20;
constexpr int kObjectImageGrowth = 5;
constexpr int kStateImageCount = 4;
constexpr int kStateImageGrowth = 1;
// The clipboard formats of the application, by index.
constexpr int kDeviceFormat = 0;
constexpr int kNetworkFormat = 1;
constexpr int kClassFormat = 2;

// The commands of the node popups.
constexpr UINT kCommands[] = {ID_OBJECT_ADD_SHORTCUT, ID_OBJECT_HISTORY, ID_OBJECT_ACTIVE_TEST, ID_DEVICE_VIEW,
                              ID_OBJECT_TRACE, ID_DEVICE_MODIFY, ID_CLASS_MODIFY, ID_NETWORK_MODIFY,
                              ID_NETWORK_DISABLE_TRENDS, ID_NETWORK_DISABLE_CONVERSATIONS,
                              ID_NETWORK_DISABLE_PROTOCOLS, ID_DEVICE_DISABLE_TRENDS, ID_DEVICE_DISABLE_CONVERSATIONS,
                              ID_DEVICE_DISABLE_PROTOCOLS, ID_NETWORK_SUMMARY, ID_LOG_GROUP_MODIFY, ID_CLASS_VIEW,
                              ID_OBJECT_DELETE, ID_ROOT_VIEW, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};

// Where a node's popup sits in the context menus, which entry configuration mode enables, and
// which clipboard commands it offers.
struct NodeMenu {
    // Zero-based index of the submenu within the application's context menu, as GetSubMenu counts.
    int popup;
    // Zero-based position inside that popup, separators included. It is used by position, not by
    // command id, so moving entries in the menu resource means changing the numbers in MenuOf as
    // well.
    int enablePosition;
    bool paste;
    bool cutCopy;
};

// A root and an ordinary node of one kind get different popups, so m_Root decides as well as the
// kind. The device root yields popup 9 with entry 1 and Paste only, while a device yields popup 0
// with entry 6 and Cut and Copy. A kind without a popup yields nullopt, and OnContextMenu then
// leaves the message to the base class.
std::optional<NodeMenu> MenuOf(const ExplorerInfo& object) {
    switch (object.m_Kind) {
    case ExplorerInfo::kDevice: return object.m_Root ? NodeMenu{9, 1, true, false} : NodeMenu{0, 6, false, true};
    case ExplorerInfo::kNetwork: return object.m_Root ? NodeMenu{10, 1, true, false} : NodeMenu{5, 4, false, true};
    // A class takes a pasted device into it, so its popup offers Paste too.
    case ExplorerInfo::kClass: return NodeMenu{8, 3, true, true};
    case ExplorerInfo::kLogGroup: return object.m_Root ? NodeMenu{11, 1, false, false} : NodeMenu{6, 4, false, false};
    default: return std::nullopt;
    }
}

COstrelixApp* TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

// Item is the handle type of the ExplorerTreeNodes interface, with 0 for no node; the tree control
// wants the same value as an HTREEITEM.
HTREEITEM AsTreeItem(ExplorerTreeNodes::Item item) {
    return reinterpret_cast<HTREEITEM>(item);
}

// Closes the clipboard however the command that opened it ends.
class OpenedClipboard {
public:
    // Opening fails while another window holds the clipboard. The result is remembered so that the
    // destructor closes only what was really opened here.
    explicit OpenedClipboard(HWND owner) : m_Open(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (m_Open) CloseClipboard();
    }
    // A copy would close the clipboard a second time.
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return m_Open; }

private:
    bool m_Open;
};

} // namespace

BOOL ExplorerTree::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_LBUTTONDBLCLK) {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        HTREEITEM item = HitTest(at, &flags);
        // The base class gets the click whenever OpenNode refuses it, which is how the device and
        // network roots still expand and collapse.
        if (item && m_Owner.OpenNode(item)) {
            *result = 0;
            return TRUE;
        }
    }
    return TkTreeCtrl::OnWndMsg(message, wParam, lParam, result);
}

// The pointer is null when the running application is not a COstrelixApp. RootOf, OpenNode,
// OnContextMenu and OnCommand test it; the private handlers they call use it untested and must be
// reached only through them.
ExplorerWindow::ExplorerWindow() : m_App(TheApp()) {}

bool ExplorerWindow::CreateTree() {
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (!m_Tree.Create(kTreeStyle, kTreeToolkitStyle, client, this, kTreeId)) return false;
    m_Tree.ModifyListStyle(0, kTreeListStyle, FALSE);
    m_StateImages.Create(kImageSize, kImageSize, ILC_COLOR | ILC_MASK, kStateImageCount, kStateImageGrowth);
    LoadObjectImages(m_StateImages, kStateImages, kSmallImages);
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR | ILC_MASK, kObjectImageCount, kObjectImageGrowth);
    LoadObjectImages(m_Images, kObjectImages, kSmallImages);
    m_Tree.SetImageList(&m_StateImages, TVSIL_STATE);
    m_Tree.SetImageList(&m_Images, TVSIL_NORMAL);
    m_Tree.SetNotifyWnd(GetParentFrame());
    // The call sets both status windows at once, so the shortcut window is read back and passed in
    // again to keep its registration.
    ExplorerInfo::SetStatusWindows(m_hWnd, ExplorerInfo::GetShortcutStatusWindow());
    return true;
}

ExplorerTreeNodes::Item ExplorerWindow::InsertNode(Item parent, int image, const std::string& name,
                                                   ExplorerInfo* object) {
    InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
    UpdateWindow(m_Tree.m_hWnd);
    // Without a parent the node becomes a top-level one. TVI_LAST keeps siblings in the order in
    // which they were inserted.
    const HTREEITEM under = parent ? AsTreeItem(parent) : TVI_ROOT;
    const HTREEITEM item = m_Tree.InsertItem(name.c_str(), image, image, under, TVI_LAST);
    if (!item) return 0;
    // GetObject casts this value back to an ExplorerInfo pointer, so nothing else may be stored
    // here. The tree does not own the object.
    m_Tree.SetItemData(item, LPARAM(object));
    // The node starts with the status the object has now; later changes come in through
    // OnObjectStatus.
    if (object) m_Tree.SetItemState(item, StatusToStateImage(object->GetDisplayStatus()), TVIS_STATEIMAGEMASK);
    return reinterpret_cast<Item>(item);
}

void ExplorerWindow::RemoveNode(Item item) {
    if (!item) return;
    // The current node goes when it or a node above it goes.
    for (HTREEITEM above = m_Current; above; above = m_Tree.GetParentItem(above))
        if (above == AsTreeItem(item)) m_Current = nullptr;
    // The deletion comes after the walk, because the walk needs the parent links of nodes that go
    // with this one. If the current node is a device below a class and the class is removed, the
    // walk goes from device to class, matches there and clears m_Current, which would otherwise
    // name a deleted item.
    m_Tree.DeleteItem(AsTreeItem(item));
    InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

void ExplorerWindow::SetNodeText(Item item, const std::string& name) {
    if (!item) return;
    m_Tree.SetItemText(AsTreeItem(item), name.c_str());
    InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

void ExplorerWindow::SetNodeObject(Item item, ExplorerInfo* object) {
    // Only the pointer changes; the text, image and state image stay until their own setters or a
    // status message change them.
    if (item) m_Tree.SetItemData(AsTreeItem(item), LPARAM(object));
}

void ExplorerWindow::SetNodeImage(Item item, int image) {
    if (!item) return;
    m_Tree.SetItemImage(AsTreeItem(item), image, image);
    InvalidateRect(m_Tree.m_hWnd, nullptr, TRUE);
}

ExplorerTreeNodes::Item ExplorerWindow::RootOf(int kind) const {
    if (!m_App) return 0;
    const COstrelixSystemDoc& model = m_App->GetSystemDoc();
    const ExplorerInfo* root = nullptr;
    switch (kind) {
    case ExplorerInfo::kDevice:
    // Classes have no root of their own but sit under the device root, so both kinds start the
    // search there.
    case ExplorerInfo::kClass: root = model.GetDeviceRoot(); break;
    case ExplorerInfo::kNetwork: root = model.GetNetworkRoot(); break;
    case ExplorerInfo::kLogGroup: root = model.GetLogRoot(); break;
    default: break; // the fourth root stays empty
    }
    return root ? root->m_TreeItem : 0;
}

ExplorerTreeNodes::Item ExplorerWindow::FindItem(const std::string& name, int kind, Item parent) const {
    if (!parent) parent = RootOf(kind);
    if (!parent) return 0;
    for (HTREEITEM child = m_Tree.GetChildItem(AsTreeItem(parent)); child; child = m_Tree.GetNextSiblingItem(child)) {
        const auto* object = reinterpret_cast<const ExplorerInfo*>(m_Tree.GetItemData(child));
        // The kind is compared as well as the name because classes and devices share a root: a
        // class and a device both called "Core" are told apart only by it. Nodes further down are
        // not visited, so finding a device inside a class takes the class node as parent.
        if (object && object->m_Kind == kind && object->m_Name == name) return reinterpret_cast<Item>(child);
    }
    return 0;
}

ExplorerInfo* ExplorerWindow::FindObject(int kind, const std::string& name) const {
    return GetObject(FindItem(name, kind));
}

ExplorerInfo* ExplorerWindow::GetObject(Item item) const {
    // Item 0 gives null, so FindObject can pass on a failed search and GetCurrentObject an unset
    // current node without a test.
    return item ? reinterpret_cast<ExplorerInfo*>(m_Tree.GetItemData(AsTreeItem(item))) : nullptr;
}

ExplorerInfo* ExplorerWindow::GetCurrentObject() const {
    return GetObject(reinterpret_cast<Item>(m_Current));
}

BOOL ExplorerWindow::QueryHide() {
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->m_ExplorerShown = false;
    return TRUE;
}

BOOL ExplorerWindow::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CONTEXTMENU:
        if (!OnContextMenu(lParam)) break;
        *result = 0;
        return TRUE;
    case WM_LBUTTONDBLCLK: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The point arrives relative to the bar, but HitTest expects it relative to the tree, so
        // it is mapped between the two windows first.
        MapWindowPoints(m_hWnd, m_Tree.m_hWnd, &at, 1);
        UINT flags = 0;
        if (HTREEITEM item = m_Tree.HitTest(at, &flags); item && OpenNode(item)) {
            *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_OBJECT_STATUS:
        OnObjectStatus(reinterpret_cast<ExplorerInfo*>(wParam));
        *result = 0;
        return TRUE;
    case WM_COMMAND:
        // A menu command has an lParam of 0; a control's notification carries its window handle
        // there and goes to the base class.
        if (lParam == 0 && OnCommand(LOWORD(wParam))) {
            *result = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // The registration is withdrawn only while it still names this window, so one made since
        // by another window survives. The shortcut window is again passed through unchanged.
        if (ExplorerInfo::GetExplorerStatusWindow() == m_hWnd)
            ExplorerInfo::SetStatusWindows(0, ExplorerInfo::GetShortcutStatusWindow());
        break;
    default:
        break;
    }
    return TkControlBar::OnWndMsg(message, wParam, lParam, result);
}

bool ExplorerWindow::OpenNode(HTREEITEM item) {
    ExplorerInfo* object = GetObject(reinterpret_cast<Item>(item));
    if (!object || !m_App) return false;
    // The node becomes current before its kind is looked at, so a double click on a root makes it
    // current too, even though false is returned.
    m_Current = item;
    ViewAdmin& views = m_App->GetViewAdmin();
    switch (object->m_Kind) {
    case ExplorerInfo::kDevice:
        if (object->m_Root) return false;
        views.OpenDeviceView(object);
        return true;
    case ExplorerInfo::kNetwork:
        if (object->m_Root) return false;
        views.OpenNetworkView(object);
        return true;
    case ExplorerInfo::kClass: views.OpenClassView(object); return true;
    // The log root opens the log view with an empty name, a single group with its own.
    case ExplorerInfo::kLogGroup: views.OpenLogView(object->m_Root ? std::string() : object->m_Name); return true;
    default: return false;
    }
}

void ExplorerWindow::OnObjectStatus(ExplorerInfo* object) {
    // An object without a node has no state image to update.
    if (!object || !object->m_TreeItem) return;
    m_Tree.SetItemState(AsTreeItem(object->m_TreeItem), StatusToStateImage(object->GetDisplayStatus()),
                        TVIS_STATEIMAGEMASK);
}

bool ExplorerWindow::OnContextMenu(LPARAM point) {
    POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // Windows sends -1, -1 when the menu is asked for from the keyboard. The coordinates are read
    // as signed values, since screens left of or above the main one have negative ones.
    if (at.x == -1 && at.y == -1) {
        // The keyboard's menu opens where the bar's content begins: the bar draws its gripper
        // inside its own client area, so that is the tree's origin.
        at = POINT{0, 0};
        ClientToScreen(m_Tree.m_hWnd, &at);
    }
    // Cleared first, so that a right click on empty space or on a node without a popup leaves no
    // earlier node as the target of a command.
    m_Current = nullptr;
    POINT inTree = at;
    ScreenToClient(m_Tree.m_hWnd, &inTree);
    UINT flags = 0;
    const HTREEITEM item = m_Tree.HitTest(inTree, &flags);
    ExplorerInfo* object = GetObject(reinterpret_cast<Item>(item));
    const std::optional<NodeMenu> menu = object ? MenuOf(*object) : std::nullopt;
    HMENU popup = menu && m_App ? GetSubMenu(m_App->GetContextMenu(), menu->popup) : nullptr;
    if (!popup) return false;
    m_Current = item;
    bool clipboardOpen = false;
    PreparePopup(popup, *object, menu->enablePosition, menu->paste, menu->cutCopy, clipboardOpen);
    // The choice is posted to this window as WM_COMMAND, not returned, so OnCommand runs only
    // after this method has ended. By then the clipboard opened for the popup is closed again and
    // OnPaste can open it itself.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    if (clipboardOpen) CloseClipboard();
    return true;
}

void ExplorerWindow::PreparePopup(HMENU popup, const ExplorerInfo& object, int enablePosition, bool paste,
                                  bool cutCopy, bool& clipboardOpen) {
    // These entries are worded as "disable", so the tick is the reverse of the flag: a view that
    // is enabled shows no tick, a disabled one does.
    const auto check = [popup](UINT command, bool enabled) {
        CheckMenuItem(popup, command, MF_BYCOMMAND | (enabled ? MF_UNCHECKED : MF_CHECKED));
    };
    if (object.m_Kind == ExplorerInfo::kDevice && !object.m_Root) {
        check(ID_DEVICE_DISABLE_TRENDS, object.IsTrendViewEnabled());
        check(ID_DEVICE_DISABLE_CONVERSATIONS, object.IsConversationViewEnabled());
        check(ID_DEVICE_DISABLE_PROTOCOLS, object.IsProtocolViewEnabled());
    } else if (object.m_Kind == ExplorerInfo::kNetwork && !object.m_Root) {
        check(ID_NETWORK_DISABLE_TRENDS, object.IsTrendViewEnabled());
        check(ID_NETWORK_DISABLE_CONVERSATIONS, object.IsConversationViewEnabled());
        check(ID_NETWORK_DISABLE_PROTOCOLS, object.IsProtocolViewEnabled());
    }
    // An object's history has no window to show it in: its entry is greyed, not offered to do nothing.
    EnableMenuItem(popup, ID_OBJECT_HISTORY, MF_BYCOMMAND | MF_GRAYED);
    // The popups are loaded once, so what an earlier popup enabled is greyed again first.
    for (UINT command : {ID_EDIT_PASTE, ID_EDIT_COPY, ID_EDIT_CUT})
        EnableMenuItem(popup, command, MF_BYCOMMAND | MF_GRAYED);
    // Outside configuration mode the entry at enablePosition is greyed, and returning here leaves
    // Cut, Copy and Paste greyed as well.
    if (!m_App->GetConfigurationMode()) {
        EnableMenuItem(popup, UINT(enablePosition), MF_BYPOSITION | MF_GRAYED);
        return;
    }
    EnableMenuItem(popup, UINT(enablePosition), MF_BYPOSITION | MF_ENABLED);
    if (cutCopy)
        for (UINT command : {ID_EDIT_COPY, ID_EDIT_CUT})
            EnableMenuItem(popup, command, MF_BYCOMMAND | MF_ENABLED);
    if (!paste) return;
    // The clipboard must be open for its formats to be listed. The flag tells OnContextMenu to
    // close it once the popup is gone, so it has to be set on this path and no other.
    clipboardOpen = OpenClipboard(m_hWnd) != FALSE;
    if (!clipboardOpen) {
        Message(IDS_CLIPBOARD_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const UINT device = FormatOf(ExplorerInfo::kDevice);
    const UINT network = FormatOf(ExplorerInfo::kNetwork);
    const UINT cfgClass = FormatOf(ExplorerInfo::kClass);
    // Passing 0 asks for the first format, passing a format asks for the one after it, and a
    // result of 0 ends the list.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        // The device node takes devices and classes, a class takes devices, and a network node
        // takes networks. With a copied class on the clipboard, Paste is thus offered on the
        // device root but not on another class.
        const bool matches = object.m_Kind == ExplorerInfo::kDevice    ? format == device || format == cfgClass
                             : object.m_Kind == ExplorerInfo::kNetwork ? format == network
                             : object.m_Kind == ExplorerInfo::kClass   ? format == device
                                                                       : false;
        if (!matches) continue;
        EnableMenuItem(popup, ID_EDIT_PASTE, MF_BYCOMMAND | MF_ENABLED);
        break;
    }
}

bool ExplorerWindow::OnCommand(UINT command) {
    ExplorerInfo* object = GetCurrentObject();
    if (!m_App) return false;
    ViewAdmin& views = m_App->GetViewAdmin();
    // Closes the object's views first and then stores the opposite of the flag, so no window stays
    // open on a view that has just been switched off. It uses the object unchecked and may be
    // called only after the null test below.
    const auto toggle = [&](void (ViewAdmin::*close)(ExplorerInfo*), bool (ExplorerInfo::*get)() const,
                            void (ExplorerInfo::*set)(bool)) {
        (views.*close)(object);
        (object->*set)(!(object->*get)());
    };
    // A command that is not in the table is refused, so the base class can handle it. One that is
    // in the table counts as handled even without a current object, and then does nothing. A new
    // popup command needs an entry in the table as well as a case.
    if (std::find(std::begin(kCommands), std::end(kCommands), command) == std::end(kCommands)) return false;
    if (!object) return true;
    switch (command) {
    case ID_OBJECT_ADD_SHORTCUT: OnAddShortcut(*object); break;
    case ID_OBJECT_ACTIVE_TEST: OnActiveTest(*object); break;
    case ID_DEVICE_VIEW: views.OpenDeviceView(object); break;
    case ID_OBJECT_TRACE: OnTrace(*object); break;
    case ID_DEVICE_MODIFY: views.OpenDeviceConfig(object); break;
    case ID_CLASS_MODIFY: views.OpenClassConfig(object); break;
    case ID_NETWORK_MODIFY: views.OpenNetworkConfig(object); break;
    case ID_NETWORK_DISABLE_TRENDS:
        toggle(&ViewAdmin::CloseNetworkViews, &ExplorerInfo::IsTrendViewEnabled, &ExplorerInfo::SetTrendViewEnabled);
        break;
    case ID_NETWORK_DISABLE_CONVERSATIONS:
        toggle(&ViewAdmin::CloseNetworkViews, &ExplorerInfo::IsConversationViewEnabled,
               &ExplorerInfo::SetConversationViewEnabled);
        break;
    case ID_NETWORK_DISABLE_PROTOCOLS:
        toggle(&ViewAdmin::CloseNetworkViews, &ExplorerInfo::IsProtocolViewEnabled,
               &ExplorerInfo::SetProtocolViewEnabled);
        break;
    case ID_DEVICE_DISABLE_TRENDS:
        toggle(&ViewAdmin::CloseDeviceViews, &ExplorerInfo::IsTrendViewEnabled, &ExplorerInfo::SetTrendViewEnabled);
        break;
    case ID_DEVICE_DISABLE_CONVERSATIONS:
        toggle(&ViewAdmin::CloseDeviceViews, &ExplorerInfo::IsConversationViewEnabled,
               &ExplorerInfo::SetConversationViewEnabled);
        break;
    case ID_DEVICE_DISABLE_PROTOCOLS:
        toggle(&ViewAdmin::CloseDeviceViews, &ExplorerInfo::IsProtocolViewEnabled,
               &ExplorerInfo::SetProtocolViewEnabled);
        break;
    case ID_NETWORK_SUMMARY: views.OpenNetworkView(object); break;
    case ID_LOG_GROUP_MODIFY: views.OpenLogGroupConfig(object->GetLogGroup()); break;
    case ID_CLASS_VIEW: views.OpenClassView(object); break;
    case ID_OBJECT_DELETE: OnDelete(*object); break;
    case ID_EDIT_CUT: OnCutOrCopy(*object, true); break;
    case ID_EDIT_COPY: OnCutOrCopy(*object, false); break;
    case ID_EDIT_PASTE: OnPaste(*object); break;
    default: break; // history and the roots' view do nothing
    }
    return true;
}

void ExplorerWindow::OnActiveTest(ExplorerInfo& object) {
    ActiveTestManager* manager = m_App->GetActiveTestManager();
    if (!manager || !m_App->AreActiveTestsRunning()) return;
    auto request = ActiveTestInfo::Naming(object);
    // A successful post hands the request over to the thread, so release gives up ownership here.
    // If the post fails, the unique_ptr still owns the request and frees it.
    if (PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_OPEN, WPARAM(request.get()), 0)) request.release();
}

void ExplorerWindow::OnTrace(ExplorerInfo& object) {
    m_App->GetViewAdmin().OpenDeviceTraceDialog(object, m_hWnd);
}

void ExplorerWindow::OnAddShortcut(ExplorerInfo& object) {
    // The shortcut window takes ownership of the new shortcut; while there is no such window, the
    // command does nothing.
    if (ShortcutWindow* shortcuts = m_App->GetShortcutWindow())
        shortcuts->AddShortcut(std::make_unique<ShortcutInfo>(object));
}

// Everything that still shows or uses the object goes before its record does: its raised events,
// its windows and logging documents (closed at once, so no display draws a freed record), and for
// a device its place in the MAC filter and the active tests.
void ExplorerWindow::OnDelete(ExplorerInfo& object) {
    COstrelixSystemDoc& model = m_App->GetSystemDoc();
    // The roots are fixed parts of the tree and cannot be deleted.
    if (object.m_Root) return;
    if (object.m_Kind != ExplorerInfo::kLogGroup)
        if (LogDoc* log = m_App->GetLogDoc()) log->ClearObjectEvents(object);
    switch (object.m_Kind) {
    case ExplorerInfo::kDevice: {
        CCfgDevice* record = object.GetDevice();
        if (!record) return;
        // The address is read from the record, so this must come before DeleteDevice.
        if (!record->GetAddress().empty()) m_App->RemoveMacFilterEntry(record->GetAddress());
        ActiveTestManager* manager = m_App->GetActiveTestManager();
        if (manager && m_App->AreActiveTestsRunning()) {
            // Built while the object still exists, as it is made from it. Ownership passes to the
            // thread only on a successful post, as in OnActiveTest.
            auto request = ActiveTestInfo::Naming(object);
            if (PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_REMOVE, WPARAM(request.get()), 0))
                request.release();
        }
        // A null replacement means that the object is going, so its documents close instead of
        // moving to another object.
        m_App->UpdateDeviceDocuments(&object, nullptr);
        model.DeleteDevice(record);
        break;
    }
    case ExplorerInfo::kNetwork:
        if (!object.GetNetwork()) return;
        m_App->UpdateNetworkDocuments(&object, nullptr);
        model.DeleteNetwork(object.GetNetwork());
        break;
    case ExplorerInfo::kClass:
        if (!object.GetClass()) return;
        m_App->GetViewAdmin().CloseClassViews(&object);
        model.DeleteClass(object.GetClass());
        break;
    case ExplorerInfo::kLogGroup:
        if (object.GetLogGroup()) model.DeleteLogGroup(object.GetLogGroup());
        break;
    default: break;
    }
    m_Current = nullptr;
}

UINT ExplorerWindow::FormatOf(int kind) const {
    switch (kind) {
    case ExplorerInfo::kDevice: return m_App->GetClipboardFormat(kDeviceFormat);
    case ExplorerInfo::kNetwork: return m_App->GetClipboardFormat(kNetworkFormat);
    case ExplorerInfo::kClass: return m_App->GetClipboardFormat(kClassFormat);
    // Log groups and unknown kinds have no format; OnCutOrCopy reports the 0 as a failure.
    default: return 0;
    }
}

void ExplorerWindow::OnCutOrCopy(ExplorerInfo& object, bool cut) {
    const std::string token = ExplorerClipboard::MakeToken(object, m_App->GetObjectList());
    OpenedClipboard clipboard(m_hWnd);
    if (!clipboard.IsOpen()) {
        Message(IDS_CLIPBOARD_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The clipboard holds one object at a time, so a paste never finds an older one first.
    EmptyClipboard();
    const UINT format = FormatOf(object.m_Kind);
    // Each failure returns before the cut below, so an object leaves the configuration only once
    // its token is on the clipboard.
    if (token.empty() || !format || !SetClipboardData(format, token)) {
        Message(IDS_CLIPBOARD_SET_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!cut) return;
    // The object leaves the configuration: nothing it raised stays shown.
    if (LogDoc* log = m_App->GetLogDoc()) log->ClearObjectEvents(object);
    // A cut removes only the rows, not the object as OnDelete does: the token still has to resolve
    // to this record, and PasteObject copies its settings and events from it.
    COstrelixSystemDoc& model = m_App->GetSystemDoc();
    if (CCfgDevice* device = object.GetDevice())
        model.DeleteDeviceRows(device);
    else if (CCfgNet* network = object.GetNetwork())
        model.DeleteNetworkRows(network);
    else if (CCfgClass* cfgClass = object.GetClass())
        model.DeleteClassRows(cfgClass);
    m_Current = nullptr;
}

void ExplorerWindow::OnPaste(ExplorerInfo& target) {
    OpenedClipboard clipboard(m_hWnd);
    if (!clipboard.IsOpen()) {
        Message(IDS_CLIPBOARD_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const UINT device = FormatOf(ExplorerInfo::kDevice);
    const UINT network = FormatOf(ExplorerInfo::kNetwork);
    const UINT cfgClass = FormatOf(ExplorerInfo::kClass);
    UINT chosen = 0;
    for (UINT format = EnumClipboardFormats(0); format && !chosen; format = EnumClipboardFormats(format)) {
        if (target.m_Kind == ExplorerInfo::kDevice) {
            // Of the device nodes only the root takes a paste; a single device ends the search
            // with nothing chosen.
            if (!target.m_Root) break;
            if (format == device || format == cfgClass) chosen = format;
        } else if (target.m_Kind == ExplorerInfo::kNetwork) {
            if (format != network) break;
            chosen = format;
        } else if (target.m_Kind == ExplorerInfo::kClass) {
            if (format == device) chosen = format;
        } else {
            break;
        }
    }
    if (!chosen) return;
    // The kind follows from the format found, not from the target: a class pasted on the device
    // root asks for a class name and resolves as a class.
    const int kind = chosen == device ? ExplorerInfo::kDevice : chosen == cfgClass ? ExplorerInfo::kClass
                                                                                   : ExplorerInfo::kNetwork;
    CDlg_NewName dialog(*m_App, kind, this);
    const int answer = dialog.DoModal();
    if (answer != IDOK && answer != CDlg_NewName::kOkEdit) return;
    const std::optional<std::string> token = GetClipboardData(chosen);
    // Resolved only after the dialog has closed, so the pointer is fresh when used. A token that
    // names nothing of this kind ends the paste without a message.
    ExplorerInfo* source = token ? ExplorerClipboard::Resolve(*token, kind, m_App->GetObjectList()) : nullptr;
    if (!source) return;
    ExplorerInfo* pasted = PasteObject(chosen, *source, target, dialog.m_Name);
    // The second accepting answer of the dialog also opens the new object's editor.
    if (pasted && answer == CDlg_NewName::kOkEdit) OpenEditor(*pasted);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

ExplorerInfo* ExplorerWindow::PasteObject(UINT format, ExplorerInfo& source, ExplorerInfo& target,
                                          const std::string& name) {
    COstrelixSystemDoc& model = m_App->GetSystemDoc();
    // Each branch works in the same order: create the object under the new name from the source's
    // record, copy the events, then enter it in the model or tree. A failed creation returns null
    // before anything else is touched.
    if (format == FormatOf(ExplorerInfo::kNetwork)) {
        ExplorerInfo* pasted = model.CreateNewNetworkQuiet(name, source.GetNetwork(), nullptr);
        if (!pasted) return nullptr;
        model.CopyNetworkEvents(*pasted, source);
        // Shown as a new interface is: under "Network", not in use, its events armed.
        model.AddNetwork(*pasted, false);
        return pasted;
    }
    if (format == FormatOf(ExplorerInfo::kClass)) {
        ExplorerInfo* pasted = model.CreateNewClass(name, source.GetClass());
        if (!pasted) {
            Message(IDS_NAME_IN_USE, MB_OK | MB_ICONSTOP);
            return nullptr;
        }
        model.CopyClassEvents(*pasted, source);
        model.AddClass(*pasted);
        return pasted;
    }
    // The target settles the class: pasted on class "Core" the device is created in "Core", pasted
    // on the device root it gets an empty class name.
    const std::string className = target.m_Kind == ExplorerInfo::kClass ? target.m_Name : std::string();
    ExplorerInfo* pasted = model.CreateNewDeviceQuiet(name, className, source.GetDevice());
    if (!pasted) {
        Message(IDS_NAME_IN_USE, MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    // The events must be copied before the loop below, which arms those the new object holds by
    // then.
    model.CopyDeviceEvents(*pasted, source);
    model.InsertDeviceNode(*pasted->GetDevice(), *pasted, target);
    // The copy watches as its source did, from now on rather than from the next start.
    for (int index = 0; index < pasted->GetEventCount(); ++index)
        m_App->ArmEvent(*pasted->GetEventAt(index));
    return pasted;
}

void ExplorerWindow::OpenEditor(ExplorerInfo& object) {
    ViewAdmin& views = m_App->GetViewAdmin();
    switch (object.m_Kind) {
    case ExplorerInfo::kDevice: views.OpenDeviceConfig(&object); break;
    case ExplorerInfo::kNetwork: views.OpenNetworkConfig(&object); break;
    case ExplorerInfo::kClass: views.OpenClassConfig(&object); break;
    default: break;
    }
}

void ExplorerWindow::Message(UINT stringId, UINT style) const {
    // The temporary strings live until MessageBox returns, so their c_str pointers stay valid
    // while the box is shown.
    MessageBox(m_hWnd, ResourceString(stringId).c_str(), ResourceString(IDS_APP_TITLE).c_str(), style);
}

} // namespace vq
