#pragma once
// The staging area as a clean sees it: each file moved into the batch's
// staging folder under its next number and recorded in the batch. The
// staging folder is made, opened and checked once, and held for the whole
// clean, so it cannot be swapped for a link between two moves; every move
// goes relative to it.
#include "engine/clean_category.h"
#include "fs/held_folder.h"
#include "staging/manifest.h"

namespace ravel {

class BatchStager final : public StagingArea {
 public:
  explicit BatchStager(batchManifest& batch) : batch_(batch) {}
  [[nodiscard]] MaybeError stage(HANDLE file, const std::wstring& path, int64_t size) override;

 private:
  batchManifest& batch_;
  HeldFolder folder_;
  MaybeError failed_;  // why the staging folder could not be had; kept once seen
};

// Cleans one category, staging into `batch`.
catResult cleanCategory(Category& category, batchManifest& batch, const ProgressFn& progress = {},
                        const CleanControl& control = {});

}  // namespace ravel
