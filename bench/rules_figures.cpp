#include <windows.h>

#include "bench/figures.h"
#include "fs/read_whole_file.h"
#include "rules/rule_category.h"
#include "rules/rule_set.h"
#include "win/long_path.h"

namespace ravel::bench {

Report engineRulesLoad(const std::wstring& file) {
  Measurement m;
  std::string bytes;
  if (readWholeFile(file, kRulesFileLimit, bytes)) return m.report(0);
  const RuleSet rules = prepareRules(decodeRulesText(bytes));
  Report r = m.report(static_cast<int64_t>(rules.entries.size()));
  r.extra.emplace_back("bytes", static_cast<int64_t>(bytes.size()));
  r.extra.emplace_back("detected", static_cast<int64_t>(rules.detectedCount()));
  return r;
}

Report engineRuleScan(const std::wstring& folder) {
  // The tree lies in the profile the rule is bounded to.
  ::SetEnvironmentVariableW(L"USERPROFILE", parentPath(folder).c_str());
  const RuleSet rules = prepareRules(L"[Bench *]\nFileKey1=" + folder + L"|*.*|RECURSE\n");
  CategoryList cats = ruleCategories(rules);
  if (cats.empty()) return Report{};
  Measurement m;
  cats[0]->scan();
  Report r = m.report(cats[0]->Count.load());
  r.extra.emplace_back("bytes", cats[0]->Size.load());
  return r;
}

}  // namespace ravel::bench
