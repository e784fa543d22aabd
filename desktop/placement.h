#pragma once
// Where the main window opens, remembering where the user left it, and
// centring dialogs over their owner. Bounds are outer bounds (frame
// included) in 96-dpi units; UI thread only.
#include <windows.h>

#include "settings/settings.h"

namespace ravel {

// The primary display's work area in screen pixels; 1600 x 900 at the
// origin when the system cannot say.
winBounds workArea();

// A window's outer bounds in 96-dpi units, converted with its DPI now.
winBounds windowBounds(HWND window);
void setWindowBounds(HWND window, const winBounds& bounds);

// Places the main window once, right after it has been created: where it
// was left, or centred on the work area. Nothing happens without a window.
void applyStartupBounds(HWND mainWindow, const Settings* settings);

// Remembers the main window's normal bounds in the settings and saves
// them; a minimised, maximised or too small window leaves the last saved
// bounds alone.
void saveBoundsNow(HWND mainWindow, Settings* settings);

// Sets a dialog's bounds, before it is shown, centred over its owner.
void centerDialog(HWND dialog, HWND owner, int width, int height);

// The work area of the display that holds the window (or is nearest to
// it), in screen pixels; workArea() when the system cannot say.
winBounds monitorWorkArea(HWND window);

// Sets a dialog's bounds, before it is shown, centred over its owner but
// no larger than the work area of the owner's display (the dialog's own
// without an owner) and inside it.
void placeWithinWorkArea(HWND dialog, HWND owner, int width, int height);

}  // namespace ravel
