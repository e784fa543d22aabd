#include <vector>

#include "common/make_dirs.h"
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
    deleteByHandle(f.get(), path);
}

}  // namespace

RestoreCounts restoreBatch(batchManifest& manifest) {
  RestoreCounts counts;
  std::vector<batchEntry> kept;
  for (batchEntry& entry : manifest.Entries) {
    if (isPlainBatchId(manifest.ID) && restoreEntry(manifest, entry)) {
      ++counts.restored;
    } else {
      ++counts.skipped;
      kept.push_back(std::move(entry));
    }
  }
  manifest.Entries = std::move(kept);
  if (!isPlainBatchId(manifest.ID)) return counts;
  if (!manifest.Entries.empty()) {
    saveManifest(manifest);
  } else {
    removeDataFolder(batchStagingDir(manifest.ID));
    removeManifestFile(manifest.ID);
  }
  return counts;
}

void purgeBatch(const batchManifest& manifest) {
  if (!isPlainBatchId(manifest.ID)) return;
  for (const batchEntry& entry : manifest.Entries) {
    if (!isOwnStagedPath(manifest.ID, entry.Staged)) continue;
    if (UniqueFile f = openInDataDir(entry.Staged, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES))
      deleteByHandle(f.get(), entry.Staged);
  }
  removeDataFolder(batchStagingDir(manifest.ID));
  removeManifestFile(manifest.ID);
}

int purgeOldBatches(const LocalTime& now) {
  const int64_t cutoff = now.utcNanos - 7 * kNanosPerDay;
  int purged = 0;
  for (const batchManifest& batch : loadManifests()) {
    if (batch.CreatedAt.utcNanos < cutoff) {
      purgeBatch(batch);
      ++purged;
    }
  }
  return purged;
}

}  // namespace ravel
