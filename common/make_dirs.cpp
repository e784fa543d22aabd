#include "common/make_dirs.h"

#include <windows.h>

#include <string>
#include <vector>

#include "win/long_path.h"

namespace ravel {

namespace {
bool isFolder(const std::wstring& os) {
  DWORD attributes = ::GetFileAttributesW(os.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Length of the part that is never created: "\\?\C:" or "\\?\UNC\server\share".
size_t volumeLength(const std::wstring& extended) {
  if (extended.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    size_t server = extended.find(L'\\', 8);
    size_t share = server == std::wstring::npos ? server : extended.find(L'\\', server + 1);
    return share == std::wstring::npos ? extended.size() : share;
  }
  return std::min<size_t>(6, extended.size());
}
}  // namespace

MaybeError makeDirs(std::wstring_view path) {
  std::wstring current = extendedPath(path);
  while (current.size() > 1 && current.back() == L'\\') current.pop_back();
  const size_t volume = volumeLength(current);
  std::vector<std::wstring> missing;  // deepest first
  while (current.size() > volume && !isFolder(current)) {
    missing.push_back(current);
    size_t slash = current.rfind(L'\\');
    if (slash == std::wstring::npos || slash < volume) break;
    current.resize(slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!::CreateDirectoryW(it->c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return lastFileError(L"mkdir", plainPath(*it));
  }
  if (!missing.empty() && !isFolder(missing.front()))
    return fileError(L"mkdir", plainPath(missing.front()), ERROR_DIRECTORY);
  return std::nullopt;
}

}  // namespace ravel
