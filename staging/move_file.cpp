/*
 * Moves a file through open handles: both parent folders and the file are opened before
 * moveOpenFile runs, and the first error ends the call.
 */
#include "common/make_dirs.h"
#include "fs/file_ops.h"
#include "staging/staging_ops.h"
#include "win/long_path.h"

namespace ravel {

MaybeError moveFile(const std::wstring& from, const std::wstring& to) {
  HeldFolder source;
  if (MaybeError e = HeldFolder::open(parentPath(from), source)) return e;
  // Comes after the source folder opens, so a failure there creates no destination folders.
  if (MaybeError e = makeDirs(parentPath(to))) return e;
  HeldFolder dest;
  if (MaybeError e = HeldFolder::open(parentPath(to), dest)) return e;
  UniqueFile file;
  // The name after the last backslash, `b.txt` for `C:\a\b.txt`; Windows needs DELETE access to
  // rename through a handle.
  if (MaybeError e = source.openEntry(from.substr(from.find_last_of(L'\\') + 1),
                                      GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, file))
    return e;
  return moveOpenFile(file.get(), from, dest, to.substr(to.find_last_of(L'\\') + 1), /*replace=*/true);
}

}  // namespace ravel
