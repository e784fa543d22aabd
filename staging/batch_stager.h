#pragma once
// The staging area as a clean sees it: each file moved into the batch's
// staging folder under its own number and recorded in the batch. The
// numbers are handed out when the files are announced (prepare), written
// to the batch's journal there when the run keeps one, and never used
// twice, so no move ever replaces a file. The staging folder is made,
// opened and checked once, and held for the whole clean, so it cannot be
// swapped for a link between two moves; every move goes relative to it.
#include <deque>

#include "engine/clean_category.h"
#include "fs/held_folder.h"
#include "staging/batch_journal.h"
#include "staging/manifest.h"

namespace ravel {

class BatchStager final : public StagingArea {
 public:
  // Without a journal the numbers are handed out all the same, and nothing
  // is written ahead (for tests of one category).
  explicit BatchStager(batchManifest& batch, BatchJournal* journal = nullptr) : batch_(batch), journal_(journal) {}
  [[nodiscard]] MaybeError prepare(const std::vector<PlannedStage>& next) override;
  [[nodiscard]] MaybeError stage(HANDLE file, const std::wstring& path, int64_t size) override;

 private:
  batchManifest& batch_;
  BatchJournal* journal_;
  std::deque<batchEntry> planned_;  // announced, not yet staged, in order
  HeldFolder folder_;
  MaybeError failed_;  // why the staging folder could not be had; kept once seen
};

// Cleans one category, staging into `batch`.
catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress = {},
                        const CleanControl& control = {});

}  // namespace ravel
