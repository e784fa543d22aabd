#pragma once
// The recent-files guard: files modified within the last 24 hours are
// passed over by scans and cleans. It follows the RecentGuard flag of the
// process-wide settings record once one is loaded; until then it holds
// nothing back. Installing the settings plugs the flag in here.
#include <atomic>

#include "common/file_time.h"

namespace ravel {

// The flag to follow, or null while no settings record is loaded. The flag
// must outlive every walk.
void useRecentGuardFlag(const std::atomic<bool>* flag);

// True when a file of a non-exempt unit with this modification time is to
// be passed over now: a flag is plugged in and on, and the file was
// modified less than 24 hours ago or lies in the future.
bool heldBackAsRecent(bool exempt, FileTime modTime);

}  // namespace ravel
