// rules [--json] and rules import FILE: the winapp2.ini rules of the data
// folder, listed entry by entry, and replaced by another file.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "engine/err_text.h"
#include "rules/rule_set.h"
#include "rules/rules_in_use.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

nlohmann::ordered_json entryJson(const RuleEntry& e) {
  nlohmann::ordered_json unusable = nlohmann::ordered_json::array();
  for (const UnusableKey& u : e.Unusable) unusable.push_back({{"key", narrow(u.Key)}, {"reason", narrow(u.Reason)}});
  return {{"id", e.id()},
          {"name", narrow(e.Name)},
          {"group", narrow(ruleGroupText(e))},
          {"detected", e.Detected},
          {"warning", narrow(e.Warning)},
          {"fileKeys", e.usableFileKeys()},
          {"unusable", unusable}};
}

int listRules(bool json) {
  const RuleSet rules = loadRules();
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RuleEntry& e : rules.entries) list.push_back(entryJson(e));
    out(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    return kExitOk;
  }
  if (rules.entries.empty()) {
    out("no rules; import a winapp2.ini with: ravelmoss-cli rules import FILE\n");
    return kExitOk;
  }
  for (const RuleEntry& e : rules.entries) {
    out(std::string(e.Detected ? "detected    " : "not found   ") + e.id() + "  (" + narrow(ruleGroupText(e)) + ", " +
        std::to_string(e.usableFileKeys()) + " usable FileKeys)\n");
    for (const UnusableKey& u : e.Unusable) out("    " + narrow(u.Key) + ": " + narrow(u.Reason) + "\n");
  }
  out(std::to_string(rules.entries.size()) + " rules, " + std::to_string(rules.detectedCount()) +
      " programs detected on this machine\n");
  return kExitOk;
}

int importRules(const std::wstring& file) {
  const RulesImport result = importRulesFile(file);
  switch (result.outcome) {
    case RulesImportOutcome::imported:
      break;
    case RulesImportOutcome::noEntry:
      err("ravelmoss-cli: rules import: " + narrow(file) + " holds no rules entry; the rules in use are kept\n");
      return kExitUsage;
    case RulesImportOutcome::tooMany:
      err("ravelmoss-cli: rules import: " + narrow(file) + " holds " + std::to_string(result.found) +
          " entries, more than the " + std::to_string(kMaxRuleEntries) + " accepted; the rules in use are kept\n");
      return kExitUsage;
    case RulesImportOutcome::noDataFolder:
      err("ravelmoss-cli: rules import: the data folder is unknown (LOCALAPPDATA and USERPROFILE are unset)\n");
      return kExitNotWritten;
    case RulesImportOutcome::unreadable:
    case RulesImportOutcome::notWritten:
      err("ravelmoss-cli: rules import: " + narrow(errorText(*result.error)) + "\n");
      return kExitNotWritten;
  }
  out("imported " + std::to_string(result.rules.entries.size()) + " rules; " +
      std::to_string(result.rules.detectedCount()) + " programs detected on this machine.\n");
  return kExitOk;
}

}  // namespace

int rulesCommand(const Args& args) {
  if (!args.empty() && args[0] == L"import") {
    CommandArgs given(Args(args.begin() + 1, args.end()), {}, 1, "rules file");
    if (!given.fault().empty()) return usageError(given.fault());
    if (given.words().empty()) return usageError("missing rules file");
    if (!rulesAllowed()) return usageError("rules are turned off by the administrator (policy AllowRules)");
    return importRules(given.words()[0]);
  }
  CommandArgs given(args, {L"--json"}, 0, "");
  if (!given.fault().empty()) return usageError(given.fault());
  return listRules(given.has(L"--json"));
}

}  // namespace ravel::cli
