#include "common/fmt_size.h"

#include <cstdio>

namespace ravel {

void fmtSize(int64_t bytes, wchar_t* out, size_t room) {
  if (room == 0) return;
  if (bytes < 1024) {
    std::swprintf(out, room, L"%lld B", static_cast<long long>(bytes < 0 ? 0 : bytes));
    return;
  }
  static constexpr const wchar_t* kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  std::swprintf(out, room, L"%.1f %ls", value, kUnits[unit]);
}

std::wstring fmtSize(int64_t bytes) {
  wchar_t text[64];
  fmtSize(bytes, text, std::size(text));
  return text;
}

}  // namespace ravel
