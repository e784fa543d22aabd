#pragma once
// A staging batch: the files one clean run moved into the staging area,
// and its manifest file in the batches folder.
#include <cstdint>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "win/error.h"

namespace ravel {

struct batchEntry {
  std::wstring Orig;    // where the file was; a restore puts it back there
  std::wstring Staged;  // where it is now (stagedPathFor)
  int64_t Size = 0;     // bytes, as the walk measured it
};

struct batchManifest {
  std::wstring ID;  // yyyymmdd-hhmmss of the run's local start (plus "-2", ... when taken)
  LocalTime CreatedAt;
  std::vector<batchEntry> Entries;

  // Distinct volume names ("C:", "\\server\share") of the original paths,
  // in order of first occurrence.
  std::vector<std::wstring> drives() const;
  int64_t totalSize() const;
};

// Writes the manifest (atomically: the old file or the new one, never a
// torn one).
[[nodiscard]] MaybeError saveManifest(const batchManifest& manifest);
// Every readable manifest with a plain-name id, newest first. Never fails.
std::vector<batchManifest> loadManifests();

// The manifest file's exact bytes (no newline after the last brace).
std::string manifestJson(const batchManifest& manifest);

}  // namespace ravel
