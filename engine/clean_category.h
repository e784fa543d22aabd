#pragma once
// Cleaning one category: walk its locations afresh with the scan's rules,
// then stage (move into the batch) or delete each file found, counting
// failures instead of stopping at them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/category.h"
#include "engine/err_text.h"
#include "engine/file_list.h"
#include "engine/staging_area.h"
#include "engine/walk.h"
#include "win/error.h"

namespace ravel {

struct catResult {
  std::wstring Name;
  int64_t Freed = 0;    // bytes moved or deleted (sizes as the walk saw them)
  int64_t Skipped = 0;  // files whose move or deletion failed
  int64_t Files = 0;    // files moved or deleted
  bool Staged = false;  // the category stages rather than deletes
  std::wstring Err;     // the first failure, shortened by errText; empty when none
  std::string ID;       // the category's id ("usertemp", "winapp2:...")
};

using ProgressFn = std::function<void(int64_t filesDone)>;

// The files a clean of the category would take now, in walk order, with
// the locations they were found in (the folder each location's entries are
// reached from: the location, or the folder holding a single-file one) and
// the folders the walks met, parents first.
struct Collection {
  std::vector<std::wstring> anchors;
  FileList files;
  std::vector<std::wstring> folders;
  // Folders removed only when this clean emptied them (FolderCleanup::
  // emptiedAndSelf): one of their files went and nothing is left.
  std::vector<std::wstring> onlyIfEmptied;
};

// How a clean run steers one category's clean.
struct CleanControl {
  // Checked between files: once set, the category stops at the next file
  // and returns what it has done.
  const std::atomic<bool>* cancel = nullptr;
  // Called after each file staged (tests act there between two moves).
  std::function<void()> staged;
  // Called once the walk is complete, before the first file is touched:
  // a seam for tests that stand in for a disk changed after the walk.
  std::function<void(Collection&)> afterWalk;
};

// The locations a clean of the category walks now: its resolved units, or
// for the recycle bins one tree per bin, which the recent-files guard
// does not hold back.
std::vector<scanUnit> unitsToClean(const Category& category);

// Walks every location; a cancelled walk collects what it had reached.
Collection collectFiles(const Category& category, const WalkControl& walk = {});

// Cleans the category: each file found is staged into `staging` (for a
// staged category) or deleted. Every file is opened relative to its folder,
// which is reached from the location one element at a time and held while
// in use, so nothing is reached through a link. Folders the walk met are
// removed afterwards when empty.
catResult cleanCategory(Category& category, StagingArea* staging, const ProgressFn& progress = {},
                        const CleanControl& control = {});

// Empties the recycle bins of all drives through the shell, without
// confirmation, progress window or sound.
[[nodiscard]] MaybeError emptyRecycleBin();

}  // namespace ravel
