#pragma once
// A clean run: the ticked categories cleaned as one unit, every staged file
// recorded in one batch.
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "engine/category.h"
#include "engine/clean_category.h"
#include "engine/drive_use.h"
#include "staging/manifest.h"

namespace ravel {

struct CleanRunResult {
  std::vector<catResult> results;     // one per cleaned category, in list order
  std::optional<batchManifest> batch;  // none when nothing was staged
  // The fixed drives the cleaned categories lie on, each measured before
  // and after the run; a drive not measured both times is left out.
  std::vector<DriveChange> drives;
};

using RunProgressFn = std::function<void(const Category& category, int64_t filesDone)>;

// Cleans, in list order, every category whose Checked is set when the run
// reaches it. Every file is recorded in the batch's journal before it
// moves (batch_journal.h), so an interrupted run loses no restore record;
// the manifest is saved once, at the end. Once `cancel` is set the run
// stops at the next file, records its batch and returns.
CleanRunResult runClean(const CategoryList& cats, const RunProgressFn& progress = {},
                        const std::atomic<bool>* cancel = nullptr);

// "yyyymmdd-hhmmss" of the local time: the id a run starts from. The run
// reserves it (or the next free "-2", "-3", ...) when it opens its
// journal.
std::wstring newBatchId();

}  // namespace ravel
