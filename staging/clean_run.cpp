#include "staging/clean_run.h"

#include <windows.h>

#include <cstdio>

#include "data/data_folder.h"
#include "staging/batch_journal.h"
#include "staging/batch_stager.h"
#include "staging/running_batch.h"

namespace ravel {

namespace {

bool stagesAny(const CategoryList& cats) {
  for (const auto& category : cats)
    if (category->Checked && category->Stage) return true;
  return false;
}

// The staging area of a run whose batch could not be reserved: every file
// stays where it is, with the reason.
class UnavailableStaging final : public StagingArea {
 public:
  explicit UnavailableStaging(Error why) : why_(std::move(why)) {}
  MaybeError prepare(const std::vector<PlannedStage>&) override { return why_; }
  MaybeError stage(HANDLE, const std::wstring&, int64_t) override { return why_; }

 private:
  Error why_;
};

}  // namespace

std::wstring newBatchId() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t base[32];
  std::swprintf(base, std::size(base), L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return base;
}

CleanRunResult runClean(const CategoryList& cats, const RunProgressFn& progress, const std::atomic<bool>* cancel) {
  batchManifest batch;
  batch.ID = newBatchId();
  batch.CreatedAt = nowLocal();

  // The id is reserved and the journal opened before anything moves; a
  // run without a staging category leaves no trace in the staging area.
  std::optional<BatchJournal> journal;
  Error journalError = programError(L"stage", L"", ErrorKind::stagingUnavailable, ERROR_NOT_READY);
  if (stagesAny(cats)) journal = BatchJournal::start(batch, journalError);
  // Held until the run returns: restore and purge refuse a batch a run is
  // still writing. Without it (a link or a file that will not go stands at
  // its name) nothing moves, since a restore could undo the run meanwhile.
  const RunningBatchMark running = journal ? markBatchRunning(batch.ID) : RunningBatchMark();
  if (journal && !running) journalError = *running.error();
  const bool canStage = journal && running;
  BatchStager stager(batch, canStage ? &*journal : nullptr);
  UnavailableStaging unavailable(journalError);
  StagingArea* staging = canStage ? static_cast<StagingArea*>(&stager) : &unavailable;

  CleanControl control;
  control.cancel = cancel;

  // The drives are measured around the whole run, so that the report can
  // say what the clean gave back on each.
  std::vector<const Category*> ticked;
  for (const auto& category : cats)
    if (category->Checked && !category->Disabled) ticked.push_back(category.get());
  const std::vector<std::wstring> drives = drivesTouched(ticked);
  const std::vector<MeasuredDrive> before = measureDrives(drives);

  CleanRunResult run;
  for (const auto& category : cats) {
    if (cancel && cancel->load()) break;
    if (!category->Checked || category->Disabled) continue;
    ProgressFn forward;
    if (progress) forward = [&](int64_t done) { progress(*category, done); };
    run.results.push_back(cleanCategory(*category, staging, forward, control));
  }
  bool recorded = true;
  if (!batch.Entries.empty()) {
    // A save that fails leaves the journal behind; the next load folds it
    // into the manifest.
    recorded = !saveManifest(batch);
    run.batch = std::move(batch);
  }
  if (journal) journal->finish(recorded);
  run.drives = driveChanges(before, measureDrives(drives));
  return run;
}

}  // namespace ravel
