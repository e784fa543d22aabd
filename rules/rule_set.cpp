#include "rules/rule_set.h"

#include <windows.h>

#include <unordered_map>

#include "common/path_text.h"
#include "fs/read_whole_file.h"
#include "rules/ascii_case.h"
#include "engine/name_pattern.h"
#include "staging/data_dir.h"
#include "win/long_path.h"

namespace ravel {

namespace {

bool registryKeyExists(std::wstring_view key) {
  const size_t slash = key.find(L'\\');
  const std::wstring hive = asciiLowered(key.substr(0, slash));
  const std::wstring rest = slash == std::wstring_view::npos ? std::wstring() : std::wstring(key.substr(slash + 1));
  static const struct {
    const wchar_t* name;
    const wchar_t* longName;
    HKEY root;
  } kHives[] = {{L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                {L"HKU", L"HKEY_USERS", HKEY_USERS},
                {L"HKCC", L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
  for (const auto& h : kHives) {
    if (hive != asciiLowered(h.name) && hive != asciiLowered(h.longName)) continue;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY opened = nullptr;
      if (::RegOpenKeyExW(h.root, rest.c_str(), 0, KEY_QUERY_VALUE | view, &opened) == ERROR_SUCCESS) {
        ::RegCloseKey(opened);
        return true;
      }
    }
  }
  return false;
}

bool pathPatternExists(const std::wstring& pattern) {
  if (hasWildcard(pattern)) return !expandPathPattern(pattern, /*lastMayBeFile=*/true).empty();
  return ::GetFileAttributesW(osPath(pattern).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each distinct probe once: the real file names the same few folders in
// hundreds of entries.
class DetectCache {
 public:
  bool registry(const std::wstring& key) { return cached(keys_, asciiLowered(key), registryKeyExists); }
  bool path(const std::wstring& path) { return cached(paths_, asciiLowered(path), pathPatternExists); }

 private:
  template <typename Probe>
  bool cached(std::unordered_map<std::wstring, bool>& cache, const std::wstring& key, Probe probe) {
    auto [it, added] = cache.try_emplace(key, false);
    if (added) it->second = probe(key);
    return it->second;
  }
  std::unordered_map<std::wstring, bool> keys_, paths_;
};

}  // namespace

const RuleEntry* RuleSet::find(std::string_view id) const {
  for (const RuleEntry& e : entries)
    if (e.id() == id) return &e;
  return nullptr;
}

size_t RuleSet::detectedCount() const {
  size_t n = 0;
  for (const RuleEntry& e : entries) n += e.Detected && e.usableFileKeys() > 0;
  return n;
}

std::wstring rulesFilePath() {
  const std::wstring data = dataDir();
  return data.empty() ? std::wstring() : joinPath(data, L"winapp2.ini");
}

void boundRules(std::vector<RuleEntry>& entries, const RuleContext& context) {
  for (RuleEntry& entry : entries) {
    std::vector<RuleFileKey> usable;
    for (RuleFileKey& key : entry.FileKeys) {
      ExpandedPaths expanded = expandRulePath(key.Folder, context, /*forCleaning=*/true);
      std::wstring reason = expanded.reason;
      for (std::wstring& path : expanded.paths) {
        // Only the part before the first wildcard is known now; each folder
        // the key leads to is judged again, where it really is, when the
        // key is walked.
        const std::wstring fixed = path.substr(0, path.find_first_of(L"*?"));
        std::wstring refusal = ruleFolderRefusal(fixed, /*recursive=*/false, context);
        if (refusal.empty() && !hasWildcard(path)) refusal = ruleFolderRefusal(path, key.Recurse, context);
        if (refusal.empty()) key.Resolved.push_back(std::move(path));
        else if (reason.empty()) reason = std::move(refusal);
      }
      if (key.Resolved.empty()) entry.Unusable.push_back({key.Key, reason.empty() ? kReasonOutside : reason});
      else usable.push_back(std::move(key));
    }
    entry.FileKeys = std::move(usable);
    for (RuleExcludeKey& key : entry.ExcludeKeys) {
      ExpandedPaths expanded = expandRulePath(key.Folder, context, /*forCleaning=*/false);
      key.Resolved = std::move(expanded.paths);
      if (!expanded.reason.empty()) {
        entry.Unusable.push_back({key.Key, expanded.reason});
        entry.ExcludesBroken = true;
      }
    }
  }
}

void detectRules(std::vector<RuleEntry>& entries, const RuleContext& context) {
  DetectCache cache;
  for (RuleEntry& entry : entries) {
    entry.Detected = entry.Detects.empty() && entry.DetectFiles.empty();
    for (const std::wstring& key : entry.Detects)
      if (!entry.Detected && cache.registry(key)) entry.Detected = true;
    for (const std::wstring& file : entry.DetectFiles) {
      if (entry.Detected) break;
      for (const std::wstring& path : expandRulePath(file, context, /*forCleaning=*/false).paths)
        if (cache.path(path)) {
          entry.Detected = true;
          break;
        }
    }
  }
}

RuleSet prepareRules(std::wstring_view text) {
  RuleSet set;
  auto context = std::make_shared<RuleContext>(RuleContext::current());
  set.entries = parseRules(text);
  boundRules(set.entries, *context);
  detectRules(set.entries, *context);
  set.context = std::move(context);
  return set;
}

RuleSet loadRules() {
  const std::wstring path = rulesFilePath();
  std::string bytes;
  if (path.empty() || readWholeFile(path, kRulesFileLimit, bytes)) return {};
  return prepareRules(decodeRulesText(bytes));
}

}  // namespace ravel
