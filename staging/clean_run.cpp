#include "staging/clean_run.h"

#include <windows.h>

#include <cstdio>

#include "staging/batch_journal.h"
#include "staging/data_dir.h"

namespace ravel {

namespace {

bool stagesAny(const CategoryList& cats) {
  for (const auto& category : cats)
    if (category->Checked && category->Stage) return true;
  return false;
}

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
  Error journalError{L"stage: no batch journal", ERROR_INVALID_FUNCTION};
  if (stagesAny(cats)) journal = BatchJournal::start(batch, journalError);

  CleanControl control;
  control.cancel = cancel;
  control.beforeMoves = [&](const std::vector<batchEntry>& planned) -> MaybeError {
    if (!journal) return journalError;
    return journal->record(planned);
  };

  CleanRunResult run;
  for (const auto& category : cats) {
    if (cancel && cancel->load()) break;
    if (!category->Checked) continue;
    ProgressFn forward;
    if (progress) forward = [&](int64_t done) { progress(*category, done); };
    run.results.push_back(cleanCategory(*category, batch, forward, control));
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
