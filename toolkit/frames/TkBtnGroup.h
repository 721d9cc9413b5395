#pragma once

#include "platform/classlib/ListBox.h"
#include "platform/core/RuntimeClass.h"

#include <memory>
#include <string>

namespace vq {

class TkCustomizeToolBar;
class TkToolBarManager;

// One category of the Commands page: a title, the commands it offers and the window that offers
// them for dragging.
class TkBtnGroup : public Object {
public:
    TkBtnGroup(const char* title, int count, const UINT* ids);

    virtual BOOL CreateGroupWindow(CWnd* parent, TkToolBarManager* manager, UINT id) = 0;
    virtual void SetGroupRect(const RECT&) {}
    virtual void ActivateGroup(BOOL) {}

    CWnd* GetGroupWindow() const { return m_pWnd.get(); }
    const std::string& GetTitle() const { return m_strTitle; }

protected:
    std::unique_ptr<CWnd> m_pWnd;
    std::string m_strTitle;
    int m_nCount = 0;
    const UINT* m_pIDs = nullptr;
};

// Commands as the buttons of a group bar.
class TkTBBtnGroup : public TkBtnGroup {
public:
    TkTBBtnGroup(const char* title, int count, const UINT* ids);

    BOOL CreateGroupWindow(CWnd* parent, TkToolBarManager* manager, UINT id) override;
    void SetGroupRect(const RECT& rect) override;
    void ActivateGroup(BOOL on) override;
    TkCustomizeToolBar* GetBar() const;
};

// Commands of the menu bar as a list of their menu texts.
class TkMenuBtnGroup : public TkBtnGroup {
public:
    TkMenuBtnGroup(const char* title, int count, const UINT* ids);

    BOOL CreateGroupWindow(CWnd* parent, TkToolBarManager* manager, UINT id) override;
    // The menu text of a command the manager's maps give a menu button, without its mnemonic
    // mark; FALSE for any other command.
    static BOOL MenuText(const TkToolBarManager& manager, UINT id, std::string& text);
};

// The list of a menu group: a press on an entry shows its description and drags a copy of its
// command's button.
class TkMenuListBox : public CListBox {
    VQ_DECLARE_RUNTIME_CLASS(TkMenuListBox)
    VQ_DECLARE_MESSAGE_MAP()
public:
    TkToolBarManager* m_pManager = nullptr;
    // Systems before the version 4 family have no item-from-point message: the items are walked.
    BOOL m_bOldWindows = FALSE;

    // The item under a client point, -1 for none.
    int ItemAt(POINT point) const;

protected:
    LRESULT OnLButtonDownMsg(WPARAM wParam, LPARAM lParam);
};

} // namespace vq
