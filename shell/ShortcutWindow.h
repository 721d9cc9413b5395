#pragma once

#include "toolkit/frames/TkControlBar.h"
#include "toolkit/lists/TkShortcutBar.h"

namespace vq {

// The shortcut panel, standing in until its shortcuts are built: a docking bar holding a
// shortcut bar whose bars are made at start-up, the default one named "Shortcuts".
class ShortcutWindow : public TkControlBar {
public:
    static constexpr UINT kShortcutBarId = 1000;

    // The bars of the saved set-up, of which there is none yet: one default bar.
    void BuildBars();
    TkShortcutBar& GetShortcutBar() { return m_Bars; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    TkShortcutBar m_Bars;
};

} // namespace vq
