#pragma once

#include "platform/gui/WindowSystem.h"

namespace vq {

// F1 asks for help: TranslateMessage sends WM_HELP to the window that has the key (the focus
// window) before the key goes there; lParam points at a HELPINFO. A child that leaves it to the
// default procedure passes it up to its parent.
inline constexpr UINT WM_HELP = 0x0053;

// What F1 asks help for: the window that had the focus, its control id and help context, and
// where the mouse was on the screen.
inline constexpr int HELPINFO_WINDOW = 0x0001;
struct HELPINFO {
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;
    HWND hItemHandle = 0;
    DWORD dwContextId = 0;
    POINT MousePos{};
};

} // namespace vq
