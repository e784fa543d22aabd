#include "engine/clean_category.h"

#include <memory>
#include <unordered_set>

#include "common/path_text.h"
#include "engine/location_roots.h"
#include "engine/resolvers.h"
#include "engine/walk.h"
#include "fs/folder_chain.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {

namespace {

// The folder a location's entries are reached from: the location itself,
// or for a single-file location the folder that holds it.
// A location that removes itself when emptied is reached from its parent,
// which holds it.
std::wstring anchorOf(const scanUnit& unit) {
  return unit.kind == unitFile || unit.folders == FolderCleanup::emptiedAndSelf ? parentPath(unit.path) : unit.path;
}

void collectUnit(Collection& c, const std::wstring& anchorPath, const scanUnit& unit, const WalkControl& walk) {
  uint32_t anchor = static_cast<uint32_t>(c.anchors.size());
  c.anchors.emplace_back(anchorPath);
  std::vector<std::wstring> own;
  if (unit.folders == FolderCleanup::emptiedAndSelf) own.push_back(unit.path);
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

// One location of a clean: its folder, opened and checked once and held
// for as long as the location's files are cleaned, and the chain of held
// folders below it.
class HeldLocation {
 public:
  explicit HeldLocation(const std::wstring& anchor) : anchor_(anchor) { opened_ = HeldFolder::open(anchor, root_); }

  // Opens the file at `path` (below the location) with `access`, reaching
  // its folder through held folders only.
  [[nodiscard]] MaybeError openFile(const std::wstring& path, DWORD access, UniqueFile& out) {
    const HeldFolder* folder = nullptr;
    std::wstring_view name;
    if (MaybeError e = reachFolderOf(path, folder, name)) return e;
    return folder->openEntry(name, access, out);
  }

  // Deletes the file at `path` (below the location) as itself.
  [[nodiscard]] MaybeError removeFile(const std::wstring& path) {
    const HeldFolder* folder = nullptr;
    std::wstring_view name;
    if (MaybeError e = reachFolderOf(path, folder, name)) return e;
    return folder->removeEntry(name);
  }

  // Removes the folder at `path` (below the location) when it is empty.
  void removeIfEmpty(const std::wstring& path) {
    const HeldFolder* folder = nullptr;
    std::wstring_view name;
    if (reachFolderOf(path, folder, name)) return;
    (void)folder->removeEmptyChild(name);  // a folder still holding anything stays
  }

  bool holds(std::wstring_view path) const { return relativeBelow(path, anchor_).has_value(); }

 private:
  // The held folder that holds `path` (below the location), and the
  // entry's name in it.
  [[nodiscard]] MaybeError reachFolderOf(std::wstring_view path, const HeldFolder*& folder, std::wstring_view& name) {
    if (opened_) return opened_;
    const std::optional<std::wstring_view> below = relativeBelow(path, anchor_);
    if (!below) return fileError(L"open", path, ERROR_INVALID_PARAMETER);
    const size_t slash = below->find_last_of(L'\\');
    name = slash == std::wstring_view::npos ? *below : below->substr(slash + 1);
    return chain_.reach(slash == std::wstring_view::npos ? std::wstring_view() : below->substr(0, slash),
                        /*create=*/false, folder);
  }

  std::wstring anchor_;
  HeldFolder root_;
  MaybeError opened_;
  FolderChain chain_{root_};
};

MaybeError stageFile(HeldLocation& location, StagingArea& staging, const std::wstring& path, int64_t size) {
  if (!isWellFormedUtf16(path))
    return programError(L"stage", path, ErrorKind::nameNotRecordable, ERROR_INVALID_NAME);
  UniqueFile file;
  if (MaybeError e = location.openFile(path, GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, file)) return e;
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
                                   : stageFile(location, *staging, path, c.files.fileSize(i));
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
  Collection c = collectFiles(category, WalkControl{control.cancel});
  if (control.afterWalk) control.afterWalk(c);
  Accounting account(result);
  int64_t handled = 0;
  if (category.Stage && !staging) {
    for (size_t i = 0; i < c.files.size(); ++i) account.failed(programError(L"stage", L"", ErrorKind::noStagingArea, ERROR_NOT_READY));
    return;
  }
  cleanCollection(c, category.Stage ? staging : nullptr, progress, control, account, handled);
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
  (void)emptyRecycleBin();  // what the shell reports does not change the result
  if (progress) progress(handled);
}

}  // namespace

std::vector<scanUnit> unitsToClean(const Category& category) {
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
  if (category.isRecycle()) cleanRecycleBins(progress, control, result);
  else cleanOrdinary(category, staging, progress, control, result);
  if (category.finishClean) category.finishClean();
  return result;
}

}  // namespace ravel
