#pragma once
// A path in the one form the program compares and records: full, without
// "." or ".." elements or doubled separators, with every folder that exists
// spelled as the system finally resolves it (8.3 names made long, links
// that lead there resolved). What does not exist yet is kept as written.
#include <string>
#include <string_view>

namespace ravel {

// The canonical form of an absolute path; empty when the path is not
// absolute or its existing part cannot be resolved.
std::wstring canonicalPath(std::wstring_view path);

// The path with "." and ".." elements and repeated separators folded, and
// slashes made backslashes, without touching the disk; ".." never climbs
// above the volume. Empty for a path that is not absolute.
std::wstring foldedPath(std::wstring_view path);

// True when `path` is `folder` or lies below it (text compared as Windows
// compares names; both canonical).
bool isSameOrBelow(std::wstring_view path, std::wstring_view folder);

}  // namespace ravel
