#pragma once
// The texts of the scan and clean flows, apart from any window.
#include <cstdint>
#include <string>

namespace ravel {

// "正在扫描（i/n)：name …" while category i of n is weighed.
std::wstring scanProgressText(int i, int n, const std::wstring& name);
// "共 n 项 · 可清理 size" at the end of a scan.
std::wstring scanDoneText(int64_t categories, int64_t bytes);
// "正在清理：name …" while a category is cleaned.
std::wstring cleanProgressText(const std::wstring& name);
// The status line after a smart clean ticked n categories of `bytes`.
std::wstring smartCleanFooter(int64_t ticked, int64_t bytes);
// The question before a clean of n categories of about `bytes`.
std::wstring confirmCleanText(int64_t categories, int64_t bytes);
// The status line after a clean: freed now, skipped now, freed in all.
std::wstring cleanDoneFooter(int64_t freed, int64_t skipped, int64_t freedInAll);

extern const wchar_t kNothingTickedText[];

// The progress bar's range for a category: its file count of the last
// scan, or 1 when that is 0.
int64_t progressRange(int64_t scannedCount);

}  // namespace ravel
