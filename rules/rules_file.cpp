#include "rules/rules_file.h"

#include <windows.h>

#include <unordered_set>

#include "rules/ascii_case.h"
#include "win/utf.h"

namespace ravel {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring_view trimmed(std::wstring_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII text equal without regard to case to a lower-case literal.
bool equalsLower(std::wstring_view s, std::wstring_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i] >= L'A' && s[i] <= L'Z' ? static_cast<wchar_t>(s[i] - L'A' + L'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

std::vector<std::wstring_view> split(std::wstring_view s, wchar_t by) {
  std::vector<std::wstring_view> parts;
  for (;;) {
    const size_t at = s.find(by);
    parts.push_back(s.substr(0, at));
    if (at == std::wstring_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// The key's name without its number: "FileKey12" -> "FileKey".
std::wstring_view keyKind(std::wstring_view key) {
  while (!key.empty() && key.back() >= L'0' && key.back() <= L'9') key.remove_suffix(1);
  return key;
}

bool parseFileKey(std::wstring_view key, std::wstring_view value, RuleFileKey& out) {
  const std::vector<std::wstring_view> parts = split(value, L'|');
  if (parts.size() < 2 || parts.size() > 3) return false;
  out.Key = std::wstring(key);
  out.Folder = std::wstring(trimmed(parts[0]));
  for (std::wstring_view pattern : split(parts[1], L';')) {
    pattern = trimmed(pattern);
    if (pattern.empty()) continue;
    // A pattern names files in the folder; one that reaches elsewhere is
    // not a pattern this program understands.
    if (pattern.find_first_of(L"\\/") != std::wstring_view::npos || pattern == L"." || pattern == L"..") return false;
    out.Patterns.emplace_back(pattern);
  }
  if (parts.size() == 3) {
    const std::wstring_view flag = trimmed(parts[2]);
    if (equalsLower(flag, L"recurse")) out.Recurse = true;
    else if (equalsLower(flag, L"removeself")) out.Recurse = out.RemoveSelf = true;
    else return false;
  }
  return !out.Folder.empty() && !out.Patterns.empty();
}

// False for a key that is not understood; `ignored` for a registry one.
bool parseExcludeKey(std::wstring_view key, std::wstring_view value, RuleExcludeKey& out, bool& ignored) {
  const std::vector<std::wstring_view> parts = split(value, L'|');
  const std::wstring_view kind = trimmed(parts[0]);
  ignored = equalsLower(kind, L"reg");
  if (ignored) return true;
  out.Key = std::wstring(key);
  if (parts.size() < 2 || parts.size() > 3) return false;
  out.Folder = std::wstring(trimmed(parts[1]));
  if (parts.size() == 3) out.Pattern = std::wstring(trimmed(parts[2]));
  if (out.Folder.empty() || out.Pattern.find_first_of(L"\\/") != std::wstring::npos) return false;
  if (equalsLower(kind, L"file")) return !out.Pattern.empty();
  if (!equalsLower(kind, L"path")) return false;
  out.WholeTree = true;
  return true;
}

void addKey(RuleEntry& entry, std::wstring_view key, std::wstring_view value) {
  const std::wstring_view kind = keyKind(key);
  if (equalsLower(kind, L"langsecref")) {
    entry.LangSecRef = _wtoi(std::wstring(value).c_str());
  } else if (equalsLower(kind, L"section")) {
    entry.Section = std::wstring(value);
  } else if (equalsLower(kind, L"detect")) {
    entry.Detects.emplace_back(value);
  } else if (equalsLower(kind, L"detectfile")) {
    entry.DetectFiles.emplace_back(value);
  } else if (equalsLower(kind, L"warning")) {
    entry.Warning = std::wstring(value);
  } else if (equalsLower(kind, L"filekey")) {
    RuleFileKey fileKey;
    if (parseFileKey(key, value, fileKey)) entry.FileKeys.push_back(std::move(fileKey));
    else entry.Unusable.push_back({std::wstring(key), kReasonMalformed});
  } else if (equalsLower(kind, L"excludekey")) {
    RuleExcludeKey exclude;
    bool ignored = false;
    if (!parseExcludeKey(key, value, exclude, ignored)) {
      entry.Unusable.push_back({std::wstring(key), kReasonMalformed});
      entry.ExcludesBroken = true;
    } else if (!ignored) {
      entry.ExcludeKeys.push_back(std::move(exclude));
    }
  } else if (equalsLower(kind, L"regkey")) {
    entry.Unusable.push_back({std::wstring(key), kReasonRegistry});
  }
  // Every other key (DetectOS, SpecialDetect, Default, ...) belongs to
  // other tools.
}

}  // namespace

std::string RuleEntry::id() const { return std::string(kRuleIdPrefix) + narrow(Name); }

std::vector<RuleEntry> parseRules(std::wstring_view text) {
  std::vector<RuleEntry> entries;
  RuleEntry* current = nullptr;
  while (!text.empty()) {
    const size_t end = text.find(L'\n');
    std::wstring_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == L';') continue;
    if (line.front() == L'[' && line.back() == L']') {
      std::wstring_view name = trimmed(line.substr(1, line.size() - 2));
      if (name.ends_with(L'*')) name = trimmed(name.substr(0, name.size() - 1));
      if (name.empty()) {
        current = nullptr;  // keys of a nameless section have no entry to go to
        continue;
      }
      entries.emplace_back().Name = std::wstring(name);
      current = &entries.back();
      continue;
    }
    const size_t eq = line.find(L'=');
    if (!current || eq == std::wstring_view::npos) continue;
    addKey(*current, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
  }
  // Ids are unique, so that every list and every clean means the same
  // entry by one: a later section of a name already taken gets " (2)",
  // " (3)" and so on.
  std::unordered_set<std::wstring> taken;
  for (RuleEntry& entry : entries) {
    std::wstring name = entry.Name;
    for (int n = 2; !taken.insert(asciiLowered(name)).second; ++n) name = entry.Name + L" (" + std::to_wstring(n) + L")";
    entry.Name = std::move(name);
  }
  return entries;
}

size_t countRuleSections(std::wstring_view text) {
  size_t sections = 0;
  while (!text.empty()) {
    const size_t end = text.find(L'\n');
    const std::wstring_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
    sections += line.size() >= 2 && line.front() == L'[' && line.back() == L']';
  }
  return sections;
}

std::wstring decodeRulesText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int n = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (n <= 0) continue;
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), n);
    return text;
  }
  return {};
}

std::wstring ruleGroupText(const RuleEntry& entry) {
  if (!entry.Section.empty()) return entry.Section;
  static const struct {
    int ref;
    const wchar_t* text;
  } kGroups[] = {{3021, L"应用程序"}, {3022, L"网络"},      {3023, L"多媒体"},     {3024, L"实用工具"},
                 {3025, L"Windows"},  {3026, L"Firefox"},   {3027, L"Opera"},      {3029, L"Chrome"},
                 {3006, L"Edge"},     {3030, L"Thunderbird"}, {3031, L"应用商店应用"}, {3033, L"Vivaldi"},
                 {3034, L"Brave"}};
  for (const auto& g : kGroups)
    if (g.ref == entry.LangSecRef) return g.text;
  return L"其他";
}

}  // namespace ravel
