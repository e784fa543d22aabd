#pragma once
// A staging batch: the files one clean run moved into the staging area,
// and its manifest file in the batches folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_stream.h"
#include "common/local_time.h"
#include "win/error.h"

namespace ravel {

struct batchEntry {
  std::wstring Orig;    // where the file was; a restore puts it back there
  std::wstring Staged;  // where it is now (stagedPathFor)
  int64_t Size = 0;     // bytes, as the walk measured it; never negative
};

struct batchManifest {
  std::wstring ID;  // yyyymmdd-hhmmss of the run's local start (plus "-2", ... when taken)
  LocalTime CreatedAt;
  std::vector<batchEntry> Entries;
  // The number the next file staged into this batch takes. A clean run
  // keeps it; it is not part of the file.
  int64_t NextNumber = 0;

  // Distinct volume names ("C:", "\\server\share") of the original paths,
  // in order of first occurrence.
  std::vector<std::wstring> drives() const;
  // The sum of the sizes, held at the largest 64-bit value rather than
  // wrapping round.
  int64_t totalSize() const;
  // A time that was read and lies after 1970: a batch without one is never
  // purged for its age.
  bool hasTime() const { return CreatedAt.utcNanos > 0; }
};

// Writes the manifest (atomically: the old file or the new one, never a
// torn one).
[[nodiscard]] MaybeError saveManifest(const batchManifest& manifest);

// Every readable manifest, newest first. Never fails. A manifest counts
// only when it is the file "<id>.json" of a plain id: copies and renamed
// files are not batches. Batches left behind by an interrupted run or
// restore, and manifests that are damaged, are recovered first (see
// recovery.h). Ids whose manifest another program holds open are added to
// `busy` when it is given.
std::vector<batchManifest> loadManifests(std::vector<std::wstring>* busy = nullptr);

// One manifest file read on its own: the status, and whatever was read.
// A damaged file (a refused value in an entry) reads as corrupt with the
// entries that were sound, and those whose only fault was their size
// listed in `badSizes` by position.
struct ManifestRead {
  ReadStatus status = ReadStatus::missing;
  batchManifest manifest;
  std::vector<size_t> badSizes;
};
ManifestRead readManifestFile(const std::wstring& path);
// The general JSON reader alone, over a file or a text: any layout, keys in
// any case, the status of a damaged file. readManifestFile reads the
// writer's own layout itself (manifest_fast_read.h) and leaves every other
// file to this.
ManifestRead readManifestJson(const std::wstring& path);
ManifestRead readManifestJsonText(std::string_view text);

// The manifest file's exact bytes (no newline after the last brace).
std::string manifestJson(const batchManifest& manifest);

}  // namespace ravel
