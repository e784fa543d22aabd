// The fault for an id that names none of the categories the console acts
// on (the twelve, the detected rules entries, rules/rules_in_use.h, and
// Windows' cleanup handlers).
#include "cli/commands.h"

namespace ravel::cli {

std::string unknownIdText(const CategoryList& cats, const RuleSet& rules, std::string_view id) {
  if (isHandlerId(id)) return unknownHandlerText(id);
  if (!isRuleId(id)) return unknownCategoryText(cats, id);
  if (!rulesAllowed()) return "rule " + std::string(id) + " is refused by the administrator (policy AllowRules)";
  const RuleEntry* entry = rules.find(id);
  if (!entry) return "no rule " + std::string(id) + " in the rules file";
  if (!entry->Detected) return "rule " + std::string(id) + " is not detected on this machine";
  return "rule " + std::string(id) + " has no FileKey it may act on (see: ravelmoss-cli rules)";
}

}  // namespace ravel::cli
