#pragma once
// A winapp2.ini rules file read into entries. The file comes from anyone
// who can write the data folder, so nothing here trusts it: keys that are
// not understood are recorded as unusable with a reason, never guessed at,
// and nothing is resolved against the disk yet (rule_paths.h does that).
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

// FileKeyN=folder|pattern[;pattern...][|RECURSE|REMOVESELF]
struct RuleFileKey {
  std::wstring Key;     // "FileKey3", as written
  std::wstring Folder;  // with its variables, wildcards allowed in any element
  std::vector<std::wstring> Patterns;
  bool Recurse = false;     // into subfolders too
  bool RemoveSelf = false;  // recursive, and the folders it empties go too
  std::vector<std::wstring> Resolved;  // the folder with its variables replaced, within bounds (rule_paths.h)
};

// ExcludeKeyN=FILE|folder\|name, PATH|folder\|pattern or PATH|folder\ .
struct RuleExcludeKey {
  std::wstring Key;
  bool WholeTree = false;  // PATH: the folder and everything below; FILE: the folder only
  std::wstring Folder;
  std::wstring Pattern;  // empty: every name
  std::vector<std::wstring> Resolved;  // the folder with its variables replaced (rule_paths.h)
};

struct UnusableKey {
  std::wstring Key;
  std::wstring Reason;  // in the program's words
};

struct RuleEntry {
  std::wstring Name;  // between the brackets, without the trailing " *"
  int LangSecRef = 0;
  std::wstring Section;
  std::vector<std::wstring> Detects;      // registry keys
  std::vector<std::wstring> DetectFiles;  // paths, variables and wildcards allowed
  std::wstring Warning;
  std::vector<RuleFileKey> FileKeys;          // the usable ones (bounding removes more)
  std::vector<RuleExcludeKey> ExcludeKeys;
  std::vector<UnusableKey> Unusable;          // in the order they were found
  bool ExcludesBroken = false;  // an exclusion could not be understood: nothing of the entry is cleaned
  bool Detected = false;        // set by detection (rule_detect.h)

  // The id the console and the table know the entry by.
  std::string id() const;
  // The FileKeys a clean may act on: none while an exclusion is not
  // understood.
  size_t usableFileKeys() const { return ExcludesBroken ? 0 : FileKeys.size(); }
};

// The entries of a rules file's text, in file order.
std::vector<RuleEntry> parseRules(std::wstring_view text);

// The section headers of a rules file's text, counted without parsing:
// what a file must be refused for before it takes memory per entry.
size_t countRuleSections(std::wstring_view text);

// The text of a rules file's bytes: UTF-8 with or without a byte-order
// mark, else the system code page.
std::wstring decodeRulesText(std::string_view bytes);

// The "说明" text of an entry's group: the Chinese name of its LangSecRef,
// "其他" for a number not known here, or its Section as written.
std::wstring ruleGroupText(const RuleEntry& entry);

// "winapp2:" and the entry's name.
constexpr std::string_view kRuleIdPrefix = "winapp2:";

// Reasons in the program's words, shared by parsing and bounding.
inline constexpr wchar_t kReasonRegistry[] = L"不清理注册表";
inline constexpr wchar_t kReasonMalformed[] = L"无法识别的写法";
inline constexpr wchar_t kReasonOutside[] = L"不在当前用户的文件夹内";
inline constexpr wchar_t kReasonNetwork[] = L"网络路径";

}  // namespace ravel
