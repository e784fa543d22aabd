#pragma once
// A detected rules entry as a category the scan, the clean and the staging
// area run like any other: staged, never recommended, its locations the
// folders its FileKeys lead to now, each judged against the bounds again
// as it is found (rule_paths.h).
#include <memory>

#include "engine/category.h"
#include "rules/rule_set.h"

namespace ravel {

// The category of one entry (detected, with usable FileKeys).
std::unique_ptr<Category> ruleCategory(const RuleEntry& entry, std::shared_ptr<const RuleContext> context);

// The categories of every detected entry of the set, in file order.
CategoryList ruleCategories(const RuleSet& rules);

// True when the entry's ExcludeKeys keep the file at this full path.
bool ruleExcludes(const std::vector<RuleExcludeKey>& excludes, std::wstring_view path);

}  // namespace ravel
