#include <algorithm>
#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "common/fmt_size.h"
#include "engine/catalogue.h"
#include "engine/err_text.h"
#include "handlers/handler_texts.h"
#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "settings/scheduled_reports.h"
#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "staging/history.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

struct CleanRequest {
  bool recommended = false;
  bool yes = false;
  bool json = false;
  bool scheduled = false;  // started by the Task Scheduler: report to the data folder, event 1003
  std::vector<std::string> ids;
};

// Reads the words of a clean into the request; the fault names what was
// wrong, and is empty for a sound request.
std::string parse(const Args& args, const CategoryList& cats, const RuleSet& rules, CleanRequest& request) {
  if (std::find_if(args.begin(), args.end(), [](const std::wstring& a) { return isHandlerId(narrow(a)); }) != args.end() &&
      !mayRunHandlers())
    return kHandlersNeedAdminText;
  CommandArgs given(args, {L"--recommended", L"--yes", L"--json", L"--scheduled"}, SIZE_MAX, "category id");
  if (!given.fault().empty()) return given.fault();
  request.recommended = given.has(L"--recommended");
  request.yes = given.has(L"--yes");
  request.json = given.has(L"--json");
  request.scheduled = given.has(L"--scheduled");
  for (const std::wstring& word : given.words()) {
    std::string id = narrow(word);
    const Category* c = isHandlerId(id) ? findHandlerCategory(cats, id) : findCategory(cats, id);
    if (!c) return unknownIdText(cats, rules, id);
    if (c->Disabled) return "category " + id + " is disabled by the administrator (policy DisabledCategories)";
    request.ids.push_back(c->ID);
  }
  if (request.recommended && !request.ids.empty()) return "give --recommended or category ids, not both";
  if (!request.recommended && request.ids.empty()) return "missing category id (or --recommended)";
  return {};
}

// Ticks exactly the categories to clean and weighs them when the weight is
// wanted: --recommended chooses by it, the question shows it, and the
// progress counts files done against it. --recommended ticks what a smart
// clean would after a scan: recommended, present and holding something.
void tick(const CategoryList& cats, const CleanRequest& request, ProgressLine& line) {
  std::vector<Category*> chosen;
  for (const auto& c : cats) {
    const bool take = request.recommended
                          ? c->DefaultOn && !c->Disabled
                          : std::find(request.ids.begin(), request.ids.end(), c->ID) != request.ids.end();
    c->Checked = take;
    if (take) chosen.push_back(c.get());
  }
  if (!request.recommended && request.yes && !line.shown()) return;
  scanWithProgress(chosen, line);  // sets each tick to the recommendation
  if (!request.recommended)
    for (Category* c : chosen) c->Checked = true;
}

bool confirmOnConsole(const CategoryList& cats) {
  out("Ravelmoss will clean:\n");
  for (const auto& c : cats) {
    if (!c->Checked) continue;
    // A handler reports bytes only, and deletes what it cleans itself.
    if (c->outside) {
      out("  " + narrow(c->Name) + " (" + c->ID + "): " + narrow(fmtSize(c->Size)) + ", cleaned by Windows' own handler\n");
      continue;
    }
    out("  " + narrow(c->Name) + " (" + c->ID + "): " + narrow(fmtSize(c->Size)) + ", " + std::to_string(c->Count.load()) +
        " files, " + (c->Stage ? "staged for " + std::to_string(stagingDays()) + " days" : std::string("deleted")) + "\n");
  }
  out("Continue? [y/N] ");
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

std::string cleanProgressText(const Category& c, int64_t done) {
  // A handler tells bytes freed, not files.
  if (c.outside) return "clean " + narrow(c.Name) + ": " + narrow(fmtSize(done)) + " freed";
  return "clean " + narrow(c.Name) + ": " + std::to_string(done) + " of " + std::to_string(c.Count.load()) + " files";
}

// The clean run, with one progress line per category that has files while
// `line` is shown.
CleanRunResult runWithProgress(const CategoryList& cats, ProgressLine& line) {
  if (!line.shown()) return runClean(cats);
  const Category* current = nullptr;
  int64_t currentDone = 0;
  CleanRunResult run = runClean(cats, [&](const Category& c, int64_t done) {
    if (current && current != &c) line.finish(cleanProgressText(*current, currentDone));
    current = &c;
    currentDone = done;
    line.update(cleanProgressText(c, done));
  });
  if (current) line.finish(cleanProgressText(*current, currentDone));
  return run;
}

nlohmann::ordered_json resultsJson(const CleanRunResult& run, const CleanTotals& totals) {
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const catResult& r : run.results) {
    nlohmann::ordered_json result = {{"id", r.ID},         {"name", narrow(r.Name)}, {"freed", r.Freed},
                                     {"skipped", r.Skipped}, {"files", r.Files},     {"staged", r.Staged},
                                     {"err", narrow(r.Err)}, {"note", narrow(r.Note)}};
    if (r.Handler)
      result["windows"] = {{"reportedBefore", r.Handler->ReportedBefore}, {"reportedAfter", r.Handler->ReportedAfter},
                           {"freeBefore", r.Handler->FreeBefore}, {"freeAfter", r.Handler->FreeAfter}};
    results.push_back(result);
  }
  nlohmann::ordered_json drives = nlohmann::ordered_json::array();
  for (const DriveChange& d : run.drives)
    drives.push_back({{"drive", narrow(d.Drive)}, {"freeBefore", d.FreeBefore}, {"freeAfter", d.FreeAfter}, {"total", d.Total}});
  return {{"batch", run.batch ? nlohmann::ordered_json(narrow(run.batch->ID)) : nlohmann::ordered_json()},
          {"results", results},
          {"freed", totals.freed},
          {"staged", totals.staged},
          {"skipped", totals.skipped},
          {"drives", drives}};
}

}  // namespace

// clean (--recommended | ID...) [--yes] [--json]
int cleanCommand(const Args& given) {
  Args args = given;
  if (std::string fault = takeDaysOption(args); !fault.empty()) return usageError(fault);
  HandlerTimeouts timeouts;
  if (std::string fault = takeHandlerTimeout(args, timeouts); !fault.empty()) return usageError(fault);
  std::vector<std::string> words;
  for (const std::wstring& a : args) words.push_back(narrow(a));
  RuleSet rules;
  CategoryList cats = categoriesAndRulesFor(words, rules);  // the rules file only when a rule is named
  addHandlerCategories(cats, timeouts);
  applyPolicy(processPolicy(), cats);
  CleanRequest request;
  if (std::string fault = parse(args, cats, rules, request); !fault.empty()) return usageError(fault);
  // Only a person at a console can answer; NUL and pipes cannot.
  if (!request.yes && !stdinIsConsole()) {
    err("ravelmoss-cli: clean: refusing to clean without --yes when standard input is not a console\n");
    return kExitUsage;
  }
  ProgressLine line(progressSink(request.json));
  tick(cats, request, line);
  if (!request.yes && !confirmOnConsole(cats)) {
    err("cancelled\n");
    return kExitPartial;  // nothing cleaned: a script must not take it for a clean done
  }

  CleanRunResult run = runWithProgress(cats, line);
  CleanTotals totals = totalsOf(run.results);
  appendHistory(totals.freed, totals.staged, run.batch ? run.batch->ID : std::wstring());
  logCleanEvent(run, request.scheduled);
  const std::string json = resultsJson(run, totals).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (request.scheduled) {
    // Nobody reads a scheduled clean's console: its report stays in the data folder.
    if (auto error = saveScheduledReport(run.batch ? run.batch->ID : newBatchId(), json))
      logFailure(L"保存定期清理报告失败：" + errorText(*error));
  }

  if (request.json) {
    out(json + "\n");
  } else {
    for (const catResult& r : run.results) out(narrow(reportLine(r, stagingDays())) + "\n");
    out(narrow(totalsLine(totals, stagingDays())) + "，跳过 " + std::to_string(totals.skipped) + " 个文件\n");
    if (run.batch) out("batch: " + narrow(run.batch->ID) + "\n");
    for (const DriveChange& d : run.drives) out(narrow(driveLine(d)) + "\n");
  }
  return anyUnfinished(run.results) ? kExitPartial : kExitOk;
}

}  // namespace ravel::cli
