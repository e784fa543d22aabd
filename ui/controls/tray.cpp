#include "ui/controls/tray.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "desktop/icons.h"
#include "desktop/notify_icon.h"
#include "desktop/placement.h"
#include "ui/controls/message_box.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/commands.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

bool minimisedAndVisible(HWND window) {
  return window && ::IsWindow(window) && ::IsWindowVisible(window) && ::IsIconic(window);
}

void trayMenu(AppState& state) {
  UINT chosen = state.chooseTrayMenuItem
                    ? state.chooseTrayMenuItem()
                    : trackNotifyMenu(state.mainWindow, {{cmdShowWindow, kTrayOpenItem}, {cmdExit, kTrayExitItem}});
  if (chosen == cmdShowWindow) showFromTray(state);
  if (chosen == cmdExit) reallyExit(state);
}

}  // namespace

void setupTray(AppState& state) {
  if (state.trayIcon.load() != 0 || !state.mainWindow) return;
  allowTaskbarMessages(state.mainWindow, kTrayMessage);
  if (addNotifyIcon(state.notifyIcon, state.mainWindow, kTrayIconId, kTrayMessage, appIcon(), kWindowTitle)) {
    state.trayIcon = kTrayIconId;
  }
}

void removeTray(AppState& state) {
  UINT id = state.trayIcon.exchange(0);
  if (id != 0 && state.mainWindow) removeNotifyIcon(state.notifyIcon, state.mainWindow, id);
}

void showFromTray(AppState& state) {
  HWND window = state.mainWindow;
  if (!window) return;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  // The report of a clean that ended while the window was away, once the
  // window is back on screen.
  if (state.pendingReport) state.queue.post([&state] {
      if (auto report = std::exchange(state.pendingReport, nullptr)) report();
    });
}

void hideToTray(AppState& state) {
  HWND window = state.mainWindow;
  if (!window) return;
  saveBoundsNow(window, state.settings);
  ::ShowWindow(window, SW_HIDE);
  if (!state.trayHintShown && state.trayIcon.load() != 0) {
    state.trayHintShown = true;
    showNotifyBalloon(state.notifyIcon, window, state.trayIcon.load(), kTrayBalloonTitle, kTrayBalloonText);
  }
}

void reallyExit(AppState& state) {
  state.quitting = true;
  saveBoundsNow(state.mainWindow, state.settings);
  removeTray(state);
  if (state.mainWindow) ::SendMessageW(state.mainWindow, WM_CLOSE, 0, 0);
}

bool handleTrayMessage(AppState& state, UINT message, WPARAM wp, LPARAM lp) {
  if (message == kTrayMessage) {
    if (wp != kTrayIconId) return true;
    switch (LOWORD(lp)) {
      case WM_LBUTTONDOWN:
        showFromTray(state);
        break;
      case WM_RBUTTONUP:
        trayMenu(state);
        break;
    }
    return true;
  }
  if (message != 0 && message == taskbarCreatedMessage()) {
    // A new taskbar knows no icons: the old one went with the old taskbar.
    state.trayIcon = 0;
    if (state.settings && state.settings->Tray.load()) setupTray(state);
    // A window hidden in the tray must never be left without a way back.
    if (state.trayIcon.load() == 0 && state.mainWindow && !::IsWindowVisible(state.mainWindow)) showFromTray(state);
    return true;
  }
  return false;
}

MinimizeWatcher::MinimizeWatcher(AppState& state)
    : thread_([&state, window = state.mainWindow](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        const FailedStep failed = failureBox(state);
        for (;;) {
          // Nothing may leave the thread (it would end the program): a
          // failure ends the watching, and the UI thread is told if it can be.
          try {
            // Half a second, or less when the watcher is being destroyed.
            wake.wait_for(lock, stop, std::chrono::milliseconds(500), [] { return false; });
            if (stop.stop_requested() || state.quitting.load()) return;
            const Settings* settings = state.settings;
            if (!settings || !settings->Tray.load() || state.trayIcon.load() == 0) continue;
            if (!minimisedAndVisible(window)) continue;
            state.queue.post([&state] {
              // The user may have restored it in between.
              if (minimisedAndVisible(state.mainWindow)) hideToTray(state);
            });
          } catch (...) {
            tellFailure(state.queue, std::current_exception(), failed);
            return;
          }
        }
      }) {}

MinimizeWatcher::~MinimizeWatcher() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ravel
