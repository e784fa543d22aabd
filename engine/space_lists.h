#pragma once
// The lists a space map shows beside its tree: the largest folders, the
// largest files and the file types. Each is worked out from the tree as it
// stands (during the walk too: what has been listed so far), skips removed
// entries, and counts only local files: a cloud-only file takes no space.
// Ranked by size, largest first, then by path.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"
#include "engine/space_tree.h"

namespace ravel {

// Every folder strictly below the root, by the size of all files beneath it; the first `top`.
std::vector<SpaceIndex> largestFolders(const SpaceTree& tree, size_t top);

struct SpaceFileFilter {
  // Only files last modified before this time ("超过 30 天未修改": now minus
  // 30 days); 0 takes every age.
  FileTime modifiedBefore = 0;
  // Only files of this type (as spaceTypeOf gives it); taken only when set.
  bool byType = false;
  std::wstring type;
};

// The largest local files anywhere below the root; the first `top` (the
// window's list asks for 1,000).
std::vector<SpaceIndex> largestFiles(const SpaceTree& tree, size_t top, const SpaceFileFilter& filter = {});

struct SpaceType {
  std::wstring type;  // ".mp4"; "" for names without an extension
  int64_t size = 0;
  int64_t fileCount = 0;
};

// Every type of local file, by total size, then by type.
std::vector<SpaceType> spaceTypes(const SpaceTree& tree);

// A file name's type: its extension in lower case with the dot, taken from
// the last dot as Windows does ("a.tar.GZ" gives ".gz", ".gitignore" gives
// ".gitignore"); "" when the name has no dot or ends in one.
std::wstring spaceTypeOf(std::wstring_view name);

// Days to FileTime cut-offs for the age filters: now minus `days`.
FileTime olderThanDays(int days);

}  // namespace ravel
