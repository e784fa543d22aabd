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

// The entries, oldest first; empty when the file is missing. An entry that
// does not read (a wrong type, a negative figure) is skipped, and the
// entries before a point where the file breaks off are kept.
std::vector<historyEntry> loadHistory();
// Adds one entry with the current time (atomic rewrite of the file). A
// file that did not read whole is first set aside as "history.json.bad";
// one that another program holds, or that cannot be read at all, is left
// as it is and the entry is not recorded.
void appendHistory(int64_t freedBytes);
// Removes the ledger file (never anything else: a link planted in its
// place is not followed); failures are ignored.
void removeHistory();

// The sum of the entries' figures, held at the largest 64-bit value.
int64_t ledgerTotal(const std::vector<historyEntry>& ledger);

}  // namespace ravel
