#pragma once
// The rules as both programs use them: turned off or not by the
// administrator, the rows and categories they add after the twelve, and
// the import of another rules file. The console and the window call these
// same functions, so the policy and the refusals are the same in both.
#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"
#include "rules/rule_set.h"
#include "win/error.h"

namespace ravel {

// False while the administrator's AllowRules policy is 0.
bool rulesAllowed();
// True for "winapp2:..." ids.
bool isRuleId(std::string_view id);

// The twelve categories, then one per detected rules entry of the data
// folder's rules file (loaded into `rules`); the twelve alone while the
// policy turns rules off.
CategoryList categoriesAndRules(RuleSet& rules);
// As categoriesAndRules when one of `ids` is a rule id, else the twelve
// alone and `rules` left empty: a clean or preview of the twelve reads no
// rules file, however large.
CategoryList categoriesAndRulesFor(const std::vector<std::string>& ids, RuleSet& rules);
// The rule categories alone, in file order: none while the policy turns
// rules off.
CategoryList ruleCategoriesInUse(RuleSet& rules);

// What became of an import.
enum class RulesImportOutcome {
  imported,
  unreadable,    // the file could not be read; `error` says why
  noEntry,       // the file holds no entry: the rules in use are kept
  tooMany,       // the file holds more than kMaxRuleEntries entries: kept as well
  noDataFolder,  // LOCALAPPDATA and USERPROFILE are unset
  notWritten,    // the copy into the data folder failed; `error` says why
};
struct RulesImport {
  RulesImportOutcome outcome = RulesImportOutcome::noEntry;
  MaybeError error;
  RuleSet rules;     // the file's rules, prepared, when it has entries to use
  size_t found = 0;  // the sections the file holds
};

// Reads `file` whole and, when it holds an entry, makes it the data
// folder's rules file. The file is checked before anything is written, so
// a refused file leaves the rules in use as they were. Not while the
// policy turns rules off: the callers refuse first.
RulesImport importRulesFile(const std::wstring& file);

}  // namespace ravel
