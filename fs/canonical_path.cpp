#include "fs/canonical_path.h"

#include <windows.h>

#include <vector>

#include "common/path_text.h"
#include "fs/folder_chain.h"
#include "win/final_path.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

std::wstring foldedPath(std::wstring_view path) {
  size_t at = volumeLength(path);
  if (at == 0 || at >= path.size() || !isPathSeparator(path[at])) return {};
  std::wstring volume(path.substr(0, at));
  for (wchar_t& c : volume)
    if (c == L'/') c = L'\\';
  std::vector<std::wstring_view> parts;
  while (at < path.size()) {
    while (at < path.size() && isPathSeparator(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    const std::wstring_view part = path.substr(at, end - at);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    at = end;
  }
  std::wstring out = volume;
  for (std::wstring_view part : parts) out.append(L"\\").append(part);
  if (parts.empty()) out += L'\\';
  return out;
}

std::wstring canonicalPath(std::wstring_view path) {
  const std::wstring folded = foldedPath(path);
  if (folded.empty()) return {};
  // What exists, file or folder, the system resolves whole.
  UniqueFile h(::CreateFileW(osPath(folded).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (h) {
    std::wstring final = finalPathOf(h.get());
    while (final.size() > 3 && final.back() == L'\\') final.pop_back();
    return final;
  }
  const DWORD code = ::GetLastError();
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return {};
  if (isVolumeRoot(folded)) return {};  // a volume that is not there
  // Else the deepest folder that exists is, and the rest is appended as
  // written.
  HeldFolder base;
  std::wstring rest;
  if (openDeepestFolder(parentPath(folded), /*climbPastUnresolved=*/false, base, rest)) return {};
  std::wstring out = base.finalPath();
  if (!rest.empty()) out = joinPath(out, rest);
  return joinPath(out, leafName(folded));
}

bool isSameOrBelow(std::wstring_view path, std::wstring_view folder) {
  while (folder.size() > 1 && isPathSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size() || !samePathText(path.substr(0, folder.size()), folder))
    return false;
  return path.size() == folder.size() || isPathSeparator(path[folder.size()]) || isPathSeparator(folder.back());
}

}  // namespace ravel
