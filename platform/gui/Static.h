#pragma once

#include "platform/gui/ControlTypes.h"

namespace vq {

inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
// A picture instead of a label: the bitmap given by STM_SETIMAGE, at the top left, or centred
// with SS_CENTERIMAGE.
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
// A sunken one-pixel edge round the label: made a static edge of the window's frame.
inline constexpr DWORD SS_SUNKEN = 0x1000;

// wParam IMAGE_BITMAP, lParam the bitmap (not owned; null for none); answers the earlier one.
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;

// The "Static" class: a label drawn by the window layer. In a dialog its mnemonic gives the focus
// to the control that follows it.
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vq
