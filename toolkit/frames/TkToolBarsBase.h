#pragma once

#include "platform/classlib/CheckListBox.h"

namespace vq {

class CDataExchange;
class CWnd;
class TkCustomToolBar;
class TkToolBarManager;

// Controls and strings of the tool bar customisation dialogs.
enum : UINT {
    IDD_TK_COMMANDS_PAGE = 20509,
    IDD_TK_TOOLBARS = 20510,
    IDD_TK_NEW_TOOLBAR = 20511,
    IDD_TK_TOOLBARS_PAGE = 20513,
    IDS_TK_RESET = 20536,
    IDS_TK_DELETE = 20537,
    IDS_TK_CUSTOMIZE = 20538,
    IDS_TK_COMMANDS = 257,
    IDC_TK_BUTTON_GROUPS = 43093,
    IDC_TK_BAR_LIST = 43094,
    IDC_TK_DESCRIPTION = 43095,
    IDC_TK_NEW_NAME = 43096,
    IDC_TK_NAME_LABEL = 43097,
    IDC_TK_NEW_BAR = 43098,
    IDC_TK_CUSTOMIZE = 43099,
    IDC_TK_RESET_BAR = 43100,
    IDC_TK_TOOLTIPS = 43101,
    IDC_TK_BAR_NAME = 43102,
    IDC_TK_LARGE_BUTTONS = 43103,
    IDC_TK_COOL_LOOK = 43104,
};
// Names longer than this are cut.
inline constexpr int kMaxBarNameLength = 128;

// What the Toolbars dialog and the Toolbars page share: the list of the frame's tool bars with
// their visibility, the name of the selected one, New, Reset or Delete, and the three switches
// with the values they had when the manager was attached.
class TkToolBarsBase {
public:
    virtual ~TkToolBarsBase() = default;

    void AttachManager(TkToolBarManager* manager);
    void ApplySettings();
    void RestoreSettings();
    void FillBarList();
    int FindBarItem(UINT id) const;
    TkCustomToolBar* GetSelectedBar() const;
    void UpdateNameField();
    LRESULT OnBarListNotify(WPARAM barId, LPARAM code);
    void RenameSelectedBar();
    // TRUE when a bar was made.
    BOOL NewUserBar();
    void ResetOrDeleteBar();
    // The bars follow the check boxes of their items; the menu bar stays checked.
    void ShowSelectedBar();

    int m_bToolTips = 0;
    int m_bCoolLook = 0;
    int m_bLargeButtons = 0;
    int m_bSavedToolTips = 0;
    int m_bSavedCoolLook = 0;
    int m_bSavedLargeButtons = 0;
    TkToolBarManager* m_pManager = nullptr;
    CCheckListBox m_barList;
    CWnd* m_pDialog = nullptr;

protected:
    // The dialog's start common to both: its window known, the list subclassed.
    void AttachDialog(CWnd* dialog);
    void ExchangeSwitches(CDataExchange* exchange);
    // The control notifications both handle; TRUE when handled.
    BOOL OnBarListCommand(UINT id, UINT code);
};

} // namespace vq
