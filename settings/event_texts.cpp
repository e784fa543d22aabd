#include "settings/event_texts.h"

#include "common/fmt_size.h"
#include "settings/process_policy.h"
#include "staging/clean_report.h"
#include "staging/history.h"
#include "win/event_log.h"

namespace ravel {

namespace {

std::wstring batchLine(std::wstring_view batchId) {
  return L"批次：" + (batchId.empty() ? std::wstring(L"（无暂存）") : std::wstring(batchId));
}

}  // namespace

std::wstring cleanEventText(const CleanRunResult& run) {
  const CleanTotals totals = totalsOf(run.results);
  return reportText(run.results, stagingDays()) + L"\n" + batchLine(run.batch ? run.batch->ID : std::wstring()) + L"\n释放：" +
         fmtSize(totals.freed) + L"\n移入暂存区：" + fmtSize(totals.staged);
}

void logCleanEvent(const CleanRunResult& run, bool scheduled) {
  const bool unfinished = anyUnfinished(run.results);
  logEvent(scheduled ? eventScheduledClean : eventClean, unfinished ? EventLevel::warning : EventLevel::information,
           cleanEventText(run));
}

StagePathsResult stagePathsRecorded(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel,
                                    const std::function<void(int64_t filesDone)>& progress) {
  StagePathsResult result = stagePaths(paths, cancel, progress);
  const SpaceActionResult& moved = result.moved;
  if (!result.refused.empty() || (moved.files == 0 && moved.failed == 0)) return result;
  // The report of a clean of one row: the chosen files, staged.
  CleanRunResult run;
  catResult row;
  row.Name = L"选定的文件和文件夹";
  row.Freed = moved.bytes;
  row.Files = moved.files;
  row.Skipped = moved.failed;
  row.Err = moved.error;
  row.Staged = true;
  run.results.push_back(std::move(row));
  run.batch = result.batch;
  appendHistory(0, moved.bytes, result.batch ? result.batch->ID : std::wstring());
  logCleanEvent(run, false);
  return result;
}

RestoreCounts restoreBatchLogged(batchManifest& batch, const EntryChoice& chosen) {
  const RestoreCounts counts = restoreBatch(batch, chosen);
  std::wstring text = std::wstring(chosen ? L"恢复暂存批次中所选的文件" : L"恢复暂存批次") + L"：已恢复 " + std::to_wstring(counts.restored) + L" 个文件，跳过 " +
                      std::to_wstring(counts.skipped) + L" 个";
  if (counts.skipped > 0) text += L"：" + restoreSkipsText(counts);
  text += L"\n" + batchLine(batch.ID);
  logEvent(eventRestore, counts.skipped > 0 ? EventLevel::warning : EventLevel::information, text);
  return counts;
}

PurgeResult purgeBatchLogged(batchManifest& batch) {
  PurgeResult result = purgeBatch(batch);
  std::wstring text = L"彻底删除暂存批次：删除 " + std::to_wstring(result.removed) + L" 个文件";
  if (!result.stayed.empty()) text += L"，" + std::to_wstring(result.stayed.size()) + L" 个未能删除，仍留在批次里";
  text += L"\n" + batchLine(batch.ID) + L"\n释放：" + fmtSize(result.removedBytes);
  logEvent(eventPurge, result.stayed.empty() ? EventLevel::information : EventLevel::warning, text);
  return result;
}

void logExpiredPurgeEvent(int purged, int days) {
  if (purged <= 0) return;
  logEvent(eventPurge, EventLevel::information,
           L"启动时彻底删除了 " + std::to_wstring(purged) + L" 个过期暂存批次（超过 " + std::to_wstring(days) +
               L" 天）");
}

void logIgnoredPolicy(const Policy& policy) {
  for (const std::wstring& value : policy.Ignored)
    logEvent(eventPolicyIgnored, EventLevel::warning, L"已忽略无效的组策略值 " + value);
}

void logFailure(std::wstring_view what) { logEvent(eventFailure, EventLevel::error, what); }

}  // namespace ravel
