#include "staging/batch_stager.h"

#include "fs/file_ops.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "win/long_path.h"

namespace ravel {

MaybeError BatchStager::stage(HANDLE file, const std::wstring& path, int64_t size) {
  if (failed_) return failed_;
  if (!folder_) {
    // Nothing is moved unless its record has a place too: a batches folder
    // that is a link would take the manifest where no purge finds it.
    HeldFolder batches;
    MaybeError e = openDataFolder(L"batches", /*create=*/true, batches);
    if (!e) e = openDataFolder(L"staging\\" + batch_.ID, /*create=*/true, folder_);
    if (e) {
      failed_ = programError(L"stage", path, L"暂存文件夹不可用", e->code);
      return failed_;
    }
  }
  std::wstring staged = stagedPathFor(batch_.ID, static_cast<int64_t>(batch_.Entries.size()));
  const std::wstring name = staged.substr(staged.find_last_of(L'\\') + 1);
  // A leftover of a move that failed half-way carries this number too: it
  // was never recorded, so it is replaced.
  if (MaybeError e = moveOpenFile(file, path, folder_, name, /*replace=*/true)) return e;
  batch_.Entries.push_back(batchEntry{path, std::move(staged), size});
  return std::nullopt;
}

catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress,
                        const CleanControl& control) {
  BatchStager stager(batch);
  return cleanCategory(category, &stager, progress, control);
}

}  // namespace ravel
