#include "ui/state/status.h"

#include <utility>

#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/texts/texts.h"

namespace ravel {

void updateSummary(AppState& state) {
  int64_t n = 0, sum = 0;
  for (const auto& c : state.cats) {
    if (!c->Checked.load()) continue;
    ++n;
    sum += c->Size.load();
  }
  setSummaryText(state, summaryText(n, sum));
}

void showDefaultStatus(AppState& state, FailedStep failed) {
  const uint64_t writes = state.footerWrites;
  startTask(
      state.queue,
      [&state, writes] {
        std::vector<historyEntry> ledger = loadHistory();
        state.queue.post([&state, writes, ledger = std::move(ledger)] {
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

}  // namespace ravel
