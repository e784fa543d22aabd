#pragma once
// The rules file of the data folder, loaded: every entry parsed, its keys
// bounded to the user's profile, and each entry detected on this machine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_paths.h"
#include "rules/rules_file.h"
#include "win/error.h"

namespace ravel {

struct RuleSet {
  std::shared_ptr<const RuleContext> context;
  std::vector<RuleEntry> entries;  // in file order

  // The entry with this id ("winapp2:Name"), or null.
  const RuleEntry* find(std::string_view id) const;
  // Detected entries with at least one usable FileKey: those that become
  // rows and categories.
  size_t detectedCount() const;
};

// A rules file's largest accepted size: the real file is under 2 MB.
constexpr size_t kRulesFileLimit = 64u << 20;

// The most entries a rules file may hold (the real file has about
// 4,000): an import of more is refused, and a data folder's file of more
// is not loaded, so that no file can make the elevated program take
// gigabytes.
constexpr size_t kMaxRuleEntries = 100'000;

// winapp2.ini in the data folder; empty when there is no data folder.
std::wstring rulesFilePath();

// Parses, bounds and detects the text of a rules file.
RuleSet prepareRules(std::wstring_view text);
// The data folder's rules file; an empty set when there is none, it
// cannot be read, or it holds more than kMaxRuleEntries sections.
RuleSet loadRules();

// Moves each FileKey that may not act into the entry's unusable keys, with
// its reason, and resolves the rest and the exclusions.
void boundRules(std::vector<RuleEntry>& entries, const RuleContext& context);
// Marks each entry Detected: a Detect key exists in the registry or a
// DetectFile path matches something on the disk; an entry with neither is
// detected. Each distinct key or path is probed once per call.
void detectRules(std::vector<RuleEntry>& entries, const RuleContext& context);

}  // namespace ravel
