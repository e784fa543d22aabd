#pragma once
// The summary of what is ticked, the idle status line, and the busy state
// that locks the controls while a scan or clean runs. UI thread only; the
// widgets are written through the view (ui/state/main_view.h).
#include <cstdint>
#include <string>
#include <vector>

#include "staging/history.h"
#include "ui/state/background.h"

namespace ravel {

struct AppState;

// Recounts the ticked categories and their size into the summary label.
void updateSummary(AppState& state);
// Shows the idle status line: the ledger is read on a background task and
// the text follows as a posted step, unless the status line has been
// written again meanwhile. A task that fails says so through `failed`.
void showDefaultStatus(AppState& state, FailedStep failed);
// The same, for a ledger already read off the UI thread.
void showDefaultStatus(AppState& state, const std::vector<historyEntry>& ledger);
// Sets `busy`: disables (or enables) the four buttons, and shows the
// progress bar (the flow that goes busy sets its mode) or stops, resets
// and hides it.
void setBusy(AppState& state, bool busy);

// The bytes of the rows weighed and still current.
int64_t weighedBytes(const AppState& state);
// What the rows weigh has changed (a restore, the exclusions, a clean by
// another program): each weighed row shows "需重新扫描" until the next
// scan. Nothing while a scan or clean runs.
void markRowsStale(AppState& state);
// Takes note of the cleans the ledger holds. One that this window did not
// make (the console's, a scheduled task's) changed what the rows weigh:
// they are marked stale, and true is returned. `ownClean`: the newest is
// this window's.
bool noteLedger(AppState& state, const std::vector<historyEntry>& ledger, bool ownClean = false);

}  // namespace ravel
