#include "ui/flow_texts.h"

#include "common/fmt_size.h"

namespace ravel {

const wchar_t kNothingTickedText[] =
    L"没有勾选任何可清理的类别（或可清理内容为 0）。\n先点「开始扫描」，再勾选要清理的类别；也可以点「智能清理」自动勾选推荐项。";

std::wstring scanProgressText(int i, int n, const std::wstring& name) {
  return L"正在扫描（" + std::to_wstring(i) + L"/" + std::to_wstring(n) + L")：" + name + L" …";
}

std::wstring scanDoneText(int64_t categories, int64_t bytes) {
  return L"共 " + std::to_wstring(categories) + L" 项 · 可清理 " + fmtSize(bytes);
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

std::wstring confirmCleanText(int64_t categories, int64_t bytes) {
  return L"将清理已选的 " + std::to_wstring(categories) + L" 类，约 " + fmtSize(bytes) +
         L"。\n\n「暂存」类文件先移入暂存区（保留 7 天，可恢复）；\n「直接」类是系统可再生的缓存，会直接删除。\n\n继续吗？";
}

std::wstring cleanDoneFooter(int64_t freed, int64_t skipped, int64_t freedInAll) {
  return L"本次清理释放 " + fmtSize(freed) + L" · 跳过 " + std::to_wstring(skipped) + L" 个 · 累计释放 " +
         fmtSize(freedInAll);
}

int64_t progressRange(int64_t scannedCount) { return scannedCount > 0 ? scannedCount : 1; }

}  // namespace ravel
