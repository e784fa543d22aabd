#pragma once
// Where the categories' locations are on this machine. Every resolver reads
// the system, the environment (for the user's own places) and the file system at the moment it is called; only the
// current user's SID is cached. A root that is unset, empty or not an
// absolute path yields no location, so nothing ever resolves relative to
// the working folder.
#include <string>
#include <vector>

#include "engine/category.h"

namespace ravel {

// The system-wide places, as the system says: never from the environment,
// which the user sets and the elevated program must not follow. Each is
// empty when the system cannot say, and then names no location.
// The Windows folder.
std::wstring windowsDir();
// The drive that holds the Windows folder, such as "C:".
std::wstring systemDrive();
// The ProgramData folder.
std::wstring programDataDir();

// S-1-5-... of the user the process runs as; empty when it cannot be had
// (a failed lookup is retried at the next call).
std::wstring currentUserSID();

// "X:\$Recycle.Bin" for every drive letter that has that folder, A to Z.
std::vector<std::wstring> recycleRoots();
// One folder per root: the current user's folder in it when it exists,
// else the root whole.
std::vector<std::wstring> recycleBinDirs();

// The Cache and "Code Cache" folders of each browser profile.
std::vector<scanUnit> browserCacheUnits(const std::wstring& userDataDir);
// Go, Go module download, npm and pip caches at their default places.
std::vector<scanUnit> devCacheUnits();
// One FileStorage\Cache folder per chat-client account folder.
std::vector<scanUnit> wechatUnits();

}  // namespace ravel
