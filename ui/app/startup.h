#pragma once

namespace ravel {

// The window program from start to end: settings, categories, the purge
// of expired batches, the main window, and its message loop. Returns the
// process's exit code.
int runWindowProgram();

struct AppState;
// Routes the menu, button and table commands to their handlers; commands
// without one do nothing yet.
void wireCommands(AppState& state);
// The texts and check marks the main window starts with: the idle status
// line, the not-yet-scanned status, the five settings marks (start with
// Windows as the registry says) and the summary of the default ticks.
void showStartTexts(AppState& state, bool autoStartOn);

}  // namespace ravel
