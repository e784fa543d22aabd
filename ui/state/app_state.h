#pragma once
// The process-wide state of the window program, split by owner: the
// session the flows share, the main window's view, and the tests' seams.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/notify_icon.h"
#include "engine/category.h"
#include "settings/settings.h"
#include "ui/state/ui_queue.h"

namespace ravel {

// A checkable menu item, by its menu and command.
struct MenuItemRef {
  HMENU menu = nullptr;
  UINT id = 0;
  explicit operator bool() const { return menu != nullptr; }
};

// The main window's widgets and checkable menu items: set by the window
// when it is created and cleared when it goes, so each is null before and
// after, and every user skips its update then. Written only through
// ui/state/main_view.h.
struct MainView {
  HWND mainWindow = nullptr;
  HWND statusLabel = nullptr;
  HWND summaryLabel = nullptr;
  HWND footerLabel = nullptr;
  HWND catTable = nullptr;
  // Has the category table read every row of its model again.
  std::function<void()> reloadCatTable;
  HWND progressBar = nullptr;
  HWND scanButton = nullptr;
  HWND smartButton = nullptr;
  HWND cleanButton = nullptr;
  HWND stagingButton = nullptr;
  HWND driveBand = nullptr;  // under the header (ui/controls/drive_band.h)
  MenuItemRef autoStartAction, trayAction, confirmAction, recentAction, purgeAction;
  MenuItemRef oldDaysAction;  // "旧文件的天数…", greyed while the policy sets the days

  // How many times the status line has been written; a text computed in
  // the background is shown only if nothing was written meanwhile.
  uint64_t footerWrites = 0;
};

// What the flows share for the whole run: the settings, the categories
// that are the table's rows, whether a scan or clean runs, the queue that
// brings the tasks' steps to the UI thread, and the tray's state. It
// belongs to the UI thread, except where a member says otherwise.
struct SessionState {
  Settings* settings = nullptr;  // loaded at start, lives for the run
  // The table's rows, in order: the twelve, then the rules' rows. Only
  // an import of rules changes the list, and only while nothing is busy.
  CategoryList cats;
  // Rule rows an import replaced: kept for the run, since a task (an
  // "打开文件位置") may still hold one.
  CategoryList retiredRows;
  bool busy = false;             // a scan, clean or rules import task runs
  bool scanned = false;          // a scan has completed
  // The cleans the history ledger held when this window last looked (-1:
  // not looked yet): one more, not made here, was another program's.
  int64_t ledgerCleans = -1;
  std::function<void()> afterScan;
  bool startHidden = false;
  std::atomic<bool> quitting{false};  // read by the minimise watcher
  std::wstring purgeNote;

  // The clean task in progress: `cleaning` while it runs (UI thread);
  // `stopClean` asks it to stop at the next file (read by the task);
  // `closeAfterClean` closes the window once the stopped clean has
  // recorded its batch; `progressCategory` is the category of the latest
  // progress step.
  bool cleaning = false;
  std::atomic<bool> stopClean{false};
  // Asks the scan task to stop its walk and end (read by the task): the
  // window is going.
  std::atomic<bool> stopScan{false};
  bool closeAfterClean = false;
  const Category* progressCategory = nullptr;

  // The notification-area icon by its uID, 0 while there is none; read by
  // the minimise watcher (ui/controls/tray.h).
  std::atomic<UINT> trayIcon{0};
  // The one-time balloon of hiding to the tray has been shown in this run.
  bool trayHintShown = false;
  // The report of a clean that ended while the window was hidden in the
  // tray: shown when the window comes back.
  std::function<void()> pendingReport;

  // What each command of the menus, buttons and table runs; a command
  // without an entry does nothing.
  std::map<UINT, std::function<void()>> commands;

  // Steps from background tasks to the UI thread.
  UiQueue queue;
};

// Where tests stand in for what they cannot see or answer otherwise; each
// empty means the real thing.
struct TestSeams {
  // Every message box of the program goes through showMessage
  // (ui/controls/message_box.h); tests answer here instead of a person.
  std::function<int(const std::wstring& text, const std::wstring& title, UINT style)> answerMessage;
  // The notification area (Shell_NotifyIconW's contract); the choice in
  // the tray icon's menu (a command id, 0 for none); every process the
  // program starts (ui/state/start_program.h), true when started.
  NotifyIconFn notifyIcon;
  std::function<UINT()> chooseTrayMenuItem;
  std::function<bool(const std::wstring& program, const std::vector<std::wstring>& args, bool hidden)> startedProgram;
  // The open-file dialog and the folder picker (ui/controls/pickers.h): the path
  // chosen, empty for none.
  std::function<std::wstring()> chooseFile;
  std::function<std::wstring()> chooseFolder;
  // Runs on the staging dialog's load task before it reads the batches
  // (tests hold a load there to make it slow).
  std::function<void()> stagingLoading;
};

// The window program's state: the session, the main window's view and the
// seams, each of which a function takes alone when that is all it needs.
struct AppState : SessionState, MainView, TestSeams {
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
};

// The state of this process's window program. Never destroyed: background
// tasks may still post to its queue while the process ends.
AppState& app();

// Runs a command's handler, if it has one.
void runCommand(AppState& state, UINT command);

}  // namespace ravel
