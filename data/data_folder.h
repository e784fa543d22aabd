#pragma once
// The per-user data folder and the paths inside it. These only compute
// paths; they never touch the disk.
#include <cstdint>
#include <string>
#include <string_view>

namespace ravel {

// %LOCALAPPDATA%\Ravelmoss, else the system's own Local AppData folder's
// (a process without LOCALAPPDATA or USERPROFILE must never fall back to a
// path relative to the working folder); folded, not resolved. Empty when
// neither is known.
std::wstring dataDir();
std::wstring batchesDir();    // dataDir\batches
std::wstring stagingRoot();   // dataDir\staging
std::wstring historyPath();   // dataDir\history.json
std::wstring settingsPath();  // dataDir\settings.json
std::wstring manifestPath(std::wstring_view id);        // batchesDir\<id>.json
std::wstring batchStagingDir(std::wstring_view id);     // stagingRoot\<id>
std::wstring stagedPathFor(std::wstring_view id, int64_t index);  // stagingRoot\<id>\00000042

}  // namespace ravel
