#pragma once
// Reaching folders below a held folder one element at a time, each element
// opened relative to the one above it and held, so that no link anywhere
// below the top is followed and no path grows past what one open takes
// (paths longer than 260 characters need nothing special). The chain keeps
// the folders it opened last: walking a tree's files in order reopens only
// what changed.
#include <string_view>
#include <vector>

#include "fs/held_folder.h"

namespace ravel {

class FolderChain {
 public:
  explicit FolderChain(const HeldFolder& top) : top_(top) {}

  // The folder at `relative` (elements joined by backslashes; empty for
  // the top itself) below the top; with `create`, missing folders are made
  // on the way. The reference stays valid until the next call.
  [[nodiscard]] MaybeError reach(std::wstring_view relative, bool create, const HeldFolder*& out);
  // Lets go of every folder below the top.
  void release() { held_.clear(); }

 private:
  struct Link {
    std::wstring name;
    HeldFolder folder;
  };
  const HeldFolder& top_;
  std::vector<Link> held_;
};

// The deepest folder of the absolute, folded path `path` (itself
// included) that exists and whose real place the system names, opened
// following links on the way (HeldFolder::openResolved), and in `rest` the
// elements below it, to be reached from it with a FolderChain. A folder that
// exists but cannot be opened so (under Wine, one whose path is past 260
// characters) is climbed past when `climbPastUnresolved`, else an error.
[[nodiscard]] MaybeError openDeepestFolder(std::wstring_view path, bool climbPastUnresolved, HeldFolder& out,
                                           std::wstring& rest);

// Splits "a\b\c" into its elements; empty elements are dropped.
std::vector<std::wstring_view> pathElements(std::wstring_view relative);

}  // namespace ravel
