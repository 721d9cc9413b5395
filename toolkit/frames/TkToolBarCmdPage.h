#pragma once

#include "platform/classlib/PropertySheet.h"
#include "toolkit/frames/TkBtnGroup.h"

#include <deque>
#include <memory>
#include <vector>

namespace vq {

class TkToolBarManager;

// The Commands page of the customisation sheet: categories of commands, each shown as a group
// bar or a list of menu commands, whose buttons are dragged onto the frame's tool bars.
class TkToolBarCmdPage : public CPropertyPage {
    VQ_DECLARE_RUNTIME_CLASS(TkToolBarCmdPage)
public:
    using CGroupArray = std::vector<std::unique_ptr<TkBtnGroup>>;
    // Group windows take ids downwards from this one.
    static constexpr UINT kFirstGroupId = 59567;

    explicit TkToolBarCmdPage(UINT templateId = 20509, UINT captionId = 257);
    ~TkToolBarCmdPage() override;

    // The ids stay the caller's.
    void AddButtonGroup(const char* title, int count, const UINT* ids);
    void AddMenuGroup(const char* title, int count, const UINT* ids);
    // A menu group of the menu buttons the frame's menu bar shows for the current menu.
    void AddMenuBarGroup(const char* title);
    void AttachManager(TkToolBarManager* manager);
    // The first line of the command's string, or nothing for -1 or a command without one.
    void ShowDescription(UINT command);

    const CGroupArray& GetGroups() const { return m_groups; }
    int GetActiveGroup() const { return m_nActiveGroup; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnReset() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The group box's inside, in the page's client coordinates.
    RECT GroupArea() const;
    void SelectGroup(int index);
    void OnBarSelectionChanged(UINT barId);
    void OnStyleChanging(WPARAM code);

    CGroupArray m_groups;
    TkToolBarManager* m_pManager = nullptr;
    int m_nActiveGroup = -1;
    // The commands of menu-bar groups, which hold pointers into them: kept where they are.
    std::deque<std::vector<UINT>> m_menuBarIds;
};

} // namespace vq
