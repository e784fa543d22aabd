#pragma once
// Moving files into and out of the staging area, and deleting batches.
#include <windows.h>

#include <cstdint>
#include <string>

#include "staging/manifest.h"
#include "win/error.h"

namespace ravel {

// Renames (MoveFileExW, replace existing, same volume), else copies and
// verifies the size; on failure the source is where it was.
MaybeError moveFile(const std::wstring& from, const std::wstring& to);

// The verified copy behind moveFile, for a source the caller has already
// opened (with read access): copies to `to` from the source's start,
// flushes, checks the size, and removes the copy again on any failure. It
// does not remove the source. With `replace` false an existing `to` is an
// error and stays untouched.
MaybeError copyVerified(HANDLE source, const std::wstring& sourcePath, const std::wstring& to, bool replace = true);

struct RestoreCounts {
  int64_t restored = 0;
  int64_t skipped = 0;
};

// Puts every entry back where it was unless something stands there now;
// the record keeps the skipped entries, and so does the manifest. Only an
// entry whose staged path is its batch's own numbered file and whose
// original path is absolute and free of "." and ".." is moved, and only
// when the original's existing parent folders are real folders, not links.
RestoreCounts restoreBatch(batchManifest& manifest);
// Deletes the batch's staged files, its staging folder and its manifest.
// Staged paths that are not the batch's own numbered files are left alone.
void purgeBatch(const batchManifest& manifest);
// Purges every batch created more than 7 days before `now` (strictly);
// returns how many.
int purgeOldBatches(const LocalTime& now);
inline int purgeOldBatches() { return purgeOldBatches(nowLocal()); }

}  // namespace ravel
