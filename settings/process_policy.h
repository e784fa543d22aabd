#pragma once
// The administrator's policy for this process: read at start-up, and read
// again by the window before each clean, since Group Policy may change
// while the program runs.
#include "settings/policy.h"

namespace ravel {

// A copy of the policy last installed (none installed: the empty policy).
Policy processPolicy();
void installProcessPolicy(Policy policy);
// How many days staged batches are kept: the policy's StagingDays, else 7.
// Safe from any thread.
int stagingDays();

// Reads the policy from the registry, installs it and applies it to the
// settings record and the categories.
Policy refreshPolicy(Settings& settings, CategoryList& cats);

}  // namespace ravel
