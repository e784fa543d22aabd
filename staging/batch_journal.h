#pragma once
// The record a clean run keeps ahead of its moves, so that a kill at any
// instant loses no staged file. Before a group of files is moved, the
// entries they will have once moved ("orig", "staged", "size") are
// appended to the batch's journal, batchesDir\<id>.journal, and flushed to
// the disk; only then are they moved. Each file is thus always at its
// original place, or in the staging folder with a line of the journal (or
// of the manifest) naming it. The run keeps the journal open without
// sharing it for writing or deletion while it works, which is how a
// recovery tells a running batch from an interrupted one; it deletes the
// journal once the final manifest is saved.
//
// Journal text: one JSON object per line. The first line is the batch,
// {"id": ..., "createdAt": ...}; each further line one planned entry.
// A torn last line is ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staging/manifest.h"
#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

std::wstring journalPath(std::wstring_view id);  // batchesDir\<id>.journal

class BatchJournal {
 public:
  // Reserves the batch's id across processes and opens its journal. The
  // batch's staging folder is created exclusively: while a folder (or a
  // manifest, or a journal) of that id exists, the id takes the next
  // suffix ("-2", "-3", ...), so two runs that start in the same second
  // never share a batch. Sets batch.ID.
  static std::optional<BatchJournal> start(batchManifest& batch, Error& error);

  // Appends the entries the next files will have once moved and flushes
  // them to the disk. No file may be moved before this returned no error.
  [[nodiscard]] MaybeError record(const std::vector<batchEntry>& planned);

  // The batch's manifest is saved, or nothing was staged: the journal goes,
  // and so does the staging folder when it is empty.
  void finish(bool manifestSaved);

  BatchJournal(BatchJournal&&) noexcept = default;
  BatchJournal& operator=(BatchJournal&&) noexcept = default;

 private:
  BatchJournal(UniqueFile file, std::wstring id) : file_(std::move(file)), id_(std::move(id)) {}
  UniqueFile file_;
  std::wstring id_;
};

// What an interrupted run's journal says: the batch and its planned
// entries, up to the first line that does not read (a torn last line is
// not read) or that runs past 1 MB, far beyond any line a run writes. Read
// in blocks from the file's current position, each byte looked at once.
struct JournalContent {
  std::wstring id;
  LocalTime createdAt;
  std::vector<batchEntry> planned;
};
JournalContent readJournal(HANDLE file);

}  // namespace ravel
