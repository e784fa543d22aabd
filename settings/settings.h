#pragma once
// The program's options: one record per process, loaded at start-up and
// shared by everyone. Flags that background tasks read while the UI thread
// may flip them are atomics.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/window_bounds.h"

namespace ravel {

struct Settings {
  std::optional<winBounds> Bounds;        // UI thread only
  std::atomic<bool> AutoStart{false};
  std::atomic<bool> Tray{true};           // read by the minimise watcher
  std::atomic<bool> Remember{true};       // kept in the file; nothing consults it
  std::atomic<bool> ConfirmClean{true};
  std::atomic<bool> RecentGuard{true};    // read by every walk
  std::atomic<bool> AutoPurge{true};      // read by the start-up purge task
  std::atomic<bool> AutoMigrated{false};
  // The age in days past which the old-file categories take a file; read
  // by their walks (engine/old_files.h).
  std::atomic<int> OldFileDays{30};
  // Folders ("folder") and file types in folders ("folder|pattern") that no
  // scan or clean touches, as the user gave them. UI thread only: the walks
  // follow the list installed with installExclusions (process_settings.h).
  std::vector<std::wstring> Exclusions;
  // The settings file as this process last read or wrote it (settingsJson's
  // text): a save compares the record with it to learn what this process
  // changed, and changes only that in the file as it is by then. Empty for
  // a record that was never loaded: all of it counts as changed.
  std::string Baseline;
};

// A new record from the settings file; the defaults when the file is
// missing, unreadable or corrupt. Never fails.
std::unique_ptr<Settings> loadSettings();

// Writes what this process changed in the record since it was loaded or
// last saved into the file as it is now, and takes into the record what
// other processes changed meanwhile. The console and the window save while
// both run: each save reads, merges and writes under a lock shared by
// every process of the session, so neither undoes the other's change. A
// list (the exclusions) merges by item: what this process added or removed
// is added or removed, the rest is the file's. Errors are ignored.
void saveSettings(Settings& settings);

// Takes into the record what other processes changed in the file since
// this one last read or wrote it, keeping this process's own unsaved
// changes. True when the record changed.
bool refreshSettings(Settings& settings);

// The settings file's exact bytes (no newline after the last brace).
std::string settingsJson(const Settings& settings);

}  // namespace ravel
