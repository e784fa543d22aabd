#pragma once
// Moves a file by its path into a folder (made when missing), as a clean
// stages one: both folders held, the file opened as itself and moved by moveOpenFile (a
// rename, else a verified copy). For fixtures and for the move across
// volumes.
#include <string>

#include "common/path_text.h"
#include "fs/file_ops.h"
#include "fs/held_folder.h"
#include "tests/support/temp_tree.h"

namespace ravel::test {

[[nodiscard]] inline MaybeError moveByPath(const std::wstring& from, const std::wstring& to) {
  makeDirs(parentPath(to));
  HeldFolder source, dest;
  if (MaybeError e = HeldFolder::open(parentPath(from), source)) return e;
  if (MaybeError e = HeldFolder::open(parentPath(to), dest)) return e;
  UniqueFile file;
  if (MaybeError e = source.openEntry(leafName(from), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, file)) return e;
  return moveOpenFile(file.get(), from, dest, leafName(to), /*replace=*/true);
}

}  // namespace ravel::test
