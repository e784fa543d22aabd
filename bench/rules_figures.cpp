#include <windows.h>

#include "bench/figures.h"
#include "common/path_text.h"
#include "fs/read_whole_file.h"
#include "rules/rule_category.h"
#include "rules/rule_set.h"
#include "win/long_path.h"

namespace ravel::bench {

// prepareRules step by step, so that the report says where the time goes.
Report engineRulesLoad(const std::wstring& file) {
  Measurement m;
  std::string bytes;
  if (readWholeFile(file, kRulesFileLimit, bytes)) return m.report(0);
  Stopwatch step;
  RuleSet rules;
  rules.entries = parseRules(decodeRulesText(bytes));
  const double parsed = step.seconds();
  rules.context = std::make_shared<const RuleContext>(RuleContext::current());
  const double context = step.seconds();
  boundRules(rules.entries, *rules.context);
  const double bounded = step.seconds();
  detectRules(rules.entries, *rules.context);
  const double detected = step.seconds();
  Report r = m.report(static_cast<int64_t>(rules.entries.size()));
  r.extra.emplace_back("bytes", static_cast<int64_t>(bytes.size()));
  r.extra.emplace_back("detected", static_cast<int64_t>(rules.detectedCount()));
  r.extra.emplace_back("parse_us", static_cast<int64_t>(parsed * 1e6));
  r.extra.emplace_back("context_us", static_cast<int64_t>((context - parsed) * 1e6));
  r.extra.emplace_back("bound_us", static_cast<int64_t>((bounded - context) * 1e6));
  r.extra.emplace_back("detect_us", static_cast<int64_t>((detected - bounded) * 1e6));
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
