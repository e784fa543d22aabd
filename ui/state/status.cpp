#include "ui/state/status.h"

#include <algorithm>
#include <utility>

#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/texts/texts.h"

namespace ravel {

void updateSummary(AppState& state) {
  int64_t n = 0, sum = 0;
  bool weighed = false;
  for (const auto& c : state.cats) {
    weighed |= c->Weighed.load();
    if (!c->Checked.load()) continue;
    ++n;
    sum += c->Size.load();
  }
  setSummaryText(state, weighed ? summaryText(n, sum) : std::wstring(kNothingWeighedText));
}

void showDefaultStatus(AppState& state, FailedStep failed) {
  const uint64_t writes = state.footerWrites;
  startTask(
      state.queue,
      [&state, writes] {
        std::vector<historyEntry> ledger = loadHistory();
        state.queue.post([&state, writes, ledger = std::move(ledger)] {
          noteLedger(state, ledger);
          // A later text (a smart clean's, a clean's) stays.
          if (state.footerWrites == writes) showDefaultStatus(state, ledger);
        });
      },
      std::move(failed));
}

void showDefaultStatus(AppState& state, const std::vector<historyEntry>& ledger) {
  setFooterText(state, defaultStatus(ledger, state.purgeNote));
}

void setBusy(AppState& state, bool busy) {
  state.busy = busy;
  enableButtons(state, !busy);
  if (busy) {
    showProgress(state);
  } else {
    hideProgress(state);
  }
}

int64_t weighedBytes(const AppState& state) {
  int64_t bytes = 0;
  for (const auto& c : state.cats)
    if (c->Weighed.load() && !c->Stale.load()) bytes += c->Size.load();
  return bytes;
}

bool noteLedger(AppState& state, const std::vector<historyEntry>& ledger, bool ownClean) {
  const auto cleans =
      static_cast<int64_t>(std::count_if(ledger.begin(), ledger.end(), [](const historyEntry& e) { return !e.Purge; }));
  const bool foreign = state.ledgerCleans >= 0 && cleans > state.ledgerCleans + (ownClean ? 1 : 0);
  state.ledgerCleans = cleans;
  if (foreign) markRowsStale(state);
  return foreign;
}

void markRowsStale(AppState& state) {
  if (state.busy) return;  // a scan under way weighs them again; a clean's rescan follows it
  for (const auto& c : state.cats)
    if (c->Weighed.load()) c->Stale = true;
  refreshTable(state);
  updateSummary(state);
}

}  // namespace ravel
