/*
 * Runs the shortcut panel, a set of bars whose items open, test or edit objects of the explorer.
 * Creating the window registers it with the application and for status messages; BuildBars then
 * fills it from the saved workspace or with one default bar. An item's data is a plain pointer to
 * a ShortcutInfo kept in m_Infos, which itself points at the object without owning it. When an
 * object is exchanged or removed, ReplaceObject or RemoveObject must therefore run before the old
 * one is freed. The lists inside the bars handle the context menu and reach the panel through the
 * application.
 */
#include "shell/ShortcutWindow.h"

#include "events/ActiveTestInfo.h"
#include "events/ActiveTestManager.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Redraw.h"
#include "platform/thread/QueueRegistry.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutSetup.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ShortcutWindowList, TkShortcutListCtrl)

namespace {

constexpr DWORD kBarsStyle = 0x50000011;
constexpr UINT kFirstListId = 0xEB00;
constexpr UINT kLastListId = 0xEBFF;
// Initial room, not a limit: the small set has 21 bitmaps, so its list has to grow.
constexpr int kImageCount = 20;
constexpr int kImageGrowth = 5;
// The popups of the shortcut menu, by position.
constexpr int kDevicePopup = 0;
constexpr int kNetworkPopup = 1;
constexpr int kClassPopup = 2;
constexpr int kEmptySpacePopup = 3;
constexpr int kLogGroupPopup = 6;

// The suffixes by display status 1 to 4.
constexpr int kSuffixOfStatus[] = {-1, 2, 3, 1, 0};

// Null when there is no application object or it is of another class, so users of the result test
// it.
COstrelixApp* TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

// The kind may come from a saved workspace; an unknown one finds nothing, just as an unknown name
// does.
ExplorerInfo* FindObject(COstrelixApp& app, int kind, const std::string& name) {
    COstrelixSystemDoc& model = app.GetSystemDoc();
    switch (kind) {
    case ExplorerInfo::kDevice: return model.FindDevice(name);
    case ExplorerInfo::kNetwork: return model.FindNetwork(name);
    case ExplorerInfo::kClass: return model.FindClass(name);
    case ExplorerInfo::kLogGroup: return model.FindLogGroup(name);
    default: return nullptr;
    }
}

// -1 stands for a kind without a popup, which leaves the context menu empty.
int PopupOfKind(int kind) {
    switch (kind) {
    case ExplorerInfo::kDevice: return kDevicePopup;
    case ExplorerInfo::kNetwork: return kNetworkPopup;
    case ExplorerInfo::kClass: return kClassPopup;
    case ExplorerInfo::kLogGroup: return kLogGroupPopup;
    default: return -1;
    }
}

void OpenDisplay(COstrelixApp& app, ExplorerInfo& object) {
    ViewAdmin& views = app.GetViewAdmin();
    switch (object.m_Kind) {
    case ExplorerInfo::kDevice: views.OpenDeviceView(&object); break;
    case ExplorerInfo::kNetwork: views.OpenNetworkView(&object); break;
    case ExplorerInfo::kClass: views.OpenClassView(&object); break;
    case ExplorerInfo::kLogGroup: views.OpenLogView(object.m_Name); break;
    default: break;
    }
}

} // namespace

// Kind, name and image are copied once, so they stay as they were when the object is later
// exchanged.
ShortcutInfo::ShortcutInfo(ExplorerInfo& object)
    : m_Object(&object), m_Kind(object.m_Kind), m_Name(object.m_Name), m_NodeType(object.m_NodeType),
      m_Image(object.m_Image) {}

ShortcutWindow::ShortcutWindow() = default;

// The application's pointer is cleared only while it still names this panel, so a panel registered
// since is left alone. After a normal WM_DESTROY there is nothing left to clear here.
ShortcutWindow::~ShortcutWindow() {
    if (m_App && m_App->GetShortcutWindow() == this) m_App->SetShortcutWindow(nullptr);
}

BOOL ShortcutWindow::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE:
        // The base class goes first, and its -1 is passed on so that Windows gives up the window.
        if (TkControlBar::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
        *result = OnCreate();
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Clicks count only from the bars' lists, whose control ids lie in this range; other
        // notifications go on to the base class.
        if (header && header->code == TKSL_ITEMCLICKED && header->idFrom >= kFirstListId &&
            header->idFrom <= kLastListId) {
            OnItemClicked();
            *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_OBJECT_STATUS:
        OnObjectStatus(reinterpret_cast<ExplorerInfo*>(wParam));
        *result = 0;
        return TRUE;
    case WM_DESTROY:
        if (m_App && m_App->GetShortcutWindow() == this) m_App->SetShortcutWindow(nullptr);
        // Both status windows are set in one call, so the explorer's is read and handed back
        // unchanged while the panel's is cleared.
        ExplorerInfo::SetStatusWindows(ExplorerInfo::GetExplorerStatusWindow(), 0);
        break;
    default:
        break;
    }
    return TkControlBar::OnWndMsg(message, wParam, lParam, result);
}

// The image lists are filled and the list class is set before any bar exists, because AddBar hands
// out pointers to the image lists and the bars create their lists from that class. An answer of -1
// stops the creation of the window.
int ShortcutWindow::OnCreate() {
    m_App = TheApp();
    if (m_App) m_App->SetShortcutWindow(this);
    ExplorerInfo::SetStatusWindows(ExplorerInfo::GetExplorerStatusWindow(), m_hWnd);
    m_SmallImages.Create(16, 16, ILC_COLOR | ILC_MASK, kImageCount, kImageGrowth);
    m_LargeImages.Create(32, 32, ILC_COLOR | ILC_MASK, kImageCount, kImageGrowth);
    LoadObjectImages(m_SmallImages, kObjectImages, kSmallImages);
    LoadObjectImages(m_LargeImages, kObjectImages, kLargeImages);
    // Lists of this class carry the message map below; with another class the shortcut menu's
    // commands would not arrive.
    m_Bars.SetListCtrlClass(&ShortcutWindowList::Class());
    m_Bars.SetListBarClass(&TkListBar::Class());
    if (!m_Bars.Create(this, kBarsStyle, kShortcutBarId)) return -1;
    // The order must match kSuffixOfStatus: 0 fault, 1 warning, 2 configured, 3 OK.
    m_Suffixes = {ResourceString(IDS_STATUS_FAULT), ResourceString(IDS_STATUS_WARNING),
                  ResourceString(IDS_STATUS_CONFIGURED), ResourceString(IDS_STATUS_OK)};
    return 0;
}

TkListBar* ShortcutWindow::GetListBar(int index) const {
    return dynamic_cast<TkListBar*>(m_Bars.GetBarAt(index));
}

// Null past the last item is what ends the loops of ReplaceObject and OnObjectStatus. An item
// without data would end them early too, so AddItem attaches the info at once.
ShortcutInfo* ShortcutWindow::GetInfo(int bar, int item) const {
    const TkListBar* list = GetListBar(bar);
    if (!list || item < 0 || item >= list->GetItemCount()) return nullptr;
    return reinterpret_cast<ShortcutInfo*>(list->GetItemData(item));
}

void ShortcutWindow::Redraw() {
    // The bars and their lists are windows of their own, which the panel's invalidation misses.
    if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ShortcutWindow::OpenBar(int index) {
    // The bars slide only when a user opens one by its header; the program's own switches are
    // immediate.
    const bool animated = m_Bars.TestBarStyle(TKSB_ANIMATE);
    if (animated) m_Bars.ModifyBarStyle(TKSB_ANIMATE, 0, FALSE);
    m_Bars.SetActiveBar(index);
    if (animated) m_Bars.ModifyBarStyle(0, TKSB_ANIMATE, FALSE);
}

void ShortcutWindow::AddBar(const std::string& title) {
    TkListBar* bar = m_Bars.AddBar(title.c_str(), TRUE);
    if (!bar) return;
    bar->SetNotifyWnd(this);
    bar->SetImageList(&m_LargeImages, LVSIL_NORMAL);
    bar->SetImageList(&m_SmallImages, LVSIL_SMALL);
    // The new bar becomes the active one, and AddItem writes to the active bar; BuildBars relies
    // on this to put each saved item under its own title.
    OpenBar(m_Bars.GetBarCount() - 1);
}

// The bar only borrows the info, so the caller must already have stored it in m_Infos.
void ShortcutWindow::AddItem(ShortcutInfo* info, const std::string& text) {
    TkListBar* bar = GetListBar(m_Bars.GetActiveIndex());
    if (!bar || !info) return;
    const int item = bar->AddItem(text.c_str(), info->m_Image);
    if (item >= 0) bar->SetItemData(item, LPARAM(info));
}

BOOL ShortcutWindow::AddShortcut(std::unique_ptr<ShortcutInfo> info) {
    // A panel whose bars were all deleted would otherwise take the shortcut into no bar.
    if (m_Bars.GetBarCount() == 0) AddBar(ResourceString(IDS_DEFAULT_SHORTCUTS));
    if (!m_Bars.HasActiveBar()) OpenBar(0);
    // The plain pointer is taken before the move empties the unique pointer. It stays valid as
    // m_Infos grows, since only the owning pointers move.
    ShortcutInfo* kept = info.get();
    m_Infos.push_back(std::move(info));
    AddItem(kept, kept->m_Name);
    Redraw();
    return TRUE;
}

// The last bar cannot be deleted, so the panel keeps a place for new shortcuts.
bool ShortcutWindow::DeleteBar() {
    const int active = m_Bars.GetActiveIndex();
    if (m_Bars.GetBarCount() <= 1 || active < 0) return false;
    m_Bars.RemoveBar(active);
    // The bar that moved into the gap opens, or the new last one: with three bars and number 2
    // deleted, min(2, 1) opens bar 1.
    OpenBar(std::min(active, m_Bars.GetBarCount() - 1));
    Redraw();
    return true;
}

bool ShortcutWindow::RenameBar(const std::string& title) {
    const int active = m_Bars.GetActiveIndex();
    if (title.empty() || active < 0) return false;
    m_Bars.SetBarLabel(active, title.c_str());
    Redraw();
    return true;
}

// The index counts within the active bar. Only the item goes; its info stays in m_Infos.
void ShortcutWindow::DeleteShortcut(int index) {
    if (TkListBar* bar = GetListBar(m_Bars.GetActiveIndex())) bar->DeleteItem(index);
    Redraw();
}

// Objects are compared by address across all bars, as one object can have several shortcuts. Item
// texts stay until the next status message, and the answer is the number of bars, not of
// replacements.
int ShortcutWindow::ReplaceObject(ExplorerInfo* oldObject, ExplorerInfo* newObject) {
    for (int bar = 0; bar < m_Bars.GetBarCount(); ++bar)
        for (int item = 0; ShortcutInfo* info = GetInfo(bar, item); ++item)
            if (info->m_Object == oldObject) info->m_Object = newObject;
    return m_Bars.GetBarCount();
}

// Must run while the object still exists, because a click on an item left behind would use its
// pointer.
void ShortcutWindow::RemoveObject(ExplorerInfo* object) {
    for (int bar = 0; bar < m_Bars.GetBarCount(); ++bar) {
        TkListBar* list = GetListBar(bar);
        if (!list) continue;
        // From the end, so that two neighbouring items of the object both go.
        for (int item = list->GetItemCount() - 1; item >= 0; --item)
            if (const ShortcutInfo* info = GetInfo(bar, item); info && info->m_Object == object) list->DeleteItem(item);
    }
    Redraw();
}

void ShortcutWindow::BuildBars() {
    std::unique_ptr<ShortcutSetupMain> setup = m_App ? m_App->TakeShortcutSetup() : nullptr;
    // A setup can only come from m_App, so past this point m_App is not null.
    if (!setup) {
        AddBar(ResourceString(IDS_DEFAULT_SHORTCUTS));
        return;
    }
    for (const ShortcutSetupBar& saved : setup->bars) {
        AddBar(saved.title);
        for (const ShortcutSetupItem& item : saved.items) {
            // A shortcut whose object is gone since the workspace was saved is dropped.
            ExplorerInfo* object = FindObject(*m_App, item.type, item.name);
            if (!object) continue;
            auto info = std::make_unique<ShortcutInfo>(*object);
            info->m_Kind = item.type;
            info->m_Name = item.name;
            ShortcutInfo* kept = info.get();
            m_Infos.push_back(std::move(info));
            AddItem(kept, item.name);
        }
    }
    // Adding the bars left the last one open, so the saved choice is restored at the end; an index
    // that no longer fits leaves the last bar open.
    if (m_Bars.IsValidIndex(setup->activeBar)) OpenBar(setup->activeBar);
    Redraw();
}

// Status 4 maps to suffix 0, the fault text, and status 3 to suffix 1, the warning. The suffix
// follows the name directly, so any space between them has to come from the resource. A status
// outside 1 to 4 gives the bare name.
std::string ShortcutWindow::StatusText(const ExplorerInfo& object) const {
    const int status = object.GetDisplayStatus();
    if (status < 1 || status > 4) return object.m_Name;
    return object.m_Name + m_Suffixes[std::size_t(kSuffixOfStatus[status])];
}

// The object is read for its name and status, so it must still be alive when the message is
// handled. Its current name replaces whatever text the items showed.
void ShortcutWindow::OnObjectStatus(ExplorerInfo* object) {
    if (!object) return;
    const std::string text = StatusText(*object);
    for (int bar = 0; bar < m_Bars.GetBarCount(); ++bar)
        for (int item = 0; ShortcutInfo* info = GetInfo(bar, item); ++item)
            if (info->m_Object == object) GetListBar(bar)->SetItemText(item, text.c_str());
    Redraw();
}

void ShortcutWindow::OnItemClicked() {
    TkListBar* bar = m_Bars.HasActiveBar() ? GetListBar(m_Bars.GetActiveIndex()) : nullptr;
    TkShortcutListCtrl* list = bar ? bar->GetListCtrl() : nullptr;
    if (!list || !m_App) return;
    // The notification's own data is not used; the item is found from where the cursor is now,
    // converted to the list's client coordinates as the hit test expects.
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(list->m_hWnd, &cursor);
    UINT flags = 0;
    const int item = bar->HitTest(cursor, &flags);
    // A click in the empty part of the list opens nothing.
    if (item < 0 || !(flags & LVHT_ONITEM)) return;
    ShortcutInfo* info = GetInfo(m_Bars.GetActiveIndex(), item);
    if (info && info->m_Object) OpenDisplay(*m_App, *info->m_Object);
}

// ---- the list of a bar

VQ_BEGIN_MESSAGE_MAP(ShortcutWindowList, TkShortcutListCtrl)
VQ_ON_MESSAGE(WM_CONTEXTMENU, OnListContextMenu)
VQ_ON_COMMAND(ID_DEVICE_VIEW, OnView)
VQ_ON_COMMAND(ID_VIEW_NETWORK, OnView)
VQ_ON_COMMAND(ID_CLASS_VIEW, OnView)
VQ_ON_COMMAND(ID_VIEW_LOG, OnView)
VQ_ON_COMMAND(ID_OBJECT_ACTIVE_TEST, OnActiveTest)
VQ_ON_COMMAND(ID_OBJECT_TRACE, OnTrace)
VQ_ON_COMMAND(ID_DEVICE_MODIFY, OnModify)
VQ_ON_COMMAND(ID_NETWORK_MODIFY, OnModify)
VQ_ON_COMMAND(ID_CLASS_MODIFY, OnModify)
VQ_ON_COMMAND(ID_LOG_GROUP_MODIFY, OnModify)
VQ_ON_COMMAND(ID_SHORTCUT_DELETE, OnDeleteShortcut)
VQ_ON_COMMAND(ID_SHORTCUT_ADD_BAR, OnAddBar)
VQ_ON_COMMAND(ID_SHORTCUT_DELETE_BAR, OnDeleteBar)
VQ_ON_COMMAND(ID_SHORTCUT_RENAME_BAR, OnRenameBar)
VQ_ON_COMMAND(ID_SHORTCUT_NO_ACTION, OnNoAction)
VQ_END_MESSAGE_MAP()

ShortcutWindowList::ShortcutWindowList() : m_App(TheApp()) {}

ShortcutWindow* ShortcutWindowList::Owner() const {
    return m_App ? m_App->GetShortcutWindow() : nullptr;
}

// The index is looked up in the active bar, so it is meaningful only for the list that is open.
ExplorerInfo* ShortcutWindowList::GetObjectAt(int index) const {
    ShortcutWindow* owner = Owner();
    if (index < 0 || !owner) return nullptr;
    ShortcutInfo* info = owner->GetInfo(owner->GetShortcutBar().GetActiveIndex(), index);
    return info ? info->m_Object : nullptr;
}

LRESULT ShortcutWindowList::OnListContextMenu(WPARAM wParam, LPARAM point) {
    // The point is in screen coordinates, which are negative on a monitor left of or above the
    // primary one. The cast restores the sign: 0xFFF6 becomes -10, not 65526.
    m_ContextPoint = POINT{std::int16_t(LOWORD(std::uintptr_t(point))), std::int16_t(HIWORD(std::uintptr_t(point)))};
    return OnContextMenu(wParam, point);
}

// Chooses a popup by what lies under the stored point and copies its entries into the given menu,
// leaving the application's own menu intact. It also sets m_ContextItem, on which the later
// commands act. Only ids and texts are copied, not checked or disabled states.
void ShortcutWindowList::PrepareContextMenu(HMENU menu) {
    POINT at = m_ContextPoint;
    ScreenToClient(m_hWnd, &at);
    UINT flags = 0;
    m_ContextItem = HitTest(at.x, at.y, &flags, nullptr);
    // A hit beside the item's icon and label counts as empty space, which has its own popup.
    if (m_ContextItem >= 0 && !(flags & LVHT_ONITEM)) m_ContextItem = -1;
    if (m_ContextItem < 0) m_ContextItem = -1;
    int position = kEmptySpacePopup;
    if (m_ContextItem >= 0) {
        ShortcutWindow* owner = Owner();
        const ShortcutInfo* info = owner ? owner->GetInfo(owner->GetShortcutBar().GetActiveIndex(), m_ContextItem) : nullptr;
        position = info ? PopupOfKind(info->m_Kind) : -1;
    }
    HMENU popup = position >= 0 && m_App ? GetSubMenu(m_App->GetShortcutMenu(), position) : nullptr;
    if (!popup) return;
    for (int index = 0; index < GetMenuItemCount(popup); ++index) {
        const UINT command = GetMenuItemID(popup, index);
        // Windows reports id 0 for a separator.
        if (command == 0) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        char text[256] = {};
        // Made anew each round, because GetMenuItemInfo overwrites cch with the length of the
        // text, and cch must hold the buffer size on entry.
        MENUITEMINFO item;
        item.fMask = MIIM_TYPE;
        item.dwTypeData = text;
        item.cch = sizeof text;
        GetMenuItemInfo(popup, UINT(index), TRUE, &item);
        AppendMenu(menu, MF_STRING, command, text);
    }
}

// One handler serves the four view commands, as the object's kind decides which display opens.
void ShortcutWindowList::OnView() {
    if (ExplorerInfo* object = ContextObject(); object && m_App) OpenDisplay(*m_App, *object);
}

void ShortcutWindowList::OnActiveTest() {
    ExplorerInfo* object = ContextObject();
    ActiveTestManager* manager = m_App ? m_App->GetActiveTestManager() : nullptr;
    if (!object || !manager || !m_App->AreActiveTestsRunning()) return;
    auto request = ActiveTestInfo::Naming(*object);
    // The request belongs to the test thread only once the message is posted; if posting fails,
    // the unique pointer still frees it here.
    if (PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_OPEN, WPARAM(request.get()), 0)) request.release();
}

void ShortcutWindowList::OnTrace() {
    ExplorerInfo* object = ContextObject();
    if (object && m_App) m_App->GetViewAdmin().OpenDeviceTraceDialog(*object, m_hWnd);
}

void ShortcutWindowList::OnModify() {
    ExplorerInfo* object = ContextObject();
    if (!object || !m_App) return;
    ViewAdmin& views = m_App->GetViewAdmin();
    switch (object->m_Kind) {
    case ExplorerInfo::kDevice: views.OpenDeviceConfig(object); break;
    case ExplorerInfo::kNetwork: views.OpenNetworkConfig(object); break;
    case ExplorerInfo::kClass: views.OpenClassConfig(object); break;
    case ExplorerInfo::kLogGroup: views.OpenLogGroupConfig(object->GetLogGroup()); break;
    default: break;
    }
}

void ShortcutWindowList::OnDeleteShortcut() {
    if (m_ContextItem < 0) return;
    if (ShortcutWindow* owner = Owner()) owner->DeleteShortcut(m_ContextItem);
}

// Empty means cancelled or left blank, and both callers then do nothing. The name is cleared first
// so that an earlier answer cannot come back.
std::string ShortcutWindowList::AskBarName() {
    m_NewBarName.clear();
    CDlgAddSCBar dialog(this);
    if (dialog.DoModal() != IDOK) return {};
    return m_NewBarName;
}

void ShortcutWindowList::OnAddBar() {
    const std::string name = AskBarName();
    if (ShortcutWindow* owner = Owner(); owner && !name.empty()) owner->AddBar(name);
}

// Acts on the open bar, whichever item the menu was opened over.
void ShortcutWindowList::OnDeleteBar() {
    if (ShortcutWindow* owner = Owner()) owner->DeleteBar();
}

void ShortcutWindowList::OnRenameBar() {
    const std::string name = AskBarName();
    if (ShortcutWindow* owner = Owner(); owner && !name.empty()) owner->RenameBar(name);
}

// ---- the bar-name dialog

CDlgAddSCBar::CDlgAddSCBar(ShortcutWindowList* owner) : CDialog(UINT(IDD_ADD_SHORTCUT_BAR), owner), m_Owner(owner) {}

void CDlgAddSCBar::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_SHORTCUT_BAR_NAME, m_Name);
}

// UpdateData(TRUE) brings the typed text into m_Name through DoDataExchange; if it fails, the
// dialog stays open. The name must reach the list before the dialog ends, since AskBarName reads
// it right after DoModal.
void CDlgAddSCBar::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_Owner) m_Owner->m_NewBarName = m_Name;
    EndDialog(IDOK);
}

} // namespace vq
