/*
 * Supplies a small MDI application whose parts record what reaches them, for tests of the
 * toolkit's frame window. A command or message goes through the plug-in, frame, view, document and
 * application classes, and the handlers add a line to Log or to a list of their own, so a test can
 * compare who got it and in what order. Fakes for the menu bar and the plug-in factory take the
 * place of real ones. MdiFrameTest holds these objects and creates the frame only when a test
 * calls MakeFrame.
 */
#pragma once

#include "mdi.h"
#include "platform/classlib/DocManager.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/WindowPlacement.h"
#include "tests/support/TestPaths.h"
#include "toolkit/frames/TkMDIFrameWnd.h"
#include "toolkit/frames/TkMiniDockFrameWnd.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vq::test {

// Who took which command or message, in order.
std::vector<std::string>& Log();

class MdiDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(MdiDoc)
    VQ_DECLARE_MESSAGE_MAP()
public:
    // One switch for all documents: when set, both the save question and the closing of a frame
    // are refused. It is static because the template creates the documents.
    static inline bool refuseClose = false;
    BOOL SaveModified() override { return refuseClose ? FALSE : TRUE; }
    BOOL CanCloseFrame(CFrameWnd*) override { return refuseClose ? FALSE : TRUE; }
    void OnDocCommand() { Log().push_back("doc " + GetTitle()); }
};

class MdiView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(MdiView)
    VQ_DECLARE_MESSAGE_MAP()
public:
    void OnDraw(HDC) override {}
    // The frame the last view command was routed through.
    static inline CFrameWnd* routedThrough = nullptr;
    void OnViewCommand() {
        // The routing frame is read while the command is being handled, since it describes the
        // current routing.
        routedThrough = AfxGetRoutingFrame();
        Log().push_back("view " + GetDocument()->GetTitle());
    }
};

// A child class of its own, so that the template creates it and ChildOf can recognise it.
class MdiChild : public TkMDIChildWnd {
    VQ_DECLARE_RUNTIME_CLASS(MdiChild)
};

class MdiApp : public CWinApp {
    VQ_DECLARE_MESSAGE_MAP()
public:
    void OnAppCommand() { Log().push_back("app"); }
};

class MdiWorkspace : public TkWorkspaceManagerPlugIn {
    VQ_DECLARE_RUNTIME_CLASS(MdiWorkspace)
    VQ_DECLARE_MESSAGE_MAP()
public:
    std::string location;
    // Keeps only the key, and turns a null key into an empty string, which a std::string cannot be
    // built from directly.
    void SetLocation(const char* key, int, RegistryKey, BOOL) override { location = key ? key : ""; }
    void OnWorkspaceCommand() {
        Log().push_back("workspace");
        // Marks the command as taken; the handler itself returns nothing.
        m_bHandled = TRUE;
    }
};

// The frame plug-in: logs every message it sees, takes WM_USER + 7 fully.
class SpyFramePlugIn : public TkWndPlugIn {
public:
    // Lets a test see whether the plug-in still exists without holding a pointer to it.
    static inline bool alive = false;
    static inline std::vector<UINT> seen;
    SpyFramePlugIn() { alive = true; }
    ~SpyFramePlugIn() override {
        alive = false;
        Log().push_back("plug-in deleted");
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Recorded before any handling, so messages that are later consumed are listed too.
        seen.push_back(message);
        const BOOL handled = TkWndPlugIn::OnWndMsg(message, wParam, lParam, result);
        if (message == WM_USER + 7) {
            // Set after the base class has run, so its handling cannot replace the 77. The return
            // value stays the base's own; m_bHandled is what claims the message.
            m_bHandled = TRUE;
            *result = 77;
        }
        return handled;
    }
};

// A menu bar on the seam: remembers the id it shows and whether caption buttons show.
class FakeMenuBar : public TkMenuBarLink {
public:
    UINT id = 0;
    bool buttons = false;
    bool hiddenInPlace = false;
    CMDIFrameWnd* frame = nullptr;
    // Only SwitchMenu is recorded here. SelectMenu changes the id silently, so a test can tell the
    // two apart.
    std::vector<UINT> switches;
    void SelectMenu(UINT menuId) override { id = menuId; }
    UINT GetMenuId() const override { return id; }
    void SwitchMenu(UINT menuId) override {
        switches.push_back(menuId);
        id = menuId;
    }
    BOOL UpdateCaptionButtons(BOOL) override {
        // Without a frame, or without an active child, no buttons are wanted.
        CMDIChildWnd* active = frame ? frame->MDIGetActive() : nullptr;
        const bool wanted = active && IsZoomed(active->m_hWnd);
        const bool changed = wanted != buttons;
        buttons = wanted;
        // Reports a change, not the state: after the active child is maximised the first call
        // answers TRUE and a second one FALSE.
        return changed;
    }
    void SetHiddenForInPlace(BOOL hidden) override { hiddenInPlace = hidden; }
    HWND GetBarWindow() const override { return 0; }
};

class SpyFactory : public TkFramePlugInFactory {
public:
    // The arguments are ignored: each frame gets a fresh spy, owned by the caller.
    std::unique_ptr<TkWndPlugIn> CreateFramePlugIn(CFrameWnd&, TkMenuBarLink*, BOOL) override {
        return std::make_unique<SpyFramePlugIn>();
    }
};

// Watches the traffic of the real frame class. Its overrides note what they need and then pass
// everything on to the base, so the toolkit's behaviour is unchanged.
class MdiTestFrame : public TkMDIFrameWnd {
    VQ_DECLARE_MESSAGE_MAP()
public:
    int userMessages = 0;
    // The context menu a bar built last, as the bar hands it over to be extended.
    static inline HMENU lastBarMenu = nullptr;
    // Returns the new count, so the first message answers 1. An answer of 77 comes from the
    // plug-in instead.
    LRESULT OnUser7(WPARAM, LPARAM) { return ++userMessages; }
    // The system keys and commands that reached the frame's own handling: (message, wParam, lParam).
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> systemMessages;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_EXTENDBARMENU) lastBarMenu = reinterpret_cast<HMENU>(lParam);
        if (message == WM_SYSKEYDOWN || message == WM_SYSCOMMAND) systemMessages.emplace_back(message, wParam, lParam);
        return TkMDIFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }
    // Runs for every command-state update the frame is asked for.
    std::function<void(CCmdUI&)> onUpdate;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override {
        // For an update request the extra pointer is the CCmdUI. The hook runs before the normal
        // routing, so it sees the request before a handler has changed it.
        if (code == CN_UPDATE_COMMAND_UI && extra && onUpdate) onUpdate(*static_cast<CCmdUI*>(extra));
        return TkMDIFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    void OnFrameCommand() { Log().push_back("frame"); }
};

// A sizing bar that logs its notifications.
class SpyBar : public TkControlBar {
public:
    // The overrides log and do nothing else; the base versions are not called. A bar with id 331
    // writes "bar 331 pre-dock" and then "bar 331 docked".
    void OnPreDock() override { Log().push_back(Name() + " pre-dock"); }
    void OnDocked() override { Log().push_back(Name() + " docked"); }
    void OnPreFloat() override { Log().push_back(Name() + " pre-float"); }
    void OnFloated() override { Log().push_back(Name() + " floated"); }
    void OnPreFloatAsMDIChild() override { Log().push_back(Name() + " pre-child"); }
    void OnFloatedAsMDIChild() override { Log().push_back(Name() + " child"); }
    std::string Name() const { return "bar " + std::to_string(GetDlgCtrlID()); }
};

class MdiFrameTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the application, which owns the template,
    // outlives the bars and the factory.
    MdiApp app;
    FakeMenuBar menuBar;
    SpyFactory factory;
    // Null until MakeFrame runs; the helpers that use the frame need it first.
    MdiTestFrame* frame = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
    std::vector<std::unique_ptr<SpyBar>> bars;

    void SetUp() override;
    void TearDown() override;
    // The frame, with the menu bar on the seam when asked.
    void MakeFrame(bool withMenuBar);
    CDocument* NewDocument();
    MdiChild* ChildOf(CDocument* document) const;
    SpyBar* MakeBar(UINT id, DWORD exStyle = 0x0F50 | CBX_CONTEXTMENU | CBX_MDIFLOAT);
    // Null when the id belongs to no bar or to one that is not a toolkit dock bar.
    TkDockBar* Dock(UINT id) const { return dynamic_cast<TkDockBar*>(frame->GetControlBar(id)); }
    RECT InClient(HWND window) const;
    void Idle();
    void SaveShot(HWND window, const char* name);
};

} // namespace vq::test
