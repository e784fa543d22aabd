#pragma once
// The texts of what the window shows before a clean: the file list of one
// row ("查看文件…") and the drive band under the header. Nothing here
// touches the disk or a widget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/file_preview.h"

namespace ravel {

extern const wchar_t kPreviewMenuText[];     // "查看文件…", the file list's boxes
extern const wchar_t kPreviewMenuItem[];     // the row's context menu item: the text and its key, Ctrl+Enter
extern const wchar_t kListingText[];         // "正在列出文件…", until the list is complete
extern const wchar_t kOpenFolderButton[];    // "打开所在文件夹"
// The column titles of the file list, left to right.
extern const wchar_t* const kPreviewColumnTitles[4];

// "文件列表 · <name>"
std::wstring previewTitle(const std::wstring& name);

// What the file list holds so far.
struct PreviewCounts {
  int64_t files = 0;  // taken by a clean
  int64_t bytes = 0;  // their size
  int64_t recent = 0;
  int64_t unreadable = 0;
};
// "共 N 个文件 · X", and when any is skipped "（跳过 M 个：24 小时内修改过
// a 个，无法读取 b 个）" with only the reasons that occur; while the list
// is still filling, "正在列出文件…" comes first.
std::wstring previewSummaryText(const PreviewCounts& counts, bool complete);

// The "处理方式" cell: "移入暂存区", "直接删除", "跳过：24 小时内修改过",
// "跳过：无法读取".
const wchar_t* previewActionText(PreviewAction action);

// The drive band's key to its colours.
extern const wchar_t kUsedKeyText[];       // "已用"
extern const wchar_t kCleanableKeyText[];  // "可清理"
// "C: 可用 12.3 GB / 共 237.9 GB"
std::wstring driveBarText(const std::wstring& drive, int64_t free, int64_t total);

}  // namespace ravel
