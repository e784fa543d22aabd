#pragma once
// What a clean needs of the staging area, and no more: the engine moves
// files into it without knowing where it lives or how it records them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "win/error.h"

namespace ravel {

class StagingArea {
 public:
  virtual ~StagingArea() = default;
  // Moves the open file (opened with GENERIC_READ, DELETE and
  // FILE_WRITE_ATTRIBUTES; found at `path`, `size` bytes by the walk) into
  // the staging area and records it for a restore. On failure the file is
  // where it was and nothing is recorded.
  [[nodiscard]] virtual MaybeError stage(HANDLE file, const std::wstring& path, int64_t size) = 0;
};

}  // namespace ravel
