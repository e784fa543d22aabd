#pragma once
// Every text the window program shows, apart from any window: fixed texts
// as constants, texts with figures as functions. Nothing here touches the
// disk or a widget, so every rule can be checked on its own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "staging/clean_report.h"
#include "staging/history.h"
#include "staging/manifest.h"
#include "staging/restore_skip.h"

namespace ravel {

// The main window.
extern const wchar_t kAppName[];           // "Ravelmoss", the header's title
extern const wchar_t kWindowTitle[];       // "Ravelmoss · 电脑清理"
extern const wchar_t kReadyText[];         // the status label as created
extern const wchar_t kNotScannedText[];    // the status label at start
extern const wchar_t kStagingHintText[];   // the hint beside the summary
extern const wchar_t kSmartCleanStatus[];  // the status label after a smart clean
extern const wchar_t kCleanDoneStatus[];   // the status label after a clean
extern const wchar_t kStoppingCleanText[]; // the status line while a clean stops for the window to close
// The column titles of the category table, left to right.
extern const wchar_t* const kCategoryColumnTitles[5];

// The menus, and the buttons that share their texts.
extern const wchar_t kFileMenu[], kSettingsMenu[], kHelpMenu[];
extern const wchar_t kScanText[], kScanMenuText[], kSmartCleanText[], kCleanText[];
extern const wchar_t kOpenDataDirText[], kExitText[];
extern const wchar_t kAutoStartText[], kTrayText[], kConfirmText[], kRecentText[], kAutoPurgeText[];

// The "定期清理…" dialog.
extern const wchar_t kScheduleMenuText[];  // "定期清理…"
extern const wchar_t kScheduleTitle[];     // "定期清理"
extern const wchar_t kScheduleNoneText[], kScheduleDailyText[], kScheduleWeeklyText[], kScheduleMonthlyText[];
extern const wchar_t kScheduleTimeText[];     // "时间"
extern const wchar_t kScheduleLowDiskText[];  // "磁盘空间不足时也清理"
extern const wchar_t kOkButton[], kCancelButton[];
extern const wchar_t kScheduleByPolicyText[];
// "星期一" … "星期日" for Day 1 … 6, 0 (Sunday is 0).
std::wstring weekdayText(int day);
// "15 日"
std::wstring monthDayText(int day);
// "上次运行：2026-03-01 03:00，结果：成功" or "尚未运行", then the latest
// scheduled report's freed total when there is one.
std::wstring scheduleRunText(const std::wstring& lastRun, long lastResult, const std::wstring& latestFreed);
// "无法设置定期清理：\n" + the reason.
std::wstring scheduleFailedText(const std::wstring& reason);
// "无法读取定期清理任务：" + the reason.
std::wstring scheduleReadFailedText(const std::wstring& reason);
extern const wchar_t kClearHistoryText[], kHelpText[], kAboutText[];

// The "旧文件的天数…" dialog.
extern const wchar_t kOldDaysMenuText[];   // "旧文件的天数…"
extern const wchar_t kOldDaysTitle[];      // "旧文件的天数"
extern const wchar_t kOldDaysIntroText[];  // what the days decide
// "30 天"
std::wstring oldDaysChoiceText(int days);
// In the file list: "与 C:\…\setup.exe 相同" for a duplicate copy.
std::wstring duplicateOfText(std::wstring_view keptCopy);

// "已选 %d 类 · 可清理 %s"
std::wstring summaryText(int64_t ticked, int64_t bytes);
// The band before any row is weighed ("尚未扫描"); a size cell not weighed
// yet ("—"), and one to weigh again ("需重新扫描").
extern const wchar_t kNothingWeighedText[], kNotWeighedText[], kNeedsRescanText[];
// The status after Esc stopped a scan ("扫描已停止"), and the question Esc
// asks during a clean.
extern const wchar_t kScanStoppedStatus[], kStopCleanQuestion[];
// The status line while scanning: "正在扫描 3/12 · 已找到可清理 1.2 GB".
std::wstring scanFooterText(int i, int n, int64_t bytesSoFar);
// The idle status line for these ledger entries (oldest first), after the
// purge note when there is one.
std::wstring defaultStatus(const std::vector<historyEntry>& ledger, const std::wstring& purgeNote);
// The note for n expired batches purged at start-up; empty for none.
std::wstring purgeNoteText(int purged);
// "（已由管理员禁用）", after the name of a category the policy disables.
extern const wchar_t kDisabledByPolicySuffix[];
// "「名称」已由管理员通过组策略禁用，不能清理。"
std::wstring disabledByPolicyText(const std::wstring& name);
// The text with every "7 天" saying the days staged batches are kept, when
// the administrator's policy sets another number.
std::wstring withStagingDays(std::wstring_view text);

// The scan and clean flows.
// "正在扫描（i/n)：name …" while category i of n is weighed.
std::wstring scanProgressText(int i, int n, const std::wstring& name);
// "共 n 项 · 可清理 size" at the end of a scan.
std::wstring scanDoneText(int64_t categories, int64_t bytes);
// "正在清理：name …" while a category is cleaned.
std::wstring cleanProgressText(const std::wstring& name);
// A Windows cleanup handler's progress, which comes in bytes:
// "正在扫描（13/14)：名称，已找到 1.2 GB …", "正在清理：名称，已释放 300.0 MB …".
std::wstring handlerScanProgressText(int i, int n, const std::wstring& name, int64_t bytes);
std::wstring handlerCleanProgressText(const std::wstring& name, int64_t bytesFreed);
// The status line after a smart clean ticked n categories of `bytes`.
std::wstring smartCleanFooter(int64_t ticked, int64_t bytes);
// A ticked row as the question before a clean tells of it.
struct CleanRowFacts {
  std::wstring name;
  int64_t bytes = 0;
  bool staged = false;   // moved into the staging area, restorable
  bool rebuilt = false;  // a cache the system builds again
};
// The question before a clean of these rows: what is staged, which rows
// are caches the system rebuilds, and each row deleted for good with its
// size ("回收站 2.8 MB：永久删除，不能恢复").
std::wstring confirmCleanText(const std::vector<CleanRowFacts>& rows);
// Some row deletes what nothing restores or rebuilds: the question then
// defaults to No.
bool deletesForGood(const std::vector<CleanRowFacts>& rows);
// "释放 1.0 MB，移入暂存区 2.0 MB": staged files are not freed yet; the
// staged part only when something was staged.
std::wstring freedAndStagedText(int64_t freed, int64_t staged);
// The status line after a clean: freed and staged now, skipped now (and
// the Windows cleanup handlers that did not finish), freed in all.
std::wstring cleanDoneFooter(const CleanTotals& totals, int64_t freedInAll);

extern const wchar_t kCleanTitle[];        // "开始清理", the clean's boxes (kCleanText)
extern const wchar_t kNothingTickedText[];
extern const wchar_t kReportTitle[];       // "清理报告"

// A background task or a queued step that failed. The box of a failed
// scan ("扫描未能完成：…", titled kScanText), of a failed clean
// ("清理未能完成：…", titled kCleanTitle) and of any other failure
// ("操作未能完成：…", titled kWindowTitle); the status label after a failed
// scan or clean; what stands for an exception without words of its own.
std::wstring scanFailedText(const std::wstring& what);
std::wstring cleanFailedText(const std::wstring& what);
std::wstring taskFailedText(const std::wstring& what);
extern const wchar_t kScanFailedStatus[];   // "扫描未完成"
extern const wchar_t kCleanFailedStatus[];  // "清理未完成"
extern const wchar_t kOutOfMemoryText[];    // "内存不足"
extern const wchar_t kUnknownFailureText[]; // "未知错误"

// The row commands.
extern const wchar_t kCleanRowTitle[];     // "清理此项", its boxes and menu item
extern const wchar_t kOpenLocationTitle[]; // "打开文件位置", its box and menu item
// The question before cleaning one category: `staged` for a category
// cleaned by staging, `rebuilt` for a cache the system builds again; any
// other is deleted for good.
std::wstring cleanOneText(const std::wstring& name, int64_t bytes, int64_t files, bool staged, bool rebuilt);
// "「name」现在没有可清理的内容。"
std::wstring nothingToCleanText(const std::wstring& name);
// "「name」的文件夹现在不存在（没有可清理内容时很常见）。"
std::wstring noFolderText(const std::wstring& name);

// The staging area dialog.
extern const wchar_t kStagingTitle[];      // "暂存区", the dialog, its button and menu item
extern const wchar_t kStagingLoadingText[];  // the summary while a slow first load runs
// The column titles of the batch table, left to right.
extern const wchar_t* const kBatchColumnTitles[4];
extern const wchar_t kRestoreButton[];     // "恢复所选"
extern const wchar_t kPurgeButton[];       // "彻底删除所选"
extern const wchar_t kCloseButton[];       // "关闭"
extern const wchar_t kRestoreTitle[];      // "恢复"
extern const wchar_t kRestoreNothingTicked[];
extern const wchar_t kRestoreDoneTitle[];  // "恢复完成"
extern const wchar_t kPurgeTitle[];        // "彻底删除"
extern const wchar_t kPurgeNothingTicked[];
// "打开暂存区失败：" and the error's own text.
std::wstring stagingFailedText(const std::wstring& error);
// "共 %d 批 · %d 个文件 · 占用 %s（超过 7 天的批次会在启动时自动彻底删除）"
std::wstring stagingSummaryText(int64_t batches, int64_t files, int64_t bytes);
// "已恢复 28 个文件，跳过 3 个：原位置已有文件 2 个；不在可恢复的位置 1 个。",
// the skipped files counted by reason ("已恢复 2 个文件，跳过 0 个。" when none).
std::wstring restoreDoneText(const RestoreCounts& counts);
// The same, with "\n\n查看跳过的文件？" when the skipped files can be listed.
std::wstring restoreDoneAskingText(const RestoreCounts& counts);
// The question before deleting batches for good.
std::wstring purgeQuestionText(int64_t batches, int64_t files, int64_t bytes);

// A batch's file list ("查看文件…") and the list of files a restore skipped.
extern const wchar_t kViewFilesButton[];          // "查看文件…"
extern const wchar_t kViewFilesNothingChosen[];   // no batch highlighted
extern const wchar_t* const kBatchFileColumnTitles[3];    // "原位置", "大小", "类别"
extern const wchar_t* const kSkippedFileColumnTitles[3];  // "原位置", "大小", "跳过原因"
extern const wchar_t kRestoreChosenButton[];      // "恢复所选文件"
extern const wchar_t kRestoreNoFileChosen[];      // nothing selected in the list
extern const wchar_t kSkippedFilesTitle[];        // "跳过的文件"
extern const wchar_t kUnknownCategoryText[];      // a staged file no category holds
extern const wchar_t kSetAsideButton[];           // "已忽略的路径…" in a rule row's file list
extern const wchar_t* const kSetAsideColumnTitles[3];  // "规则中的键", "", "原因"
// "「Name」中已忽略的路径"
std::wstring setAsideTitle(const std::wstring& name);
// "规则中有 N 个路径不会清理，原因如下。"
std::wstring setAsideSummaryText(int64_t keys);
// "暂存批次 2026-12-15 10:00:00 的文件"
std::wstring batchFilesTitle(const LocalTime& time);
// "共 3 个文件 · 5.0 KB。选中文件（可多选）后按「恢复所选文件」只恢复它们，其余留在批次里。"
std::wstring batchFilesSummaryText(int64_t files, int64_t bytes);
// "以下 3 个文件未能恢复，仍留在暂存区里。"
std::wstring skippedFilesSummaryText(int64_t files);
// A batch's cells: its time as the manifest records it, "yyyy-mm-dd
// hh:mm:ss", and its drives joined by "、".
std::wstring batchTimeText(const LocalTime& time);
std::wstring drivesText(const std::vector<std::wstring>& drives);

// The progress bar's range for a category: its file count of the last
// scan, or 1 when that is 0.
int64_t progressRange(int64_t scannedCount);

// The tray icon (its tooltip is the window title).
extern const wchar_t kTrayOpenItem[];
extern const wchar_t kTrayExitItem[];
extern const wchar_t kTrayBalloonTitle[];
extern const wchar_t kTrayBalloonText[];

// "清除清理记录" and its three boxes.
extern const wchar_t kClearHistoryTitle[];
extern const wchar_t kNoHistoryText[];
extern const wchar_t kClearHistoryQuestion[];
extern const wchar_t kHistoryClearedText[];

// The about dialog.
extern const wchar_t kAboutTitle[];
extern const wchar_t kAboutHeading[];
extern const wchar_t kAboutMaker[];
extern const wchar_t kAboutDescription[];

// The help dialog and the help file beside the executable.
extern const wchar_t kHelpTitle[];
extern const wchar_t kHelpFileName[];

// The host name of a web address: what follows the scheme's "//", up to
// the path, query or fragment, without user information or port. The
// text itself when it has no scheme.
std::wstring hostOf(const std::wstring& url);
// The about dialog's link: "官网：" + host + "（更多免费小工具）".
std::wstring aboutLinkText(const std::wstring& url);

// Text with line feeds as an edit control needs it: every line break a
// CR LF, whatever it was.
std::wstring withCrLf(const std::wstring& text);

}  // namespace ravel
