#pragma once
// The texts of the rule rows, the import of a rules file and the
// exclusions dialog: fixed texts as constants, texts with figures as
// functions, apart from any window (as ui/texts/texts.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace ravel {

// The "设置" menu's two items.
extern const wchar_t kImportRulesMenuText[];  // "导入清理规则（winapp2.ini）…"
extern const wchar_t kExclusionsMenuText[];   // "排除的位置…"

// The import: the open-file dialog's title and filter, the boxes' title,
// and what each box says.
extern const wchar_t kImportRulesTitle[];  // "导入清理规则"
extern const wchar_t kRulesFileFilter[];   // "清理规则 (*.ini)\0*.ini\0所有文件 (*.*)\0*.*\0"
// "已导入 4067 条规则，本机检测到 N 个程序。", and when keys were set aside
// for lying outside the user's folders, "其中 N 个路径不在当前用户的文件夹
// 内，已忽略。" on a line of its own.
std::wstring rulesImportedText(int64_t entries, int64_t detected, int64_t outside = 0);
// "「file」里没有清理规则，原有的规则保持不变。"
std::wstring rulesNoEntryText(const std::wstring& file);
// A rules file of more entries than the program accepts.
std::wstring rulesTooManyText(const std::wstring& file, size_t found, size_t limit);
// "无法导入清理规则：" and the reason.
std::wstring rulesImportFailedText(const std::wstring& reason);
extern const wchar_t kNoDataFolderText[];  // the data folder cannot be located

// The question before a rule row whose entry has a Warning is ticked.
std::wstring ruleWarningText(const std::wstring& name, const std::wstring& warning);
// The same before "清理此项" cleans the row: "…仍要清理吗？"
std::wstring ruleWarningBeforeCleanText(const std::wstring& name, const std::wstring& warning);

// The exclusions dialog and its "添加文件类型…" dialog.
extern const wchar_t kExclusionsTitle[];         // "排除的位置"
extern const wchar_t kExclusionsHint[];          // the line above the list
extern const wchar_t kAddFolderButton[];         // "添加文件夹…"
extern const wchar_t kAddFileTypeButton[];       // "添加文件类型…"
extern const wchar_t kRemoveButton[];            // "移除"
extern const wchar_t kFolderPickerTitle[];       // the folder picker's line
extern const wchar_t kFileTypeTitle[];           // "添加文件类型"
extern const wchar_t kFileTypeFolderLabel[];     // "文件夹"
extern const wchar_t kFileTypePatternLabel[];    // "文件名（可用 * 和 ?，如 *.log）"
extern const wchar_t kBrowseButton[];            // "浏览…"
extern const wchar_t kExclusionFolderFault[];    // the folder is not a full path
extern const wchar_t kExclusionPatternFault[];   // the pattern is not a file name

}  // namespace ravel
