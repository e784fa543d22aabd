#pragma once
// The program's icons: the application icon (windows, tray, dialogs), the
// tile icon (the header bar and the about dialog) and the menu icons.
// UI thread only.
#include <windows.h>

#include <cstdint>
#include <span>

#include "win/unique_handle.h"

namespace ravel {

// The executable's own icon (group 2), else the built-in application
// picture; kept for the whole run once had. Null when neither can be had.
HICON appIcon();

// The built-in tile picture as an icon, kept for the whole run once had;
// else the application icon.
HICON tileIcon();

// A new icon of a PNG picture (a menu picture); null when it cannot be
// decoded.
UniqueIcon menuIcon(std::span<const uint8_t> png);

}  // namespace ravel
