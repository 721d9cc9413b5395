#pragma once

#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMDIFrameWnd.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vq {

class TkToolBarManager;

// The id of the two buttons a maximised MDI child puts on the bar.
inline constexpr UINT kCaptionButtonId = 0x80000000;

// A dockable tool bar whose buttons are the top-level items of one or more menu resources. Each
// button carries the bit of its menu; the bar shows the buttons whose bit is in its mask, so
// switching menus is switching masks. Pressing a button drops its popup through the frame's
// menu-bar feature. GUI thread only.
class TkMenuBar : public TkCustomToolBar, public TkMenuBarLink {
    VQ_DECLARE_RUNTIME_CLASS(TkMenuBar)
    VQ_DECLARE_MESSAGE_MAP()
public:
    TkMenuBar();
    ~TkMenuBar() override;

    std::map<UINT, DWORD> m_mapMenus;
    // The texts of the bar's own table (stable addresses: its records point at them).
    std::deque<std::string> m_arrTexts;
    BOOL m_bFloatFixup = FALSE;
    HFONT m_hMenuFont = nullptr;
    DWORD m_dwMenuMask = ~DWORD(0);
    UINT m_nMenuId = 0;
    BOOL m_bFullWidth = FALSE;
    BOOL m_bInPlace = FALSE;
    // The table of a bar without a manager, ended by an all-zero record.
    std::vector<TkBtnMapEntry> m_ownTable;

    // Index of the first visible menu button with that mnemonic (lower case), -1 when none.
    virtual int FindMnemonic(char32_t character) const;
    virtual void SetMenuMask(DWORD mask, BOOL redraw);
    virtual void ResetButtons(BOOL noLayout);
    // FALSE when none of the menus can be read; the bar keeps no table then.
    virtual BOOL SetMenus(const std::vector<UINT>& menuIds);

    // Builds a table from the menus and refills the bar's menu map; the records point at texts
    // kept in `texts`, which the caller owns and which is emptied first, so that a table outlives
    // any later table of the bar. Menus that cannot be read, and any past the 32nd readable one,
    // give no buttons and no bit. FALSE, with an empty table, when no menu gives an item.
    BOOL BuildMenuTable(const std::vector<UINT>& menuIds, std::vector<TkBtnMapEntry>& table,
                        std::deque<std::string>& texts);
    // The top-level item texts of a menu template; FALSE when the template is unreadable.
    static BOOL ReadTopLevelItems(std::span<const unsigned char> bytes, std::vector<std::string>& texts);
    DWORD GetMenuMask() const { return m_dwMenuMask; }

    // The frame's seam.
    void SelectMenu(UINT menuId) override { SelectMenuById(menuId); }
    BOOL SelectMenuById(UINT menuId);
    UINT GetMenuId() const override { return m_nMenuId; }
    void SwitchMenu(UINT menuId) override;
    BOOL UpdateCaptionButtons(BOOL) override { return FALSE; }
    void SetHiddenForInPlace(BOOL hidden) override { m_bInPlace = hidden; }
    HWND GetBarWindow() const override { return m_hWnd; }

    // Overrides of the custom tool bar.
    BOOL CreateToolBarEx(DWORD exStyle, CWnd* parent, DWORD style, UINT id, const char* title) override;
    void InsertButton(int index, UINT id, BOOL separator, BOOL noUpdate) override;
    BOOL SetButtons(const UINT* ids, int count) override;
    std::unique_ptr<TkStdBtn> CreateButton(UINT id, TkCustomToolBar* owner) override;
    void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;
    void DelayShow(BOOL show) override;
    BOOL IsCoolLook() const override { return TRUE; }
    HFONT GetMenuFont() const override { return m_hMenuFont; }
    void OnSetBarInfoEx(TkControlBarInfo* info, CFrameWnd* frame) override;
    SIZE CalcDynamicLayout(int length, DWORD mode) override;

protected:
    // Takes the close box off the mini frame of a floating menu bar.
    void FixUpFloatingFrame();
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    // The records the bar's buttons come from: the manager's when it has one.
    const TkBtnMapEntry* MenuTable() const;
    void LayOutFrame();
    void ApplyMask();
};

// The caption buttons of a maximised MDI child: minimise, restore and close.
class TkBtnCaption : public TkStdBtn {
public:
    TkBtnCaption();

    DWORD m_dwCapturedStyle = WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
    std::int32_t m_nPartWidth = 0;
    std::int32_t m_nPartHeight = 0;
    std::int32_t m_nPressedPart = -1;

    static const TkBtnClass kClass;

    // -1 none, 0 minimise, 1 restore, 2 close.
    int HitTest(std::int32_t x, std::int32_t y) const;
    RECT PartRect(int part) const;
    void CalcButtonSize() override;
    BOOL OnPress(std::int32_t x, std::int32_t y) override;
    void OnTrack(std::int32_t x, std::int32_t y) override;
    UINT OnRelease(std::int32_t x, std::int32_t y) override;
    void CancelPress() override;
    void PaintButton(HDC barDC, TkBtnPaintContext& context) override;
    BOOL CanDrag() override { return FALSE; }
    const TkBtnClass& GetBtnClass() const override { return kClass; }
};

// The maximised MDI child's system-menu button: its icon, and its system menu on a press.
class TkCapMenuBtn : public TkTBMenuBtn {
public:
    TkCapMenuBtn();

    HICON m_hIcon = nullptr;

    static const TkBtnClass kClass;

    void CalcButtonSize() override;
    void PaintButton(HDC barDC, TkBtnPaintContext& context) override;
    LRESULT OpenMenu() override;
    BOOL CanDrag() override { return FALSE; }
    const TkBtnClass& GetBtnClass() const override { return kClass; }
};

// The menu bar of an MDI frame: while a child is maximised, its system-menu button stands in
// front of the menu buttons and its caption buttons behind them.
class TkMDIMenuBar : public TkMenuBar {
    VQ_DECLARE_RUNTIME_CLASS(TkMDIMenuBar)
public:
    TkMDIMenuBar();
    ~TkMDIMenuBar() override;

    // TRUE when the special buttons changed.
    BOOL UpdateCaptionButtons(BOOL hide) override;
    virtual void SetMenuMaskAndButtons(DWORD mask);
    // A child's menu brings its caption buttons along.
    void SwitchMenu(UINT menuId) override;

    BOOL SetButtons(const UINT* ids, int count) override;
    void RemoveAllButtons() override;
    void OnGetBarInfoEx(TkControlBarInfo* info) override;
    void OnSetBarInfoEx(TkControlBarInfo* info, CFrameWnd* frame) override;
    void ResetButtons(BOOL noLayout) override;
    // After buttons were moved about: the system-menu button back to the front, the caption
    // buttons back to the end, the current index still on its button.
    void RestoreSpecialButtons(BOOL noUpdate);
    // A drop may land in front of the system-menu button or behind the caption buttons.
    BOOL DropButton(const RECT& rect, TkStdBtn* button, BOOL copy, BOOL noUpdate) override;

    TkBtnCaption* GetCaptionButtons() const { return m_pCaption; }
    TkCapMenuBtn* GetSystemMenuButton() const { return m_pSysMenu; }

private:
    // The bar owns the buttons while they are in its array; taken out, this class holds them.
    std::unique_ptr<TkStdBtn> m_captionHeld;
    std::unique_ptr<TkStdBtn> m_sysMenuHeld;
    TkBtnCaption* m_pCaption = nullptr;
    TkCapMenuBtn* m_pSysMenu = nullptr;

    void TakeOutSpecialButtons();
    void PutBackSpecialButtons();
    CMDIChildWnd* ActiveChild(BOOL* maximised) const;
};

} // namespace vq
