#include "staging/data_dir.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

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
  return isAbsolutePath(result) ? result : std::wstring();
}

// Collapses repeated separators and "." and ".." elements without touching
// the disk; ".." never climbs above the volume ("C:" or "\\server\share").
std::wstring normalized(std::wstring_view path) {
  std::wstring volume;
  size_t at = 0;
  auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && path[1] == L':') {
    volume = path.substr(0, 2);
    at = 2;
  } else if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
    size_t server = 2;
    while (server < path.size() && !isSep(path[server])) ++server;
    size_t share = server + 1;
    while (share < path.size() && !isSep(path[share])) ++share;
    volume = L"\\\\" + std::wstring(path.substr(2, server - 2));
    if (server < path.size()) volume += L"\\" + std::wstring(path.substr(server + 1, share - server - 1));
    at = std::min(share, path.size());
  }
  std::vector<std::wstring_view> parts;
  while (at < path.size()) {
    while (at < path.size() && isSep(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !isSep(path[end])) ++end;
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
  if (base.empty()) base = knownLocalAppData();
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
