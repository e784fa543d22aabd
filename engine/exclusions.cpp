#include "engine/exclusions.h"

#include <mutex>

#include "common/path_text.h"
#include "engine/name_pattern.h"
#include "fs/canonical_path.h"
#include "fs/held_folder.h"
#include "fs/known_folders.h"
#include "win/env.h"

namespace ravel {

namespace {
std::mutex g_mutex;
std::shared_ptr<const ExclusionList> g_active;
}  // namespace

void splitExclusion(std::wstring_view text, std::wstring& folder, std::wstring& pattern) {
  const size_t bar = text.find(L'|');
  folder = std::wstring(text.substr(0, bar));
  pattern = bar == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(bar + 1));
}

std::wstring expandedExclusionFolder(std::wstring_view folder) {
  std::wstring out;
  while (!folder.empty()) {
    const size_t open = folder.find(L'%');
    const size_t close = open == std::wstring_view::npos ? open : folder.find(L'%', open + 1);
    if (close == std::wstring_view::npos || close == open + 1) {  // no variable: "%" is a letter of names
      out.append(folder.substr(0, close == std::wstring_view::npos ? folder.size() : close + 1));
      folder.remove_prefix(close == std::wstring_view::npos ? folder.size() : close + 1);
      continue;
    }
    out.append(folder.substr(0, open));
    const std::wstring name(folder.substr(open + 1, close - open - 1));
    const std::wstring value = samePathText(name, L"LOCALAPPDATA") ? localAppData()
                               : samePathText(name, L"USERPROFILE") ? homeDir()
                                                                    : envVar(name.c_str());
    if (value.empty()) return {};
    out.append(value);
    folder.remove_prefix(close + 1);
  }
  return out;
}

namespace {
std::wstring_view withoutTrailingSeparators(std::wstring_view path) {
  while (!path.empty() && isPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}
}  // namespace

bool sameExclusion(std::wstring_view a, std::wstring_view b) {
  std::wstring folderA, patternA, folderB, patternB;
  splitExclusion(a, folderA, patternA);
  splitExclusion(b, folderB, patternB);
  return (a.find(L'|') == std::wstring_view::npos) == (b.find(L'|') == std::wstring_view::npos) &&
         samePathText(withoutTrailingSeparators(folderA), withoutTrailingSeparators(folderB)) &&
         samePathText(patternA, patternB);
}

ExclusionFault exclusionFault(std::wstring_view text) {
  std::wstring folder, pattern;
  splitExclusion(text, folder, pattern);
  if (volumeLength(expandedExclusionFolder(folder)) == 0) return ExclusionFault::folder;
  if (text.find(L'|') != std::wstring_view::npos && (pattern.empty() || pattern.find_first_of(L"\\/|") != std::wstring::npos))
    return ExclusionFault::pattern;
  return ExclusionFault::none;
}

ExclusionList::ExclusionList(const std::vector<std::wstring>& texts) {
  for (const std::wstring& text : texts) {
    Item item;
    splitExclusion(text, item.folder, item.pattern);
    const std::wstring expanded = expandedExclusionFolder(item.folder);
    item.folder = expanded.empty() ? std::wstring() : canonicalPath(expanded);
    if (item.folder.empty()) continue;
    // A file named whole: its folder, and its name as the pattern (a name
    // on Windows holds no wildcard), in that folder alone.
    if (item.pattern.empty() && probePath(item.folder) == PathKind::file) {
      item.pattern = leafName(item.folder);
      item.folder = parentPath(item.folder);
      item.oneFile = true;
    }
    items_.push_back(std::move(item));
  }
}

bool ExclusionList::excludesFile(std::wstring_view path) const {
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring_view::npos) return false;
  return judgeFolder(path.substr(0, slash)).excludesName(path.substr(slash + 1));
}

ExclusionList::FolderVerdict ExclusionList::judgeFolder(std::wstring_view folder) const {
  FolderVerdict verdict;
  for (const Item& item : items_) {
    if (item.oneFile ? !samePathText(folder, item.folder) : !isSameOrBelow(folder, item.folder)) continue;
    if (item.pattern.empty()) verdict.covered = true;
    else verdict.patterns.push_back(item.pattern);
  }
  return verdict;
}

bool ExclusionList::FolderVerdict::excludesName(std::wstring_view name) const {
  return covered || matchesAnyPattern(name, patterns);
}

bool ExclusionList::coversFolder(std::wstring_view folder) const {
  for (const Item& item : items_)
    if (item.pattern.empty() && isSameOrBelow(folder, item.folder)) return true;
  return false;
}

bool ExclusionList::reaches(std::wstring_view folder) const {
  for (const Item& item : items_)
    if (isSameOrBelow(item.folder, folder) || isSameOrBelow(folder, item.folder)) return true;
  return false;
}

void useExclusions(std::shared_ptr<const ExclusionList> list) {
  std::lock_guard lock(g_mutex);
  g_active = std::move(list);
}

std::shared_ptr<const ExclusionList> activeExclusions() {
  std::lock_guard lock(g_mutex);
  return g_active;
}

}  // namespace ravel
