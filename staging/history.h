#pragma once
// The cleaning history ledger: how many bytes each clean run freed.
#include <cstdint>
#include <vector>

#include "common/local_time.h"

namespace ravel {

struct historyEntry {
  LocalTime Time;
  int64_t FreedBytes = 0;
};

// The entries, oldest first; empty when the file is missing or corrupt.
std::vector<historyEntry> loadHistory();
// Adds one entry with the current time (atomic rewrite of the file).
void appendHistory(int64_t freedBytes);
// Removes the ledger file (never anything else: a link planted in its
// place is not followed); failures are ignored.
void removeHistory();

}  // namespace ravel
