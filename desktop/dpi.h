#pragma once
// Every size the windows use is written in 96-dpi units and turned into
// pixels here, with the DPI of the window it is for.
#include <windows.h>

namespace ravel {

// The DPI a window is laid out for: the window's own (GetDpiForWindow), or
// 96 when the system cannot say. The environment variable RAVEL_DPI, set to
// a number from 48 to 960, overrides it for every window, so that other
// scales can be tried under Wine, whose windows all report one DPI.
unsigned windowDpi(HWND window);

// A length in 96-dpi units, in pixels at this DPI (rounded to nearest).
int dip(int units, unsigned dpi);

// WM_DPICHANGED: moves the window to the rectangle that Windows suggests
// (the message's LPARAM); the caller then re-creates its fonts and lays
// itself out again.
void moveToSuggestedRect(HWND window, LPARAM suggested);

}  // namespace ravel
