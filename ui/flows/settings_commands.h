#pragma once
// The "设置" menu's commands, "打开数据文件夹", and the start-up task that
// purges expired staging batches. The commands run on the UI thread; each
// changes the settings record, saves it and sets its item's check mark.
#include "common/local_time.h"
#include "settings/settings.h"

namespace ravel {

struct AppState;

// "开机自启动": the registry decides what is on now, not the setting.
void toggleAutoStart(AppState& state);
// "最小化到系统托盘": off removes the tray icon at once, on creates it.
void toggleTray(AppState& state);
void toggleConfirm(AppState& state);
void toggleRecent(AppState& state);
void togglePurge(AppState& state);

// The window is activated: the settings another program (the console)
// saved meanwhile are taken in (check marks, exclusions), and a clean
// the ledger shows that this window did not make marks the rows stale.
void followChangesElsewhere(AppState& state);

// Opens the data folder (created first) in Explorer.
void openDataDir(AppState& state);
// "清除清理记录": asks, removes the history ledger (never the staging
// area), and resets the status line.
void clearHistory(AppState& state);

// Purges the batches created more than 7 days before `now` when the
// setting asks for it; with AutoPurge off it reads nothing at all.
void purgeExpiredOnStart(const Settings& settings, const LocalTime& now);
// The same on a task of its own, not waited for.
void startPurgeExpiredOnStart(AppState& state);

}  // namespace ravel
