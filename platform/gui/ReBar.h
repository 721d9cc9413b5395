#pragma once

#include "platform/gui/ToolBarTypes.h"

namespace vq {

// The class name of the window system's rebar controls.
inline constexpr const char* REBARCLASSNAME = "ReBarWindow32";

// Rebar style: an etched line between the rows of bands.
inline constexpr DWORD RBS_BANDBORDERS = 0x0400;

// The rebar told its parent that its height changed (WM_NOTIFY).
inline constexpr UINT RBN_HEIGHTCHANGE = UINT(-831);

// The "ReBarWindow32" class, drawn by the window layer: bands in rows from the top down, one band
// a row, each holding a child window that it places at its minimum height (RBBIM_CHILDSIZE)
// across the rebar's width, after a gripper with RBBS_GRIPPERALWAYS. Hidden bands take no room.
// RB_INSERTBAND (index or -1 for the end) and RB_SETBANDINFO take a REBARBANDINFO whose size is
// right and whose mask names the fields they read; RB_GETBANDINFO fills the fields its mask names;
// a wrong index or record answers FALSE. RB_GETBARHEIGHT answers the height the bands take; when
// it changes the parent hears RBN_HEIGHTCHANGE.
LRESULT ReBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vq
