#include "ui/texts/space_texts.h"

#include "common/fmt_size.h"
#include "ui/texts/texts.h"

namespace ravel {

const wchar_t kSpaceMenuText[] = L"空间分析…";
const wchar_t kSpaceTitle[] = L"空间分析";
const wchar_t kChooseFolderText[] = L"选择文件夹…";
const wchar_t kStopWalkText[] = L"停止";
const wchar_t* const kSpacePageTitles[4] = {L"文件夹和分布图", L"最大的文件", L"文件类型", L"隐藏的占用"};
const wchar_t* const kSpaceTreeColumns[5] = {L"名称", L"大小", L"占上级", L"文件数", L"修改时间"};
const wchar_t* const kLargestColumns[4] = {L"名称", L"大小", L"修改时间", L"所在文件夹"};
const wchar_t* const kTypeColumns[4] = {L"类型", L"颜色", L"大小", L"文件数"};
const wchar_t* const kHiddenColumns[3] = {L"项目", L"大小", L"是什么"};
const wchar_t* const kAgeFilterTexts[3] = {L"全部", L"超过 30 天未修改", L"超过 1 年未修改"};
const int kAgeFilterDays[3] = {0, 30, 365};
const wchar_t kAllTypesText[] = L"所有类型";
const wchar_t kNoTypeText[] = L"（无扩展名）";
const wchar_t kOtherTypesText[] = L"其他";
const wchar_t kFolderKeyText[] = L"文件夹";
const wchar_t kSpaceLinkNote[] = L"（链接）";
const wchar_t kSpaceUnreadableNote[] = L"（无法读取）";
const wchar_t kSpaceCloudNote[] = L"（仅在云端）";
const wchar_t kNoHiddenText[] = L"隐藏的占用只在分析系统盘（整个盘）时列出。";
const wchar_t kHiddenWaitText[] = L"分析完成后列出。";

const wchar_t kOpenLocationAction[] = L"打开所在位置\tCtrl+O";
const wchar_t kCopyPathAction[] = L"复制路径\tCtrl+C";
const wchar_t kStageAction[] = L"移入暂存区（7 天内可恢复）\tCtrl+Delete";
const wchar_t kRecycleAction[] = L"移到回收站\tDelete";
const wchar_t kDeleteAction[] = L"彻底删除\tShift+Delete";

namespace {

std::wstring count(int64_t n) { return std::to_wstring(n); }

// The first few paths, one a line, and how many more.
std::wstring named(const std::vector<std::wstring>& paths) {
  constexpr size_t kShown = 5;
  std::wstring out;
  for (size_t i = 0; i < paths.size() && i < kShown; ++i) out += paths[i] + L"\n";
  if (paths.size() > kShown) out += L"……另有 " + count(static_cast<int64_t>(paths.size() - kShown)) + L" 项\n";
  return out;
}

std::wstring what(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes) {
  return count(static_cast<int64_t>(paths.size())) + L" 项（共 " + count(files) + L" 个文件，" + fmtSize(bytes) + L"）";
}

std::wstring failures(int64_t failed, const std::wstring& firstError) {
  if (failed == 0) return L"";
  std::wstring out = L"\n\n" + count(failed) + L" 项未能处理，仍在原处";
  if (!firstError.empty()) out += L"，例如：\n" + firstError;
  return out;
}

}  // namespace

std::wstring actionTitle(const wchar_t* action) {
  std::wstring text(action);
  return text.substr(0, text.find(L'\t'));
}

std::wstring spaceProgressText(const SpaceProgress& p) {
  std::wstring out;
  switch (p.state) {
    case SpaceProgress::walking: out = L"正在分析 "; break;
    case SpaceProgress::cancelled: out = L"已停止分析 "; break;
    case SpaceProgress::failed: out = L"无法读取 "; break;
    case SpaceProgress::done: break;
  }
  out += p.root + L" · " + count(p.files) + L" 个文件，" + fmtSize(p.bytes);
  if (p.links) out += L" · " + count(p.links) + L" 个链接（未进入）";
  if (p.unreadable) out += L" · " + count(p.unreadable) + L" 个文件夹无法读取";
  if (p.cloudFiles) out += L" · 仅在云端 " + count(p.cloudFiles) + L" 个文件（" + fmtSize(p.cloudBytes) + L"，不占本机空间）";
  if (p.state == SpaceProgress::walking && !p.current.empty()) out += L" · 当前：" + p.current;
  return out;
}

std::wstring hoverText(const std::wstring& path, int64_t bytes) { return path + L" · " + fmtSize(bytes); }

std::wstring copiedText(const std::wstring& path) { return L"已复制路径：" + path; }

std::wstring cannotMapText(const std::wstring& why) { return L"无法分析：" + why; }

std::wstring stageQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes) {
  return withStagingDays(L"将 " + what(paths, files, bytes) + L"移入暂存区？\n\n" + named(paths) +
                         L"\n7 天内可在“暂存区”中恢复。移入暂存区的文件仍在本机磁盘上：只有该批次被清除"
                         L"（到期自动清理或在“暂存区”中彻底删除）后，空间才会释放。");
}

std::wstring recycleQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes) {
  return L"将 " + what(paths, files, bytes) + L"移到回收站？\n\n" + named(paths) +
         L"\n可在回收站中还原；清空回收站后空间才会释放。";
}

std::wstring deleteQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes) {
  return L"彻底删除 " + what(paths, files, bytes) + L"？\n\n" + named(paths) +
         L"\n彻底删除的文件不进回收站，也不进暂存区，无法恢复。";
}

std::wstring stagedReport(int64_t files, int64_t bytes, const std::wstring& batchId, int64_t failed,
                          const std::wstring& firstError) {
  std::wstring out = L"已移入暂存区：" + count(files) + L" 个文件，" + fmtSize(bytes) + L"。";
  if (!batchId.empty()) out += withStagingDays(L"批次 " + batchId + L" 可在“暂存区”中恢复（7 天内）。");
  return out + failures(failed, firstError);
}

std::wstring recycledReport(int64_t gone, int64_t failed, const std::wstring& firstError) {
  return L"已移到回收站：" + count(gone) + L" 项。" + failures(failed, firstError);
}

std::wstring deletedReport(int64_t files, int64_t bytes, int64_t failed, const std::wstring& firstError) {
  return L"已彻底删除：" + count(files) + L" 个文件，" + fmtSize(bytes) + L"。" + failures(failed, firstError);
}

std::wstring typeText(const std::wstring& type) { return type.empty() ? kNoTypeText : type; }

}  // namespace ravel
