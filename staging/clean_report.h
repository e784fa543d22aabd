#pragma once
// The clean report, as the window shows it and the command line prints it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clean_category.h"

namespace ravel {

struct CleanTotals {
  int64_t freed = 0;
  int64_t skipped = 0;
};
CleanTotals totalsOf(const std::vector<catResult>& results);

// "名称：释放 1.0 MB（3 个文件，移入暂存区），跳过 2 个（原因：…）"
std::wstring reportLine(const catResult& result);
// "清理完成。\n\n" + the lines + the totals + the staging-area sentence,
// which gives how many days staged files are kept.
std::wstring reportText(const std::vector<catResult>& results, int stagingDays = 7);

}  // namespace ravel
