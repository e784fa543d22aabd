#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "common/fmt_size.h"
#include "staging/history.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

using Json = nlohmann::ordered_json;

// "freed 1.0 MB, staged 2.0 MB (batch 20261216-083000)": what a clean
// freed now and what waits in the staging area.
std::string cleanText(const historyEntry& e) {
  std::string text = "freed " + narrow(fmtSize(e.FreedBytes));
  if (!e.Batch.empty()) text += ", staged " + narrow(fmtSize(e.StagedBytes)) + " (batch " + narrow(e.Batch) + ")";
  return text;
}

std::string entryText(const historyEntry& e) {
  const std::string what = e.Purge ? "purge  freed " + narrow(fmtSize(e.FreedBytes)) + " (batch " + narrow(e.Batch) + ")"
                                   : "clean  " + cleanText(e);
  return localTimeText(e.Time) + "  " + what + "\n";
}

Json entryJson(const historyEntry& e) {
  Json o = {{"time", formatRfc3339(e.Time)}, {"kind", e.Purge ? "purge" : "clean"}, {"freedBytes", e.FreedBytes}};
  if (!e.Purge) o["stagedBytes"] = e.StagedBytes;
  o["batch"] = e.Batch.empty() ? Json() : Json(narrow(e.Batch));
  return o;
}

}  // namespace

// history [--json]: the ledger, oldest first, with the last clean's figures
// and the bytes freed in all, as the window's status line gives them.
int historyCommand(const Args& args) {
  CommandArgs given(args, {L"--json"}, 0, "");
  if (!given.fault().empty()) return usageError(given.fault());
  const bool json = given.has(L"--json");
  std::vector<historyEntry> ledger = loadHistory();
  const int64_t total = ledgerTotal(ledger);
  const historyEntry* last = lastClean(ledger);

  if (json) {
    Json entries = Json::array();
    for (const historyEntry& e : ledger) entries.push_back(entryJson(e));
    Json doc = {{"entries", entries},
                {"last", last ? Json(last->FreedBytes) : Json()},
                {"lastStaged", last ? Json(last->StagedBytes) : Json()},
                {"total", total}};
    out(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    return kExitOk;
  }
  for (const historyEntry& e : ledger) out(entryText(e));
  if (!last) out("no clean recorded yet; total freed " + narrow(fmtSize(total)) + "\n");
  else out("last clean: " + cleanText(*last) + "  total freed: " + narrow(fmtSize(total)) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
