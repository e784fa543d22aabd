#include "staging/recovery.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "fs/folder_listing.h"
#include "fs/file_ops.h"
#include "staging/batch_journal.h"
#include "staging/batch_paths.h"
#include "win/long_path.h"

namespace ravel {

namespace {

bool exists(const std::wstring& path) { return ::GetFileAttributesW(osPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The journal of a batch no process is writing, opened for reading and
// deletion; none while a run holds it (or it is not a plain file of the
// data folder).
UniqueFile openIdleJournal(const std::wstring& id) {
  HeldFolder batches;
  UniqueFile journal;
  if (openDataFolder(L"batches", /*create=*/false, batches) ||
      batches.openEntry(id + L".journal", GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, journal))
    return {};
  return journal;
}

// The numbered files of a batch's staging folder, by path, with their
// sizes. Empty when the folder is missing or not a real folder.
std::unordered_map<std::wstring, int64_t> stagedFilesOf(const std::wstring& id) {
  std::unordered_map<std::wstring, int64_t> files;
  HeldFolder held;  // a real folder of the data folder, and held while listed
  if (openDataFolder(L"staging\\" + id, /*create=*/false, held)) return files;
  const std::wstring folder = batchStagingDir(id);
  FolderListing listing;
  if (!listFolder(folder, listing)) return files;
  for (const ListedEntry& e : listing.entries) {
    if (e.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    std::wstring path = joinPath(folder, listing.name(e));
    if (isOwnStagedPath(id, path)) files.emplace(std::move(path), e.size);
  }
  return files;
}

LocalTime folderTime(const std::wstring& folder) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(osPath(folder).c_str(), GetFileExInfoStandard, &data)) return {};
  return fromFileTime(toFileTime(data.ftCreationTime));
}

// Lists every staged file of the batch in `m`: the entries it has, the
// journal's planned entries whose files were moved, and any other
// numbered file of the folder. Saves it when it lists anything (setting a
// damaged file aside first) and reports whether the batch is now sound.
bool fold(const std::wstring& id, batchManifest& m, const std::vector<size_t>& badSizes, const JournalContent* journal,
          bool damaged) {
  m.ID = id;
  const std::unordered_map<std::wstring, int64_t> onDisk = stagedFilesOf(id);
  for (size_t i : badSizes)
    if (i < m.Entries.size()) {
      auto found = onDisk.find(m.Entries[i].Staged);
      m.Entries[i].Size = found == onDisk.end() ? 0 : found->second;
    }
  // Of a damaged file only the entries that name a staged file of the
  // batch are worth keeping.
  if (damaged)
    std::erase_if(m.Entries, [&](const batchEntry& e) { return !onDisk.count(e.Staged); });
  std::unordered_set<std::wstring> listed;
  for (const batchEntry& e : m.Entries) listed.insert(e.Staged);
  if (journal) {
    if (!m.hasTime()) m.CreatedAt = journal->createdAt;
    for (const batchEntry& planned : journal->planned) {
      if (!isOwnStagedPath(id, planned.Staged) || !onDisk.count(planned.Staged)) continue;
      if (listed.insert(planned.Staged).second) m.Entries.push_back(planned);
    }
  }
  // Numbered files no record names, in number order.
  std::vector<std::pair<std::wstring, int64_t>> unnamed;
  for (const auto& [path, size] : onDisk)
    if (!listed.count(path)) unnamed.emplace_back(path, size);
  std::sort(unnamed.begin(), unnamed.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  for (auto& [path, size] : unnamed) {
    const std::wstring name = leafName(path);
    m.Entries.push_back(batchEntry{recoveredOrigFor(id, name), std::move(path), size});
  }
  if (!m.hasTime()) m.CreatedAt = folderTime(batchStagingDir(id));

  // A damaged file with nothing to rescue is left as it is.
  if (damaged && (m.Entries.empty() || !setAsideUnreadable(manifestPath(id)))) return false;
  if (m.Entries.empty()) {
    HeldFolder staging;
    if (!openDataFolder(L"staging", /*create=*/false, staging)) staging.removeEmptyChild(id);
    return true;
  }
  return !saveManifest(m);
}

void deleteJournal(UniqueFile& journal, const std::wstring& id) {
  (void)deleteByHandle(journal.get(), journalPath(id));  // a journal that stays is folded again, harmlessly
  journal.reset();
}

void recoverJournal(const std::wstring& id) {
  UniqueFile journal = openIdleJournal(id);
  if (!journal) return;  // a run is writing it
  const JournalContent content = readJournal(journal.get());
  ManifestRead read = readManifestFile(manifestPath(id));
  if (read.status == ReadStatus::busy || read.status == ReadStatus::unreadable || read.status == ReadStatus::resource)
    return;  // try again at the next load
  const bool damaged = read.status == ReadStatus::corrupt;
  if (read.status == ReadStatus::missing) read.manifest = batchManifest{};
  if (fold(id, read.manifest, read.badSizes, content.id == id ? &content : nullptr, damaged)) deleteJournal(journal, id);
}

}  // namespace

std::wstring recoveredRoot() {
  const std::wstring base = dataDir();
  return base.empty() ? std::wstring() : joinPath(base, L"recovered");
}

std::wstring recoveredOrigFor(std::wstring_view id, std::wstring_view name) {
  const std::wstring root = recoveredRoot();
  return root.empty() ? std::wstring() : joinPath(joinPath(root, id), name);
}

void recoverBatches() {
  // Each folder is listed while held, and never through a link at its path.
  HeldFolder batches;
  FolderListing listing;
  if (!openDataFolder(L"batches", /*create=*/false, batches) && listFolder(batches.path(), listing)) {
    constexpr std::wstring_view kSuffix = L".journal";
    for (const ListedEntry& e : listing.entries) {
      const std::wstring_view name = listing.name(e);
      if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= kSuffix.size() ||
          name.substr(name.size() - kSuffix.size()) != kSuffix)
        continue;
      const std::wstring id(name.substr(0, name.size() - kSuffix.size()));
      if (isPlainBatchId(id)) recoverJournal(id);
    }
  }
  HeldFolder root;
  FolderListing folders;
  if (openDataFolder(L"staging", /*create=*/false, root) || !listFolder(root.path(), folders)) return;
  for (const ListedEntry& e : folders.entries) {
    if (!e.isRealFolder()) continue;
    const std::wstring id(folders.name(e));
    // A run creates its journal before it moves anything into its folder
    // and removes it only after its manifest is saved.
    if (!isPlainBatchId(id) || exists(manifestPath(id)) || exists(journalPath(id))) continue;
    if (stagedFilesOf(id).empty()) continue;
    batchManifest m;
    fold(id, m, {}, nullptr, /*damaged=*/false);
  }
}

ManifestRead recoverDamagedBatch(const std::wstring& id, ManifestRead read) {
  UniqueFile journal;
  if (exists(journalPath(id))) {
    journal = openIdleJournal(id);
    if (!journal) return read;  // a run is at work on it
  }
  JournalContent content;
  if (journal) content = readJournal(journal.get());
  if (!fold(id, read.manifest, read.badSizes, journal && content.id == id ? &content : nullptr, /*damaged=*/true))
    return read;
  if (journal) deleteJournal(journal, id);
  return readManifestFile(manifestPath(id));
}

}  // namespace ravel
