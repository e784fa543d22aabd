#include "ui/flows/scan_flow.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <thread>

#include "engine/walk.h"
#include "handlers/handler_category.h"
#include "ui/controls/drive_band.h"
#include "ui/controls/message_box.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

// The pause after each category, so the rows visibly fill one by one.
constexpr DWORD kPauseAfterCategoryMs = 120;
// How often a weighing handler's progress is shown.
constexpr DWORD kHandlerProgressMs = 250;

void scanEnded(AppState& state, int64_t count, int64_t total, const std::vector<historyEntry>& ledger) {
  // Handlers with nothing to show leave the table; the rest take their own
  // names. Nothing else holds the rows now: the scan is over.
  settleHandlerRows(state.cats, state.retiredRows);
  state.ledgerCleans = -1;  // what the rows weigh now includes every clean so far
  noteLedger(state, ledger);
  refreshTable(state);
  updateSummary(state);
  setBusy(state, false);
  state.scanned = true;
  setStatusText(state, scanDoneText(count, total));
  showDefaultStatus(state, ledger);
  refreshDriveBand(state);
  focusTable(state);
  if (state.afterScan) {
    auto next = std::move(state.afterScan);
    state.afterScan = nullptr;
    next();
  }
}

// Esc stopped the scan: the rows weighed stay, the others show they were
// not, and the controls come back. A clean waiting for the scan does not
// start.
void scanStopped(AppState& state) {
  settleHandlerRows(state.cats, state.retiredRows);  // those weighed before the stop
  setBusy(state, false);
  state.afterScan = nullptr;
  refreshTable(state);
  updateSummary(state);
  setStatusText(state, kScanStoppedStatus);
  showDefaultStatus(state, failureBox(state));
  focusTable(state);
}

// The scan task threw: what was weighed stays shown, the buttons come back
// and a box says what failed. A clean waiting for the scan does not start.
void scanFailed(AppState& state, const std::wstring& what) {
  setBusy(state, false);
  state.afterScan = nullptr;
  refreshTable(state);
  updateSummary(state);
  setStatusText(state, kScanFailedStatus);
  showMessage(state, scanFailedText(what), kScanText, MB_OK | MB_ICONERROR);
}

// A Windows handler may weigh for minutes: while it does, what it has
// found so far (its ScanProgress) reaches the row and the status line a
// few times a second.
void weighWithProgress(AppState& state, Category& c, const WalkControl& walk, int i, int n) {
  std::atomic<bool> done{false};
  std::exception_ptr failed;
  std::thread weigher([&] {
    try {
      c.scan(walk);
    } catch (...) {
      failed = std::current_exception();  // thrown on from the scan task below
    }
    done = true;
  });
  while (!done.load()) {
    ::Sleep(kHandlerProgressMs);
    if (done.load()) break;
    state.queue.post([&state, i, n, name = c.Name, size = c.Size.load()] {
      refreshTable(state);
      setStatusText(state, handlerScanProgressText(i, n, name, size));
    });
  }
  weigher.join();
  if (failed) std::rethrow_exception(failed);
}

// The background task. It touches no widget: every change is a step
// posted to the UI thread, one per category (the rows weighed so far and
// the category now weighed), so that with the pause after each the UI
// thread gets fewer than ten a second. Once the window asks it to stop,
// the walk stops within milliseconds and the task ends without a word.
void scanTask(AppState& state) {
  const int n = static_cast<int>(state.cats.size());
  const WalkControl walk{&state.stopScan};
  for (int i = 0; i < n; ++i) {
    Category& c = *state.cats[i];
    state.queue.post([&state, i, n, name = c.Name] {
      refreshTable(state);
      updateSummary(state);
      setStatusText(state, scanProgressText(i + 1, n, name));
      setFooterText(state, scanFooterText(i + 1, n, weighedBytes(state)));
    });
    if (c.outside) weighWithProgress(state, c, walk, i + 1, n);
    else c.scan(walk);
    // Posted, and dropped unseen when the window is going.
    if (state.stopScan.load()) return state.queue.post([&state] { scanStopped(state); });
    c.Stale = false;
    c.Weighed = true;
    ::Sleep(kPauseAfterCategoryMs);
  }
  int64_t count = 0, total = 0;
  for (const auto& c : state.cats) {
    if (c->Size > 0) {
      ++count;
      total += c->Size;
    }
  }
  state.queue.post([&state, count, total, ledger = loadHistory()] { scanEnded(state, count, total, ledger); });
}

}  // namespace

void startScan(AppState& state) {
  if (state.busy) return;
  state.stopScan = false;
  setBusy(state, true);
  showProgressMarquee(state);
  startTask(state.queue, [&state] { scanTask(state); }, [&state](const std::wstring& what) { scanFailed(state, what); });
}

void stopScan(AppState& state) { state.stopScan = true; }

}  // namespace ravel
