/*
 * Passes a main frame's messages and commands through its helpers before the frame's own handling.
 * A message enters at WindowProc and goes to the frame plug-in, then to the painted caption when
 * that is on, and last to the base, which dispatches it through OnWndMsg. The plug-in is made at
 * WM_CREATE and dropped in OnClose, so the menu bar, the bitmap-menu switch and any plug-in
 * factory have to be set before the window is created. The tool bar manager's customising mode is
 * asked afresh at each decision, not cached.
 */
#include "toolkit/frames/TkFrameRouting.h"

#include "platform/classlib/DocManager.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/RegisteredMessage.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkBmpMenuPlugIn.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq {

// These entries are the fallback for workspace commands that no workspace manager took. The empty
// command handler makes the command count as handled, and the empty update handler leaves the
// item's state as it was.
template <class Base>
VQ_BEGIN_MESSAGE_MAP(TkFrameRouting<Base>, Base)
VQ_ON_COMMAND(ID_WORKSPACE_NEW, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_OPEN, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_SAVE, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_CLOSE, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_SAVEAS, NoWorkspaceCommand)
VQ_ON_COMMAND(ID_WORKSPACE_DELETE, NoWorkspaceCommand)
VQ_ON_COMMAND_RANGE(ID_WORKSPACE_MRU_FIRST, ID_WORKSPACE_MRU_LAST, NoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_NEW, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_OPEN, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_SAVE, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_CLOSE, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_SAVEAS, OnUpdateNoWorkspaceCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_WORKSPACE_DELETE, OnUpdateNoWorkspaceCommand)
VQ_END_MESSAGE_MAP()

template <class Base> UINT TkFrameRouting<Base>::GetMenuMessage() {
    // Registered by name, so both kinds of frame answer the same message.
    static const UINT message = RegisterWindowMessage("WM_TKGETMENU");
    return message;
}

// Plug-ins and routing.

template <class Base> void TkFrameRouting<Base>::EnableBitmapMenus(BOOL enable, BOOL second) {
    // Only the switches are stored. The plug-in is chosen at WM_CREATE from the first one, so
    // turning it on later makes no plug-in, while turning it off later still stops the second pass
    // over popups in WindowProc.
    m_bBitmapMenus = enable;
    m_bBitmapMenusSecond = second;
}

template <class Base> TkBmpMenuPlugIn* TkFrameRouting<Base>::GetBitmapMenuPlugIn() const {
    // A missing plug-in and one of another kind both give null here, so callers need one test for
    // the two cases.
    return dynamic_cast<TkBmpMenuPlugIn*>(m_pFramePlugIn.get());
}

template <class Base> BOOL TkFrameRouting<Base>::LoadToolBarImages(std::uint32_t toolBar) {
    TkBmpMenuPlugIn* plugIn = GetBitmapMenuPlugIn();
    return plugIn && plugIn->LoadToolBarImages(toolBar);
}

template <class Base>
BOOL TkFrameRouting<Base>::AddBitmapImages(std::uint32_t bitmap, const std::uint32_t* ids, std::int32_t count) {
    TkBmpMenuPlugIn* plugIn = GetBitmapMenuPlugIn();
    return plugIn && plugIn->AddBitmapImages(bitmap, ids, count);
}

template <class Base>
BOOL TkFrameRouting<Base>::AddBitmapHandleImages(HBITMAP bitmap, const std::uint32_t* ids, std::int32_t count) {
    TkBmpMenuPlugIn* plugIn = GetBitmapMenuPlugIn();
    return plugIn && plugIn->AddBitmapHandleImages(bitmap, ids, count);
}

template <class Base> BOOL TkFrameRouting<Base>::SetBitmapManager(TkBmpMgr* manager) {
    TkBmpMenuPlugIn* plugIn = GetBitmapMenuPlugIn();
    // A null manager is refused before the plug-in sees it, so FALSE can mean either no
    // bitmap-menu plug-in or nothing to set.
    if (!plugIn || !manager) return FALSE;
    plugIn->SetBitmapManager(manager);
    return TRUE;
}

template <class Base> BOOL TkFrameRouting<Base>::ExcludeCommand(UINT id) {
    TkBmpMenuPlugIn* plugIn = GetBitmapMenuPlugIn();
    if (!plugIn) return FALSE;
    plugIn->ExcludeCommand(id);
    return TRUE;
}

template <class Base>
TkWorkspaceManagerPlugIn* TkFrameRouting<Base>::CreateWorkspaceManager(const char* locationKey, int storageMode,
                                                                       const RuntimeClass* managerClass,
                                                                       BOOL recentList) {
    // Each failure returns null and leaves the frame's present manager in place, because the
    // member is replaced only at the very end.
    if (!managerClass) return nullptr;
    std::unique_ptr<Object> object = managerClass->CreateObject();
    auto* manager = dynamic_cast<TkWorkspaceManagerPlugIn*>(object.get());
    if (!manager) return nullptr;
    // Ownership is let go only once the cast has succeeded. An object of the wrong class is still
    // held by the first pointer and is deleted with it on the early return.
    object.release();
    std::unique_ptr<TkWorkspaceManagerPlugIn> owned(manager);
    // The location is given before attaching, so the manager already knows where its workspaces
    // are kept when it meets the frame.
    owned->SetLocation(locationKey, storageMode, kRegistryCurrentUser, recentList);
    if (!owned->AttachToHost(this)) return nullptr;
    // The move deletes an earlier manager, and by then the new one is attached.
    m_pWorkspaceManager = std::move(owned);
    return m_pWorkspaceManager.get();
}

template <class Base> BOOL TkFrameRouting<Base>::IsCustomizing() const {
    // Without a manager, or with one that is not a TkToolBarManager, the cast gives null and the
    // frame counts as not customising.
    const auto* manager = dynamic_cast<const TkToolBarManager*>(m_pControlBarManager);
    return manager && manager->GetCustomizeMode();
}

template <class Base>
BOOL TkFrameRouting<Base>::RouteToWorkspaceManager(TkWorkspaceManagerPlugIn* manager, UINT id, int code,
                                                   void* extra, CmdHandlerInfo* info) {
    if (!manager) return FALSE;
    // Cleared first, so that a TRUE left from an earlier message cannot pass for an answer to this
    // command. A handler that runs without setting the flag makes found TRUE but the result FALSE,
    // and the caller then goes on to its own handlers.
    manager->m_bHandled = FALSE;
    const BOOL found = manager->OnCmdMsg(id, code, extra, info);
    // A query for a handler runs none, so nothing sets the flag: the manager's answer tells, or a
    // menu would grey the manager's commands.
    const BOOL handled = info ? found : manager->m_bHandled;
    manager->m_bHandled = FALSE;
    return handled;
}

template <class Base> LRESULT TkFrameRouting<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The plug-in may be gone already (OnClose deletes it) while the window's last messages come.
    if (TkWndPlugIn* plugIn = m_pFramePlugIn.get()) {
        LRESULT result = 0;
        // The return value is ignored on purpose of the protocol: m_bHandled alone decides whether
        // the message stops here. It is cleared after reading so that the next message starts
        // fresh.
        plugIn->OnWndMsg(message, wParam, lParam, &result);
        const BOOL handled = plugIn->m_bHandled;
        plugIn->m_bHandled = FALSE;
        if (handled) return result;
    }
    // For WM_NCACTIVATE and WM_NCPAINT this path replaces the base entirely, so the cases for them
    // in OnWndMsg are not reached while the painted caption is on.
    if (m_caption.IsOn() && (message == WM_NCACTIVATE || message == WM_NCPAINT || message == WM_SETTEXT))
        return OnGradientMessage(message, wParam, lParam);
    const LRESULT result = Base::WindowProc(message, wParam, lParam);
    // Only a popup's opening is looked at after the base: a close may have deleted this frame.
    if (message != WM_INITMENUPOPUP) return result;
    // The class library's update handlers may have added or changed items: those are converted too.
    if (TkBmpMenuPlugIn* plugIn = m_bBitmapMenus ? GetBitmapMenuPlugIn() : nullptr)
        plugIn->InitMenuPopup(reinterpret_cast<HMENU>(wParam), lParam);
    return result;
}

template <class Base> BOOL TkFrameRouting<Base>::PreTranslateMessage(MSG* msg) {
    if (m_pFramePlugIn && m_pFramePlugIn->PreTranslateMessage(msg)) return TRUE;
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // still compares equal to SC_CLOSE, 0xF060. Swallowing the message keeps the frame open during
    // customising.
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE && IsCustomizing()) return TRUE;
    return Base::PreTranslateMessage(msg);
}

template <class Base>
BOOL TkFrameRouting<Base>::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A registered message gets its number at run time, so it cannot be a case label below.
    if (message == GetMenuMessage()) {
        // An unknown id answers null and the message still counts as handled.
        HMENU menu = GetMenuById(UINT(wParam));
        *result = LRESULT(menu ? GetSubMenu(menu, int(lParam)) : nullptr);
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        // A result of -1 means creation failed. It is passed on untouched and no plug-in is made
        // for a window that is about to go.
        if (Base::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
        TkFramePlugInFactory& factory = m_pPlugInFactory ? *m_pPlugInFactory : TkDefaultPlugInFactory::Instance();
        m_pFramePlugIn = factory.CreateFramePlugIn(*this, m_pMenuBar, m_bBitmapMenus);
        if (m_pFramePlugIn) m_pFramePlugIn->AttachToHost(this);
        // The menus show the very images the tool bars show, wherever customising moved a button.
        const auto* toolBars = dynamic_cast<TkToolBarManager*>(m_pControlBarManager);
        // Has to follow the plug-in's creation, since SetBitmapManager hands the images to the
        // plug-in and does nothing without one.
        if (m_bBitmapMenus && toolBars) SetBitmapManager(toolBars->GetBmpMgr());
        *result = 0;
        return TRUE;
    }
    case WM_SYSCOLORCHANGE:
        // Comes before the message is passed down, so that a window inside that reads tkSysMetrics
        // finds the new colours.
        tkSysMetrics.UpdateSysColors();
        // Passed on to every window inside, the custom tool bars among them, which rebuild their
        // images from the new colours.
        Base::OnWndMsg(message, wParam, lParam, result);
        *result = 0;
        return TRUE;
    case WM_ENTERIDLE:
        // A zero wParam means a modal dialog is idle. Its own message loop is running then, so a
        // layout left for the frame's idle time would wait until the dialog closes; it is done
        // here instead.
        if (wParam == 0 && IsCustomizing() && this->IsLayoutPending()) {
            this->RecalcLayout((this->m_nIdleFlags & CFrameWnd::idleNotify) != 0);
            UpdateWindow(this->m_hWnd);
        }
        break;
    case WM_NCHITTEST:
        // HTERROR puts the mouse on no part of the window, so the frame cannot be moved, sized or
        // closed with it while customising.
        if (IsCustomizing()) {
            *result = HTERROR;
            return TRUE;
        }
        break;
    case WM_ENABLE:
    case WM_NCACTIVATE:
        // Cleared before the base acts, so that the base does not keep the frame looking active.
        if (IsCustomizing()) this->m_bStayActive = FALSE;
        break;
    default:
        break;
    }
    return Base::OnWndMsg(message, wParam, lParam, result);
}

template <class Base> void TkFrameRouting<Base>::OnClose() {
    CWinApp* app = AfxGetApp();
    // The main window answers for the documents of the whole program. Any other frame, or a
    // program without a document manager, asks just the active frame's document, and a refusal on
    // either path leaves everything open.
    const bool mainWindow = app && app->m_pMainWnd == this;
    if (mainWindow && app->m_pDocManager) {
        if (!app->m_pDocManager->SaveAllModified()) return;
    } else if (CFrameWnd* active = this->GetActiveFrame();
               CDocument* document = active->GetActiveDocument()) {
        if (!document->CanCloseFrame(active)) return;
    }
    // Reached only after the questions above, so nothing is closed when the user cancels.
    if (mainWindow && app->m_pDocManager) app->m_pDocManager->CloseAllDocuments(FALSE);
    // The plug-in goes before the window; the messages of the window's end find none.
    m_pFramePlugIn.reset();
    // Stays the last statement, because the end of the window may delete this frame.
    this->DestroyWindow();
}

// The painted title bar.

template <class Base> BOOL TkFrameRouting<Base>::EnableGradientCaption(BOOL enable, BOOL redraw) {
    // The answer is the previous setting, not success. Before the window exists the setting is
    // merely stored.
    return m_caption.Enable(this->m_hWnd, enable, redraw);
}

template <class Base> void TkFrameRouting<Base>::SetCaptionAlignment(int alignment, BOOL redraw) {
    m_caption.SetAlignment(this->m_hWnd, alignment, redraw);
}

template <class Base> HFONT TkFrameRouting<Base>::CreateCaptionTitleFont() {
    return TkGradientCaption::CaptionFont(true);
}

template <class Base> HFONT TkFrameRouting<Base>::CreateCaptionTextFont() {
    return TkGradientCaption::CaptionFont(false);
}

template <class Base> void TkFrameRouting<Base>::DrawGradientCaption() {
    // Both fonts are deleted below, so an override of either method must return a new font on each
    // call, not a shared or cached one.
    HFONT title = CreateCaptionTitleFont();
    HFONT text = CreateCaptionTextFont();
    m_caption.Draw(this->m_hWnd, title, text);
    DeleteObject(title);
    DeleteObject(text);
}

template <class Base>
LRESULT TkFrameRouting<Base>::OnGradientMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCACTIVATE:
        return OnGradientNcActivate(BOOL(wParam));
    case WM_NCPAINT:
        // The caption is drawn only when the region to paint touches it; the rest of the frame is
        // already done by then.
        if (TkGradientCaption::PaintFrameAround(this->m_hWnd, wParam)) DrawGradientCaption();
        return 0;
    default:
        // The layer must not paint its own caption over the title bar as the text changes.
        TkGradientCaption::DefaultWithoutFrame(this->m_hWnd,
                                               [&] { return Base::WindowProc(message, wParam, lParam); });
        DrawGradientCaption();
        return TRUE;
    }
}

template <class Base> LRESULT TkFrameRouting<Base>::OnGradientNcActivate(BOOL active) {
    // While the tool bar manager customises, a floating window keeps no caption active.
    BOOL state = active;
    // A disabled window looks inactive whatever was asked. An enabled one that is to stay active
    // turns a request for FALSE into TRUE, except while customising.
    if (!IsWindowEnabled(this->m_hWnd)) state = FALSE;
    else if (this->IsStayActive() && !IsCustomizing()) state = TRUE;
    // Stored before any painting, because the drawing picks its colours from it.
    m_caption.m_bActive = state;
    // An MDI frame's active child shows the same state in its own caption.
    if (CFrameWnd* child = this->GetActiveFrame(); child && child != this) {
        child->SendMessage(WM_NCACTIVATE, state);
        child->SendMessage(WM_NCPAINT, 1);
    }
    // With the frame's drawing suppressed, Windows records the new state without showing its own
    // caption; the WM_NCPAINT sent afterwards comes back through WindowProc and paints ours.
    const LRESULT result = TkGradientCaption::DefaultWithoutFrame(
        this->m_hWnd, [&] { return ::vq::DefWindowProc(this->m_hWnd, WM_NCACTIVATE, WPARAM(state), 0); });
    ::vq::SendMessage(this->m_hWnd, WM_NCPAINT, 1, 0);
    return result;
}

// The member bodies are in this source file, so each base needs its instantiation here, matched by
// an extern declaration in the header.
template class TkFrameRouting<CFrameWnd>;
template class TkFrameRouting<CMDIFrameWnd>;

} // namespace vq
