#include "ui/flows/clean_flow.h"

#include <windows.h>

#include <algorithm>

#include "rules/rules_in_use.h"
#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "staging/history.h"
#include "ui/controls/message_box.h"
#include "ui/flows/scan_flow.h"
#include "ui/flows/step_throttle.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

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
  showProgressSteps(state, 100);
}

void cleanProgressed(AppState& state, const Category& category, int64_t done) {
  // A Windows handler tells bytes freed, against the bytes it weighed.
  const bool handler = category.outside != nullptr;
  setStatusText(state, handler ? handlerCleanProgressText(category.Name, done) : cleanProgressText(category.Name));
  const int64_t scannedCount = handler ? category.Size.load() : category.Count.load();
  if (state.progressCategory != &category) {
    state.progressCategory = &category;
    setProgressRange(state, progressRange(scannedCount));
  }
  if (done <= scannedCount) setProgressPosition(state, done);
}

// The clean's end, whether it ran to its report or failed: the buttons
// come back; a window closed meanwhile may go now; otherwise `tell` runs,
// at once or, while the window is hidden in the tray, when it comes back.
void cleanEnded(AppState& state, std::function<void()> tell) {
  state.cleaning = false;
  if (state.closeAfterClean) {
    // The window was closed meanwhile and the batch is recorded: it goes
    // now, its buttons still disabled.
    state.busy = false;
    if (state.mainWindow) ::PostMessageW(state.mainWindow, WM_CLOSE, 0, 0);
    return;
  }
  setBusy(state, false);
  if (state.mainWindow && !::IsWindowVisible(state.mainWindow)) {
    state.pendingReport = std::move(tell);
    return;
  }
  tell();
}

void cleanReported(AppState& state, const CleanTotals& totals, int64_t freedInAll, const std::wstring& report) {
  setStatusText(state, kCleanDoneStatus);
  setFooterText(state, cleanDoneFooter(totals, freedInAll));
  cleanEnded(state, [&state, report] {
    showMessage(state, report, kReportTitle, MB_OK | MB_ICONINFORMATION);
    startScan(state);
  });
}

// The clean task threw: the table shows the user's ticks again, the
// buttons come back and a box says what failed.
void cleanFailed(AppState& state, const std::wstring& what) {
  refreshTable(state);
  updateSummary(state);
  setStatusText(state, kCleanFailedStatus);
  cleanEnded(state, [&state, what] { showMessage(state, cleanFailedText(what), kCleanTitle, MB_OK | MB_ICONERROR); });
}

// Puts the user's ticks back when the clean task leaves, however it leaves.
class TicksKept {
 public:
  explicit TicksKept(const CategoryList& cats) : cats_(cats) {
    for (const auto& c : cats_) ticks_.push_back(c->Checked.load());
  }
  ~TicksKept() {
    for (size_t i = 0; i < cats_.size() && i < ticks_.size(); ++i) cats_[i]->Checked = ticks_[i];
  }
  TicksKept(const TicksKept&) = delete;
  TicksKept& operator=(const TicksKept&) = delete;

 private:
  const CategoryList& cats_;
  std::vector<bool> ticks_;
};

// The background task: the run, the ledger and the report. It touches no
// widget; progress and the report reach the UI thread as posted steps.
void cleanTask(AppState& state, std::vector<Category*> request) {
  CleanRunResult run;
  struct HeldBackProgress {
    const Category* category = nullptr;
    int64_t done = 0;
  } heldBack;
  {
    TicksKept ticks(state.cats);
    for (const auto& c : state.cats) c->Checked = std::find(request.begin(), request.end(), c.get()) != request.end();
    // Progress comes every 25 files, which can be hundreds a second: the UI
    // thread is given ten steps a second at most, and the latest progress
    // held back goes with the report.
    StepThrottle throttle;
    run = runClean(
        state.cats,
        [&state, &throttle, &heldBack](const Category& c, int64_t done) {
          if (!throttle.due()) {
            heldBack = HeldBackProgress{&c, done};
            return;
          }
          heldBack = HeldBackProgress{};
          state.queue.post([&state, &c, done] { cleanProgressed(state, c, done); });
        },
        &state.stopClean);
  }
  logCleanEvent(run, false);

  CleanTotals totals = totalsOf(run.results);
  appendHistory(totals.freed, totals.staged, run.batch ? run.batch->ID : std::wstring());
  const std::vector<historyEntry> ledger = loadHistory();
  const int64_t freedInAll = ledgerTotal(ledger);
  state.queue.post([&state, heldBack, totals, freedInAll, ledger, report = reportText(run.results, stagingDays(), run.drives)] {
    noteLedger(state, ledger, /*ownClean=*/true);
    if (heldBack.category) cleanProgressed(state, *heldBack.category, heldBack.done);
    cleanReported(state, totals, freedInAll, report);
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
  for (const auto& c : state.cats)
    if (!c->outside)  // Windows' handlers are the user's choice alone
      c->Checked = c->DefaultOn && !c->Disabled.load() && c->Exists.load() && c->Size.load() > 0;
  refreshTable(state);
  updateSummary(state);
  int64_t bytes = 0;
  size_t n = tickedCategories(state, bytes).size();
  setStatusText(state, kSmartCleanStatus);
  setFooterText(state, smartCleanFooter(static_cast<int64_t>(n), bytes));
}

void startClean(AppState& state) {
  if (state.busy || scanFirst(state, startClean)) return;
  int64_t bytes = 0;
  std::vector<Category*> selection = tickedCategories(state, bytes);
  if (selection.empty()) {
    showMessage(state, kNothingTickedText, kCleanTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (state.settings && state.settings->ConfirmClean.load()) {
    std::vector<CleanRowFacts> rows;
    for (const Category* c : selection) rows.push_back({c->Name, c->Size.load(), c->Stage, c->Rebuilt});
    // A Yes that destroys what nothing restores is not the default.
    const UINT style = deletesForGood(rows) ? MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 : MB_YESNO | MB_ICONQUESTION;
    if (showMessage(state, confirmCleanText(rows), kCleanTitle, style) != IDYES) return;
  }
  cleanCats(state, std::move(selection));
}

void cleanCats(AppState& state, std::vector<Category*> request) {
  if (state.busy) return;
  // The policy may have changed since start-up; what it disables now is
  // not cleaned, whoever asked, and no rule row once rules are turned off.
  if (state.settings) refreshPolicy(*state.settings, state.cats);
  std::erase_if(request, [](const Category* c) { return c->Disabled.load() || (isRuleId(c->ID) && !rulesAllowed()); });
  if (request.empty()) return;
  setBusy(state, true);
  state.cleaning = true;
  state.stopClean = false;
  state.closeAfterClean = false;
  cleanStarted(state);
  startTask(
      state.queue, [&state, request = std::move(request)] { cleanTask(state, request); },
      [&state](const std::wstring& what) { cleanFailed(state, what); });
}

void escapePressed(AppState& state) {
  if (!state.busy) return;
  if (!state.cleaning) {
    stopScan(state);  // a rules import, also busy, does not look at it
    return;
  }
  if (state.stopClean.load()) return;
  if (showMessage(state, kStopCleanQuestion, kCleanTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (!state.cleaning || state.stopClean.load()) return;  // it ended, or stopped, while the question was up
  state.stopClean = true;
  setFooterText(state, kStoppingCleanText);
}

bool deferCloseUntilCleanStops(AppState& state) {
  if (!state.cleaning) return false;
  state.closeAfterClean = true;
  state.stopClean = true;
  // The close that follows ends the program, whatever the tray setting
  // says by then.
  state.quitting = true;
  // The buttons stay disabled as they are while busy, up to the close.
  setFooterText(state, kStoppingCleanText);
  return true;
}

}  // namespace ravel
