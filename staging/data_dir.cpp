#include "staging/data_dir.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "fs/canonical_path.h"
#include "engine/resolvers.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// Joins onto a known folder only: no data folder means no paths at all.
std::wstring inDataDir(std::wstring_view rest) {
  std::wstring base = dataDir();
  return base.empty() ? std::wstring() : foldedPath(joinPath(base, rest));
}

}  // namespace

std::wstring dataDir() { return dataFolderPath(); }

std::wstring batchesDir() { return inDataDir(L"batches"); }
std::wstring stagingRoot() { return inDataDir(L"staging"); }
std::wstring historyPath() { return inDataDir(L"history.json"); }

std::wstring manifestPath(std::wstring_view id) {
  return inDataDir(L"batches\\" + std::wstring(id) + L".json");
}

std::wstring batchStagingDir(std::wstring_view id) { return inDataDir(L"staging\\" + std::wstring(id)); }

std::wstring stagedPathFor(std::wstring_view id, int64_t index) {
  wchar_t number[32];
  std::swprintf(number, 32, L"%08lld", static_cast<long long>(index));
  return inDataDir(L"staging\\" + std::wstring(id) + L"\\" + number);
}

}  // namespace ravel
