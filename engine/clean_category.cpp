#include "engine/clean_category.h"

#include <algorithm>

#include "common/make_dirs.h"
#include "engine/resolvers.h"
#include "engine/walk.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "staging/staging_ops.h"
#include "win/handle_rename.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {

namespace {

// The folder a location's entries are checked against: the location itself,
// or for a single-file location the folder that holds it.
std::wstring anchorOf(const scanUnit& unit) {
  return unit.kind == unitFile ? parentPath(unit.path) : unit.path;
}

void collectUnit(Collection& c, const std::wstring& anchorPath, const scanUnit& unit) {
  uint32_t anchor = static_cast<uint32_t>(c.anchors.size());
  c.anchors.emplace_back(anchorPath);
  walkUnit(unit, [&](std::wstring_view path, int64_t size, FileTime modTime) { c.files.add(path, size, modTime, anchor); },
           &c.folders);
}

MaybeError deleteWalkedFile(const AnchorFolder& anchor, const std::wstring& path) {
  UniqueFile file;
  if (MaybeError e = anchor.open(path, FILE_WRITE_ATTRIBUTES, file)) return e;
  return deleteByHandle(file.get(), path);
}

// The batch's staging folder, made once per category and checked to be a
// real folder inside the data folder: a junction planted there would send
// the moved files, with this program's rights, wherever it points.
MaybeError prepareStagingFolder(const std::wstring& folder) {
  if (MaybeError e = makeDirs(folder)) return e;
  if (!openInDataDir(folder, FILE_READ_ATTRIBUTES, true))
    return Error{L"mkdir " + folder + L": not a real folder inside the data folder", ERROR_CANT_ACCESS_FILE};
  return std::nullopt;
}

MaybeError stageWalkedFile(const AnchorFolder& anchor, const std::wstring& path, const std::wstring& staged) {
  if (!isWellFormedUtf16(path))
    return Error{L"stage " + path + L": the name cannot be recorded faithfully", ERROR_INVALID_NAME};
  UniqueFile file;
  if (MaybeError e = anchor.open(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, file)) return e;
  MaybeError renamed = renameByHandle(file.get(), path, staged, /*replaceExisting=*/false);
  if (!renamed) return std::nullopt;
  if (renamed->code != ERROR_NOT_SAME_DEVICE) return renamed;
  // Another volume: a verified copy, then the original goes. If it cannot
  // go, the copy stays under its number, which no later file takes; the
  // next recovery lists it (the original is in place as well).
  if (MaybeError e = copyVerified(file.get(), path, staged, /*replace=*/false)) return e;
  return deleteByHandle(file.get(), path);
}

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

// Files are staged in groups: the group's entries are written down
// (CleanControl::beforeMoves) and flushed once, then its files move. Each
// planned file keeps its number whether or not it moves, so a number is
// never used twice and no move ever replaces a file.
constexpr size_t kStageGroup = 256;

void cleanOrdinary(Category& category, batchManifest& batch, const ProgressFn& progress, const CleanControl& control,
                   catResult& result) {
  Collection c = collectFiles(category);
  if (control.afterWalk) control.afterWalk(c);
  Accounting account(result);
  const size_t n = c.files.size();
  MaybeError stagingFolder;
  if (category.Stage && n > 0) stagingFolder = prepareStagingFolder(batchStagingDir(batch.ID));
  std::vector<batchEntry> group;
  size_t groupAt = 0;
  MaybeError groupError;
  std::wstring path;
  for (size_t i = 0; i < n && !cancelled(control); ++i) {
    c.files.fullPath(i, path);
    const AnchorFolder& anchor = c.anchors[c.files.anchor(i)];
    MaybeError error;
    if (category.Stage) {
      if (groupAt == group.size()) {
        group.clear();
        groupAt = 0;
        std::wstring next;
        for (size_t j = i; j < n && group.size() < kStageGroup; ++j) {
          c.files.fullPath(j, next);
          group.push_back(batchEntry{next, stagedPathFor(batch.ID, batch.NextNumber++), c.files.fileSize(j)});
        }
        groupError = stagingFolder ? stagingFolder
                     : control.beforeMoves ? control.beforeMoves(group)
                                           : std::nullopt;
      }
      batchEntry& planned = group[groupAt++];
      error = groupError ? groupError : stageWalkedFile(anchor, path, planned.Staged);
      if (!error) batch.Entries.push_back(std::move(planned));
    } else {
      error = deleteWalkedFile(anchor, path);
    }
    if (error) account.failed(*error);
    else account.done(c.files.fileSize(i));
    if (progress && (i % 25 == 0 || i == n - 1)) progress(static_cast<int64_t>(i + 1));
  }
  removeEmptyDirs(std::move(c.folders));
}

void cleanRecycleBins(const ProgressFn& progress, const CleanControl& control, catResult& result) {
  Accounting account(result);
  int64_t handled = 0;
  for (const std::wstring& bin : recycleBinDirs()) {
    if (cancelled(control)) break;
    Collection c;
    collectUnit(c, bin, scanUnit{bin, unitTree, {}, true});
    if (control.afterWalk) control.afterWalk(c);
    std::wstring path;
    for (size_t i = 0; i < c.files.size() && !cancelled(control); ++i) {
      c.files.fullPath(i, path);
      if (MaybeError e = deleteWalkedFile(c.anchors[c.files.anchor(i)], path)) account.failed(*e);
      else account.done(c.files.fileSize(i));
      ++handled;
      if (progress && handled % 25 == 0) progress(handled);
    }
    removeEmptyDirs(std::move(c.folders));
  }
  emptyRecycleBin();  // what the shell reports does not change the result
  if (progress) progress(handled);
}

}  // namespace

Collection collectFiles(const Category& category) {
  Collection c;
  if (category.isRecycle()) {
    for (const std::wstring& bin : recycleBinDirs()) collectUnit(c, bin, scanUnit{bin, unitTree, {}, true});
    return c;
  }
  for (const scanUnit& unit : category.buildUnits()) collectUnit(c, anchorOf(unit), unit);
  return c;
}

catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress,
                        const CleanControl& control) {
  if (category.prepareClean) category.prepareClean();
  catResult result;
  result.Name = category.Name;
  result.Staged = category.Stage;
  if (category.isRecycle()) cleanRecycleBins(progress, control, result);
  else cleanOrdinary(category, batch, progress, control, result);
  if (category.finishClean) category.finishClean();
  return result;
}

void removeEmptyDirs(std::vector<std::wstring> folders) {
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  for (const std::wstring& folder : folders) ::RemoveDirectoryW(osPath(folder).c_str());
}

}  // namespace ravel
