#include "data/data_folder.h"

#include <cstdio>

#include "common/path_text.h"
#include "fs/canonical_path.h"
#include "fs/known_folders.h"

namespace ravel {

namespace {

// Joins onto a known folder only: no data folder means no paths at all.
std::wstring inDataDir(std::wstring_view rest) {
  std::wstring base = dataDir();
  return base.empty() ? std::wstring() : foldedPath(joinPath(base, rest));
}

}  // namespace

std::wstring dataDir() {
  std::wstring base = localAppData();
  if (volumeLength(base) == 0) base = knownLocalAppData();
  return base.empty() ? std::wstring() : foldedPath(joinPath(base, L"Ravelmoss"));
}

std::wstring batchesDir() { return inDataDir(L"batches"); }
std::wstring stagingRoot() { return inDataDir(L"staging"); }
std::wstring historyPath() { return inDataDir(L"history.json"); }
std::wstring settingsPath() { return inDataDir(L"settings.json"); }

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
