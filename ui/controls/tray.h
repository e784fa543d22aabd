#pragma once
// Living in the notification area: the icon, hiding the main window to it
// and showing it again, the real exit, and the watcher that hides a
// minimised window. All on the UI thread except the watcher's own loop.
#include <windows.h>

#include <thread>

namespace ravel {

struct AppState;

// The icon's mouse messages reach the main window as this message.
constexpr UINT kTrayMessage = WM_APP + 3;
constexpr UINT kTrayIconId = 1;

// Creates and shows the icon unless it exists already (there is never
// more than one) or there is no main window. A refused icon leaves
// `trayIcon` at 0 and says nothing.
void setupTray(AppState& state);
// Takes the icon out of the notification area, if there is one.
void removeTray(AppState& state);

// Restores the main window (from the tray or the taskbar), brings it to
// the front, and shows a clean's report that waited for it.
void showFromTray(AppState& state);
// Saves the placement and hides the main window; the first time in a run
// that the icon exists, a balloon says where the window went.
void hideToTray(AppState& state);
// Ends the program whatever the tray setting says.
void reallyExit(AppState& state);

// The main window's messages that belong to the tray: the icon's mouse
// messages and the taskbar's restart, after which the icon is added again.
// True when the message was one of them.
bool handleTrayMessage(AppState& state, UINT message, WPARAM wp, LPARAM lp);

// Polls every 500 ms, on its own thread, for a window that is visible and
// minimised while the tray setting is on and the icon exists, and asks the
// UI thread to hide it to the tray (which checks again). It ends when
// `quitting` is set or when it is destroyed.
class MinimizeWatcher {
 public:
  explicit MinimizeWatcher(AppState& state);
  ~MinimizeWatcher();
  MinimizeWatcher(const MinimizeWatcher&) = delete;
  MinimizeWatcher& operator=(const MinimizeWatcher&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace ravel
