#pragma once
// The process-wide settings record. Start-up loads it once and installs it
// here; from then on the recent-files guard of every walk follows its
// RecentGuard flag.
#include "settings/settings.h"

namespace ravel {

// The installed record, or null while none is loaded. The record is owned
// by whoever installed it and must outlive every reader.
Settings* processSettings();
// Installs the record (null uninstalls it) and plugs its RecentGuard flag,
// its OldFileDays and its exclusions into the walks.
void installProcessSettings(Settings* settings);
// Makes the walks follow the record's exclusions as they are now: after a
// change to the list.
void installExclusions(const Settings& settings);

}  // namespace ravel
