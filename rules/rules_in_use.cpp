#include "rules/rules_in_use.h"

#include <algorithm>

#include "data/data_files.h"
#include "engine/catalogue.h"
#include "fs/read_whole_file.h"
#include "rules/rule_category.h"
#include "settings/process_policy.h"

namespace ravel {

bool rulesAllowed() { return processPolicy().AllowRules.value_or(true); }

bool isRuleId(std::string_view id) { return id.starts_with(kRuleIdPrefix); }

CategoryList ruleCategoriesInUse(RuleSet& rules) {
  if (!rulesAllowed()) return {};  // the administrator's policy: no rule is shown or acted on
  rules = loadRules();
  return ruleCategories(rules);
}

CategoryList categoriesAndRules(RuleSet& rules) {
  CategoryList cats = buildCategories();
  for (auto& rule : ruleCategoriesInUse(rules)) cats.push_back(std::move(rule));
  return cats;
}

CategoryList categoriesAndRulesFor(const std::vector<std::string>& ids, RuleSet& rules) {
  if (std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return isRuleId(id); }))
    return categoriesAndRules(rules);
  rules = RuleSet{};
  return buildCategories();
}

RulesImport importRulesFile(const std::wstring& file) {
  RulesImport result;
  std::string bytes;
  if (MaybeError e = readWholeFile(file, kRulesFileLimit, bytes)) {
    result.outcome = RulesImportOutcome::unreadable;
    result.error = std::move(e);
    return result;
  }
  const std::wstring text = decodeRulesText(bytes);
  result.found = countRuleSections(text);
  if (result.found > kMaxRuleEntries) {
    result.outcome = RulesImportOutcome::tooMany;
    result.error = fileError(L"import", file, ERROR_FILE_TOO_LARGE);
    return result;
  }
  result.rules = prepareRules(text);
  if (result.rules.entries.empty()) {
    result.outcome = RulesImportOutcome::noEntry;
    return result;
  }
  const std::wstring target = rulesFilePath();
  if (target.empty()) {
    result.outcome = RulesImportOutcome::noDataFolder;
    return result;
  }
  if (MaybeError e = writeDataFile(target, bytes)) {
    result.outcome = RulesImportOutcome::notWritten;
    result.error = std::move(e);
    return result;
  }
  result.outcome = RulesImportOutcome::imported;
  return result;
}

}  // namespace ravel
