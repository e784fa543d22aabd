#include "ui/app/startup.h"

#include <objbase.h>
#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "desktop/icons.h"
#include "desktop/picture.h"
#include "desktop/placement.h"
#include "resources/resource_ids.h"
#include "rules/rules_in_use.h"
#include "settings/autostart.h"
#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "settings/process_start.h"
#include "settings/schedule_task.h"
#include "staging/staging_ops.h"
#include "ui/app/main_window.h"
#include "ui/app/startup_rules.h"
#include "ui/controls/message_box.h"
#include "ui/controls/tray.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/exclusions_dialog.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/dialogs/schedule_dialog.h"
#include "ui/dialogs/staging_dialog.h"
#include "ui/flows/clean_flow.h"
#include "ui/flows/row_commands.h"
#include "ui/flows/scan_flow.h"
#include "ui/flows/settings_commands.h"
#include "ui/models/rule_rows.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

std::vector<std::wstring> commandLineArgs() {
  int count = 0;
  UniqueLocalMem memory(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::wstring> args;
  auto* argv = static_cast<wchar_t**>(memory.get());
  for (int i = 0; argv && i < count; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace

void wireCommands(AppState& state) {
  state.commands[cmdExit] = [&state] { reallyExit(state); };
  state.commands[cmdScan] = [&state] { startScan(state); };
  state.commands[cmdSmartClean] = [&state] { smartClean(state); };
  state.commands[cmdClean] = [&state] { startClean(state); };
  state.commands[cmdOpenDataDir] = [&state] { openDataDir(state); };
  state.commands[cmdAutoStart] = [&state] { toggleAutoStart(state); };
  state.commands[cmdTray] = [&state] { toggleTray(state); };
  state.commands[cmdConfirm] = [&state] { toggleConfirm(state); };
  state.commands[cmdRecent] = [&state] { toggleRecent(state); };
  state.commands[cmdPurge] = [&state] { togglePurge(state); };
  state.commands[cmdClearHistory] = [&state] { clearHistory(state); };
  state.commands[cmdHelp] = [&state] { showHelp(state, state.mainWindow); };
  state.commands[cmdAbout] = [&state] { showAbout(state, state.mainWindow); };
  state.commands[cmdStaging] = [&state] { showStaging(state, state.mainWindow); };
  state.commands[cmdCleanRow] = [&state] { cleanCurrentRow(state); };
  state.commands[cmdOpenRowLocation] = [&state] { openCurrentRowLocation(state); };
  state.commands[cmdPreviewRow] = [&state] { previewCurrentRow(state); };
  state.commands[cmdSchedule] = [&state] { showSchedule(state, state.mainWindow); };
  state.commands[cmdImportRules] = [&state] { importRules(state); };
  state.commands[cmdExclusions] = [&state] { showExclusions(state, state.mainWindow); };
}

void showStartTexts(AppState& state, bool autoStartOn) {
  showDefaultStatus(state, failureBox(state));
  setStatusText(state, kNotScannedText);
  setMenuCheck(state.autoStartAction, autoStartOn);
  if (const Settings* s = state.settings) {
    setMenuCheck(state.trayAction, s->Tray.load());
    setMenuCheck(state.confirmAction, s->ConfirmClean.load());
    setMenuCheck(state.recentAction, s->RecentGuard.load());
    setMenuCheck(state.purgeAction, s->AutoPurge.load());
  }
  // What the administrator forces shows its forced state, greyed.
  const Policy policy = processPolicy();
  setMenuEnabled(state.trayAction, !policy.Tray);
  setMenuEnabled(state.confirmAction, !policy.ConfirmClean);
  setMenuEnabled(state.recentAction, !policy.RecentGuard);
  setMenuEnabled(state.purgeAction, !policy.AutoPurge);
  updateSummary(state);
}

int runWindowProgram() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
  ::InitCommonControlsEx(&controls);

  AppState& state = app();
  // Redirection trust, the settings record and the recent-files guard, as
  // the console program starts.
  state.settings = startProcess();
  if (migrateAutoStart(*state.settings)) {
    applyAutoStart(false);
    saveSettings(*state.settings);
  }
  // The rule rows follow the twelve; the rules file is read here, before
  // the window exists, as the expired-batch purge below runs.
  RuleSet rules;
  state.cats = categoriesAndRules(rules);
  // The expired-batch purge honours the user's "暂存区到期自动清理".
  refreshPolicy(*state.settings, state.cats);
  if (state.settings->AutoPurge.load()) {
    const int purged = purgeOldBatches(stagingDays());
    logExpiredPurgeEvent(purged, stagingDays());
    state.purgeNote = purgeNoteText(purged);
  }
  state.startHidden = startHiddenFromArgs(commandLineArgs(), state.settings->Tray.load());

  MainIcons icons;
  icons.app = appIcon();
  icons.menuFile = menuIcon(builtinData(RAVEL_PNG_MENU_FILE));
  icons.menuSettings = menuIcon(builtinData(RAVEL_PNG_MENU_SETTINGS));
  icons.menuHelp = menuIcon(builtinData(RAVEL_PNG_MENU_HELP));
  icons.tile = tileIcon();
  wireCommands(state);
  HWND window = createMainWindow(state, std::move(icons));
  if (!window) return static_cast<int>(::GetLastError() ? ::GetLastError() : 1);
  applyStartupBounds(window, state.settings);

  showStartTexts(state, autoStartEnabled());
  startPurgeExpiredOnStart(state);
  // The administrator's schedule, registered when the task differs; off
  // the UI thread, since the Task Scheduler answers at its own pace.
  startTask(state.queue, [] { enforcePolicySchedule(windowsTaskService(), processPolicy()); }, failureBox(state));
  if (state.settings->Tray.load()) setupTray(state);
  MinimizeWatcher watcher(state);

  // A hidden start needs the icon to come back from.
  if (showWindowAtStart(state.startHidden, state.trayIcon.load() != 0)) {
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
  }
  return runMessageLoop(state);
}

}  // namespace ravel
