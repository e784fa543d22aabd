#include "ui/clean_flow.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <thread>

#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "staging/history.h"
#include "ui/app_state.h"
#include "ui/flow_texts.h"
#include "ui/message_box.h"
#include "ui/scan_flow.h"
#include "ui/status.h"

namespace ravel {

namespace {

constexpr wchar_t kCleanTitle[] = L"开始清理";

// Runs `command` once the first scan has completed: at once when one has,
// else as the continuation of a scan started now.
bool scanFirst(AppState& state, void (*command)(AppState&)) {
  if (state.scanned) return false;
  state.afterScan = [&state, command] { command(state); };
  startScan(state);
  return true;
}

void cleanStarted(AppState& state) {
  state.progressCategory = nullptr;
  HWND bar = state.progressBar;
  if (!bar) return;
  ::SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
  ::SetWindowLongPtrW(bar, GWL_STYLE, ::GetWindowLongPtrW(bar, GWL_STYLE) & ~LONG_PTR(PBS_MARQUEE));
  ::SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  ::ShowWindow(bar, SW_SHOW);
}

void cleanProgressed(AppState& state, const Category& category, int64_t done) {
  setLabelText(state.statusLabel, cleanProgressText(category.Name));
  HWND bar = state.progressBar;
  const int64_t scannedCount = category.Count.load();
  if (state.progressCategory != &category) {
    state.progressCategory = &category;
    if (bar) ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(progressRange(scannedCount)));
  }
  if (bar && done <= scannedCount) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}

void cleanReported(AppState& state, int64_t freed, int64_t skipped, const std::wstring& report) {
  setBusy(state, false);
  state.cleaning = false;
  setLabelText(state.statusLabel, L"清理完成");
  const int64_t freedInAll = ledgerTotal(loadHistory());
  setLabelText(state.footerLabel, cleanDoneFooter(freed, skipped, freedInAll));
  if (state.closeAfterClean) {  // the window was closed meanwhile: the batch is recorded, now it may go
    if (state.mainWindow) ::PostMessageW(state.mainWindow, WM_CLOSE, 0, 0);
    return;
  }
  showMessage(state, report, L"清理报告", MB_OK | MB_ICONINFORMATION);
  startScan(state);
}

// The background task: the run, the ledger and the report. It touches no
// widget; progress and the report reach the UI thread as posted steps.
void cleanTask(AppState& state, std::vector<Category*> request) {
  std::vector<bool> ticks;
  for (const auto& c : state.cats) {
    ticks.push_back(c->Checked.load());
    c->Checked = std::find(request.begin(), request.end(), c.get()) != request.end();
  }
  state.queue.post([&state] { cleanStarted(state); });
  CleanRunResult run = runClean(
      state.cats,
      [&state](const Category& c, int64_t done) { state.queue.post([&state, &c, done] { cleanProgressed(state, c, done); }); },
      &state.stopClean);
  for (size_t i = 0; i < state.cats.size(); ++i) state.cats[i]->Checked = ticks[i];

  CleanTotals totals = totalsOf(run.results);
  appendHistory(totals.freed);
  state.queue.post([&state, totals, report = reportText(run.results)] {
    cleanReported(state, totals.freed, totals.skipped, report);
  });
}

std::vector<Category*> tickedCategories(const AppState& state, int64_t& bytes) {
  std::vector<Category*> ticked;
  bytes = 0;
  for (const auto& c : state.cats) {
    if (!c->Checked.load()) continue;
    ticked.push_back(c.get());
    bytes += c->Size.load();
  }
  return ticked;
}

}  // namespace

void smartClean(AppState& state) {
  if (state.busy || scanFirst(state, smartClean)) return;
  for (const auto& c : state.cats) c->Checked = c->DefaultOn && c->Exists.load() && c->Size.load() > 0;
  state.catModel.PublishRowsReset();
  updateSummary(state);
  int64_t bytes = 0;
  size_t n = tickedCategories(state, bytes).size();
  setLabelText(state.statusLabel, L"智能清理 · 已勾选推荐项");
  setLabelText(state.footerLabel, smartCleanFooter(static_cast<int64_t>(n), bytes));
}

void startClean(AppState& state) {
  if (state.busy || scanFirst(state, startClean)) return;
  int64_t bytes = 0;
  std::vector<Category*> selection = tickedCategories(state, bytes);
  if (selection.empty()) {
    showMessage(state, kNothingTickedText, kCleanTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (state.settings && state.settings->ConfirmClean.load() &&
      showMessage(state, confirmCleanText(static_cast<int64_t>(selection.size()), bytes), kCleanTitle,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  cleanCats(state, std::move(selection));
}

void cleanCats(AppState& state, std::vector<Category*> request) {
  if (state.busy || request.empty()) return;
  setBusy(state, true);
  state.cleaning = true;
  state.stopClean = false;
  state.closeAfterClean = false;
  std::thread([&state, request = std::move(request)] { cleanTask(state, request); }).detach();
}

bool deferCloseUntilCleanStops(AppState& state) {
  if (!state.cleaning) return false;
  state.closeAfterClean = true;
  state.stopClean = true;
  return true;
}

}  // namespace ravel
