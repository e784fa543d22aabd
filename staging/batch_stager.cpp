#include "staging/batch_stager.h"

#include "fs/file_ops.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "win/long_path.h"

namespace ravel {

MaybeError BatchStager::prepare(const std::vector<PlannedStage>& next) {
  planned_.clear();  // files of the last group that never came to stage
  for (const PlannedStage& file : next)
    planned_.push_back(batchEntry{file.path, stagedPathFor(batch_.ID, batch_.NextNumber++), file.size});
  if (!journal_) return std::nullopt;
  const std::vector<batchEntry> group(planned_.begin(), planned_.end());
  if (MaybeError e = journal_->record(group)) {
    planned_.clear();
    return e;
  }
  return std::nullopt;
}

MaybeError BatchStager::stage(HANDLE file, const std::wstring& path, int64_t size) {
  if (failed_) return failed_;
  if (!folder_) {
    // Nothing is moved unless its record has a place too: a batches folder
    // that is a link would take the manifest where no purge finds it.
    HeldFolder batches;
    MaybeError e = openDataFolder(L"batches", /*create=*/true, batches);
    if (!e) e = openDataFolder(L"staging\\" + batch_.ID, /*create=*/true, folder_);
    if (e) {
      failed_ = programError(L"stage", path, ErrorKind::stagingFolderUnavailable, e->code);
      return failed_;
    }
  }
  // The file's planned entry; those before it were not staged (they could
  // not be opened) and keep their numbers unused.
  while (!planned_.empty() && planned_.front().Orig != path) planned_.pop_front();
  if (planned_.empty()) {
    if (journal_) return programError(L"stage", path, ErrorKind::notJournaled, ERROR_INVALID_FUNCTION);
    planned_.push_back(batchEntry{path, stagedPathFor(batch_.ID, batch_.NextNumber++), size});
  }
  batchEntry entry = std::move(planned_.front());
  planned_.pop_front();
  const std::wstring name = entry.Staged.substr(entry.Staged.find_last_of(L'\\') + 1);
  if (MaybeError e = moveOpenFile(file, path, folder_, name, /*replace=*/false)) return e;
  entry.Size = size;
  batch_.Entries.push_back(std::move(entry));
  return std::nullopt;
}

catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress,
                        const CleanControl& control) {
  BatchStager stager(batch);
  return cleanCategory(category, &stager, progress, control);
}

}  // namespace ravel
