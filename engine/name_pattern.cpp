#include "engine/name_pattern.h"

#include <windows.h>
#include <shlwapi.h>

#include "common/path_text.h"
#include "fs/folder_listing.h"
#include "win/long_path.h"

namespace ravel {

bool hasWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

bool matchesPattern(std::wstring_view name, const std::wstring& pattern) {
  if (pattern == L"*" || pattern == L"*.*") return true;
  if (!hasWildcard(pattern)) return samePathText(name, pattern);
  // PathMatchSpecW reads a pattern list split at ';' and wants text ending
  // in a null; the patterns here are single, the name is copied.
  wchar_t buffer[MAX_PATH + 1];
  if (name.size() > MAX_PATH) return false;
  name.copy(buffer, name.size());
  buffer[name.size()] = L'\0';
  return ::PathMatchSpecW(buffer, pattern.c_str()) != FALSE;
}

bool matchesAnyPattern(std::wstring_view name, const std::vector<std::wstring>& patterns) {
  for (const std::wstring& pattern : patterns)
    if (matchesPattern(name, pattern)) return true;
  return false;
}

std::vector<std::wstring> expandPathPattern(const std::wstring& pattern, bool lastMayBeFile) {
  const size_t volume = volumeLength(pattern);
  if (volume == 0) return {};
  std::vector<std::wstring> elements;
  for (size_t at = volume; at < pattern.size();) {
    while (at < pattern.size() && isPathSeparator(pattern[at])) ++at;
    size_t end = at;
    while (end < pattern.size() && !isPathSeparator(pattern[end])) ++end;
    if (end > at) elements.emplace_back(pattern.substr(at, end - at));
    at = end;
  }
  std::vector<std::wstring> current{pattern.substr(0, volume)};
  for (size_t i = 0; i < elements.size() && !current.empty(); ++i) {
    const std::wstring& element = elements[i];
    std::vector<std::wstring> next;
    if (!hasWildcard(element)) {
      for (const std::wstring& base : current) next.push_back(joinPath(base, element));
    } else {
      const bool last = i + 1 == elements.size();
      FolderListing listing;
      for (const std::wstring& base : current) {
        if (!listFolder(base, listing)) continue;
        for (const ListedEntry& entry : listing.entries) {
          if (!(entry.isRealFolder() || (last && lastMayBeFile && !entry.isLink()))) continue;
          if (matchesPattern(listing.name(entry), element)) next.push_back(joinPath(base, listing.name(entry)));
        }
      }
    }
    current = std::move(next);
  }
  if (elements.empty())
    for (std::wstring& path : current) path += L'\\';
  return current;
}

}  // namespace ravel
