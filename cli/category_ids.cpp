// The fault for an id that names none of the categories the console acts
// on (the twelve, the detected rules entries, rules/rules_in_use.h, and
// Windows' cleanup handlers), with the closest ids the user may have meant.
#include <algorithm>
#include <vector>

#include "cli/commands.h"
#include "rules/rule_set.h"
#include "rules/rules_in_use.h"

namespace ravel::cli {

namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace) from a to b, letter case ignored.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lowered(a[i - 1]) == lowered(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool containsFolded(std::string_view text, std::string_view part) {
  if (part.size() < 3 || part.size() > text.size()) return false;
  for (size_t at = 0; at + part.size() <= text.size(); ++at)
    if (std::equal(part.begin(), part.end(), text.begin() + at, [](char x, char y) { return lowered(x) == lowered(y); }))
      return true;
  return false;
}

// How far `id` is from `known`: 0 when one holds the other (letter case
// ignored), else the edits between them, or between `id` and a rule's
// name without its prefix.
size_t idDistance(std::string_view id, std::string_view known) {
  if (containsFolded(known, id) || containsFolded(id, known)) return 0;
  size_t d = editDistance(id, known);
  if (isRuleId(known)) d = std::min(d, editDistance(id, known.substr(kRuleIdPrefix.size())));
  return d;
}

// Up to three known ids close enough to be a slip of `id`: a third of
// its letters wrong at most, the closest first.
std::vector<std::string> closestIds(std::string_view id, std::vector<std::string> known) {
  const size_t limit = std::max<size_t>(1, id.size() / 3);
  std::vector<std::pair<size_t, std::string>> close;
  for (std::string& k : known)
    if (size_t d = idDistance(id, k); d <= limit) close.emplace_back(d, std::move(k));
  std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (size_t i = 0; i < close.size() && i < 3; ++i) out.push_back(std::move(close[i].second));
  return out;
}

std::string didYouMean(const std::vector<std::string>& ids) {
  std::string text = " (did you mean ";
  for (size_t i = 0; i < ids.size(); ++i) text += (i ? i + 1 == ids.size() ? " or " : ", " : "") + ids[i];
  return text + "?)";
}

std::vector<std::string> knownIds(const CategoryList& cats, const RuleSet& rules) {
  std::vector<std::string> ids;
  for (const auto& c : cats) ids.push_back(c->ID);
  for (const RuleEntry& e : rules.entries)
    if (std::find(ids.begin(), ids.end(), e.id()) == ids.end()) ids.push_back(e.id());
  return ids;
}

}  // namespace

std::string unknownIdText(const CategoryList& cats, const RuleSet& rules, std::string_view id) {
  if (isHandlerId(id)) return unknownHandlerText(id);
  // A command that named no rule id read no rules file; the suggestions
  // still take in the rules' ids.
  const RuleSet loaded = rules.entries.empty() && rulesAllowed() ? loadRules() : RuleSet{};
  const std::vector<std::string> close = closestIds(id, knownIds(cats, rules.entries.empty() ? loaded : rules));
  if (!isRuleId(id)) return close.empty() ? unknownCategoryText(cats, id) : "unknown category " + std::string(id) + didYouMean(close);
  if (!rulesAllowed()) return "rule " + std::string(id) + " is refused by the administrator (policy AllowRules)";
  const RuleEntry* entry = rules.find(id);
  if (!entry) return "no rule " + std::string(id) + " in the rules file" + (close.empty() ? "" : didYouMean(close));
  if (!entry->Detected) return "rule " + std::string(id) + " is not detected on this machine";
  return "rule " + std::string(id) + " has no FileKey it may act on (see: ravelmoss-cli rules)";
}

}  // namespace ravel::cli
