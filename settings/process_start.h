#pragma once
// What both programs do first, before any file is touched: ask Windows to
// refuse untrusted redirections, load the settings record, force what the
// administrator's policy forces (writing an event for each value it
// ignores) and plug the recent-files guard into every walk. The categories
// are not built yet: callers apply the policy to them (process_policy.h).
#include "settings/settings.h"

namespace ravel {

// Returns the process-wide settings record, which lives until the process
// ends (background tasks read it to the last moment).
Settings* startProcess();

}  // namespace ravel
