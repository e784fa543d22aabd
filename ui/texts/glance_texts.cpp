#include "ui/texts/glance_texts.h"

#include "common/fmt_size.h"

namespace ravel {

const wchar_t kPreviewMenuText[] = L"查看文件…";
const wchar_t kPreviewMenuItem[] = L"查看文件…\tCtrl+Enter";
const wchar_t kListingText[] = L"正在列出文件…";
const wchar_t kOpenFolderButton[] = L"打开所在文件夹";
const wchar_t kUsedKeyText[] = L"已用";
const wchar_t kCleanableKeyText[] = L"可清理";
const wchar_t* const kPreviewColumnTitles[4] = {L"路径", L"大小", L"修改时间", L"处理方式"};

namespace {
constexpr wchar_t kRecentReason[] = L"24 小时内修改过";
constexpr wchar_t kUnreadableReason[] = L"无法读取";
}  // namespace

std::wstring previewTitle(const std::wstring& name) { return L"文件列表 · " + name; }

std::wstring previewSummaryText(const PreviewCounts& c, bool complete) {
  std::wstring text = complete ? L"" : std::wstring(kListingText) + L" ";
  text += L"共 " + std::to_wstring(c.files) + L" 个文件 · " + fmtSize(c.bytes);
  const int64_t skipped = c.recent + c.unreadable;
  if (skipped == 0) return text;
  text += L"（跳过 " + std::to_wstring(skipped) + L" 个：";
  std::wstring reasons;
  if (c.recent) reasons += kRecentReason + (L" " + std::to_wstring(c.recent) + L" 个");
  if (c.unreadable) {
    if (!reasons.empty()) reasons += L"，";
    reasons += kUnreadableReason + (L" " + std::to_wstring(c.unreadable) + L" 个");
  }
  return text + reasons + L"）";
}

const wchar_t* previewActionText(PreviewAction action) {
  switch (action) {
    case PreviewAction::stage: return L"移入暂存区";
    case PreviewAction::remove: return L"直接删除";
    case PreviewAction::recent: return L"跳过：24 小时内修改过";
    case PreviewAction::unreadable: return L"跳过：无法读取";
  }
  return L"";
}

std::wstring driveBarText(const std::wstring& drive, int64_t free, int64_t total) {
  return drive + L" 可用 " + fmtSize(free) + L" / 共 " + fmtSize(total);
}

}  // namespace ravel
