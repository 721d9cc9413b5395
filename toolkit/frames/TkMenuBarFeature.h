#pragma once

#include "platform/gui/Hooks.h"
#include "toolkit/frames/TkBmpMenuPlugIn.h"
#include "toolkit/frames/TkMDIFrameWnd.h"

#include <optional>

namespace vq {

class TkMenuBar;

// One drop-down request of the menu bar: a menu resource id with an item index, a menu handle
// with index -1, or 0 with index -1 for the host frame's system menu.
struct TkMenuDropRequest {
    UINT code = 0;
    int buttonIndex = -1;
    LPARAM menu = 0;
    LPARAM item = -1;
};

// Makes a menu bar of tool bar buttons behave like the system's menu bar: Alt and mnemonics, Left
// and Right between popups, the mouse sliding from button to button while a popup is open,
// Escape and clicks outside closing everything, and the frame's system menu. Thread hooks feed it
// the keys and mouse moves that the menu loop and the bar's keyboard mode would otherwise keep to
// themselves. GUI thread only.
class TkMenuBarMessages {
public:
    TkMenuBarMessages() = default;
    // Hooks, tracking object and open-popup record that are this object's are given up, so that
    // no later input reaches it.
    virtual ~TkMenuBarMessages();
    TkMenuBarMessages(const TkMenuBarMessages&) = delete;
    TkMenuBarMessages& operator=(const TkMenuBarMessages&) = delete;

    TkMenuBar* m_pMenuBar = nullptr;
    BOOL m_bSelectFirst = FALSE;
    BOOL m_bItemSelected = FALSE;
    int m_nMoveDirection = 0;
    BOOL m_bAltUsed = FALSE;

    virtual void PostMenuMove(int direction);
    virtual LRESULT CloseMenus();
    virtual void SwitchMenu(UINT menuId);
    virtual void OpenHotMenu();
    virtual void TrackMouse(POINT screen);
    virtual void NoteAltUsed() { m_bAltUsed = TRUE; }
    virtual BOOL OnSystemIconClick(const MSG& msg);
    virtual CWnd* GetHostWindow() = 0;
    virtual void TrackButtonMenu(TkMenuBar* bar, HMENU menu, const TkMenuDropRequest& request);
    virtual void TrackSystemMenu(CWnd* window, HMENU menu, const TkMenuDropRequest& request);
    virtual void HookMessageFilter(BOOL on);
    virtual void HookKeyboardAndMouse(BOOL on);
    virtual BOOL PreTranslateKey(const MSG& msg);
    virtual LRESULT OnMenuSelect();
    virtual LRESULT OnMenuMove();
    virtual LRESULT OnBarNotify(UINT id, const NMHDR* header, LRESULT* result);
    virtual LRESULT OnInitMenuPopup();
    virtual LRESULT OnSysCommand(UINT command, LPARAM lParam);
    virtual LRESULT OnNcActivate(BOOL active);

    // The bar sends itself the request for the frame's system menu.
    void OpenSystemMenu();
    // "WM_TK_MENUPROD": move the keyboard selection to the next or previous menu button.
    static UINT GetMenuProdMessage();

    // What the hooks share, one per program: for tests and for the frames that end.
    static BOOL IsPopupOpen();
    static BOOL AreKeyboardAndMouseHooked();
    static BOOL IsMessageFilterHooked();
    static TkMenuBarMessages* GetActiveObject();

private:
    LRESULT HandleDropRequest(TkMenuDropRequest request);
    HWND HostHandle();
    void MnemonicOrSystemMenu(char32_t character, BOOL* used);
    // True when Alt with that character opens the system menu or a popup of the bar.
    bool OpensMenu(char32_t character) const;
};

// The frame plug-in that feeds the frame's messages to the tracking logic: the bitmap-menu
// plug-in with the menu bar's behaviour mixed in.
class TkMenuBarFeature : public TkBmpMenuPlugIn, public TkMenuBarMessages {
    VQ_DECLARE_RUNTIME_CLASS(TkMenuBarFeature)
public:
    TkMenuBarFeature() = default;
    ~TkMenuBarFeature() override;

    void SetMenuBar(TkMenuBar* bar) { m_pMenuBar = bar; }
    CWnd* GetHostWindow() override { return this; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};

// The toolkit's frame plug-ins: the menu-bar feature for a frame with a menu bar, else the
// bitmap-menu plug-in when bitmap menus are on; frames use it when nothing else is set.
class TkDefaultPlugInFactory : public TkFramePlugInFactory {
public:
    std::unique_ptr<TkWndPlugIn> CreateFramePlugIn(CFrameWnd& frame, TkMenuBarLink* menuBar,
                                                   BOOL bitmapMenus) override;
    static TkDefaultPlugInFactory& Instance();
};

} // namespace vq
