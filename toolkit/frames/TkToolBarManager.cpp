/*
 * Holds the settings, images and bar definitions that the customisable tool bars of one frame
 * share, and passes each change on to the bars. It keeps no list of live bars: GetCustomBars walks
 * the frame's control bars whenever one is needed. A bar gets its owner and manager before its
 * window is created, and its image size afterwards. Definitions and menu-bar buttons must be set
 * before CreateDefaultBars uses them. Loading saved state goes through the same setters as a
 * change by the user and ends in RefreshBars, which creates the default bars if the frame has
 * none.
 */
#include "toolkit/frames/TkToolBarManager.h"

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/res/Resources.h"
#include "toolkit/frames/TkBmpMgr.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkCustomToolBarInfoEx.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkPTNFactory.h"
#include "toolkit/frames/TkPersistentTreeNode.h"
#include "toolkit/frames/TkToolBarsDlg.h"

#include <algorithm>

namespace vq {

namespace {

// The fallback is used when the string is missing or empty.
std::string LoadText(UINT id, const char* fallback) {
    char buffer[256];
    const int length = LoadString(id, buffer, int(sizeof buffer));
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string(fallback);
}

// The title format holds one %d; anything else in it is taken as text.
std::string FormatTitle(const std::string& format, int number) {
    // For "Bar %d (user)" and 3 the marker is found at 4, giving "Bar " + "3" + " (user)". A
    // format without the marker gets the number at its end.
    const std::size_t at = format.find("%d");
    if (at == std::string::npos) return format + std::to_string(number);
    return format.substr(0, at) + std::to_string(number) + format.substr(at + 2);
}

// These names serve both the profile and the tree, so changing one loses that setting in state
// saved either way.
constexpr const char* kToolTipsKey = "ToolTips";
constexpr const char* kCoolLookKey = "CoolLook";
constexpr const char* kLargeButtonsKey = "LargeButtons";
constexpr const char* kTreeNodeName = "ToolBarMgr";

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(TkToolBarManager, TkControlBarManager)

TkToolBarManager::TkToolBarManager(CFrameWnd* frame, CWnd* owner)
    : TkControlBarManager(frame), m_pBmpMgr(new TkBmpMgr),
      m_pPaintContext(std::make_unique<TkBtnPaintContext>()), m_pOwnerWnd(owner),
      m_pBarClass(&TkCustomToolBar::Class()) {}

// The comparison with this leaves alone a bar that has been attached to another manager in the
// meantime.
TkToolBarManager::~TkToolBarManager() {
    // Bars that outlive the manager keep the store by their own references, but not the manager.
    for (TkCustomToolBar* bar : GetCustomBars())
        if (bar->m_pManager == this) bar->m_pManager = nullptr;
    m_pBmpMgr->ReleaseReference();
}

// The result is a snapshot, so callers may create bars while they hold it but must ask again to
// see them. It can include bars that have no window yet, which is why some callers test m_hWnd.
std::vector<TkCustomToolBar*> TkToolBarManager::GetCustomBars() const {
    std::vector<TkCustomToolBar*> bars;
    if (CFrameWnd* frame = GetFrameWnd())
        for (CControlBar* bar : frame->m_listControlBars)
            if (auto* custom = dynamic_cast<TkCustomToolBar*>(bar)) bars.push_back(custom);
    return bars;
}

// The title is copied but the ids are only pointed to, so the array must stay alive as long as the
// definition. Bars are created in the order they are added here, so the bar named by dockAfterId
// has to be added earlier.
void TkToolBarManager::AddDefaultBar(UINT id, const char* title, std::int32_t count, const UINT* ids,
                                     DWORD alignment, UINT dockBarId, UINT dockAfterId, BOOL docked,
                                     BOOL visible) {
    auto info = std::make_unique<DefaultBarInfo>();
    info->m_nBarID = id;
    info->m_strTitle = title ? title : "";
    info->m_nCount = count;
    info->m_pIDs = ids;
    info->m_dwAlignment = alignment;
    info->m_nDockBarID = dockBarId;
    info->m_nDockAfterID = dockAfterId;
    info->m_bDocked = docked;
    info->m_bVisible = visible;
    m_defaultBars.push_back(std::move(info));
}

BOOL TkToolBarManager::AddDefaultBarFromResource(UINT id, const char* title, UINT toolBar, DWORD alignment,
                                                 UINT dockBarId, UINT dockAfterId, BOOL docked,
                                                 BOOL visible) {
    std::vector<std::uint32_t> items;
    // The resource is read before anything is stored, so a failure leaves the definitions as they
    // were.
    if (!TkBmpMgr::ReadToolBarItems(toolBar, items)) return FALSE;
    auto ids = std::make_unique<UINT[]>(std::max<std::size_t>(items.size(), 1));
    std::copy(items.begin(), items.end(), ids.get());
    AddDefaultBar(id, title, std::int32_t(items.size()), ids.get(), alignment, dockBarId, dockAfterId, docked,
                  visible);
    // Moving the unique_ptr hands over ownership without moving the array, so the pointer just
    // stored in the definition stays valid.
    m_resourceIds.push_back(std::move(ids));
    return TRUE;
}

// If two definitions share an id, the one added first is found.
const TkToolBarManager::DefaultBarInfo* TkToolBarManager::FindDefaultBar(UINT id) const {
    for (const auto& info : m_defaultBars)
        if (info->m_nBarID == id) return info.get();
    return nullptr;
}

int TkToolBarManager::ShowToolBarsDialog() {
    TkToolBarsDlg dialog(GetFrameWnd());
    dialog.AttachManager(this);
    return dialog.DoModal();
}

BOOL TkToolBarManager::LoadButtonImages(UINT normalToolBar, UINT largeToolBar) {
    return m_pBmpMgr->AddImages(normalToolBar, largeToolBar, TRUE);
}

BOOL TkToolBarManager::AddButtonImages(UINT normalToolBar, UINT largeToolBar) {
    return m_pBmpMgr->AddImages(normalToolBar, largeToolBar, TRUE);
}

BOOL TkToolBarManager::AddButtonImagesWithIds(UINT normalBitmap, UINT largeBitmap, const std::uint32_t* ids,
                                              std::int32_t count) {
    return m_pBmpMgr->AddImageSet(normalBitmap, largeBitmap, ids, count, TRUE);
}

BOOL TkToolBarManager::AddButtonBitmaps(HBITMAP normal, HBITMAP large, const std::uint32_t* ids,
                                        std::int32_t count) {
    return m_pBmpMgr->AddImageBitmaps(normal, large, ids, count);
}

// Gives the style for bars about to be created; bars that already exist follow the two switches
// through ApplyBarStyle.
DWORD TkToolBarManager::BarStyle() const {
    DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;
    if (m_bFlyBy) style |= CBRS_FLYBY;
    if (m_bToolTips) style |= CBRS_TOOLTIPS;
    return style;
}

TkCustomToolBar* TkToolBarManager::MakeBar() {
    std::unique_ptr<Object> object = m_pBarClass->CreateObject();
    auto* bar = dynamic_cast<TkCustomToolBar*>(object.get());
    if (!bar) return nullptr;
    // Up to here a failed cast destroys the object. From now on the caller owns the bar and must
    // delete it if its window cannot be created.
    object.release();
    if (m_pOwnerWnd) bar->SetOwner(m_pOwnerWnd);
    bar->AttachManager(this, m_pBmpMgr);
    return bar;
}

// Uses the size the store has at this moment, so a change of button size must reach the store
// first.
void TkToolBarManager::ApplyImageSize(TkCustomToolBar* bar) {
    const SIZE size = m_pBmpMgr->GetImageSize();
    bar->OnImageSizeChanged(size.cx, size.cy);
}

void TkToolBarManager::DelayedFrameLayout() {
    if (CFrameWnd* frame = GetFrameWnd()) frame->DelayRecalcLayout(TRUE);
}

TkMenuBar* TkToolBarManager::GetFrameMenuBar() const {
    // Either toolkit main frame, MDI or single-document, may carry one.
    auto* frame = dynamic_cast<TkDockingFrameHost*>(GetFrameWnd());
    return frame ? dynamic_cast<TkMenuBar*>(frame->GetMenuBar()) : nullptr;
}

BOOL TkToolBarManager::SetMenuBarMenus(const std::vector<UINT>& menuIds) {
    TkMenuBar* bar = GetFrameMenuBar();
    if (!bar) return FALSE;
    std::vector<TkBtnMapEntry> table;
    std::deque<std::string> texts;
    const BOOL built = bar->BuildMenuTable(menuIds, table, texts);
    // Moving the deque keeps its strings where they are, so the pointers in the new records stay
    // valid. Texts and table belong together and are replaced together, even when building the
    // table failed.
    m_menuTexts = std::move(texts);
    m_menuButtonMap = std::move(table);
    m_menuBarIds.clear();
    // Records without a class stand for no button and are left out of the bar's ids.
    for (const TkBtnMapEntry& record : m_menuButtonMap)
        if (record.m_pClass) m_menuBarIds.push_back(record.m_nID);
    return built;
}

// The given masks replace all earlier ones; a null array just clears them. If a menu id occurs
// twice, the later mask counts.
void TkToolBarManager::SetMenuBarMasks(const std::pair<UINT, DWORD>* pairs, int count) {
    TkMenuBar* bar = GetFrameMenuBar();
    if (!bar) return;
    bar->m_mapMenus.clear();
    for (int i = 0; pairs && i < count; ++i)
        bar->m_mapMenus[pairs[i].first] = pairs[i].second;
}

BOOL TkToolBarManager::CreateMenuBar() {
    TkMenuBar* bar = GetFrameMenuBar();
    CFrameWnd* frame = GetFrameWnd();
    // No menu bar, or one that already has its window, counts as success, so this can be called
    // again. A menu bar is only ever found through a frame, so past this point frame is not null.
    if (!bar || bar->m_hWnd) return TRUE;
    if (m_pOwnerWnd) bar->SetOwner(m_pOwnerWnd);
    bar->AttachManager(this, m_pBmpMgr);
    const std::string title = LoadText(IDS_TK_MENUBAR, "Menu bar");
    if (!bar->CreateToolBarEx(m_bCoolLook ? m_dwCoolBits : 0, frame, BarStyle(), kMenuBarId, title.c_str()))
        return FALSE;
    ApplyImageSize(bar);
    // The ids come from SetMenuBarMenus or SetMenuBarButtons, one of which must have run before.
    bar->SetButtons(m_menuBarIds.data(), int(m_menuBarIds.size()));
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, dynamic_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)), nullptr);
    return TRUE;
}

BOOL TkToolBarManager::CreateDefaultBars() {
    CFrameWnd* frame = GetFrameWnd();
    if (!frame) return FALSE;
    if (!CreateMenuBar()) return FALSE;
    const DWORD exStyle = m_bCoolLook ? m_dwCoolBits : 0;
    std::vector<TkCustomToolBar*> made;
    for (const auto& info : m_defaultBars) {
        TkCustomToolBar* bar = MakeBar();
        if (!bar) return FALSE;
        if (!bar->CreateToolBarEx(exStyle, frame, BarStyle(), info->m_nBarID, info->m_strTitle.c_str())) {
            // m_bAutoDelete is not set yet, so the bar has to be deleted by hand. Bars made in
            // earlier rounds stay.
            delete bar;
            return FALSE;
        }
        ApplyImageSize(bar);
        bar->SetButtons(info->m_pIDs, info->m_nCount);
        bar->EnableDocking(info->m_dwAlignment);
        bar->m_bAutoDelete = TRUE;
        auto* dockBar = dynamic_cast<CDockBar*>(frame->GetControlBar(info->m_nDockBarID));
        // Only a bar that already has its window is found; otherwise the new bar is docked without
        // a given place.
        TkCustomToolBar* after = info->m_nDockAfterID ? BarFromId(info->m_nDockAfterID) : nullptr;
        if (after) {
            // The other bar's place, one pixel on along the dock bar's rows, is right after it.
            frame->RecalcLayout();
            // Docked bars get their positions from the layout, so the rectangle is read only after
            // it has run.
            RECT r;
            GetWindowRect(after->m_hWnd, &r);
            const bool horz =
                info->m_nDockBarID == AFX_IDW_DOCKBAR_TOP || info->m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
            // For a top dock bar, a rectangle from (0, 0) to (200, 26) becomes (1, 0) to (201,
            // 26); for a side dock bar it becomes (0, 1) to (200, 27).
            r = horz ? OffsetRectBy(r, 1, 0) : OffsetRectBy(r, 0, 1);
            frame->DockControlBar(bar, dockBar, &r);
        } else {
            frame->DockControlBar(bar, dockBar, nullptr);
        }
        made.push_back(bar);
    }
    frame->RecalcLayout();
    // Hiding and floating wait until all bars are docked, since a bar floated earlier would give a
    // wrong place to the one docked after it. Each round above added one bar or returned, so
    // made[i] belongs to m_defaultBars[i].
    for (std::size_t i = 0; i < made.size(); ++i) {
        const DefaultBarInfo& info = *m_defaultBars[i];
        if (!info.m_bVisible) frame->ShowControlBar(made[i], FALSE, FALSE);
        if (!info.m_bDocked && made[i]->m_pDockContext) made[i]->m_pDockContext->ToggleDocking();
    }
    return TRUE;
}

TkCustomToolBar* TkToolBarManager::CreateUserBar(const char* title) {
    CFrameWnd* frame = GetFrameWnd();
    if (!frame) return nullptr;
    const std::vector<TkCustomToolBar*> bars = GetCustomBars();
    UINT id = kFirstUserBarId;
    // Looks for the lowest free id. The bars are in no order of ids, so each clash starts the
    // search again: with the second and then the first id taken, the first clashes, then the
    // second, and the third is used.
    for (bool clash = true; clash;) {
        clash = false;
        for (TkCustomToolBar* bar : bars)
            if (bar->m_hWnd && bar->GetDlgCtrlID() == id) {
                ++id;
                clash = true;
                break;
            }
        if (id > kMenuBarId) return nullptr;
    }
    TkCustomToolBar* bar = MakeBar();
    if (!bar) return nullptr;
    // An untitled bar is numbered by its id: 59425 gives 2, so the fallback format makes
    // "ToolBar2".
    const std::string name = title
                                 ? std::string(title)
                                 : FormatTitle(LoadText(IDS_TK_TOOLBAR_TITLE, "ToolBar%d"), int(id - 59423));
    if (!bar->CreateToolBarEx(m_bCoolLook ? m_dwCoolBits : 0, frame, BarStyle(), id, name.c_str())) {
        delete bar;
        return nullptr;
    }
    ApplyImageSize(bar);
    // SetCustomizeMode reaches only the bars that exist when the mode changes, so a bar made
    // during customising takes the mode here. It gets no buttons and is not docked.
    bar->EnableCustomize(m_bCustomizeMode);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bar->m_bAutoDelete = TRUE;
    return bar;
}

void TkToolBarManager::SetToolTips(BOOL on) {
    // Both sides are reduced to bool because a BOOL can hold any non-zero value: 2 against 1 is no
    // change.
    if (bool(on) == bool(m_bToolTips)) return;
    m_bToolTips = on;
    ApplyBarStyle(on, CBRS_TOOLTIPS);
}

void TkToolBarManager::SetFlyBy(BOOL on) {
    if (bool(on) == bool(m_bFlyBy)) return;
    m_bFlyBy = on;
    ApplyBarStyle(on, CBRS_FLYBY);
}

void TkToolBarManager::SetCoolLook(BOOL on, DWORD bits) {
    // The bits count only when the switch itself changes. Turning the look off clears the bits
    // passed in, so they should be the ones it was turned on with.
    if (bool(on) == bool(m_bCoolLook)) return;
    m_bCoolLook = on;
    m_dwCoolBits = bits;
    ApplyExtendedStyle(on, bits);
    DelayedFrameLayout();
}

void TkToolBarManager::SetLargeButtons(BOOL on) {
    if (bool(on) == bool(m_bLargeButtons)) return;
    m_bLargeButtons = on;
    ApplyLargeButtons();
}

BOOL TkToolBarManager::ApplyLargeButtons() {
    // The store changes first, because ApplyImageSize below reads the new size from it.
    m_pBmpMgr->SetSmallImages(!m_bLargeButtons);
    bool found = false;
    for (TkCustomToolBar* bar : GetCustomBars()) {
        ApplyImageSize(bar);
        // A floating bar sits in a small frame of its own, which is laid out here; the docked bars
        // share the one delayed layout below.
        if (bar->IsFloating())
            if (CFrameWnd* floating = bar->GetParentFrame()) floating->RecalcLayout();
        bar->Invalidate(TRUE);
        found = true;
    }
    if (found) DelayedFrameLayout();
    return TRUE;
}

// A single custom bar of any kind is enough to keep the default bars from being created; the
// existing bars are then attached again and redrawn.
void TkToolBarManager::RefreshBars() {
    const std::vector<TkCustomToolBar*> bars = GetCustomBars();
    if (bars.empty()) {
        CreateDefaultBars();
        return;
    }
    for (TkCustomToolBar* bar : bars) {
        bar->AttachManager(this, m_pBmpMgr);
        bar->Invalidate(TRUE);
    }
}

void TkToolBarManager::ApplyBarStyle(BOOL on, DWORD bits) {
    for (TkCustomToolBar* bar : GetCustomBars()) {
        const DWORD style = bar->GetBarStyle();
        bar->SetBarStyle(on ? style | bits : style & ~bits);
    }
}

// Changes styles and marks layouts as stale but does not lay out the frame; SetCoolLook asks for
// that afterwards.
void TkToolBarManager::ApplyExtendedStyle(BOOL on, DWORD bits) {
    for (TkCustomToolBar* bar : GetCustomBars()) {
        bar->SetExBarStyle(on ? bar->m_dwExStyle | bits : bar->m_dwExStyle & ~bits, FALSE);
        // Borders and gripper change the bar's insets.
        bar->m_bDirtyFloat = bar->m_bDirtyHorz = bar->m_bDirtyVert = TRUE;
        if ((bits & CBX_FLATBORDERS) && bar->m_hWnd) bar->Invalidate(TRUE);
    }
}

// The same command can be on several bars, so each bar is told.
void TkToolBarManager::BroadcastButtonState(UINT id, DWORD set, DWORD clear) {
    for (TkCustomToolBar* bar : GetCustomBars())
        bar->SetStateForCommand(id, set, clear, FALSE);
}

void TkToolBarManager::SetCustomizeMode(BOOL on) {
    // Repeated calls have no effect, so the page may end the mode both when it is left and when it
    // is cancelled.
    if (bool(on) == bool(m_bCustomizeMode)) return;
    m_bCustomizeMode = on;
    for (TkCustomToolBar* bar : GetCustomBars())
        bar->EnableCustomize(on);
}

void TkToolBarManager::LockFrameForCustomize() {
    CFrameWnd* frame = GetFrameWnd();
    if (m_bFrameLocked || !frame) return;
    m_bFrameLocked = TRUE;
    // The modal dialog disabled the frame; its dock bars must take drags all the same.
    EnableWindow(frame->m_hWnd, TRUE);
    for (HWND child = GetWindow(frame->m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child));
        // Children that are disabled already are not recorded, so that unlocking does not enable a
        // window that was off before.
        if ((bar && bar->IsDockBar()) || !IsWindowEnabled(child)) continue;
        EnableWindow(child, FALSE);
        m_disabledWindows.push_back(child);
    }
}

void TkToolBarManager::UnlockFrameAfterCustomize() {
    CFrameWnd* frame = GetFrameWnd();
    if (!m_bFrameLocked) return;
    m_bFrameLocked = FALSE;
    // The frame goes back to the disabled state the modal dialog had put it in.
    if (frame) EnableWindow(frame->m_hWnd, FALSE);
    // A child may have been destroyed while the frame was locked, so each handle is tested first.
    for (HWND window : m_disabledWindows)
        if (IsWindow(window)) EnableWindow(window, TRUE);
    m_disabledWindows.clear();
}

// The list holds plain pointers, each dialog once. A dialog must unregister before it is
// destroyed, because NotifyDialogs reads its m_hWnd.
void TkToolBarManager::RegisterDialog(CWnd* dialog) {
    if (dialog && std::find(m_dialogs.begin(), m_dialogs.end(), dialog) == m_dialogs.end())
        m_dialogs.push_back(dialog);
}

void TkToolBarManager::UnregisterDialog(CWnd* dialog) {
    std::erase(m_dialogs, dialog);
}

void TkToolBarManager::NotifyDialogs(UINT barId, int code) {
    // A dialog may unregister itself while it handles the notice.
    const std::vector<CWnd*> dialogs = m_dialogs;
    // Each pointer from the copy is looked up in the live list before it is used, so a dialog that
    // went away during an earlier notice is not touched.
    for (CWnd* dialog : dialogs)
        if (std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end() && dialog->m_hWnd)
            dialog->SendMessage(WM_BARNOTIFY, barId, LPARAM(code));
}

// The rectangle is empty when no customise window is set or it has no handle.
RECT TkToolBarManager::GetCustomizeWindowRect() const {
    RECT r{0, 0, 0, 0};
    if (m_pCustomizeWnd && m_pCustomizeWnd->m_hWnd) GetWindowRect(m_pCustomizeWnd->m_hWnd, &r);
    return r;
}

TkCustomToolBar* TkToolBarManager::BarFromScreenRect(const RECT& screen) {
    for (TkCustomToolBar* bar : GetCustomBars()) {
        if (!bar->m_hWnd || !bar->IsVisible()) continue;
        HWND window = bar->m_hWnd;
        // For a floating bar the whole small frame counts, not just the bar inside it.
        if (bar->IsFloating())
            if (CFrameWnd* floating = bar->GetParentFrame()) window = floating->m_hWnd;
        RECT r;
        GetWindowRect(window, &r);
        // The comparisons are strict, so rectangles that only touch do not meet: a bar ending at
        // 100 misses one starting at 100. If several bars meet the rectangle, the first in the
        // frame's order is taken.
        const bool meets =
            r.left < screen.right && screen.left < r.right && r.top < screen.bottom && screen.top < r.bottom;
        if (meets) return bar;
    }
    return nullptr;
}

TkCustomToolBar* TkToolBarManager::BarFromId(UINT id) {
    for (TkCustomToolBar* bar : GetCustomBars())
        if (bar->m_hWnd && bar->GetDlgCtrlID() == id) return bar;
    return nullptr;
}

UINT TkToolBarManager::GetBarTypeId(CControlBar* bar) {
    // The menu bar is also a TkCustomToolBar, so it must be tested first or it would be recorded
    // as an ordinary bar.
    if (dynamic_cast<TkMenuBar*>(bar)) return kMenuBarType;
    if (dynamic_cast<TkCustomToolBar*>(bar)) return kCustomToolBarType;
    return TkControlBarManager::GetBarTypeId(bar);
}

std::unique_ptr<Object> TkToolBarManager::CreateBarInfoEx(TkControlBarInfo* info) {
    if (info && (info->m_nTypeID == kCustomToolBarType || info->m_nTypeID == kMenuBarType))
        return std::make_unique<TkCustomToolBarInfoEx>();
    return TkControlBarManager::CreateBarInfoEx(info);
}

CControlBar* TkToolBarManager::CreateBarFromInfo(TkControlBarInfo* info) {
    CFrameWnd* frame = GetFrameWnd();
    if (!info || !frame || (info->m_nTypeID != kCustomToolBarType && info->m_nTypeID != kMenuBarType))
        return TkControlBarManager::CreateBarFromInfo(info);
    TkCustomToolBar* bar = nullptr;
    if (info->m_nTypeID == kMenuBarType) {
        // The frame owns its menu bar; a frame without one has nothing to restore it into.
        TkMenuBar* menuBar = GetFrameMenuBar();
        if (!menuBar) return nullptr;
        // A menu bar that already has its window is handed back as it is, without creating it
        // twice.
        if (menuBar->m_hWnd) return menuBar;
        if (m_pOwnerWnd) menuBar->SetOwner(m_pOwnerWnd);
        menuBar->AttachManager(this, m_pBmpMgr);
        bar = menuBar;
    } else {
        bar = MakeBar();
        if (!bar) return nullptr;
    }
    if (!bar->CreateToolBarEx(m_bCoolLook ? m_dwCoolBits : 0, frame, BarStyle(), info->m_nBarID, "")) {
        // Only a bar from MakeBar is deleted here or set to delete itself below; doing either to
        // the menu bar would destroy an object the frame still owns.
        if (info->m_nTypeID != kMenuBarType) delete bar;
        return nullptr;
    }
    if (info->m_nTypeID != kMenuBarType) bar->m_bAutoDelete = TRUE;
    ApplyImageSize(bar);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    return bar;
}

void TkToolBarManager::LoadStateFromProfile(const char* section) {
    CWinApp* app = AfxGetApp();
    if (!app || !section) return;
    const std::string name = std::string(section) + "-ToolBarManager";
    // The current settings are the defaults, so an entry missing from the profile changes nothing.
    const BOOL tips = app->GetProfileInt(name.c_str(), kToolTipsKey, m_bToolTips) != 0;
    const BOOL cool = app->GetProfileInt(name.c_str(), kCoolLookKey, m_bCoolLook) != 0;
    const BOOL large = app->GetProfileInt(name.c_str(), kLargeButtonsKey, m_bLargeButtons) != 0;
    SetToolTips(tips);
    SetCoolLook(cool, kCoolLookBits);
    SetLargeButtons(large);
    // Comes last, so that bars created now already have the loaded settings.
    RefreshBars();
}

void TkToolBarManager::SaveStateToProfile(const char* section) {
    CWinApp* app = AfxGetApp();
    if (!app || !section) return;
    // Must be built just as in LoadStateFromProfile: "Main" gives "Main-ToolBarManager" in both.
    // Fly-by is not saved.
    const std::string name = std::string(section) + "-ToolBarManager";
    app->WriteProfileInt(name.c_str(), kToolTipsKey, m_bToolTips ? 1 : 0);
    app->WriteProfileInt(name.c_str(), kCoolLookKey, m_bCoolLook ? 1 : 0);
    app->WriteProfileInt(name.c_str(), kLargeButtonsKey, m_bLargeButtons ? 1 : 0);
}

BOOL TkToolBarManager::LoadStateFromTree(TkPersistentTreeNode* node) {
    TkPersistentTreeNode* child = node ? node->FindChild(kTreeNodeName) : nullptr;
    // These values apply when there is no node: tool tips and cool look on, large buttons off.
    bool tips = true, cool = true, large = false;
    if (child) {
        child->GetBoolValue(kToolTipsKey, tips, true);
        child->GetBoolValue(kCoolLookKey, cool, true);
        child->GetBoolValue(kLargeButtonsKey, large, true);
    }
    // Without the node the defaults still reach the bars, so that they show what the manager reports.
    SetToolTips(tips);
    SetCoolLook(cool, kCoolLookBits);
    SetLargeButtons(large);
    // Runs before the base class loads its part, so that the default bars have been attempted by
    // then.
    RefreshBars();
    return TkControlBarManager::LoadStateFromTree(node);
}

BOOL TkToolBarManager::SaveStateToTree(TkPersistentTreeNodeFactory* factory, TkPersistentTreeNode* parent) {
    // FALSE means that nothing was written, because the factory, the parent or the new node is
    // missing.
    if (!parent || !factory) return FALSE;
    TkPersistentTreeNode* child = factory->CreateNode(kTreeNodeName, parent);
    if (!child) return FALSE;
    child->SetBoolValue(kToolTipsKey, m_bToolTips, true);
    child->SetBoolValue(kCoolLookKey, m_bCoolLook, true);
    child->SetBoolValue(kLargeButtonsKey, m_bLargeButtons, true);
    return TRUE;
}

} // namespace vq
