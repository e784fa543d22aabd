#include "ui/texts/rules_texts.h"

namespace ravel {

const wchar_t kImportRulesMenuText[] = L"导入清理规则（winapp2.ini）…";
const wchar_t kExclusionsMenuText[] = L"排除的位置…";

const wchar_t kImportRulesTitle[] = L"导入清理规则";
const wchar_t kRulesFileFilter[] = L"清理规则 (*.ini)\0*.ini\0所有文件 (*.*)\0*.*\0";

std::wstring rulesImportedText(int64_t entries, int64_t detected, int64_t outside) {
  std::wstring text =
      L"已导入 " + std::to_wstring(entries) + L" 条规则，本机检测到 " + std::to_wstring(detected) + L" 个程序。";
  if (outside > 0) text += L"\n其中 " + std::to_wstring(outside) + L" 个路径不在当前用户的文件夹内，已忽略。";
  return text;
}

std::wstring rulesNoEntryText(const std::wstring& file) {
  return L"「" + file + L"」里没有清理规则，原有的规则保持不变。";
}

std::wstring rulesTooManyText(const std::wstring& file, size_t found, size_t limit) {
  return L"「" + file + L"」有 " + std::to_wstring(found) + L" 条清理规则，超过上限 " + std::to_wstring(limit) +
         L" 条，未导入；原有的规则保持不变。";
}

std::wstring rulesImportFailedText(const std::wstring& reason) { return L"无法导入清理规则：" + reason; }

const wchar_t kNoDataFolderText[] = L"找不到数据文件夹（LOCALAPPDATA 和 USERPROFILE 都未设置）";

std::wstring ruleWarningText(const std::wstring& name, const std::wstring& warning) {
  return L"「" + name + L"」的提示：\n\n" + warning + L"\n\n仍要勾选吗？";
}

std::wstring ruleWarningBeforeCleanText(const std::wstring& name, const std::wstring& warning) {
  return L"「" + name + L"」的提示：\n\n" + warning + L"\n\n仍要清理吗？";
}

const wchar_t kExclusionsTitle[] = L"排除的位置";
const wchar_t kExclusionsHint[] = L"扫描和清理不会碰这些文件夹，以及文件夹里这些类型的文件：";
const wchar_t kAddFolderButton[] = L"添加文件夹…";
const wchar_t kAddFileTypeButton[] = L"添加文件类型…";
const wchar_t kRemoveButton[] = L"移除";
const wchar_t kFolderPickerTitle[] = L"选择不让扫描和清理碰的文件夹";
const wchar_t kFileTypeTitle[] = L"添加文件类型";
const wchar_t kFileTypeFolderLabel[] = L"文件夹";
const wchar_t kFileTypePatternLabel[] = L"文件名（可用 * 和 ?，如 *.log）";
const wchar_t kBrowseButton[] = L"浏览…";
const wchar_t kExclusionFolderFault[] = L"请填写完整的文件夹路径，例如 D:\\资料。";
const wchar_t kExclusionPatternFault[] = L"请填写文件名或带 * 和 ? 的文件名模式，不能含有 \\ / |。";

}  // namespace ravel
