#pragma once
// The message loop of a window that the program shows modally over its
// owner (the staging area, a row's file list): the owner is disabled
// while it shows, and the call that opened it returns once it has gone.
#include <windows.h>

namespace ravel {

// The window's dialog keys (Tab and Shift+Tab between its children, Enter
// and Esc as IDOK and IDCANCEL). True when the message was one of them.
bool handleModalKeys(HWND window, MSG& msg);

// Runs this thread's messages, with the window's keys, until the window is
// gone. When the program is told to end meanwhile, the window is closed and
// the quit goes on to the main loop.
void runModalLoop(HWND window);

}  // namespace ravel
