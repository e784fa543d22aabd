#include "staging/running_batch.h"

#include <windows.h>

#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "staging/batch_paths.h"

namespace ravel {

namespace {

std::wstring markName(std::wstring_view id) { return std::wstring(id) + L".running"; }

}  // namespace

std::wstring runningMarkPath(std::wstring_view id) { return joinPath(batchesDir(), markName(id)); }

RunningBatchMark markBatchRunning(std::wstring_view id) {
  if (!isPlainBatchId(id)) return RunningBatchMark(fileError(L"create", runningMarkPath(id), ERROR_INVALID_NAME));
  HeldFolder batches;
  if (MaybeError e = openDataFolder(L"batches", /*create=*/true, batches)) return RunningBatchMark(std::move(*e));
  // A new file only: whatever stands at the name (a leftover of a machine
  // that lost power, or a planted link) is never opened to be written, let
  // alone followed; a leftover is removed once, as itself.
  const HeldFolder::NewFile mark{.replace = false, .share = 0, .deleteOnClose = true, .hidden = true};
  UniqueFile file;
  MaybeError e = batches.createFile(markName(id), mark, file);
  if (e && (e->code == ERROR_ALREADY_EXISTS || e->code == ERROR_FILE_EXISTS)) {
    if (MaybeError removed = batches.removeEntry(markName(id))) return RunningBatchMark(std::move(*removed));
    e = batches.createFile(markName(id), mark, file);
  }
  if (e) return RunningBatchMark(std::move(*e));
  return RunningBatchMark(std::move(file));
}

bool batchIsRunning(std::wstring_view id) {
  if (!isPlainBatchId(id)) return false;
  HeldFolder batches;
  if (openDataFolder(L"batches", /*create=*/false, batches)) return false;
  // Only the run's own handle refuses every sharing; a file left without
  // a holder opens, and no file means no run.
  UniqueFile file;
  const MaybeError e = batches.openEntry(markName(id), GENERIC_READ, file);
  return e && e->code == ERROR_SHARING_VIOLATION;
}

}  // namespace ravel
