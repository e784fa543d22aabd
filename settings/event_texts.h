#pragma once
// The event log's record of each operation: one event per clean, restore,
// purge and ignored policy value, its text the report the user saw, with
// the batch id and the freed total.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/policy.h"
#include "staging/clean_run.h"
#include "staging/stage_paths.h"
#include "staging/staging_ops.h"

namespace ravel {

// Event 1000 (1003 for a scheduled clean); a warning when files were
// skipped.
void logCleanEvent(const CleanRunResult& run, bool scheduled);
// stagePaths, then, when anything moved, what a clean leaves: a line in
// the history with the bytes staged and the batch, and event 1000 with the
// report of one row of chosen files (a warning when some stayed).
StagePathsResult stagePathsRecorded(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel = nullptr,
                                    const std::function<void(int64_t filesDone)>& progress = {});
// restoreBatch, then event 1001 (a warning when entries stayed).
RestoreCounts restoreBatchLogged(batchManifest& batch, const EntryChoice& chosen = {});
// purgeBatch, then event 1002 with the bytes deleted (a warning when files
// stayed).
PurgeResult purgeBatchLogged(batchManifest& batch);
// Event 1002 for the start-up purge of expired batches, when it purged any.
void logExpiredPurgeEvent(int purged, int days);
// Event 1100, one per ignored policy value.
void logIgnoredPolicy(const Policy& policy);
// Event 1200, an error: `what` failed.
void logFailure(std::wstring_view what);

// The text of event 1000/1003: the clean report, then the batch id and the
// freed total.
std::wstring cleanEventText(const CleanRunResult& run);

}  // namespace ravel
