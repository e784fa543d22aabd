#include <io.h>
#include <windows.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "common/fmt_size.h"
#include "engine/catalogue.h"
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
  std::vector<std::string> ids;
};

bool parse(const Args& args, const CategoryList& cats, CleanRequest& request) {
  for (const std::wstring& a : args) {
    if (a == L"--recommended") request.recommended = true;
    else if (a == L"--yes") request.yes = true;
    else if (a == L"--json") request.json = true;
    else if (!a.starts_with(L"-") && findCategory(cats, narrow(a))) request.ids.push_back(narrow(a));
    else return false;
  }
  return request.recommended != !request.ids.empty();  // exactly one way of choosing
}

// Ticks exactly the categories to clean. --recommended ticks what a smart
// clean would after a scan: recommended, present and holding something.
void tick(const CategoryList& cats, const CleanRequest& request) {
  for (const auto& c : cats) {
    if (request.recommended) {
      c->scan();
      c->Checked = c->DefaultOn && c->Exists && c->Size > 0;
    } else {
      c->Checked = std::find(request.ids.begin(), request.ids.end(), c->ID) != request.ids.end();
    }
  }
}

bool confirmOnTerminal(const CategoryList& cats, const CleanRequest& request) {
  out("Ravelmoss will clean:\n");
  for (const auto& c : cats) {
    if (!c->Checked) continue;
    if (!request.recommended) {  // weigh it for the question; the tick stays
      c->scan();
      c->Checked = true;
    }
    out("  " + narrow(c->Name) + " (" + c->ID + "): " + narrow(fmtSize(c->Size)) + ", " + std::to_string(c->Count.load()) +
        " files, " + (c->Stage ? "staged for 7 days" : "deleted") + "\n");
  }
  out("Continue? [y/N] ");
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

nlohmann::ordered_json resultsJson(const CleanRunResult& run, const CleanTotals& totals) {
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const catResult& r : run.results)
    results.push_back({{"name", narrow(r.Name)}, {"freed", r.Freed}, {"skipped", r.Skipped}, {"files", r.Files},
                       {"staged", r.Staged}, {"err", narrow(r.Err)}});
  return {{"batch", run.batch ? nlohmann::ordered_json(narrow(run.batch->ID)) : nlohmann::ordered_json()},
          {"results", results},
          {"freed", totals.freed},
          {"skipped", totals.skipped}};
}

}  // namespace

// clean (--recommended | ID...) [--yes] [--json]
int cleanCommand(const Args& args) {
  CategoryList cats = buildCategories();
  CleanRequest request;
  if (!parse(args, cats, request)) return usage();
  tick(cats, request);
  if (!request.yes) {
    if (!_isatty(_fileno(stdin))) {
      err("clean: refusing to clean without --yes when standard input is not a terminal\n");
      return kExitUsage;
    }
    if (!confirmOnTerminal(cats, request)) return kExitOk;
  }

  CleanRunResult run = runClean(cats);
  CleanTotals totals = totalsOf(run.results);
  appendHistory(totals.freed);

  if (request.json) {
    out(resultsJson(run, totals).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  } else {
    for (const catResult& r : run.results) out(narrow(reportLine(r)) + "\n");
    out("本次共释放 " + narrow(fmtSize(totals.freed)) + "，跳过 " + std::to_string(totals.skipped) + " 个文件\n");
    if (run.batch) out("batch: " + narrow(run.batch->ID) + "\n");
  }
  return totals.skipped > 0 ? 1 : kExitOk;
}

}  // namespace ravel::cli
