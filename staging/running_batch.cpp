#include "staging/running_batch.h"

#include <windows.h>

#include "common/make_dirs.h"
#include "staging/batch_paths.h"
#include "staging/data_dir.h"
#include "win/long_path.h"

namespace ravel {

std::wstring runningMarkPath(std::wstring_view id) { return joinPath(batchesDir(), std::wstring(id) + L".running"); }

RunningBatchMark markBatchRunning(std::wstring_view id) {
  if (!isPlainBatchId(id) || makeDirs(batchesDir())) return {};
  const std::wstring path = osPath(runningMarkPath(id));
  // A new file only: whatever stands at the name (a leftover of a machine
  // that lost power, or a planted link) is never opened, let alone
  // followed; a leftover is removed once (a link itself, never its target).
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (file) return RunningBatchMark(std::move(file));
    if (::GetLastError() != ERROR_FILE_EXISTS || !::DeleteFileW(path.c_str())) break;
  }
  return {};
}

bool batchIsRunning(std::wstring_view id) {
  if (!isPlainBatchId(id)) return false;
  const std::wstring path = osPath(runningMarkPath(id));
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // Only the run's own handle refuses every sharing; a file left without
  // a holder opens, and no file means no run.
  return !file && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace ravel
