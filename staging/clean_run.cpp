#include "staging/clean_run.h"

#include <windows.h>

#include <cstdio>

#include "staging/batch_journal.h"
#include "staging/batch_stager.h"
#include "staging/data_dir.h"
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
  // still writing.
  const RunningBatchMark running = journal ? markBatchRunning(batch.ID) : RunningBatchMark();
  BatchStager stager(batch, journal ? &*journal : nullptr);
  UnavailableStaging unavailable(journalError);
  StagingArea* staging = journal ? static_cast<StagingArea*>(&stager) : &unavailable;

  CleanControl control;
  control.cancel = cancel;

  CleanRunResult run;
  for (const auto& category : cats) {
    if (cancel && cancel->load()) break;
    if (!category->Checked) continue;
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
  return run;
}

}  // namespace ravel
