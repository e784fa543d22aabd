// The categories the console acts on: the twelve, then one per detected
// rules entry, and the fault for an id that names none of them.
#include "cli/commands.h"
#include "engine/catalogue.h"
#include "rules/rule_category.h"
#include "settings/process_policy.h"

namespace ravel::cli {

bool rulesAllowed() { return processPolicy().AllowRules.value_or(true); }

CategoryList categoriesAndRules(RuleSet& rules) {
  CategoryList cats = buildCategories();
  if (!rulesAllowed()) return cats;  // the administrator's policy: no rule is shown or acted on
  rules = loadRules();
  for (auto& rule : ruleCategories(rules)) cats.push_back(std::move(rule));
  return cats;
}

bool isRuleId(std::string_view id) { return id.starts_with(kRuleIdPrefix); }

std::string unknownIdText(const CategoryList& cats, const RuleSet& rules, std::string_view id) {
  if (!isRuleId(id)) return unknownCategoryText(cats, id);
  if (!rulesAllowed()) return "rule " + std::string(id) + " is refused by the administrator (policy AllowRules)";
  const RuleEntry* entry = rules.find(id);
  if (!entry) return "no rule " + std::string(id) + " in the rules file";
  if (!entry->Detected) return "rule " + std::string(id) + " is not detected on this machine";
  return "rule " + std::string(id) + " has no FileKey it may act on (see: ravelmoss-cli rules)";
}

}  // namespace ravel::cli
