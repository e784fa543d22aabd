#pragma once
// The cleaning history ledger: how many bytes each clean run freed, and
// how many it moved into the staging area, which are freed only when their
// batch is purged (deleted for good, by hand or after the staging days).
// A purge of such a batch is an entry of its own; a restored batch never
// frees anything. Entries written before the ledger told the two apart
// hold only `freedBytes`, which counted staged files too: they are read
// and counted as they were written.
#include <cstdint>
#include <string>
#include <vector>

#include "common/local_time.h"

namespace ravel {

struct historyEntry {
  LocalTime Time;
  int64_t FreedBytes = 0;   // bytes really freed: files deleted, or a batch's files purged
  int64_t StagedBytes = 0;  // a clean's bytes moved into the staging area
  std::wstring Batch;       // the clean's batch, or the purged batch; empty when none
  bool Purge = false;       // a purge of Batch, not a clean
};

// The entries, oldest first; empty when the file is missing. An entry that
// does not read (a wrong type, a negative figure) is skipped, and the
// entries before a point where the file breaks off are kept.
std::vector<historyEntry> loadHistory();
// Adds one entry with the current time (atomic rewrite of the file). A
// file that did not read whole is first set aside as "history.json.bad";
// one that another program holds, or that cannot be read at all, is left
// as it is and the entry is not recorded.
void appendHistory(int64_t freedBytes, int64_t stagedBytes = 0, const std::wstring& batch = {});
// Records the purge of `batch` that deleted `freedBytes`, when the ledger
// holds the clean that staged that batch: a batch staged before the
// ledger told staged from freed was counted as freed by its clean.
void appendPurgeHistory(const std::wstring& batch, int64_t freedBytes);
// Removes the ledger file (never anything else: a link planted in its
// place is not followed); failures are ignored.
void removeHistory();

// The sum of the entries' freed figures, held at the largest 64-bit value:
// "累计释放".
int64_t ledgerTotal(const std::vector<historyEntry>& ledger);
// The last clean of the ledger (purges passed over), or null.
const historyEntry* lastClean(const std::vector<historyEntry>& ledger);

}  // namespace ravel
