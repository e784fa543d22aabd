#include "rules/rule_category.h"

#include "common/path_text.h"
#include "fs/canonical_path.h"
#include "fs/held_folder.h"
#include "engine/name_pattern.h"

namespace ravel {

namespace {

std::vector<std::wstring_view> elements(std::wstring_view path) {
  std::vector<std::wstring_view> out;
  size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && isPathSeparator(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    if (end > at) out.push_back(path.substr(at, end - at));
    at = end;
  }
  return out;
}

// True when `folder` is the folder `pattern` names (wildcards allowed in
// any element), or with `orBelow` lies below one.
bool folderMatches(std::wstring_view folder, const std::wstring& pattern, bool orBelow) {
  if (!hasWildcard(pattern)) {
    std::wstring_view p = pattern;
    while (p.size() > 1 && isPathSeparator(p.back())) p.remove_suffix(1);
    return orBelow ? isSameOrBelow(folder, p) : samePathText(folder, p);
  }
  const std::vector<std::wstring_view> have = elements(folder), want = elements(pattern);
  if (have.size() < want.size() || (!orBelow && have.size() != want.size())) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (!matchesPattern(have[i], std::wstring(want[i]))) return false;
  return true;
}

// An exclusion's folder in the form the walks report paths in: the part
// before the first wildcard made canonical, so that one spelled through a
// folder link or an 8.3 name still names the folder it means.
std::wstring canonicalExclusion(const std::wstring& path) {
  const size_t wildcard = path.find_first_of(L"*?");
  const size_t cut = wildcard == std::wstring::npos ? path.size() : path.find_last_of(L'\\', wildcard);
  if (cut == std::wstring::npos || cut < volumeLength(path)) return path;
  std::wstring fixed = canonicalPath(std::wstring_view(path).substr(0, cut));
  if (fixed.empty()) return path;
  if (cut < path.size()) fixed += std::wstring_view(path).substr(cut);
  else if (isPathSeparator(path.back())) fixed += L'\\';
  return fixed;
}

}  // namespace

bool ruleExcludes(const std::vector<RuleExcludeKey>& excludes, std::wstring_view path) {
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring_view::npos) return false;
  const std::wstring_view folder = path.substr(0, slash), name = path.substr(slash + 1);
  for (const RuleExcludeKey& key : excludes) {
    if (!key.Pattern.empty() && !matchesPattern(name, key.Pattern)) continue;
    for (const std::wstring& resolved : key.Resolved)
      if (folderMatches(folder, resolved, key.WholeTree)) return true;
  }
  return false;
}

std::unique_ptr<Category> ruleCategory(const RuleEntry& entry, std::shared_ptr<const RuleContext> context) {
  auto c = std::make_unique<Category>();
  c->ID = entry.id();
  c->Name = entry.Name;
  c->Desc = ruleGroupText(entry);
  c->Warning = entry.Warning;
  for (const UnusableKey& k : entry.Unusable) c->SetAside.push_back({k.Key, k.Reason});
  c->Stage = true;  // whatever a rule matches is restorable
  c->DefaultOn = false;
  c->Checked = false;
  auto keys = std::make_shared<const std::vector<RuleFileKey>>(entry.FileKeys);
  auto excludes = std::make_shared<const std::vector<RuleExcludeKey>>(entry.ExcludeKeys);
  c->buildUnits = [keys, excludes, context] {
    // Made canonical here, when the entry is walked, not when the file is
    // loaded: a probe per key of every entry would make loading slow.
    auto canonicalExcludes = std::make_shared<std::vector<RuleExcludeKey>>(*excludes);
    for (RuleExcludeKey& key : *canonicalExcludes)
      for (std::wstring& path : key.Resolved) path = canonicalExclusion(path);
    std::vector<scanUnit> units;
    for (const RuleFileKey& key : *keys) {
      for (const std::wstring& pattern : key.Resolved) {
        for (const std::wstring& found : expandPathPattern(pattern, /*lastMayBeFile=*/false)) {
          // Judged where it really is: a folder reached through a link is
          // bounded by the link's target.
          if (probePath(found) == PathKind::link) continue;
          const std::wstring folder = canonicalPath(found);
          if (!ruleFolderRefusal(folder, key.Recurse, *context).empty()) continue;
          scanUnit unit{folder, key.Recurse ? unitTree : unitFlat};
          const std::vector<std::wstring>& patterns = key.Patterns;
          unit.keep = [keys, canonicalExcludes, &patterns](std::wstring_view path) {
            const size_t slash = path.find_last_of(L'\\');
            return matchesAnyPattern(path.substr(slash + 1), patterns) && !ruleExcludes(*canonicalExcludes, path);
          };
          // The profile folder itself is never removed.
          unit.folders = !key.Recurse                                          ? FolderCleanup::none
                         : key.RemoveSelf && !samePathText(folder, context->profile) ? FolderCleanup::emptiedAndSelf
                                                                               : FolderCleanup::none;
          units.push_back(std::move(unit));
        }
      }
    }
    return units;
  };
  return c;
}

CategoryList ruleCategories(const RuleSet& rules) {
  CategoryList cats;
  for (const RuleEntry& entry : rules.entries)
    if (entry.Detected && entry.usableFileKeys() > 0) cats.push_back(ruleCategory(entry, rules.context));
  return cats;
}

}  // namespace ravel
