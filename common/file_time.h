#pragma once
// Points in time as the Windows clock gives them: 100-nanosecond ticks
// since 1601-01-01 UTC (a FILETIME as one signed 64-bit number).
#include <windows.h>

#include <cstdint>

namespace ravel {

using FileTime = int64_t;

constexpr FileTime kTicksPerSecond = 10'000'000;
constexpr FileTime kTicksPerDay = 24LL * 3600 * kTicksPerSecond;

inline FileTime toFileTime(const FILETIME& ft) {
  return static_cast<FileTime>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

inline FILETIME toFILETIME(FileTime t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

inline FileTime nowFileTime() {
  FILETIME ft;
  ::GetSystemTimePreciseAsFileTime(&ft);
  return toFileTime(ft);
}

}  // namespace ravel
