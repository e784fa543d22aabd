#pragma once
// What a clean needs of the staging area, and no more: the engine moves
// files into it without knowing where it lives or how it records them.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/error.h"

namespace ravel {

// A file a clean is about to stage: where it is and its size by the walk.
struct PlannedStage {
  std::wstring path;
  int64_t size = 0;
};

class StagingArea {
 public:
  virtual ~StagingArea() = default;
  // Called before the next files are staged, with them in the order they
  // will come to stage() (a file that cannot be opened is left out then).
  // An area that records its moves ahead writes them down here; when it
  // returns an error, none of these files is staged and each counts that
  // error.
  [[nodiscard]] virtual MaybeError prepare(const std::vector<PlannedStage>& next) = 0;
  // Moves the open file (opened with GENERIC_READ, DELETE and
  // FILE_WRITE_ATTRIBUTES; found at `path`, `size` bytes by the walk) into
  // the staging area and records it for a restore. On failure the file is
  // where it was and nothing is recorded.
  [[nodiscard]] virtual MaybeError stage(HANDLE file, const std::wstring& path, int64_t size) = 0;
};

}  // namespace ravel
