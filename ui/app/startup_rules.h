#pragma once
// The start-up and close decisions of the window program, apart from any
// window.
#include <string>
#include <vector>

#include "settings/settings.h"

namespace ravel {

// Whether to start hidden in the tray: the first argument after the
// program's path that is exactly "--tray" (case-sensitive, whole argument)
// asks for it, and the tray setting grants it.
bool startHiddenFromArgs(const std::vector<std::wstring>& args, bool traySetting);

// A hidden start needs a tray icon to come back from; without one the
// window shows after all.
bool showWindowAtStart(bool startHidden, bool trayIconExists);

// Closing the window hides it to the tray instead while the tray setting
// is on, the icon exists and no real exit was asked for.
bool closeHidesWindow(bool traySetting, bool trayIconExists, bool quitting);

// The one-time switch-off of start with Windows: true (and the record
// updated) when it has to run now; the caller then removes the
// registration and saves the settings.
bool migrateAutoStart(Settings& settings);

}  // namespace ravel
