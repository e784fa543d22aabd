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

}  // namespace ravel
