#pragma once
// The texts of the space map ("空间分析"): fixed texts as constants, texts
// with figures as functions. Nothing here touches the disk or a widget.
#include <cstdint>
#include <string>
#include <vector>

namespace ravel {

extern const wchar_t kSpaceMenuText[];    // "空间分析…", in "文件"
extern const wchar_t kSpaceTitle[];       // "空间分析", the window's title
extern const wchar_t kChooseFolderText[]; // "选择文件夹…"
extern const wchar_t kStopWalkText[];     // "停止"
// The pages: the tree and the map, the largest files, the types, the
// space a walk cannot see.
extern const wchar_t* const kSpacePageTitles[4];
extern const wchar_t* const kSpaceTreeColumns[5];
extern const wchar_t* const kLargestColumns[4];
extern const wchar_t* const kTypeColumns[4];
extern const wchar_t* const kHiddenColumns[3];
// The age filter of "最大的文件": "全部", "超过 30 天未修改", "超过 1 年未修改".
extern const wchar_t* const kAgeFilterTexts[3];
extern const int kAgeFilterDays[3];  // 0: every age
extern const wchar_t kAllTypesText[];  // "所有类型"
extern const wchar_t kNoTypeText[];    // "（无扩展名）"
extern const wchar_t kOtherTypesText[];  // "其他", the legend's last key
extern const wchar_t kFolderKeyText[];   // "文件夹", the key of folders drawn whole
extern const wchar_t kSpaceLinkNote[], kSpaceUnreadableNote[], kSpaceCloudNote[];
extern const wchar_t kNoHiddenText[];  // hidden consumers are only for the system drive's root
extern const wchar_t kHiddenWaitText[];  // until the walk has ended

// The actions on the selection, with their keys.
extern const wchar_t kOpenLocationAction[];  // "打开所在位置\tCtrl+O"
extern const wchar_t kCopyPathAction[];      // "复制路径\tCtrl+C"
extern const wchar_t kStageAction[];         // "移入暂存区（7 天内可恢复）\tCtrl+Delete"
extern const wchar_t kRecycleAction[];       // "移到回收站\tDelete"
extern const wchar_t kDeleteAction[];        // "彻底删除\tShift+Delete"
// The box titles of the actions: the menu texts without their keys.
std::wstring actionTitle(const wchar_t* action);

// The progress and summary line above the pages.
struct SpaceProgress {
  std::wstring root;
  int64_t files = 0, bytes = 0;
  int64_t links = 0, unreadable = 0;
  int64_t cloudFiles = 0, cloudBytes = 0;
  std::wstring current;  // the folder being listed; empty once ended
  enum { walking, done, cancelled, failed } state = walking;
};
std::wstring spaceProgressText(const SpaceProgress& p);

// The status line over the map: "<path> · <size>".
std::wstring hoverText(const std::wstring& path, int64_t bytes);
// "已复制路径：<path>"
std::wstring copiedText(const std::wstring& path);
// A root that cannot be mapped: "无法分析 <path>：<why>".
std::wstring cannotMapText(const std::wstring& why);

// What an action will do, asked before it does it. `paths` are the
// selection (the first few are named), `files` and `bytes` what it holds.
std::wstring stageQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes);
std::wstring recycleQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes);
std::wstring deleteQuestion(const std::vector<std::wstring>& paths, int64_t files, int64_t bytes);
// The report after an action: what went, what stayed and the first reason.
std::wstring stagedReport(int64_t files, int64_t bytes, const std::wstring& batchId, int64_t failed,
                          const std::wstring& firstError);
std::wstring recycledReport(int64_t gone, int64_t failed, const std::wstring& firstError);
std::wstring deletedReport(int64_t files, int64_t bytes, int64_t failed, const std::wstring& firstError);
// The type's name in the lists: "" reads "（无扩展名）".
std::wstring typeText(const std::wstring& type);

}  // namespace ravel
