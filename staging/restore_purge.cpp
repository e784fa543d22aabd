#include <optional>
#include <vector>

#include "common/checked_sum.h"
#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "engine/location_roots.h"
#include "engine/resolvers.h"
#include "fs/canonical_path.h"
#include "fs/file_ops.h"
#include "fs/folder_chain.h"
#include "staging/batch_paths.h"
#include "staging/history.h"
#include "staging/staging_ops.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr int64_t kNanosPerDay = 86'400LL * 1'000'000'000;

// The places a restore may write to: the locations of every staged
// category, as a clean would walk them now (canonical, bounded; a location
// the user moved behind a link stands for where it leads), and the data
// folder's own "recovered" folder, where files a recovery found with no
// record of their place go back. The data folder may be reached through a
// junction, so the folder above it is made canonical; its own name and
// "recovered" stay as written, so that a link at either is refused.
std::vector<scanUnit> restorableLocations() {
  std::vector<scanUnit> units;
  for (const auto& category : buildCategories()) {
    if (!category->Stage) continue;
    for (scanUnit& unit : restorableUnits(*category)) units.push_back(std::move(unit));
  }
  if (const std::wstring data = dataDir(); !data.empty()) {
    if (const std::wstring above = canonicalPath(parentPath(data)); !above.empty())
      units.push_back(scanUnit{joinPath(joinPath(above, leafName(data)), L"recovered"), unitTree});
  }
  return units;
}

// A restore killed after moving a file but before saving the manifest
// leaves an entry whose staged file is gone and whose original place holds
// a file of its size: that entry is done.
bool restoredEarlier(const batchEntry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(osPath(entry.Orig).c_str(), GetFileExInfoStandard, &data)) return false;
  const int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && size == entry.Size;
}

// Why an entry stays when its staged side failed: gone, or the common
// reasons.
RestoreSkip stagedSideSkip(const Error& error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND ? RestoreSkip::stagedMissing
                                                                                  : restoreSkipFor(error);
}

// When a long restore saves its progress: at least two seconds after the
// last save and once the entries still listed have shrunk by a third since
// it, so the saves together write about three times the manifest at most.
class ProgressSaves {
 public:
  explicit ProgressSaves(size_t total) : lastSavedAt_(total) {}
  bool due(size_t remaining) {
    const ULONGLONG now = ::GetTickCount64();
    if (now - lastTick_ < 2000 || remaining * 3 > lastSavedAt_ * 2) return false;
    lastSavedAt_ = remaining;
    lastTick_ = now;
    return true;
  }

 private:
  size_t lastSavedAt_;
  ULONGLONG lastTick_ = ::GetTickCount64();
};

// True when a clean of some staged category could have taken a file at
// `file` (canonical).
bool insideStagedLocation(const std::vector<scanUnit>& units, const std::wstring& file) {
  for (const scanUnit& unit : units) {
    switch (unit.kind) {
      case unitTree:
        if (file.size() > unit.path.size() && isSameOrBelow(file, unit.path)) return true;
        break;
      case unitFlat:
        if (samePathText(parentPath(file), unit.path) && (!unit.match || unit.match(leafName(file)))) return true;
        break;
      case unitFile:
        if (samePathText(file, unit.path)) return true;
        break;
    }
  }
  return false;
}

class Restorer {
 public:
  explicit Restorer(const batchManifest& manifest) : manifest_(manifest), locations_(restorableLocations()) {
    folderError_ = openDataFolder(L"staging\\" + manifest.ID, /*create=*/false, stagingFolder_);
  }

  // Puts one entry back; why it stays in the batch when it does not.
  std::optional<RestoreSkip> restore(const batchEntry& entry) {
    if (!isOwnStagedPath(manifest_.ID, entry.Staged)) return RestoreSkip::stagedMissing;
    if (!isRestorablePath(entry.Orig)) return RestoreSkip::notRestorable;
    // First the staged file: it must be there, as itself.
    if (folderError_) return stagedSideSkip(*folderError_);
    UniqueFile staged;
    if (MaybeError e = stagingFolder_.openEntry(leafName(entry.Staged), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                                                staged)) {
      if (e->code == ERROR_FILE_NOT_FOUND) return stagedGone(entry);
      return stagedSideSkip(*e);
    }
    // A staged link (a clean takes links below a location as entries of
    // their own) comes back as the link itself; no other folder is a
    // staged file.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(staged.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !isNameRedirect(tag.FileAttributes, tag.ReparseTag)))
      return stagedGone(entry);

    // Then the destination: where the original's folder really is now, or
    // the deepest part of it that exists, judged by its final path.
    const std::wstring folded = foldedPath(entry.Orig);
    HeldFolder base;
    std::wstring missing;  // the folders to reach (made when missing) below `base`
    if (openDeepestFolder(parentPath(folded), /*climbPastUnresolved=*/true, base, missing))
      return RestoreSkip::notRestorable;  // its disk is not there
    const std::wstring name = leafName(folded);
    const std::wstring reached = missing.empty() ? base.finalPath() : joinPath(base.finalPath(), missing);
    if (const std::wstring destination = joinPath(reached, name);
        !insideStagedLocation(locations_, destination) && !insideProfile(destination)) {
      // A place that is now elsewhere than its name says was led there by
      // a link or junction on the way.
      return samePathText(reached, parentPath(folded)) ? RestoreSkip::notRestorable : RestoreSkip::redirected;
    }
    FolderChain chain(base);
    const HeldFolder* folder = nullptr;
    // Only now is anything created.
    if (MaybeError e = chain.reach(missing, /*create=*/true, folder))
      return e->code == ERROR_DIRECTORY ? RestoreSkip::occupied : restoreSkipFor(*e);  // a file where a folder was
    if (MaybeError e = moveOpenFile(staged.get(), entry.Staged, *folder, name, /*replace=*/false))
      return restoreSkipFor(*e);
    return std::nullopt;
  }

 private:
  // The staged file is gone: skipped, unless an interrupted restore put it
  // back already.
  static std::optional<RestoreSkip> stagedGone(const batchEntry& entry) {
    if (restoredEarlier(entry)) return std::nullopt;
    return RestoreSkip::stagedMissing;
  }

  // The user's own profile folder, outside the data folder: where rules
  // clean (rules/rule_paths.h), and where a location that is gone now
  // (a removed browser profile, a TEMP since changed) lay.
  bool insideProfile(const std::wstring& file) const {
    return !profile_.empty() && file.size() > profile_.size() && isSameOrBelow(file, profile_) &&
           (dataFolder_.empty() || !isSameOrBelow(file, dataFolder_));
  }

  const batchManifest& manifest_;
  std::vector<scanUnit> locations_;
  const std::wstring profile_ = boundedProfileFolder();
  const std::wstring dataFolder_ = canonicalPath(dataDir());
  HeldFolder stagingFolder_;
  MaybeError folderError_;
};

// Removes the batch's staging folder once it is empty, then its manifest.
// A file in the folder that the manifest does not list is never deleted:
// it keeps the folder, and the next recovery lists it.
void removeBatchFiles(const std::wstring& id) {
  HeldFolder stagingRootFolder;
  if (!openDataFolder(L"staging", /*create=*/false, stagingRootFolder)) stagingRootFolder.removeEmptyChild(id);
  (void)removeDataFile(L"batches", id + L".json");  // a manifest that stays is purged again later
}

}  // namespace

RestoreCounts restoreBatch(batchManifest& manifest, const EntryChoice& chosen) {
  RestoreCounts counts;
  if (!isPlainBatchId(manifest.ID)) {
    // Its staging folder cannot be named: none of its staged files is ours.
    for (const batchEntry& entry : manifest.Entries)
      if (!chosen || chosen(entry)) counts.skip(RestoreSkip::stagedMissing);
    return counts;
  }
  std::vector<batchEntry> kept;
  {
    Restorer restorer(manifest);  // holds the staging folder until every entry is tried
    ProgressSaves saves(manifest.Entries.size());
    for (size_t i = 0; i < manifest.Entries.size(); ++i) {
      batchEntry& entry = manifest.Entries[i];
      if (chosen && !chosen(entry)) {
        kept.push_back(std::move(entry));
      } else if (const std::optional<RestoreSkip> why = restorer.restore(entry)) {
        counts.skip(*why);
        kept.push_back(std::move(entry));
      } else {
        ++counts.restored;
      }
      const size_t remaining = kept.size() + manifest.Entries.size() - i - 1;
      if (counts.restored > 0 && saves.due(remaining)) {
        // What is still listed: the kept entries and those not reached yet.
        batchManifest progress{manifest.ID, manifest.CreatedAt, kept};
        progress.Entries.insert(progress.Entries.end(), manifest.Entries.begin() + static_cast<ptrdiff_t>(i) + 1,
                                manifest.Entries.end());
        (void)saveManifest(progress);  // a failed save only means the next restore checks more entries again
      }
    }
  }
  manifest.Entries = std::move(kept);
  if (!manifest.Entries.empty()) {
    (void)saveManifest(manifest);  // the old manifest still lists every entry kept
  } else {
    removeBatchFiles(manifest.ID);
  }
  return counts;
}

PurgeResult purgeBatch(batchManifest& manifest) {
  PurgeResult result;
  if (!isPlainBatchId(manifest.ID)) return result;
  std::vector<batchEntry> stayed;
  {
    HeldFolder folder;
    const MaybeError folderError = openDataFolder(L"staging\\" + manifest.ID, /*create=*/false, folder);
    const bool folderGone =
        folderError && (folderError->code == ERROR_FILE_NOT_FOUND || folderError->code == ERROR_PATH_NOT_FOUND);
    for (batchEntry& entry : manifest.Entries) {
      // A staged path that is not the batch's own numbered file names
      // nothing of ours to delete; its record goes with the batch.
      if (!isOwnStagedPath(manifest.ID, entry.Staged) || folderGone) continue;
      MaybeError error = folderError;
      if (!error) {
        error = folder.removeEntry(leafName(entry.Staged));
        if (error && error->code == ERROR_FILE_NOT_FOUND) error.reset();  // gone already
      }
      if (error) {
        result.stayed.push_back(PurgeResult::Stayed{entry, *error});
        stayed.push_back(std::move(entry));
      } else {
        ++result.removed;
        result.removedBytes = addClamped(result.removedBytes, entry.Size);
      }
    }
  }
  manifest.Entries = std::move(stayed);
  if (result.removed > 0) appendPurgeHistory(manifest.ID, result.removedBytes);
  if (!manifest.Entries.empty()) {
    // The record of what could not go stays, so a later purge reaches it.
    (void)saveManifest(manifest);
    return result;
  }
  removeBatchFiles(manifest.ID);
  return result;
}

int purgeOldBatches(const LocalTime& now, int days) {
  const int64_t cutoff = now.utcNanos - days * kNanosPerDay;
  int purged = 0;
  for (batchManifest& batch : loadManifests()) {
    // A batch without a readable time, or dated after now (the clock was
    // set back, or the file was edited), is kept for the user to decide.
    if (!batch.hasTime() || batch.CreatedAt.utcNanos > now.utcNanos) continue;
    if (batch.CreatedAt.utcNanos < cutoff && purgeBatch(batch).stayed.empty()) ++purged;
  }
  return purged;
}

}  // namespace ravel
