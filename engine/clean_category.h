#pragma once
// Cleaning one category: walk its locations afresh with the scan's rules,
// then stage (move into the batch) or delete each file found, counting
// failures instead of stopping at them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/category.h"
#include "engine/err_text.h"
#include "engine/file_list.h"
#include "engine/staging_area.h"
#include "engine/walk.h"
#include "win/error.h"

namespace ravel {

// What a category cleaned by Windows' own handler (outside_cleaner.h)
// reports besides its freed bytes; -1 where a figure is unknown.
struct HandlerFigures {
  int64_t ReportedBefore = -1;  // the bytes the handler said it could free, before its purge
  int64_t ReportedAfter = -1;   // and afterwards
  int64_t FreeBefore = -1;      // the drive's free space before and after the purge
  int64_t FreeAfter = -1;
};

struct catResult {
  std::wstring Name;
  int64_t Freed = 0;    // bytes moved or deleted (sizes as the walk saw them)
  int64_t Skipped = 0;  // files whose move or deletion failed
  int64_t Files = 0;    // files moved or deleted
  bool Staged = false;  // the category stages rather than deletes
  std::wstring Err;     // the first failure, shortened by errText; empty when none
  std::wstring Note;    // what the clean left alone on purpose, for the report; empty when nothing
  // Set for a category a Windows handler cleaned; its Err then says why
  // the handler did not finish, and Files stays 0.
  std::optional<HandlerFigures> Handler;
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
  // A file is staged only while its size and last write are still those
  // the list holds (the files of a category that chooses them by content).
  bool unchangedOnly = false;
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

// For a category that chooses its files (Category::choose): the files it
// takes of those collected, with the same locations, marked to be staged
// only while unchanged; with `kept`, the path of the copy that stays for
// each. Any other category's collection comes back as it was.
Collection chooseFiles(const Category& category, Collection all, const WalkControl& walk = {},
                       std::vector<std::wstring>* kept = nullptr);

// Cleans the category: each file found is staged into `staging` (for a
// staged category) or deleted. Every file is opened relative to its folder,
// which is reached from the location one element at a time and held while
// in use, so nothing is reached through a link. Folders the walk met are
// removed afterwards when empty.
catResult cleanCategory(Category& category, StagingArea* staging, const ProgressFn& progress = {},
                        const CleanControl& control = {});

// Empties the recycle bins through the shell, without confirmation,
// progress window or sound: of all drives when `driveRoot` is empty, else
// of that drive only ("D:\\").
[[nodiscard]] MaybeError emptyRecycleBin(const std::wstring& driveRoot = {});

// A seam for tests: emptyRecycleBin asks `emptier` instead of the shell
// while one is installed (null removes it), so that a test sees which bins
// the shell would be told to empty; Wine's shell leaves the drives' own
// bin folders alone. It must outlive every call.
using RecycleBinEmptier = std::function<MaybeError(const std::wstring& driveRoot)>;
void setRecycleBinEmptier(const RecycleBinEmptier* emptier);

}  // namespace ravel
