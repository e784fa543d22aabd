#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "common/fmt_size.h"
#include "staging/history.h"
#include "win/utf.h"

namespace ravel::cli {

// history [--json]: the ledger, oldest first, with the last and cumulative
// figures.
int historyCommand(const Args& args) {
  CommandArgs given(args, {L"--json"}, 0, "");
  if (!given.fault().empty()) return usageError(given.fault());
  const bool json = given.has(L"--json");
  std::vector<historyEntry> ledger = loadHistory();
  const int64_t total = ledgerTotal(ledger);

  if (json) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const historyEntry& e : ledger) entries.push_back({{"time", formatRfc3339(e.Time)}, {"freedBytes", e.FreedBytes}});
    nlohmann::ordered_json doc = {{"entries", entries},
                                  {"last", ledger.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(ledger.back().FreedBytes)},
                                  {"total", total}};
    out(doc.dump(2) + "\n");
    return kExitOk;
  }
  for (const historyEntry& e : ledger) out(formatRfc3339(e.Time) + "  " + narrow(fmtSize(e.FreedBytes)) + "\n");
  if (ledger.empty()) out("no clean recorded yet; total freed 0 B\n");
  else out("last: " + narrow(fmtSize(ledger.back().FreedBytes)) + "  total: " + narrow(fmtSize(total)) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
