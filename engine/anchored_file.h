#pragma once
// Acting on exactly the entry a walk found. The program runs elevated in
// folders that other users and programs can write; a folder replaced by a
// junction between the walk and the action would otherwise lead a delete or
// a move into whatever the junction names. So every file is opened without
// following a link, and acted on only through that handle once its final
// path is the location's own final path joined with the entry's path below
// the location.
#include <windows.h>

#include <string>
#include <string_view>

#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

// A location folder, its final path resolved once (so that 8.3 short names
// such as those TEMP often holds compare equal).
class AnchorFolder {
 public:
  // `folder` is the plain path the walk started from (trailing separators
  // are ignored).
  explicit AnchorFolder(std::wstring_view folder);

  bool resolved() const { return !finalPath_.empty(); }
  const std::wstring& plainPath() const { return plain_; }

  // Opens the entry at `path` (which lies below the folder) with `access`
  // plus DELETE, never following a link, and checks where the handle
  // really is. A mismatch is an error: the entry is never acted on then.
  MaybeError open(const std::wstring& path, DWORD access, UniqueFile& out) const;

 private:
  std::wstring plain_;
  std::wstring finalPath_;  // as the system reports it, plain form
};

}  // namespace ravel
