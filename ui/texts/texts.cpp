#include "ui/texts/texts.h"

#include <algorithm>
#include <cwchar>

#include "common/fmt_size.h"
#include "ravel_version.h"
#include "settings/process_policy.h"
#include "win/utf.h"

namespace ravel {

namespace {

std::wstring format(const wchar_t* pattern, auto... args) {
  wchar_t buffer[512];
  int n = _snwprintf(buffer, std::size(buffer) - 1, pattern, args...);
  buffer[std::size(buffer) - 1] = L'\0';
  return n < 0 ? std::wstring(buffer) : std::wstring(buffer, static_cast<size_t>(n));
}

long long ll(int64_t n) { return static_cast<long long>(n); }

}  // namespace

std::wstring withStagingDays(std::wstring_view text) {
  const int days = stagingDays();
  std::wstring out(text);
  if (days == kDefaultStagingDays) return out;
  const std::wstring from = L"7 天", to = std::to_wstring(days) + L" 天";
  for (size_t at = out.find(from); at != std::wstring::npos; at = out.find(from, at + to.size()))
    out.replace(at, from.size(), to);
  return out;
}

namespace {

}  // namespace

const wchar_t kAppName[] = L"Ravelmoss";
const wchar_t kWindowTitle[] = L"Ravelmoss · 电脑清理";
const wchar_t kReadyText[] = L"就绪";
const wchar_t kNotScannedText[] = L"尚未扫描，点「开始扫描」";
const wchar_t kStagingHintText[] = L"暂存类先进暂存区，7 天内可恢复";
const wchar_t kSmartCleanStatus[] = L"智能清理 · 已勾选推荐项";
const wchar_t kCleanDoneStatus[] = L"清理完成";
const wchar_t kStoppingCleanText[] = L"正在停止清理，稍候…";
const wchar_t* const kCategoryColumnTitles[5] = {L"类别", L"大小", L"文件数", L"处理方式", L"说明"};

const wchar_t kFileMenu[] = L"文件";
const wchar_t kSettingsMenu[] = L"设置";
const wchar_t kHelpMenu[] = L"帮助";
const wchar_t kScanText[] = L"开始扫描";
const wchar_t kScanMenuText[] = L"开始扫描\tF5";
const wchar_t kSmartCleanText[] = L"智能清理";
const wchar_t kCleanText[] = L"开始清理";
const wchar_t kOpenDataDirText[] = L"打开数据文件夹";
const wchar_t kExitText[] = L"退出";
const wchar_t kAutoStartText[] = L"开机自启动";
const wchar_t kTrayText[] = L"最小化到系统托盘";
const wchar_t kConfirmText[] = L"清理前确认";
const wchar_t kRecentText[] = L"跳过最近 24 小时文件";
const wchar_t kAutoPurgeText[] = L"暂存区到期自动清理";

const wchar_t kScheduleMenuText[] = L"定期清理…";
const wchar_t kScheduleTitle[] = L"定期清理";
const wchar_t kScheduleNoneText[] = L"不定期清理";
const wchar_t kScheduleDailyText[] = L"每天";
const wchar_t kScheduleWeeklyText[] = L"每周";
const wchar_t kScheduleMonthlyText[] = L"每月";
const wchar_t kScheduleTimeText[] = L"时间";
const wchar_t kScheduleLowDiskText[] = L"磁盘空间不足时也清理";
const wchar_t kOkButton[] = L"确定";
const wchar_t kCancelButton[] = L"取消";
const wchar_t kScheduleByPolicyText[] = L"定期清理已由管理员通过组策略设置，不能在这里更改。";

std::wstring weekdayText(int day) {
  static const wchar_t* const kNames[] = {L"星期日", L"星期一", L"星期二", L"星期三", L"星期四", L"星期五", L"星期六"};
  return day >= 0 && day < 7 ? kNames[day] : L"";
}

std::wstring monthDayText(int day) { return std::to_wstring(day) + L" 日"; }

const wchar_t kOldDaysMenuText[] = L"旧文件的天数…";
const wchar_t kOldDaysTitle[] = L"旧文件的天数";
const wchar_t kOldDaysIntroText[] = L"下载文件夹、聊天工具接收的文件和回收站里的项目，超过这个天数才算旧文件：";

std::wstring oldDaysChoiceText(int days) { return std::to_wstring(days) + L" 天"; }

std::wstring duplicateOfText(std::wstring_view keptCopy) { return L"与 " + std::wstring(keptCopy) + L" 相同"; }

std::wstring scheduleRunText(const std::wstring& lastRun, long lastResult, const std::wstring& latestFreed) {
  std::wstring text;
  if (lastRun.empty()) {
    text = L"尚未运行";
  } else {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(lastResult));
    text = L"上次运行：" + lastRun + L"，结果：" + (lastResult == 0 ? std::wstring(L"成功") : std::wstring(code));
  }
  if (!latestFreed.empty()) text += L"\n最近一次定期清理释放 " + latestFreed;
  return text;
}

std::wstring scheduleFailedText(const std::wstring& reason) { return L"无法设置定期清理：\n" + reason; }
std::wstring scheduleReadFailedText(const std::wstring& reason) { return L"无法读取定期清理任务：" + reason; }
const wchar_t kClearHistoryText[] = L"清除清理记录";
const wchar_t kHelpText[] = L"使用说明";
const wchar_t kAboutText[] = L"关于 Ravelmoss";

const wchar_t kCleanTitle[] = L"开始清理";
const wchar_t kNothingTickedText[] =
    L"没有勾选任何可清理的类别（或可清理内容为 0）。\n先点「开始扫描」，再勾选要清理的类别；也可以点「智能清理」自动勾选推荐项。";
const wchar_t kReportTitle[] = L"清理报告";

std::wstring scanFailedText(const std::wstring& what) { return L"扫描未能完成：" + what; }
std::wstring cleanFailedText(const std::wstring& what) { return L"清理未能完成：" + what; }
std::wstring taskFailedText(const std::wstring& what) { return L"操作未能完成：" + what; }
const wchar_t kScanFailedStatus[] = L"扫描未完成";
const wchar_t kCleanFailedStatus[] = L"清理未完成";
const wchar_t kOutOfMemoryText[] = L"内存不足";
const wchar_t kUnknownFailureText[] = L"未知错误";

const wchar_t kCleanRowTitle[] = L"清理此项";
const wchar_t kOpenLocationTitle[] = L"打开文件位置";

const wchar_t kStagingTitle[] = L"暂存区";
const wchar_t kStagingLoadingText[] = L"正在读取暂存区…";
const wchar_t* const kBatchColumnTitles[4] = {L"批次时间", L"大小", L"文件数", L"所在盘"};
const wchar_t kRestoreButton[] = L"恢复所选";
const wchar_t kPurgeButton[] = L"彻底删除所选";
const wchar_t kCloseButton[] = L"关闭";
const wchar_t kRestoreTitle[] = L"恢复";
const wchar_t kRestoreNothingTicked[] = L"请先勾选或选中要恢复的批次。";
const wchar_t kRestoreDoneTitle[] = L"恢复完成";
const wchar_t kPurgeTitle[] = L"彻底删除";
const wchar_t kPurgeNothingTicked[] = L"请先勾选或选中要彻底删除的批次。";

const wchar_t kNothingWeighedText[] = L"尚未扫描";
const wchar_t kNotWeighedText[] = L"—";
const wchar_t kNeedsRescanText[] = L"需重新扫描";
const wchar_t kScanStoppedStatus[] = L"扫描已停止";
const wchar_t kStopCleanQuestion[] =
    L"在当前文件清理完后停止清理吗？\n已移入暂存区的文件照常记入暂存批次，可在「暂存区」里恢复。";

std::wstring scanFooterText(int i, int n, int64_t bytesSoFar) {
  return L"正在扫描 " + std::to_wstring(i) + L"/" + std::to_wstring(n) + L" · 已找到可清理 " + fmtSize(bytesSoFar);
}

std::wstring summaryText(int64_t ticked, int64_t bytes) {
  return format(L"已选 %lld 类 · 可清理 %ls", ll(ticked), fmtSize(bytes).c_str());
}

std::wstring defaultStatus(const std::vector<historyEntry>& ledger, const std::wstring& purgeNote) {
  std::wstring text;
  if (ledger.empty()) {
    text = L"就绪 · 累计释放 0 B";
  } else {
    const historyEntry* last = lastClean(ledger);
    text = (last ? L"上次清理" + freedAndStagedText(last->FreedBytes, last->StagedBytes) + L" · " : std::wstring()) +
           L"累计释放 " + fmtSize(ledgerTotal(ledger));
  }
  return purgeNote.empty() ? text : purgeNote + L" · " + text;
}

const wchar_t kDisabledByPolicySuffix[] = L"（已由管理员禁用）";

std::wstring disabledByPolicyText(const std::wstring& name) {
  return L"「" + name + L"」已由管理员通过组策略禁用，不能清理。";
}

std::wstring purgeNoteText(int purged) {
  if (purged <= 0) return {};
  return withStagingDays(format(L"已自动彻底删除 %d 个过期暂存批次（超过 7 天）", purged));
}

std::wstring scanProgressText(int i, int n, const std::wstring& name) {
  return L"正在扫描（" + std::to_wstring(i) + L"/" + std::to_wstring(n) + L")：" + name + L" …";
}

std::wstring scanDoneText(int64_t categories, int64_t bytes) {
  return L"共 " + std::to_wstring(categories) + L" 项 · 可清理 " + fmtSize(bytes);
}

std::wstring handlerScanProgressText(int i, int n, const std::wstring& name, int64_t bytes) {
  return L"正在扫描（" + std::to_wstring(i) + L"/" + std::to_wstring(n) + L")：" + name + L"，已找到 " + fmtSize(bytes) +
         L" …";
}

std::wstring handlerCleanProgressText(const std::wstring& name, int64_t bytesFreed) {
  return L"正在清理：" + name + L"，已释放 " + fmtSize(bytesFreed) + L" …";
}

std::wstring cleanProgressText(const std::wstring& name) {
  std::wstring text = L"正在清理：";
  text.append(name).append(L" …");
  return text;
}

std::wstring smartCleanFooter(int64_t ticked, int64_t bytes) {
  return L"智能清理已勾选 " + std::to_wstring(ticked) + L" 类（约 " + fmtSize(bytes) +
         L"）· Windows.old 不在推荐内，确认后点「开始清理」";
}

std::wstring confirmCleanText(const std::vector<CleanRowFacts>& rows) {
  int64_t bytes = 0;
  bool staged = false;
  std::wstring caches, forGood;
  for (const CleanRowFacts& r : rows) {
    bytes += r.bytes;
    staged |= r.staged;
    if (r.staged) continue;
    if (r.rebuilt) caches += (caches.empty() ? L"" : L"、") + r.name;
    else forGood += L"\n" + r.name + L" " + fmtSize(r.bytes) + L"：永久删除，不能恢复";
  }
  std::wstring text = L"将清理已选的 " + std::to_wstring(rows.size()) + L" 类，约 " + fmtSize(bytes) + L"。\n";
  if (staged) text += L"\n「暂存」类文件先移入暂存区（保留 7 天，可恢复）。";
  if (!caches.empty()) text += L"\n" + caches + L"是系统可再生的缓存，会直接删除。";
  if (!forGood.empty()) text += (staged || !caches.empty() ? L"\n" : L"") + forGood;  // a blank line before
  return withStagingDays(text + L"\n\n继续吗？");
}

bool deletesForGood(const std::vector<CleanRowFacts>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const CleanRowFacts& r) { return !r.staged && !r.rebuilt; });
}

std::wstring freedAndStagedText(int64_t freed, int64_t staged) {
  std::wstring text = L"释放 " + fmtSize(freed);
  if (staged > 0) text += L"，移入暂存区 " + fmtSize(staged);
  return text;
}

std::wstring cleanDoneFooter(const CleanTotals& totals, int64_t freedInAll) {
  std::wstring text = L"本次清理" + freedAndStagedText(totals.freed, totals.staged) + L" · 跳过 " +
                      std::to_wstring(totals.skipped) + L" 个";
  // A handler that did not finish skipped no file, but the run is not whole.
  if (totals.unfinishedHandlers > 0)
    text += L" · " + std::to_wstring(totals.unfinishedHandlers) + L" 个 Windows 清理程序未完成";
  return text + L" · 累计释放 " + fmtSize(freedInAll);
}

std::wstring cleanOneText(const std::wstring& name, int64_t bytes, int64_t files, bool staged, bool rebuilt) {
  const wchar_t* note = staged    ? L"文件会先移入暂存区，保留 7 天，可恢复。"
                        : rebuilt ? L"这类是系统可再生的缓存，会直接删除，不进暂存区。"
                                  : L"这类文件永久删除，不能恢复。";
  return withStagingDays(L"只清理「" + name + L"」，约 " + fmtSize(bytes) + L"（" + std::to_wstring(files) +
                         L" 个文件）。\n\n" + note + L"\n\n继续吗？");
}

std::wstring nothingToCleanText(const std::wstring& name) { return L"「" + name + L"」现在没有可清理的内容。"; }

std::wstring noFolderText(const std::wstring& name) {
  return L"「" + name + L"」的文件夹现在不存在（没有可清理内容时很常见）。";
}

std::wstring stagingFailedText(const std::wstring& error) { return L"打开暂存区失败：" + error; }

std::wstring stagingSummaryText(int64_t batches, int64_t files, int64_t bytes) {
  return withStagingDays(format(L"共 %lld 批 · %lld 个文件 · 占用 %ls（超过 7 天的批次会在启动时自动彻底删除）",
                               ll(batches), ll(files), fmtSize(bytes).c_str()));
}

std::wstring restoreDoneText(const RestoreCounts& counts) {
  std::wstring text = format(L"已恢复 %lld 个文件，跳过 %lld 个", ll(counts.restored), ll(counts.skipped));
  if (counts.skipped > 0) text += L"：" + restoreSkipsText(counts);
  return text + L"。";
}

std::wstring restoreDoneAskingText(const RestoreCounts& counts) {
  std::wstring text = restoreDoneText(counts);
  if (!counts.skippedEntries.empty()) text += L"\n\n查看跳过的文件？";
  return text;
}

const wchar_t kViewFilesButton[] = L"查看文件…";
const wchar_t kViewFilesNothingChosen[] = L"请先选中要查看的批次。";
const wchar_t* const kBatchFileColumnTitles[3] = {L"原位置", L"大小", L"类别"};
const wchar_t* const kSkippedFileColumnTitles[3] = {L"原位置", L"大小", L"跳过原因"};
const wchar_t kRestoreChosenButton[] = L"恢复所选文件";
const wchar_t kRestoreNoFileChosen[] = L"请先在列表中选中要恢复的文件（可按住 Ctrl 或 Shift 多选）。";
const wchar_t kSkippedFilesTitle[] = L"跳过的文件";
const wchar_t kUnknownCategoryText[] = L"—";
const wchar_t kSetAsideButton[] = L"已忽略的路径…";
const wchar_t* const kSetAsideColumnTitles[3] = {L"规则中的键", L"", L"原因"};

std::wstring setAsideTitle(const std::wstring& name) { return L"「" + name + L"」中已忽略的路径"; }

std::wstring setAsideSummaryText(int64_t keys) {
  return format(L"规则中有 %lld 个路径不会清理，原因如下。", ll(keys));
}

std::wstring batchFilesTitle(const LocalTime& time) { return L"暂存批次 " + batchTimeText(time) + L" 的文件"; }

std::wstring batchFilesSummaryText(int64_t files, int64_t bytes) {
  return format(L"共 %lld 个文件 · %ls。选中文件（可多选）后按「恢复所选文件」只恢复它们，其余留在批次里。", ll(files),
                fmtSize(bytes).c_str());
}

std::wstring skippedFilesSummaryText(int64_t files) {
  return format(L"以下 %lld 个文件未能恢复，仍留在暂存区里。", ll(files));
}

std::wstring purgeQuestionText(int64_t batches, int64_t files, int64_t bytes) {
  return format(L"确定彻底删除所选的 %lld 个批次吗？\n共 %lld 个文件（%ls）将永久删除，不可恢复。", ll(batches),
                ll(files), fmtSize(bytes).c_str());
}

std::wstring batchTimeText(const LocalTime& time) {
  // The RFC 3339 text is the local time at the offset the manifest stores:
  // its date and its time of day to the second are the cell.
  std::wstring text = widen(formatRfc3339(time).substr(0, 19));
  if (text.size() > 10) text[10] = L' ';
  return text;
}

std::wstring drivesText(const std::vector<std::wstring>& drives) {
  std::wstring text;
  for (const std::wstring& d : drives) text += (text.empty() ? L"" : L"、") + d;
  return text;
}

int64_t progressRange(int64_t scannedCount) { return scannedCount > 0 ? scannedCount : 1; }

const wchar_t kTrayOpenItem[] = L"打开 Ravelmoss";
const wchar_t kTrayExitItem[] = L"退出";
const wchar_t kTrayBalloonTitle[] = L"Ravelmoss";
const wchar_t kTrayBalloonText[] = L"已缩到系统托盘，单击托盘图标可重新打开。";

const wchar_t kClearHistoryTitle[] = L"清除清理记录";
const wchar_t kNoHistoryText[] = L"目前还没有清理记录。";
const wchar_t kClearHistoryQuestion[] =
    L"只清除清理记录（状态栏的累计释放数字归零），不影响暂存区里待恢复的文件。\n\n确定清除？";
const wchar_t kHistoryClearedText[] = L"清理记录已清除。";

const wchar_t kAboutTitle[] = L"关于 Ravelmoss";
const wchar_t kAboutHeading[] = L"Ravelmoss · 电脑清理 v" RAVEL_VERSION_TEXT;
const wchar_t kAboutMaker[] = L"本站出品 · Tazu 软件";
const wchar_t kAboutDescription[] =
    L"先暂存、后删除的稳妥清理：暂存类文件保留 7 天可恢复；\n直接类删除系统可再生的缓存；\n回收站和 Windows.old 永久删除，不能恢复。";

const wchar_t kHelpTitle[] = L"Ravelmoss 使用说明 v" RAVEL_VERSION_TEXT;
const wchar_t kHelpFileName[] = L"使用说明.txt";

std::wstring hostOf(const std::wstring& url) {
  size_t start = url.find(L"://");
  start = start == std::wstring::npos ? 0 : start + 3;
  size_t end = url.find_first_of(L"/?#", start);
  std::wstring authority = url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  if (size_t at = authority.rfind(L'@'); at != std::wstring::npos) authority.erase(0, at + 1);
  // A port follows the last colon, unless that colon is inside an IPv6
  // literal's brackets.
  size_t colon = authority.rfind(L':');
  if (colon != std::wstring::npos && authority.find(L']', colon) == std::wstring::npos) authority.erase(colon);
  return authority;
}

std::wstring aboutLinkText(const std::wstring& url) { return L"官网：" + hostOf(url) + L"（更多免费小工具）"; }

std::wstring withCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\r') {
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out += L"\r\n";
    } else if (c == L'\n') {
      out += L"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ravel
