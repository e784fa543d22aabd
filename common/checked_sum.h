#pragma once
// Byte and file counts are signed 64-bit. A total of many of them (a
// batch's size, the ledger's sum) is held at the largest value instead of
// wrapping round to a negative figure.
#include <cstdint>
#include <limits>

namespace ravel {

// total + more for counts that are never negative; at most INT64_MAX.
inline int64_t addClamped(int64_t total, int64_t more) {
  if (more <= 0) return total;
  if (total > std::numeric_limits<int64_t>::max() - more) return std::numeric_limits<int64_t>::max();
  return total + more;
}

}  // namespace ravel
