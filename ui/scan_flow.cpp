#include "ui/scan_flow.h"

#include <windows.h>
#include <commctrl.h>

#include <thread>

#include "ui/app_state.h"
#include "ui/flow_texts.h"
#include "ui/status.h"

namespace ravel {

namespace {

// The pause after each category, so the rows visibly fill one by one.
constexpr DWORD kPauseAfterCategoryMs = 120;

void startMarquee(AppState& state) {
  HWND bar = state.progressBar;
  if (!bar) return;
  ::SetWindowLongPtrW(bar, GWL_STYLE, ::GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
  ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
  ::ShowWindow(bar, SW_SHOW);
}

void scanEnded(AppState& state, int64_t count, int64_t total) {
  setBusy(state, false);
  state.scanned = true;
  setLabelText(state.statusLabel, scanDoneText(count, total));
  setLabelText(state.footerLabel, defaultStatus(state));
  if (state.afterScan) {
    auto next = std::move(state.afterScan);
    state.afterScan = nullptr;
    next();
  }
}

// The background task. It touches no widget: every change is a step
// posted to the UI thread.
void scanTask(AppState& state) {
  state.queue.post([&state] { startMarquee(state); });
  const int n = static_cast<int>(state.cats.size());
  for (int i = 0; i < n; ++i) {
    Category& c = *state.cats[i];
    state.queue.post([&state, i, n, name = c.Name] { setLabelText(state.statusLabel, scanProgressText(i + 1, n, name)); });
    c.scan();
    state.queue.post([&state] {
      state.catModel.PublishRowsReset();
      updateSummary(state);
    });
    ::Sleep(kPauseAfterCategoryMs);
  }
  int64_t count = 0, total = 0;
  for (const auto& c : state.cats) {
    if (c->Size > 0) {
      ++count;
      total += c->Size;
    }
  }
  state.queue.post([&state, count, total] { scanEnded(state, count, total); });
}

}  // namespace

void startScan(AppState& state) {
  if (state.busy) return;
  setBusy(state, true);
  std::thread([&state] { scanTask(state); }).detach();
}

}  // namespace ravel
