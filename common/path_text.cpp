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

bool samePathText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         (a.empty() || ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                              TRUE) == CSTR_EQUAL);
}

}  // namespace ravel
