#include "engine/clean_category.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "common/path_text.h"
#include "engine/exclusions.h"
#include "engine/held_location.h"
#include "engine/location_roots.h"
#include "engine/outside_cleaner.h"
#include "engine/resolvers.h"
#include "engine/recycle_records.h"
#include "engine/walk.h"
#include "fs/canonical_path.h"
#include "fs/file_stamp.h"
#include "fs/folder_chain.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {

namespace {

// The folder a location's entries are reached from: the location itself,
// or for a single-file location the folder that holds it.
// A location that removes itself when emptied is reached from its parent,
// which holds it.
bool removesSelf(const scanUnit& unit) {
  return unit.folders == FolderCleanup::emptiedAndSelf || unit.folders == FolderCleanup::everyAndSelf;
}

std::wstring anchorOf(const scanUnit& unit) {
  return unit.kind == unitFile || removesSelf(unit) ? parentPath(unit.path) : unit.path;
}

void collectUnit(Collection& c, const std::wstring& anchorPath, const scanUnit& unit, const WalkControl& walk) {
  uint32_t anchor = static_cast<uint32_t>(c.anchors.size());
  c.anchors.emplace_back(anchorPath);
  std::vector<std::wstring> own;
  if (removesSelf(unit)) own.push_back(unit.path);
  walkUnit(unit, [&](std::wstring_view path, int64_t size, FileTime modTime) { c.files.add(path, size, modTime, anchor); },
           unit.folders == FolderCleanup::none ? nullptr : &own, walk);
  if (unit.folders == FolderCleanup::emptiedAndSelf) c.onlyIfEmptied.insert(c.onlyIfEmptied.end(), own.begin(), own.end());
  c.folders.insert(c.folders.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
}

// The folders of `onlyIfEmptied` that held a file this clean took: each
// handled file's folder and the folders above it, as far as they are in
// that list.
class EmptiedFolders {
 public:
  explicit EmptiedFolders(const std::vector<std::wstring>& onlyIfEmptied)
      : restricted_(onlyIfEmptied.begin(), onlyIfEmptied.end()) {}
  void took(std::wstring_view path) {
    if (restricted_.empty()) return;
    for (size_t slash = path.find_last_of(L'\\'); slash != std::wstring_view::npos;
         slash = path.find_last_of(L'\\', slash - 1)) {
      std::wstring folder(path.substr(0, slash));
      if (!restricted_.count(folder) || !emptied_.insert(std::move(folder)).second) break;
      if (slash == 0) break;
    }
  }
  bool mayRemove(const std::wstring& folder) const { return !restricted_.count(folder) || emptied_.count(folder); }

 private:
  std::unordered_set<std::wstring> restricted_;
  std::unordered_set<std::wstring> emptied_;
};

class Accounting {
 public:
  explicit Accounting(catResult& result) : result_(result) {}
  void done(int64_t size) {
    result_.Freed += size;
    result_.Files += 1;
  }
  void failed(const Error& e) {
    result_.Skipped += 1;
    if (result_.Err.empty()) result_.Err = errText(e);
  }

 private:
  catResult& result_;
};

bool cancelled(const CleanControl& control) {
  return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

// A file to stage as the list holds it; `unchangedOnly` asks that its
// size and last write still be those.
MaybeError stageFile(HeldLocation& location, StagingArea& staging, const std::wstring& path, int64_t size,
                     FileTime modTime, bool unchangedOnly) {
  if (!isWellFormedUtf16(path))
    return programError(L"stage", path, ErrorKind::nameNotRecordable, ERROR_INVALID_NAME);
  UniqueFile file;
  if (MaybeError e = location.openFile(path, GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, file)) return e;
  if (unchangedOnly) {
    FileStamp now;
    if (MaybeError e = stampOf(file.get(), path, now)) return e;
    if (now.size != size || now.lastWrite != modTime)
      return programError(L"stage", path, ErrorKind::changedSinceScan, ERROR_INVALID_DATA);
  }
  return staging.stage(file.get(), path, size);
}


// Files are announced to the staging area in groups of this many, so that
// one that records ahead of its moves flushes its record once per group.
constexpr size_t kStageGroup = 256;

// Stages or deletes every collected file, then removes the folders the
// walks met that are empty now, deepest first. Progress goes out at the
// first file of every 25 and at the last; with `acrossWalks` (several walks
// counted as one) at every 25th file, the caller reporting the end.
void cleanCollection(Collection& c, StagingArea* staging, const ProgressFn& progress, const CleanControl& control,
                     Accounting& account, int64_t& handled, bool acrossWalks = false) {
  std::vector<std::unique_ptr<HeldLocation>> locations(c.anchors.size());
  auto locationOf = [&](uint32_t anchor) -> HeldLocation& {
    if (!locations[anchor]) locations[anchor] = std::make_unique<HeldLocation>(c.anchors[anchor]);
    return *locations[anchor];
  };
  const size_t n = c.files.size();
  std::wstring path;
  size_t planned = 0;  // files announced to the staging area so far
  MaybeError planError;
  EmptiedFolders emptied(c.onlyIfEmptied);
  for (size_t i = 0; i < n && !cancelled(control); ++i) {
    if (staging && i == planned) {
      std::vector<PlannedStage> next;
      for (std::wstring p; planned < n && next.size() < kStageGroup; ++planned) {
        c.files.fullPath(planned, p);
        next.push_back(PlannedStage{p, c.files.fileSize(planned)});
      }
      planError = staging->prepare(next);
    }
    c.files.fullPath(i, path);
    HeldLocation& location = locationOf(c.files.anchor(i));
    MaybeError error = !staging     ? location.removeFile(path)
                       : planError ? planError
                                   : stageFile(location, *staging, path, c.files.fileSize(i), c.files.modTime(i),
                                               c.unchangedOnly);
    if (error) {
      account.failed(*error);
    } else {
      account.done(c.files.fileSize(i));
      emptied.took(path);
      if (staging && control.staged) control.staged();
    }
    ++handled;
    const bool due = acrossWalks ? handled % 25 == 0 : (i % 25 == 0 || i == n - 1);
    if (progress && due) progress(handled);
  }
  // Parents come before their children in the walk's list, so the reverse
  // order empties each folder's subfolders before the folder itself.
  for (auto it = c.folders.rbegin(); it != c.folders.rend(); ++it) {
    if (!emptied.mayRemove(*it)) continue;
    for (uint32_t a = 0; a < c.anchors.size(); ++a) {
      if (!locationOf(a).holds(*it)) continue;
      locationOf(a).removeIfEmpty(*it);
      break;
    }
  }
}

void cleanOrdinary(Category& category, StagingArea* staging, const ProgressFn& progress, const CleanControl& control,
                   catResult& result) {
  const WalkControl walk{control.cancel};
  Collection c = chooseFiles(category, collectFiles(category, walk), walk);
  if (control.afterWalk) control.afterWalk(c);
  Accounting account(result);
  int64_t handled = 0;
  if (category.Stage && !staging) {
    for (size_t i = 0; i < c.files.size(); ++i) account.failed(programError(L"stage", L"", ErrorKind::noStagingArea, ERROR_NOT_READY));
    return;
  }
  cleanCollection(c, category.Stage ? staging : nullptr, progress, control, account, handled);
}

// The shell empties every bin of a drive whatever the user excluded, so a
// drive whose bin an exclusion reaches is left to the walk above, which
// kept what the exclusion names, and the report says so. What the shell
// reports does not change the result.
void emptyUnexcludedBins(catResult& result) {
  const std::shared_ptr<const ExclusionList> exclusions = activeExclusions();
  std::vector<std::wstring> reached;
  for (const std::wstring& root : recycleRoots()) {
    const std::wstring canonical = canonicalPath(root);
    if (exclusions && exclusions->reaches(canonical.empty() ? root : canonical)) reached.push_back(root);
  }
  if (reached.empty()) {
    (void)emptyRecycleBin();
    return;
  }
  for (const std::wstring& root : recycleRoots()) {
    if (std::find(reached.begin(), reached.end(), root) == reached.end()) (void)emptyRecycleBin(root.substr(0, 3));
  }
  result.Note = L"含排除位置的回收站未整个清空：";
  for (size_t i = 0; i < reached.size(); ++i) result.Note += (i ? L"、" : L"") + reached[i].substr(0, 2);
}

void cleanRecycleBins(const ProgressFn& progress, const CleanControl& control, catResult& result) {
  Accounting account(result);
  int64_t handled = 0;
  for (const std::wstring& bin : recycleBinDirs()) {
    if (cancelled(control)) break;
    Collection c;
    collectUnit(c, bin, scanUnit{bin, unitTree, {}, true}, WalkControl{control.cancel});
    if (control.afterWalk) control.afterWalk(c);
    cleanCollection(c, nullptr, progress, control, account, handled, /*acrossWalks=*/true);
  }
  emptyUnexcludedBins(result);
  if (progress) progress(handled);
}

// The old items of each bin: the files of each "$R" item first, then the
// folders they leave empty, then its "$I" record once the item is gone, so
// that no item outlives its record.
void cleanOldRecycleItems(const Category& category, const ProgressFn& progress, const CleanControl& control,
                          catResult& result) {
  Accounting account(result);
  int64_t handled = 0;
  for (const scanUnit& unit : unitsToClean(category)) {
    if (cancelled(control)) break;
    Collection all;
    collectUnit(all, unit.path, unit, WalkControl{control.cancel});
    if (control.afterWalk) control.afterWalk(all);
    Collection items, records;
    items.anchors = records.anchors = all.anchors;
    std::wstring path;
    for (size_t i = 0; i < all.files.size(); ++i) {
      all.files.fullPath(i, path);
      Collection& into = isRecycleRecordIn(path, unit.path) ? records : items;
      into.files.add(path, all.files.fileSize(i), all.files.modTime(i), all.files.anchor(i));
    }
    // Only folders inside an old item go, and they only when emptied.
    for (const std::wstring& folder : all.folders)
      if (unit.keep && unit.keep(folder)) items.folders.push_back(folder);
    cleanCollection(items, nullptr, progress, control, account, handled, /*acrossWalks=*/true);
    HeldLocation bin(unit.path);
    for (size_t i = 0; i < records.files.size() && !cancelled(control); ++i) {
      records.files.fullPath(i, path);
      if (probePath(recycleItemOf(path)) != PathKind::nothing) continue;  // the item stays, and so does its record
      if (MaybeError e = bin.removeFile(path)) account.failed(*e);
      else account.done(records.files.fileSize(i));
      ++handled;
    }
  }
  if (progress) progress(handled);
}

}  // namespace

Collection chooseFiles(const Category& category, Collection all, const WalkControl& walk, std::vector<std::wstring>* kept) {
  if (!category.choose) return all;
  const FileChoice choice = category.choose(all, walk);
  Collection chosen;
  chosen.anchors = all.anchors;
  chosen.unchangedOnly = true;
  std::wstring path;
  for (size_t k = 0; k < choice.taken.size(); ++k) {
    const size_t i = choice.taken[k];
    all.files.fullPath(i, path);
    chosen.files.add(path, all.files.fileSize(i), all.files.modTime(i), all.files.anchor(i));
    if (kept) {
      all.files.fullPath(choice.keptFor[k], path);
      kept->push_back(path);
    }
  }
  return chosen;
}

std::vector<scanUnit> unitsToClean(const Category& category) {
  if (category.outside) return {};
  if (!category.isRecycle()) return resolvedUnits(category);
  std::vector<scanUnit> bins;
  for (const std::wstring& bin : recycleBinDirs()) bins.push_back(scanUnit{bin, unitTree, {}, true});
  return bins;
}

Collection collectFiles(const Category& category, const WalkControl& walk) {
  Collection c;
  for (const scanUnit& unit : unitsToClean(category)) collectUnit(c, anchorOf(unit), unit, walk);
  return c;
}

catResult cleanCategory(Category& category, StagingArea* staging, const ProgressFn& progress,
                        const CleanControl& control) {
  if (category.prepareClean) category.prepareClean();
  catResult result;
  result.ID = category.ID;
  result.Name = category.Name;
  result.Staged = category.Stage;
  if (category.outside) category.outside->clean(category, progress, control.cancel, result);
  else if (category.isRecycle()) cleanRecycleBins(progress, control, result);
  else if (category.isOldRecycle()) cleanOldRecycleItems(category, progress, control, result);
  else cleanOrdinary(category, staging, progress, control, result);
  if (category.finishClean) category.finishClean();
  return result;
}

}  // namespace ravel
