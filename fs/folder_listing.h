#pragma once
// The one folder listing of the program, taken whole with FindFirstFileExW
// (basic info, large fetch): each entry's size, time and attributes come
// with it, so no second call per entry is needed. Entries are in ascending
// byte order of their UTF-8 names; "." and ".." are left out. A listing
// that ends on anything but "no more files" failed, and what it had read
// is discarded: a partial listing would look like a folder holding less.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"
#include "fs/held_folder.h"
#include "win/error.h"

namespace ravel {

struct ListedEntry {
  uint32_t nameOffset = 0;  // into FolderListing::names
  uint32_t nameLength = 0;
  DWORD attributes = 0;
  DWORD reparseTag = 0;
  int64_t size = 0;
  FileTime modTime = 0;

  // A link, junction or mount point; other reparse points (cloud
  // placeholders, deduplicated files) are files and folders like any other.
  bool isLink() const { return isNameRedirect(attributes, reparseTag); }
  // A folder that may be entered: a directory that redirects nowhere.
  bool isRealFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(); }
};

struct FolderListing {
  std::wstring names;  // every name, back to back
  std::vector<ListedEntry> entries;

  std::wstring_view name(const ListedEntry& e) const { return {names.data() + e.nameOffset, e.nameLength}; }
};

// Lists a folder (plain path). An empty drive root lists nothing and
// succeeds. Once `stop` is set the listing gives up between two entries
// (ERROR_OPERATION_ABORTED), so that a folder of a million entries does
// not hold up a cancel.
[[nodiscard]] MaybeError readFolder(std::wstring_view folder, FolderListing& out,
                                    const std::atomic<bool>* stop = nullptr);

// The same, where only success matters.
inline bool listFolder(std::wstring_view folder, FolderListing& out) { return !readFolder(folder, out); }

}  // namespace ravel
