#include "ui/flows/settings_commands.h"

#include <windows.h>

#include "data/data_files.h"
#include "data/data_folder.h"
#include "settings/autostart.h"
#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "settings/process_settings.h"
#include "staging/history.h"
#include "staging/staging_ops.h"
#include "ui/controls/message_box.h"
#include "ui/controls/tray.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/state/start_program.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

// Flips one flag of the settings, saves them and follows with the mark.
bool flip(AppState& state, std::atomic<bool> Settings::*flag, const MenuItemRef& item) {
  Settings* settings = state.settings;
  if (!settings) return false;
  bool on = !(settings->*flag).load();
  (settings->*flag).store(on);
  saveSettings(*settings);
  setMenuCheck(item, on);
  return on;
}

}  // namespace

void toggleAutoStart(AppState& state) {
  bool on = !autoStartEnabled();
  applyAutoStart(on);
  if (state.settings) {
    state.settings->AutoStart = on;
    saveSettings(*state.settings);
  }
  // A registry write that failed is not seen here; the next start reads
  // the registry again.
  setMenuCheck(state.autoStartAction, on);
}

void toggleTray(AppState& state) {
  if (!state.settings) return;
  if (flip(state, &Settings::Tray, state.trayAction)) {
    setupTray(state);
  } else {
    removeTray(state);
  }
}

void toggleConfirm(AppState& state) { flip(state, &Settings::ConfirmClean, state.confirmAction); }
void toggleRecent(AppState& state) { flip(state, &Settings::RecentGuard, state.recentAction); }
void togglePurge(AppState& state) { flip(state, &Settings::AutoPurge, state.purgeAction); }

void followChangesElsewhere(AppState& state) {
  if (Settings* s = state.settings) {
    const std::vector<std::wstring> exclusions = s->Exclusions;
    if (refreshSettings(*s)) {
      setMenuCheck(state.trayAction, s->Tray.load());
      setMenuCheck(state.confirmAction, s->ConfirmClean.load());
      setMenuCheck(state.recentAction, s->RecentGuard.load());
      setMenuCheck(state.purgeAction, s->AutoPurge.load());
      if (s->Exclusions != exclusions) {
        installExclusions(*s);
        markRowsStale(state);
      }
    }
  }
  // The ledger is read off the UI thread.
  startTask(state.queue, [&state] {
    std::vector<historyEntry> ledger = loadHistory();
    state.queue.post([&state, ledger = std::move(ledger)] {
      if (noteLedger(state, ledger) && !state.busy) showDefaultStatus(state, ledger);
    });
  }, failureBox(state));
}

void openDataDir(AppState& state) {
  const std::wstring folder = dataDir();
  HeldFolder made;
  (void)openDataFolder(L"", /*create=*/true, made);  // Explorer shows what it can; nothing to tell
  made = HeldFolder();
  (void)startProgram(state, L"explorer.exe", {folder}, true);
}

void clearHistory(AppState& state) {
  // The ledger is read off the UI thread; the boxes follow on it.
  startTask(state.queue, [&state] {
    const bool nothingRecorded = loadHistory().empty();
    state.queue.post([&state, nothingRecorded] {
      if (nothingRecorded) {
        showMessage(state, kNoHistoryText, kClearHistoryTitle, MB_OK | MB_ICONINFORMATION);
        return;
      }
      if (showMessage(state, kClearHistoryQuestion, kClearHistoryTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      removeHistory();
      showDefaultStatus(state, failureBox(state));
      showMessage(state, kHistoryClearedText, kClearHistoryTitle, MB_OK | MB_ICONINFORMATION);
    });
  }, failureBox(state));
}

void purgeExpiredOnStart(const Settings& settings, const LocalTime& now) {
  if (!settings.AutoPurge.load()) return;
  // No count, no message: nothing on screen changes; the event log says it.
  logExpiredPurgeEvent(purgeOldBatches(now, stagingDays()), stagingDays());
}

void startPurgeExpiredOnStart(AppState& state) {
  const Settings* settings = state.settings;
  if (!settings) return;
  // The record lives for the whole run; the task may outlive the window.
  startTask(state.queue, [settings] { purgeExpiredOnStart(*settings, nowLocal()); }, failureBox(state));
}

}  // namespace ravel
