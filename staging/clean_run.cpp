#include "staging/clean_run.h"

#include <windows.h>

#include <cstdio>

#include "staging/batch_stager.h"
#include "staging/data_dir.h"
#include "staging/running_batch.h"
#include "win/long_path.h"

namespace ravel {

namespace {

bool pathTaken(const std::wstring& path) { return ::GetFileAttributesW(osPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// When to save the manifest of a run in progress. Saves within a category
// wait at least two seconds and until the batch has grown by half since
// the last save. Each such save is then at most two thirds of the next, so
// together they write less than three times the final manifest's size
// however many files the run stages (the last of them can come just before
// the final save).
class SaveSchedule {
 public:
  explicit SaveSchedule(batchManifest& batch) : batch_(batch) {}

  void maybeSave() {
    size_t count = batch_.Entries.size();
    ULONGLONG now = ::GetTickCount64();
    if (count > saved_ && now - lastSave_ >= 2000 && count >= saved_ + (saved_ + 1) / 2) save();
  }
  void saveIfGrown() {
    if (batch_.Entries.size() > saved_) save();
  }

 private:
  void save() {
    // The batch becomes visible with its first save; from then until the
    // run returns, it is marked as being written, so that no one restores
    // or purges what the next save would put back.
    if (!running_) running_ = markBatchRunning(batch_.ID);
    (void)saveManifest(batch_);  // a failed save is retried at the next one; the run goes on
    saved_ = batch_.Entries.size();
    lastSave_ = ::GetTickCount64();
  }

  batchManifest& batch_;
  RunningBatchMark running_;
  size_t saved_ = 0;
  ULONGLONG lastSave_ = ::GetTickCount64();
};

}  // namespace

std::wstring newBatchId() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t base[32];
  std::swprintf(base, std::size(base), L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  std::wstring id = base;
  for (int n = 2; pathTaken(manifestPath(id)) || pathTaken(batchStagingDir(id)); ++n)
    id = std::wstring(base) + L"-" + std::to_wstring(n);
  return id;
}

CleanRunResult runClean(const CategoryList& cats, const RunProgressFn& progress, const std::atomic<bool>* cancel) {
  batchManifest batch;
  batch.ID = newBatchId();
  batch.CreatedAt = nowLocal();
  SaveSchedule schedule(batch);

  CleanControl control;
  control.cancel = cancel;
  control.staged = [&] { schedule.maybeSave(); };

  BatchStager stager(batch);
  CleanRunResult run;
  for (const auto& category : cats) {
    if (cancel && cancel->load()) break;
    if (!category->Checked) continue;
    ProgressFn forward;
    if (progress) forward = [&](int64_t done) { progress(*category, done); };
    run.results.push_back(cleanCategory(*category, &stager, forward, control));
    schedule.saveIfGrown();
  }
  if (!batch.Entries.empty()) {
    schedule.saveIfGrown();
    run.batch = std::move(batch);
  }
  return run;
}

}  // namespace ravel
