#pragma once

#include "platform/gui/DeviceContext.h"

namespace vq {

// The system's icons of the classic set that message boxes show, drawn by the layer itself in the
// 16 colours so they look alike on every screen and in every test.
enum class SystemIcon { kError, kQuestion, kWarning, kInformation };

inline constexpr int kSystemIconSize = 32;

// The icon in the square of kSystemIconSize whose top-left corner is (x, y); pixels of the square
// that the icon leaves out stay as they were.
void DrawSystemIcon(HDC dc, std::int32_t x, std::int32_t y, SystemIcon icon);

// The small icons of the file chooser: a folder, a file, and the folder with the arrow of the Up
// One Level button.
enum class ShellIcon { kFolder, kDocument, kFolderUp };

inline constexpr int kShellIconSize = 16;

void DrawShellIcon(HDC dc, std::int32_t x, std::int32_t y, ShellIcon icon);

} // namespace vq
