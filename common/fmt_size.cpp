#include "common/fmt_size.h"

#include <cstdio>

namespace ravel {

std::wstring fmtSize(int64_t bytes) {
  if (bytes <= 0) return L"0 B";
  if (bytes < 1024) return std::to_wstring(bytes) + L" B";
  static constexpr const wchar_t* kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  wchar_t text[64];
  std::swprintf(text, std::size(text), L"%.1f %ls", value, kUnits[unit]);
  return text;
}

}  // namespace ravel
