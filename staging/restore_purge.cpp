#include <vector>

#include "common/make_dirs.h"
#include "common/checked_sum.h"
#include "common/path_text.h"
#include "staging/batch_paths.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "staging/staging_ops.h"
#include "win/handle_rename.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr int64_t kNanosPerDay = 86'400LL * 1'000'000'000;
constexpr DWORD kStagedAccess = GENERIC_READ | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// True when something (a file, a folder, a link) stands at the path; a
// link is not followed.
bool occupied(const std::wstring& path) {
  if (::GetFileAttributesW(osPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = ::GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

// Every folder above `path` that exists is a real folder: a restore must
// not write through a link or junction that replaced one of them. The
// missing ones are created afterwards and are real by construction.
bool parentsAreRealFolders(const std::wstring& path) {
  // From the first folder below the volume root down to the parent.
  for (size_t at = path.find_first_of(L"\\/", volumeLength(path) + 1); at != std::wstring::npos;
       at = path.find_first_of(L"\\/", at + 1)) {
    const DWORD attributes = ::GetFileAttributesW(osPath(path.substr(0, at)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD code = ::GetLastError();
      return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  }
  return true;
}

bool restoreEntry(const batchManifest& manifest, const batchEntry& entry) {
  if (!isOwnStagedPath(manifest.ID, entry.Staged) || !isRestorablePath(entry.Orig)) return false;
  if (occupied(entry.Orig) || !parentsAreRealFolders(entry.Orig)) return false;
  if (makeDirs(parentPath(entry.Orig))) return false;
  UniqueFile staged = openInDataDir(entry.Staged, kStagedAccess);
  if (!staged) return false;
  MaybeError renamed = renameByHandle(staged.get(), entry.Staged, entry.Orig, /*replaceExisting=*/false);
  if (!renamed) return true;
  if (renamed->code != ERROR_NOT_SAME_DEVICE) return false;
  if (copyVerified(staged.get(), entry.Staged, entry.Orig, /*replace=*/false)) return false;
  // If the staged file cannot go, the complete copy stays at its place and
  // the entry stays in the batch: nothing is lost either way.
  return !deleteByHandle(staged.get(), entry.Staged);
}

void removeManifestFile(const std::wstring& id) {
  const std::wstring path = manifestPath(id);
  if (UniqueFile f = openInDataDir(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES))
    (void)deleteByHandle(f.get(), path);  // a manifest that stays keeps the batch listed, nothing worse
}

// The batch's staging folder goes only once it is empty: a file in it
// that the manifest does not list is never deleted, and the next recovery
// lists it.
void removeEmptyStagingFolder(const std::wstring& id) {
  ::RemoveDirectoryW(osPath(batchStagingDir(id)).c_str());
}

// A restore killed after moving a file but before saving the manifest
// leaves an entry whose staged file is gone and whose original place holds
// a file of its size: that entry is done.
bool restoredEarlier(const batchEntry& entry) {
  if (occupied(entry.Staged)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(osPath(entry.Orig).c_str(), GetFileExInfoStandard, &data)) return false;
  const int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && size == entry.Size;
}

// When a long restore saves its progress: at least two seconds after the
// last save and once the entries still listed have shrunk by a third, so
// the saves together write at most about three times the manifest.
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

}  // namespace

RestoreCounts restoreBatch(batchManifest& manifest) {
  RestoreCounts counts;
  const bool plain = isPlainBatchId(manifest.ID);
  std::vector<batchEntry> kept;
  ProgressSaves saves(manifest.Entries.size());
  for (size_t i = 0; i < manifest.Entries.size(); ++i) {
    batchEntry& entry = manifest.Entries[i];
    if (plain && (restoreEntry(manifest, entry) ||
                  (isOwnStagedPath(manifest.ID, entry.Staged) && restoredEarlier(entry)))) {
      ++counts.restored;
    } else {
      ++counts.skipped;
      kept.push_back(std::move(entry));
    }
    const size_t remaining = kept.size() + manifest.Entries.size() - i - 1;
    if (plain && counts.restored > 0 && saves.due(remaining)) {
      // What is still listed: the kept entries and those not reached yet.
      batchManifest progress{manifest.ID, manifest.CreatedAt, kept};
      progress.Entries.insert(progress.Entries.end(), manifest.Entries.begin() + static_cast<ptrdiff_t>(i) + 1,
                              manifest.Entries.end());
      (void)saveManifest(progress);  // a failed save only means a later restore redoes the check
    }
  }
  manifest.Entries = std::move(kept);
  if (!plain) return counts;
  if (!manifest.Entries.empty()) {
    (void)saveManifest(manifest);
  } else {
    removeEmptyStagingFolder(manifest.ID);
    removeManifestFile(manifest.ID);
  }
  return counts;
}

PurgeResult purgeBatch(batchManifest& manifest) {
  PurgeResult result;
  if (!isPlainBatchId(manifest.ID)) return result;
  std::vector<batchEntry> stayed;
  for (batchEntry& entry : manifest.Entries) {
    // A staged path that is not the batch's own numbered file names nothing
    // of ours to delete; its record goes with the batch.
    if (!isOwnStagedPath(manifest.ID, entry.Staged)) continue;
    MaybeError error;
    if (UniqueFile f = openInDataDir(entry.Staged, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES)) {
      error = deleteByHandle(f.get(), entry.Staged);
    } else {
      const DWORD code = ::GetLastError();
      if (occupied(entry.Staged))
        error = fileError(L"remove", entry.Staged, code != ERROR_SUCCESS ? code : ERROR_ACCESS_DENIED);
    }
    if (error) {
      result.stayed.push_back(PurgeResult::Stayed{entry, *error});
      stayed.push_back(std::move(entry));
    } else {
      ++result.removed;
    }
  }
  manifest.Entries = std::move(stayed);
  if (!manifest.Entries.empty()) {
    // The record of what could not go stays, so a later purge reaches it.
    (void)saveManifest(manifest);
    return result;
  }
  removeEmptyStagingFolder(manifest.ID);
  removeManifestFile(manifest.ID);
  return result;
}

int purgeOldBatches(const LocalTime& now) {
  const int64_t cutoff = now.utcNanos - 7 * kNanosPerDay;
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
