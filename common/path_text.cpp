#include "common/path_text.h"

#include <windows.h>

namespace ravel {

size_t volumeLength(std::wstring_view p) {
  if (p.size() >= 2 && p[1] == L':' && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'))) return 2;
  if (p.size() < 2 || !isPathSeparator(p[0]) || !isPathSeparator(p[1])) return 0;
  size_t server = 2;
  while (server < p.size() && !isPathSeparator(p[server])) ++server;
  size_t share = server + 1;
  while (share < p.size() && !isPathSeparator(p[share])) ++share;
  const bool bothNamed = server > 2 && share <= p.size() && share > server + 1;
  return bothNamed ? share : 0;
}

bool isVolumeRoot(std::wstring_view path) {
  const size_t volume = volumeLength(path);
  return volume > 0 && path.size() <= volume + 1;
}

bool isAbsolutePath(std::wstring_view p) {
  if (p.size() >= 3 && p[1] == L':' && isPathSeparator(p[2]) &&
      ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')))
    return true;
  return p.size() >= 3 && isPathSeparator(p[0]) && isPathSeparator(p[1]);
}

bool samePathText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         (a.empty() || ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                              TRUE) == CSTR_EQUAL);
}

std::wstring parentPath(std::wstring_view path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring leafName(std::wstring_view path) {
  const size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring joinPath(std::wstring_view base, std::wstring_view name) {
  while (!base.empty() && isPathSeparator(base.back())) base.remove_suffix(1);
  while (!name.empty() && isPathSeparator(name.front())) name.remove_prefix(1);
  std::wstring out;
  out.reserve(base.size() + 1 + name.size());
  out.append(base).append(L"\\").append(name);
  return out;
}

std::optional<std::wstring_view> relativeBelow(std::wstring_view path, std::wstring_view anchor) {
  while (anchor.size() > 1 && isPathSeparator(anchor.back())) anchor.remove_suffix(1);
  if (anchor.empty() || path.size() <= anchor.size() + 1 || !samePathText(path.substr(0, anchor.size()), anchor) ||
      !isPathSeparator(path[anchor.size()]))
    return std::nullopt;
  return path.substr(anchor.size() + 1);
}

}  // namespace ravel
