#pragma once

namespace ravel {

// The window program from start to end: settings, categories, the purge
// of expired batches, the main window, and its message loop. Returns the
// process's exit code.
int runWindowProgram();

}  // namespace ravel
