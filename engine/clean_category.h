#pragma once
// Cleaning one category: walk its locations afresh with the scan's rules,
// then stage (move into the batch) or delete each file found, counting
// failures instead of stopping at them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anchored_file.h"
#include "engine/category.h"
#include "engine/file_list.h"
#include "staging/manifest.h"
#include "win/error.h"

namespace ravel {

struct catResult {
  std::wstring Name;
  int64_t Freed = 0;    // bytes moved or deleted (sizes as the walk saw them)
  int64_t Skipped = 0;  // files whose move or deletion failed
  int64_t Files = 0;    // files moved or deleted
  bool Staged = false;  // the category stages rather than deletes
  std::wstring Err;     // the first failure, shortened by errText; empty when none
};

using ProgressFn = std::function<void(int64_t filesDone)>;

// The files a clean of the category would take now, in walk order, with
// the locations they were found in and the folders the walks met.
struct Collection {
  std::vector<AnchorFolder> anchors;
  FileList files;
  std::vector<std::wstring> folders;
};

// How a clean run steers one category's clean.
struct CleanControl {
  // Checked between files: once set, the category stops at the next file
  // and returns what it has done.
  const std::atomic<bool>* cancel = nullptr;
  // Called before a group of files is staged, with the entries they will
  // have once moved; none of them moves unless it returns no error (the
  // error then counts for each). The run records them in its journal
  // there, so a file is never moved before it is written down.
  std::function<MaybeError(const std::vector<batchEntry>& planned)> beforeMoves;
  // Called once the walk is complete, before the first file is touched:
  // a seam for tests that stand in for a disk changed after the walk.
  std::function<void(Collection&)> afterWalk;
};

Collection collectFiles(const Category& category);

catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress = {},
                        const CleanControl& control = {});

// Removes each folder that is empty, longest path first; failures are
// silent (a folder still holding anything stays).
void removeEmptyDirs(std::vector<std::wstring> folders);

// Empties the recycle bins of all drives through the shell, without
// confirmation, progress window or sound.
MaybeError emptyRecycleBin();

// The short reason of an error: the text after its last ": " when that
// part is at most 48 bytes (UTF-8), else the whole message.
std::wstring errText(const Error& error);

}  // namespace ravel
