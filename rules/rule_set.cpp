#include "rules/rule_set.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "common/path_text.h"
#include "data/data_files.h"
#include "fs/folder_listing.h"
#include "fs/read_whole_file.h"
#include "rules/ascii_case.h"
#include "engine/name_pattern.h"
#include "data/data_folder.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// Registry keys and paths looked up through cached listings: each folder
// (or key) on the way is listed once, and a name missing from its parent's
// listing costs no probe at all. The real file names the same few vendor
// folders and keys in hundreds of entries, most of them absent.
class DetectCache {
 public:
  bool registry(std::wstring_view key) {
    const size_t slash = key.find(L'\\');
    const std::wstring hive = asciiLowered(key.substr(0, slash));
    const std::wstring_view rest = slash == std::wstring_view::npos ? std::wstring_view() : key.substr(slash + 1);
    static const struct {
      const wchar_t* name;
      const wchar_t* longName;
      HKEY root;
    } kHives[] = {{L"hkcu", L"hkey_current_user", HKEY_CURRENT_USER},
                  {L"hklm", L"hkey_local_machine", HKEY_LOCAL_MACHINE},
                  {L"hkcr", L"hkey_classes_root", HKEY_CLASSES_ROOT},
                  {L"hku", L"hkey_users", HKEY_USERS},
                  {L"hkcc", L"hkey_current_config", HKEY_CURRENT_CONFIG}};
    for (const auto& h : kHives) {
      if (hive != h.name && hive != h.longName) continue;
      // Only the machine's software has a separate 32-bit view.
      if (keyExists(h.root, KEY_WOW64_64KEY, rest)) return true;
      return h.root == HKEY_LOCAL_MACHINE && keyExists(h.root, KEY_WOW64_32KEY, rest);
    }
    return false;
  }

  bool path(const std::wstring& pattern) {
    if (hasWildcard(pattern)) {
      const std::wstring key = asciiLowered(pattern);
      if (const auto found = patterns_.find(key); found != patterns_.end()) return found->second;
      // Each match is checked to its last element: a fixed name after a
      // wildcard is not there just because the folders before it are.
      const std::vector<std::wstring> matches = expandPathPattern(pattern, /*lastMayBeFile=*/true);
      const bool any = std::any_of(matches.begin(), matches.end(), [&](const std::wstring& p) { return path(p); });
      patterns_.emplace(key, any);
      return any;
    }
    const size_t slash = pattern.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash < volumeLength(pattern)) return false;
    const std::wstring folder = pattern.substr(0, slash);
    if (folder.size() > volumeLength(folder) && !path(folder)) return false;
    const Names* names = folderNames(folder.size() == volumeLength(folder) ? folder + L"\\" : folder);
    return names && names->has(pattern.substr(slash + 1));
  }

 private:
  // One listing's names, for lookups without regard to case.
  struct Names {
    std::unordered_set<std::wstring> lowered;
    std::vector<std::wstring> other;  // names with letters beyond ASCII, compared as Windows compares names
    void add(std::wstring_view name) {
      const bool ascii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
      if (ascii) lowered.insert(asciiLowered(name));
      else other.emplace_back(name);
    }
    bool has(std::wstring_view name) const {
      if (lowered.count(asciiLowered(name))) return true;
      return std::any_of(other.begin(), other.end(), [&](const std::wstring& o) { return samePathText(o, name); });
    }
  };

  const Names* folderNames(const std::wstring& folder) {
    auto [it, added] = folders_.try_emplace(asciiLowered(folder));
    if (added) {
      FolderListing listing;
      if (listFolder(folder, listing)) {
        it->second = std::make_unique<Names>();
        for (const ListedEntry& e : listing.entries) it->second->add(listing.name(e));
      }
    }
    return it->second.get();
  }

  // The key below the root, element by element: each key on the way has
  // its subkeys listed once while they are few, else is probed directly.
  bool keyExists(HKEY root, REGSAM view, std::wstring_view rest) {
    std::wstring path;
    while (!rest.empty()) {
      const size_t slash = rest.find(L'\\');
      const std::wstring_view name = rest.substr(0, slash);
      rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash + 1);
      if (name.empty()) continue;
      const Names* subkeys = keyNames(root, view, path);
      path = path.empty() ? std::wstring(name) : path + L"\\" + std::wstring(name);
      if (subkeys ? !subkeys->has(name) : !probeKey(root, view, path)) return false;
    }
    return true;
  }

  bool probeKey(HKEY root, REGSAM view, const std::wstring& path) {
    auto [it, added] = probed_.try_emplace(keyId(root, view, path), false);
    if (added) {
      HKEY opened = nullptr;
      it->second = ::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &opened) == ERROR_SUCCESS;
      if (opened) ::RegCloseKey(opened);
    }
    return it->second;
  }

  // Null when the key is absent or holds too many subkeys to list.
  const Names* keyNames(HKEY root, REGSAM view, const std::wstring& path) {
    constexpr DWORD kMaxListed = 1024;
    auto [it, added] = keys_.try_emplace(keyId(root, view, path));
    if (!added) return it->second.get();
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view,
                        &opened) != ERROR_SUCCESS)
      return nullptr;
    DWORD count = 0;
    if (::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) == ERROR_SUCCESS &&
        count <= kMaxListed) {
      auto names = std::make_unique<Names>();
      wchar_t name[256];
      for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (::RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names->add(std::wstring_view(name, length));
      }
      it->second = std::move(names);
    }
    ::RegCloseKey(opened);
    return it->second.get();
  }

  static std::wstring keyId(HKEY root, REGSAM view, const std::wstring& path) {
    return std::to_wstring(reinterpret_cast<uintptr_t>(root)) + L":" + std::to_wstring(view) + L":" +
           asciiLowered(path);
  }

  std::unordered_map<std::wstring, bool> patterns_, probed_;
  std::unordered_map<std::wstring, std::unique_ptr<Names>> folders_, keys_;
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
    for (const std::wstring& file : entry.DetectFiles)
      if (expandRulePath(file, context, /*forCleaning=*/false).reason == kReasonNetwork)
        entry.Unusable.push_back({L"DetectFile", kReasonNetwork});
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
  // Through the data folder, as every data file: a link there (the file,
  // or the data folder itself) is not followed.
  if (path.empty() || readWholeDataFile(path, kRulesFileLimit, bytes) != ReadStatus::ok) return {};
  const std::wstring text = decodeRulesText(bytes);
  if (countRuleSections(text) > kMaxRuleEntries) return {};
  return prepareRules(text);
}

}  // namespace ravel
