#pragma once
// The main window: menu bar, blue header with the tile picture and the
// status text, the summary bar, the category table, the progress bar, the
// four buttons and the status strip.
#include <windows.h>

#include "ui/state/app_state.h"
#include "win/unique_handle.h"

namespace ravel {

struct MainIcons {
  HICON app = nullptr;   // window icon; not owned
  HICON tile = nullptr;  // header picture; not owned
  UniqueIcon menuFile, menuSettings, menuHelp;  // null leaves that menu without an icon
};

// Creates the main window, hidden, with every widget, menu and command
// route, and fills the widget references of `state`. Null when the window
// cannot be created (GetLastError says why).
HWND createMainWindow(AppState& state, MainIcons icons);

// The F5 shortcut: true when the message was it and the scan command ran.
bool handleShortcut(AppState& state, MSG& msg);

// The keys of the main window that do not reach a single control: F5, and
// Tab and Shift+Tab between the table and the buttons. True when the
// message was one of them and has been handled.
bool handleMainWindowKeys(AppState& state, MSG& msg);

// Runs the message loop (with the keys above) until the main window has
// closed; returns the exit code.
int runMessageLoop(AppState& state);

}  // namespace ravel
