#pragma once
// What a space map's actions may take. The program runs elevated, and a
// map shows the whole drive: a selection may hold the Windows folder or
// another user's files. Each action names the places it refuses and why,
// in the program's words, before anything is touched.
//   - "移入暂存区（7 天内可恢复）": only inside the current user's profile
//     and outside the program's data folder (the one profile bound).
//   - "彻底删除": never the Windows folder, Program Files, ProgramData,
//     the data folder, another user's profile, or a drive root, nor
//     anything that holds one of them.
//   - "移到回收站" goes through the shell (fs/recycle_move.h), which
//     applies its own rules.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"
#include "win/error.h"

namespace ravel {

// Why the path may not be staged, naming it; empty when it may.
std::wstring stageRefusal(std::wstring_view path);

// Why the path may not be deleted for good, naming it; empty when it may.
std::wstring deleteRefusal(std::wstring_view path);

// A path the user chose, as a location to walk: a folder as a tree whose
// own folders go as `folders` says, a file as itself; the recent-files
// guard, which protects what categories find, does not apply.
scanUnit chosenUnit(const std::wstring& path, FolderCleanup folders);

struct SpaceActionResult {
  int64_t files = 0;   // files moved or deleted
  int64_t bytes = 0;   // their sizes
  int64_t failed = 0;  // files (or folders) that stayed
  std::wstring error;  // the first failure, in words; empty when none
  // The paths given that are gone now, whole: what the map drops.
  std::vector<std::wstring> gone;
};

// Deletes files and folders for good, each only when deleteRefusal allows
// it; a folder's files are reached one folder at a time through the
// link-safe layer, and links inside are removed as links, never followed.
// Stops between files once `cancel` is set.
SpaceActionResult deleteForGood(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel = nullptr,
                                const std::function<void(int64_t filesDone)>& progress = {});

}  // namespace ravel
