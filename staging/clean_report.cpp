#include "staging/clean_report.h"

#include "common/checked_sum.h"
#include "common/fmt_size.h"

namespace ravel {

namespace {
std::wstring freedLaterText(int stagingDays) { return std::to_wstring(stagingDays) + L" 天后或彻底删除后释放"; }
}  // namespace

CleanTotals totalsOf(const std::vector<catResult>& results) {
  CleanTotals t;
  for (const catResult& r : results) {
    int64_t& bytes = r.Staged ? t.staged : t.freed;
    bytes = addClamped(bytes, r.Freed);
    t.skipped = addClamped(t.skipped, r.Skipped);
    if (r.Handler && !r.Err.empty()) ++t.unfinishedHandlers;
  }
  return t;
}

int64_t CleanTotals::cleaned() const { return addClamped(freed, staged); }

bool anyUnfinished(const std::vector<catResult>& results) {
  for (const catResult& r : results)
    if (r.Skipped > 0 || (r.Handler && !r.Err.empty())) return true;
  return false;
}

std::wstring reportLine(const catResult& r, int stagingDays) {
  if (r.Handler) return r.Name + L"：" + (r.Err.empty() ? L"释放 " + fmtSize(r.Freed) + L"（由 Windows 清理程序直接删除）" : r.Err);
  const std::wstring files = std::to_wstring(r.Files) + L" 个文件，";
  std::wstring line = r.Staged ? r.Name + L"：移入暂存区 " + fmtSize(r.Freed) + L"（" + files + freedLaterText(stagingDays) + L"）"
                               : r.Name + L"：释放 " + fmtSize(r.Freed) + L"（" + files + L"直接删除）";
  if (r.Skipped > 0) {
    line += L"，跳过 " + std::to_wstring(r.Skipped) + L" 个";
    if (!r.Err.empty()) line += L"（原因：" + r.Err + L"）";
  }
  if (!r.Note.empty()) line += L"；" + r.Note;
  return line;
}

std::wstring driveLine(const DriveChange& d) {
  const int64_t gained = d.FreeAfter - d.FreeBefore;
  return d.Drive + L" 可用空间 " + fmtSize(d.FreeBefore) + L" → " + fmtSize(d.FreeAfter) + L"（" +
         (gained < 0 ? L"-" : L"+") + fmtSize(gained < 0 ? -gained : gained) + L"）";
}

std::wstring totalsLine(const CleanTotals& t, int stagingDays) {
  std::wstring line = L"本次共清理 " + fmtSize(t.cleaned()) + L"：已释放 " + fmtSize(t.freed);
  if (t.staged > 0) line += L"，移入暂存区 " + fmtSize(t.staged) + L"（" + freedLaterText(stagingDays) + L"）";
  return line;
}

std::wstring reportText(const std::vector<catResult>& results, int stagingDays, const std::vector<DriveChange>& drives) {
  std::wstring text = L"清理完成。\n\n";
  for (size_t i = 0; i < results.size(); ++i) {
    if (i) text += L"\n";
    text += reportLine(results[i], stagingDays);
  }
  CleanTotals t = totalsOf(results);
  text += L"\n\n" + totalsLine(t, stagingDays) + L"。";
  if (t.skipped > 0) text += L"\n跳过 " + std::to_wstring(t.skipped) + L" 个文件（多为正被占用的文件）。";
  text += L"\n暂存区的文件保留 " + std::to_wstring(stagingDays) + L" 天，可在「暂存区」里恢复或彻底删除。";
  if (!drives.empty()) text += L"\n";
  for (const DriveChange& d : drives) text += L"\n" + driveLine(d);
  return text;
}

}  // namespace ravel
