#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/usage.h"
#include "common/fmt_size.h"
#include "engine/catalogue.h"
#include "settings/process_policy.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

nlohmann::ordered_json categoryJson(const Category& c) {
  nlohmann::ordered_json json = {{"id", c.ID},           {"name", narrow(c.Name)},   {"stage", c.Stage},
          {"defaultOn", c.DefaultOn}, {"exists", c.Exists.load()}, {"size", c.Size.load()},
          {"count", c.Count.load()}, {"scanSkips", c.ScanSkips.load()}, {"checked", c.Checked.load()}};
  if (isRuleId(c.ID)) json["rule"] = true;
  return json;
}

std::string tableRow(const Category& c) {
  std::string row = c.Checked ? "[x] " : "[ ] ";
  row += c.ID;
  row.append(c.ID.size() < 12 ? 12 - c.ID.size() : 1, ' ');
  std::string size = narrow(fmtSize(c.Size));
  row.append(size.size() < 11 ? 11 - size.size() : 1, ' ').append(size);
  std::string count = c.Exists ? std::to_string(c.Count.load()) : "—";
  row.append("  ").append(count);
  row.append(characters(count) < 9 ? 9 - characters(count) : 1, ' ');
  row.append(narrow(c.modeText())).append("  ").append(narrow(c.Name));
  if (c.ScanSkips > 0) row.append("  (unreadable: ").append(std::to_string(c.ScanSkips.load())).append(")");
  return row + "\n";
}

}  // namespace

std::string unknownCategoryText(const CategoryList& cats, std::string_view id) {
  std::string text = "unknown category " + std::string(id) + " (known:";
  for (const auto& c : cats)
    if (!isRuleId(c->ID)) text += (c == cats.front() ? " " : ", ") + c->ID;
  return text + ")";
}

namespace {

std::string scanProgressText(const Category& c, size_t index, size_t total) {
  return "scan " + std::to_string(index) + "/" + std::to_string(total) + " " + narrow(c.Name) + ": " +
         std::to_string(c.Count.load()) + " files, " + narrow(fmtSize(c.Size));
}

}  // namespace

void scanWithProgress(const std::vector<Category*>& cats, ProgressLine& line) {
  for (size_t i = 0; i < cats.size(); ++i) {
    Category& c = *cats[i];
    if (!line.shown()) {
      c.scan();
      continue;
    }
    // The walk adds to the totals as it goes; this thread shows them.
    runTicking([&c] { c.scan(); }, [&] { line.update(scanProgressText(c, i + 1, cats.size())); });
    line.finish(scanProgressText(c, i + 1, cats.size()));
  }
}

int scanCommand(const Args& words) {
  Args args = words;
  if (std::string fault = takeDaysOption(args); !fault.empty()) return usageError(fault);
  CommandArgs given(args, {L"--json"}, 0, "");
  if (!given.fault().empty()) return usageError(given.fault());
  const bool json = given.has(L"--json");
  RuleSet rules;
  CategoryList cats = categoriesAndRules(rules);
  applyPolicy(processPolicy(), cats);
  std::vector<Category*> all;
  for (const auto& c : cats) all.push_back(c.get());
  ProgressLine line(progressSink(json));
  scanWithProgress(all, line);

  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& c : cats) list.push_back(categoryJson(*c));
    out(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    return kExitOk;
  }
  int64_t total = 0;
  for (const auto& c : cats) {
    out(tableRow(*c));
    if (c->Checked) total += c->Size;
  }
  out("ticked: " + narrow(fmtSize(total)) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
