#include "ui/status.h"

#include "ui/app_state.h"
#include "ui/background.h"
#include "ui/main_view.h"
#include "ui/message_box.h"
#include "ui/texts.h"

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

void showDefaultStatus(AppState& state) {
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
      failureBox(state));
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
