#include "ui/models/cell_text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace ravel {

void copyCut(std::wstring_view text, wchar_t* out, size_t room) {
  if (room == 0) return;
  const size_t n = std::min(text.size(), room - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
}

void writeLocalTime(FileTime t, wchar_t* out, size_t room) {
  const FILETIME utc = toFILETIME(t);
  SYSTEMTIME u{}, local{};
  if (!::FileTimeToSystemTime(&utc, &u) || !::SystemTimeToTzSpecificLocalTime(nullptr, &u, &local)) {
    if (room) out[0] = L'\0';
    return;
  }
  std::swprintf(out, room, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                local.wMinute, local.wSecond);
}

}  // namespace ravel
