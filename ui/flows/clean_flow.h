#pragma once
// Smart clean, the clean of the ticked categories, and the common runner
// that cleans a list of categories in the background, reports and rescans.
#include <vector>

#include "engine/category.h"

namespace ravel {

struct AppState;

// Ticks the recommended categories that hold something (never
// Windows.old) and says so; cleans nothing. Scans first when no scan has
// completed yet.
void smartClean(AppState& state);
// Cleans the ticked categories after the confirmation (when it is on).
// Scans first when no scan has completed yet.
void startClean(AppState& state);
// Cleans exactly these categories as one run in the background, then
// shows the report and rescans. Does nothing while busy or for no
// categories.
void cleanCats(AppState& state, std::vector<Category*> request);

// The window is asked to close while a clean runs: the status line says
// the clean is stopping, the clean stops at the next file or folder,
// records its batch and the window closes then, its buttons disabled up
// to the end. True when the close has to wait so.
bool deferCloseUntilCleanStops(AppState& state);

// Esc: a scan stops at once; a clean asks whether to stop after the
// current file, and on Yes stops so, recording its batch and reporting.
void escapePressed(AppState& state);

}  // namespace ravel
