#include <vector>

#include "common/path_text.h"
#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "engine/location_roots.h"
#include "fs/canonical_path.h"
#include "fs/file_ops.h"
#include "fs/folder_chain.h"
#include "staging/batch_paths.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "staging/staging_ops.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr int64_t kNanosPerDay = 86'400LL * 1'000'000'000;

std::wstring nameOf(std::wstring_view path) { return std::wstring(path.substr(path.find_last_of(L'\\') + 1)); }

// The places a restore may write to: the locations of every staged
// category, as a clean would walk them now (canonical, bounded).
std::vector<scanUnit> restorableLocations() {
  std::vector<scanUnit> units;
  for (const auto& category : buildCategories()) {
    if (!category->Stage) continue;
    for (scanUnit& unit : resolvedUnits(*category)) units.push_back(std::move(unit));
  }
  return units;
}

// True when a clean of some staged category could have taken a file at
// `file` (canonical).
bool insideStagedLocation(const std::vector<scanUnit>& units, const std::wstring& file) {
  for (const scanUnit& unit : units) {
    switch (unit.kind) {
      case unitTree:
        if (file.size() > unit.path.size() && isSameOrBelow(file, unit.path)) return true;
        break;
      case unitFlat:
        if (samePathText(parentPath(file), unit.path) && (!unit.match || unit.match(nameOf(file)))) return true;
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

  // Puts one entry back; the reason, in the program's words, when it is
  // skipped.
  std::wstring restore(const batchEntry& entry) {
    if (!isOwnStagedPath(manifest_.ID, entry.Staged) || !isRestorablePath(entry.Orig)) return L"暂存记录无效";
    // First the staged file: it must be there, as itself.
    if (folderError_) return L"暂存文件夹不可用";
    UniqueFile staged;
    if (MaybeError e = stagingFolder_.openEntry(nameOf(entry.Staged), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                                                staged))
      return e->code == ERROR_FILE_NOT_FOUND ? L"暂存文件已不存在" : errText(*e);
    // A staged link (a clean takes links below a location as entries of
    // their own) comes back as the link itself; no other folder is a
    // staged file.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(staged.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !isNameRedirect(tag.FileAttributes, tag.ReparseTag)))
      return L"暂存文件已不存在";

    // Then the destination: where the original's folder really is now, or
    // the deepest part of it that exists, judged by its final path.
    const std::wstring folded = foldedPath(entry.Orig);
    std::wstring existing = parentPath(folded);
    std::wstring missing;  // the folders to reach (made when missing) below `existing`
    HeldFolder base;
    for (;;) {
      // A folder whose final path the system cannot give (under Wine, any
      // past 260 characters) is reached from one above it instead, without
      // following a link on the way down.
      if (probePath(existing) != PathKind::nothing && !HeldFolder::openResolved(existing, base) &&
          !base.finalPath().empty())
        break;
      const size_t volume = volumeLength(existing);
      if (existing.size() <= volume + 1) return L"原位置所在的磁盘不可用";
      std::wstring up = parentPath(existing);
      if (up.size() <= volume) up = existing.substr(0, volume) + L"\\";  // the volume's root
      missing = missing.empty() ? nameOf(existing) : joinPath(nameOf(existing), missing);
      existing = up;
    }
    const std::wstring name = nameOf(folded);
    const std::wstring destination = joinPath(missing.empty() ? base.finalPath() : joinPath(base.finalPath(), missing), name);
    if (!insideStagedLocation(locations_, destination)) return L"原位置不在任何暂存类别的清理位置之内";
    FolderChain chain(base);
    const HeldFolder* folder = nullptr;
    // Only now is anything created.
    if (MaybeError e = chain.reach(missing, /*create=*/true, folder)) return errText(*e);
    if (MaybeError e = moveOpenFile(staged.get(), entry.Staged, *folder, name, /*replace=*/false))
      return e->code == ERROR_ALREADY_EXISTS || e->code == ERROR_FILE_EXISTS ? L"原位置已有同名文件或文件夹" : errText(*e);
    return {};
  }

 private:
  const batchManifest& manifest_;
  std::vector<scanUnit> locations_;
  HeldFolder stagingFolder_;
  MaybeError folderError_;
};

// Removes the batch's staging folder with what is left in it, and its
// manifest; what cannot go stays for a later purge.
void removeBatchFiles(const std::wstring& id) {
  HeldFolder stagingRootFolder;
  if (!openDataFolder(L"staging", /*create=*/false, stagingRootFolder))
    (void)removeTree(stagingRootFolder, id);  // a folder that cannot go yet stays until the next purge
  (void)removeDataFile(L"batches", id + L".json");  // a manifest that stays is purged again later
}

}  // namespace

RestoreCounts restoreBatch(batchManifest& manifest) {
  RestoreCounts counts;
  if (!isPlainBatchId(manifest.ID)) {
    counts.skipped = static_cast<int64_t>(manifest.Entries.size());
    if (counts.skipped > 0) counts.firstReason = L"批次名称无效";
    return counts;
  }
  std::vector<batchEntry> kept;
  {
    Restorer restorer(manifest);  // holds the staging folder until every entry is tried
    for (batchEntry& entry : manifest.Entries) {
      std::wstring reason = restorer.restore(entry);
      if (reason.empty()) {
        ++counts.restored;
      } else {
        ++counts.skipped;
        if (counts.firstReason.empty()) counts.firstReason = std::move(reason);
        kept.push_back(std::move(entry));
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

void purgeBatch(const batchManifest& manifest) {
  if (!isPlainBatchId(manifest.ID)) return;
  HeldFolder folder;
  if (!openDataFolder(L"staging\\" + manifest.ID, /*create=*/false, folder)) {
    for (const batchEntry& entry : manifest.Entries) {
      if (!isOwnStagedPath(manifest.ID, entry.Staged)) continue;
      UniqueFile f;
      if (!folder.openEntry(nameOf(entry.Staged), DELETE | FILE_WRITE_ATTRIBUTES, f))
        (void)deleteByHandle(f.get(), entry.Staged);  // what stays is removed with its folder, or by the next purge
    }
  }
  folder = HeldFolder();
  removeBatchFiles(manifest.ID);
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
