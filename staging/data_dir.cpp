#include "staging/data_dir.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "common/path_text.h"
#include "engine/resolvers.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// The system's own Local AppData folder, for a process that has neither
// LOCALAPPDATA nor USERPROFILE (a service-like start): the data folder
// must never fall back to a path relative to the working folder.
std::wstring knownLocalAppData() {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
    result = path;
  ::CoTaskMemFree(path);
  return volumeLength(result) > 0 ? result : std::wstring();
}

// Collapses repeated separators and "." and ".." elements without touching
// the disk; ".." never climbs above the volume ("C:" or "\\server\share").
std::wstring normalized(std::wstring_view path) {
  size_t at = volumeLength(path);
  std::wstring volume(path.substr(0, at));
  for (wchar_t& c : volume)
    if (c == L'/') c = L'\\';
  std::vector<std::wstring_view> parts;
  while (at < path.size()) {
    while (at < path.size() && isPathSeparator(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    std::wstring_view part = path.substr(at, end - at);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    at = end;
  }
  std::wstring out = volume;
  for (std::wstring_view part : parts) out.append(L"\\").append(part);
  return out.empty() ? L"\\" : out;
}

// Joins onto a known folder only: no data folder means no paths at all.
std::wstring inDataDir(std::wstring_view rest) {
  std::wstring base = dataDir();
  return base.empty() ? std::wstring() : normalized(joinPath(base, rest));
}

}  // namespace

std::wstring dataDir() {
  std::wstring base = localAppData();
  if (volumeLength(base) == 0) base = knownLocalAppData();
  return base.empty() ? std::wstring() : normalized(joinPath(base, L"Ravelmoss"));
}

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
