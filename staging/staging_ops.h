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
// opened (with read access): copies to `to`, checks the size, and removes
// the copy again on any failure. It does not remove the source.
MaybeError copyVerified(HANDLE source, const std::wstring& sourcePath, const std::wstring& to);

struct RestoreCounts {
  int64_t restored = 0;
  int64_t skipped = 0;
};

// Puts every entry back where it was unless something stands there now;
// the record keeps the skipped entries, and so does the manifest.
RestoreCounts restoreBatch(batchManifest& manifest);
// Deletes the batch's staged files, its staging folder and its manifest.
void purgeBatch(const batchManifest& manifest);
// Purges every batch created more than 7 days ago; returns how many.
int purgeOldBatches();

}  // namespace ravel
