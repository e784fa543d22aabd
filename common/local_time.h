#pragma once
// Points in time as the data folder stores them: RFC 3339 text in local
// time with the UTC offset and up to nine fractional digits. A time read
// and written again keeps its offset and its digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_time.h"

namespace ravel {

struct LocalTime {
  int64_t utcNanos = 0;       // nanoseconds since 1970-01-01T00:00:00Z
  int32_t offsetMinutes = 0;  // the local UTC offset it was written with
  auto operator<=>(const LocalTime& other) const { return utcNanos <=> other.utcNanos; }
  bool operator==(const LocalTime& other) const { return utcNanos == other.utcNanos; }
};

// The clock now, with this machine's current UTC offset.
LocalTime nowLocal();
LocalTime fromFileTime(FileTime utc);

// "2026-12-15T10:20:30.1234567+08:00"; trailing fractional zeros dropped,
// no fraction when it is zero, "Z" for offset zero.
std::string formatRfc3339(const LocalTime& t);
// "2026-12-15 10:20:30": the instant in this machine's time zone (its rules
// for that date), to the second, for people to read.
std::string localTimeText(const LocalTime& t);
// Empty when the text is not RFC 3339.
std::optional<LocalTime> parseRfc3339(std::string_view text);
// The same for a time read from a file, except that a time written
// correctly whose instant lies beyond what LocalTime holds (before 1678 or
// after 2261: "9999-12-31...", "0001-01-01...") reads as no time, a zero
// LocalTime, rather than as damage.
std::optional<LocalTime> parseStoredTime(std::string_view text);

}  // namespace ravel
