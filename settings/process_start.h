#pragma once
// What both programs do first, before any file is touched: ask Windows to
// refuse untrusted redirections, load the settings record and plug its
// recent-files guard into every walk.
#include "settings/settings.h"

namespace ravel {

// Returns the process-wide settings record, which lives until the process
// ends (background tasks read it to the last moment).
Settings* startProcess();

}  // namespace ravel
