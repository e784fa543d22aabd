#pragma once
// The clean report, as the window shows it and the command line prints it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clean_category.h"
#include "engine/drive_use.h"

namespace ravel {

// A run's bytes: those deleted are freed now; those staged still take
// their room until their batch is purged (after the staging days, or when
// deleted for good) and are never freed when it is restored.
struct CleanTotals {
  int64_t freed = 0;   // deleted
  int64_t staged = 0;  // moved into the staging area
  int64_t skipped = 0;
  int64_t unfinishedHandlers = 0;  // Windows cleanup handlers that did not finish
  int64_t cleaned() const;  // freed and staged, held at the largest figure
};
CleanTotals totalsOf(const std::vector<catResult>& results);
// True when a category skipped files, or a Windows cleanup handler did not
// finish: the run is done, but not all of it.
bool anyUnfinished(const std::vector<catResult>& results);

// "名称：移入暂存区 1.0 MB（3 个文件，7 天后或彻底删除后释放），跳过 2 个
// （原因：…）" for a staged category, "名称：释放 1.0 MB（3 个文件，直接删
// 除）" for one that deletes. A Windows cleanup handler's line: "名称：释放
// 1.0 MB（由 Windows 清理程序直接删除）", or "名称：" and why it did not finish.
std::wstring reportLine(const catResult& result, int stagingDays = 7);
// "C: 可用空间 12.3 GB → 13.0 GB（+716.8 MB）"; a drive that lost space
// shows "-".
std::wstring driveLine(const DriveChange& drive);
// "本次共清理 X：已释放 Y，移入暂存区 Z（7 天后或彻底删除后释放）": the
// staged part only when something was staged.
std::wstring totalsLine(const CleanTotals& totals, int stagingDays = 7);
// "清理完成。\n\n" + the lines + the totals + the staging-area sentence,
// which gives how many days staged files are kept, and at the end a line
// per drive measured before and after.
std::wstring reportText(const std::vector<catResult>& results, int stagingDays = 7,
                        const std::vector<DriveChange>& drives = {});

}  // namespace ravel
