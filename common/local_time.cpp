#include "common/local_time.h"

#include <windows.h>

#include <cstdio>
#include <limits>

namespace ravel {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// 1601-01-01 (the FILETIME epoch) lies this many 100 ns ticks before 1970.
constexpr int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The machine's UTC offset, in minutes, at the instant `utc` (the time
// zone's rules for that date, daylight saving included).
int32_t localOffsetAt(FileTime utc) {
  FILETIME ft = toFILETIME(utc);
  SYSTEMTIME utcParts, localParts;
  if (!::FileTimeToSystemTime(&ft, &utcParts)) return 0;
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts)) return 0;
  FILETIME a, b;
  if (!::SystemTimeToFileTime(&utcParts, &a) || !::SystemTimeToFileTime(&localParts, &b)) return 0;
  return static_cast<int32_t>((toFileTime(b) - toFileTime(a)) / (60 * kTicksPerSecond));
}

// Reads exactly `n` decimal digits.
bool digits(std::string_view s, size_t at, size_t n, int64_t& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

LocalTime fromFileTime(FileTime utc) {
  // 100 ns ticks fit in nanoseconds until the year 2262.
  const int64_t ticks = utc - kUnixEpochTicks;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 100;
  const int64_t clamped = ticks > kLimit ? kLimit : ticks < -kLimit ? -kLimit : ticks;
  return LocalTime{clamped * 100, localOffsetAt(utc)};
}

LocalTime nowLocal() { return fromFileTime(nowFileTime()); }

std::string formatRfc3339(const LocalTime& t) {
  const int64_t local = t.utcNanos + int64_t{t.offsetMinutes} * 60 * kNanosPerSecond;
  const int64_t seconds = floorDiv(local, kNanosPerSecond);
  const int64_t fraction = local - seconds * kNanosPerSecond;
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  const int64_t ofDay = seconds - days * kSecondsPerDay;
  int64_t year;
  int month, day;
  civilFromDays(days, year, month, day);

  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(year), month,
                        day, static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
                        static_cast<int>(ofDay % 60));
  std::string text(buffer, n);
  if (fraction != 0) {
    char digitsText[16];
    std::snprintf(digitsText, sizeof digitsText, "%09lld", static_cast<long long>(fraction));
    std::string f(digitsText);
    while (f.back() == '0') f.pop_back();
    text += '.' + f;
  }
  if (t.offsetMinutes == 0) return text + 'Z';
  const int32_t magnitude = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  n = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", t.offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                    magnitude % 60);
  return text + std::string(buffer, n);
}

std::string localTimeText(const LocalTime& t) {
  const FileTime utc = floorDiv(t.utcNanos, 100) + kUnixEpochTicks;
  std::string text = formatRfc3339(LocalTime{t.utcNanos, localOffsetAt(utc)}).substr(0, 19);
  if (text.size() > 10) text[10] = ' ';
  return text;
}

namespace {

// yyyy-mm-ddThh:mm:ss[.f{1,9}](Z|+hh:mm|-hh:mm); `outOfRange` tells a
// well-written time beyond what LocalTime holds from malformed text.
std::optional<LocalTime> parseTime(std::string_view s, bool& outOfRange) {
  outOfRange = false;
  int64_t year, month, day, hour, minute, second;
  if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, hour) || s[13] != ':' ||
      !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;

  size_t at = 19;
  int64_t fraction = 0;
  if (s[at] == '.') {
    size_t count = 0;
    for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++count) {
      if (count == 9) return std::nullopt;
      fraction = fraction * 10 + (s[at] - '0');
    }
    if (count == 0) return std::nullopt;
    for (; count < 9; ++count) fraction *= 10;
  }

  int32_t offset = 0;
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int64_t oh, om;
    if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    offset = static_cast<int32_t>(oh * 60 + om) * (s[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != s.size()) return std::nullopt;

  const int64_t utcSeconds = daysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * kSecondsPerDay +
                             hour * 3600 + minute * 60 + second - int64_t{offset} * 60;
  // Nanoseconds since 1970 in 64 bits reach from 1677 to 2262.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kNanosPerSecond - 1;
  if (utcSeconds > kMaxSeconds || utcSeconds < -kMaxSeconds) {
    outOfRange = true;
    return std::nullopt;
  }
  return LocalTime{utcSeconds * kNanosPerSecond + fraction, offset};
}

}  // namespace

std::optional<LocalTime> parseRfc3339(std::string_view text) {
  bool outOfRange = false;
  return parseTime(text, outOfRange);
}

std::optional<LocalTime> parseStoredTime(std::string_view text) {
  bool outOfRange = false;
  std::optional<LocalTime> t = parseTime(text, outOfRange);
  if (!t && outOfRange) return LocalTime{};
  return t;
}

}  // namespace ravel
