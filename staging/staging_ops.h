#pragma once
// Moving files into and out of the staging area, and deleting batches.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "staging/manifest.h"
#include "staging/restore_skip.h"
#include "win/error.h"

namespace ravel {

// Puts every entry back where it was unless something stands there now;
// the record keeps the skipped entries, and so does the manifest, which a
// long restore also saves as it goes; each skipped entry is counted under
// its reason. Only an entry whose staged path is its batch's own numbered
// file and whose original path is absolute and free of "." and ".." is
// moved, and only into the place where its original folder really is now
// (links that lead there are followed), when that place lies inside a
// location a staged category cleans (one moved behind a link included),
// anywhere inside the user's profile folder outside the data folder, or in
// the data folder's "recovered" folder. Nothing is created before the staged file
// and the destination are known good; the move goes through a handle on
// the destination folder. An entry whose staged file is gone while its
// original place holds a file of its size was restored by an earlier,
// interrupted restore and counts as restored. The staging folder goes only
// once empty.
//
// With `chosen`, only the entries it picks are put back (a restore of some
// of the batch's files): the others stay in the batch, uncounted, and the
// manifest is saved without the entries restored, replaced whole as any
// other change of it, so a kill leaves the old manifest or the new one.
using EntryChoice = std::function<bool(const batchEntry&)>;
RestoreCounts restoreBatch(batchManifest& manifest, const EntryChoice& chosen = {});

struct PurgeResult {
  struct Stayed {
    batchEntry entry;
    Error reason;
  };
  int64_t removed = 0;
  int64_t removedBytes = 0;    // the sizes the manifest gives the files removed
  std::vector<Stayed> stayed;  // staged files that could not be deleted
};

// Deletes the batch's staged files, then its staging folder once empty and
// its manifest. A file that cannot be deleted (in use, denied) stays
// listed: the record keeps those entries, and so does the manifest. Staged
// paths that are not the batch's own numbered files are left alone, and so
// is any file of the folder the manifest does not list. The bytes removed
// are freed now: the history ledger records them (appendPurgeHistory).
PurgeResult purgeBatch(batchManifest& manifest);
// Purges every batch created more than `days` days before `now`
// (strictly), never one whose time is unknown or lies after `now`; returns
// how many were purged completely.
int purgeOldBatches(const LocalTime& now, int days = 7);
inline int purgeOldBatches(int days = 7) { return purgeOldBatches(nowLocal(), days); }

}  // namespace ravel
