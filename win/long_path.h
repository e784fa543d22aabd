#pragma once
// Paths longer than the classic 260-character limit reach the file system
// in the extended-length form (\\?\C:\... or \\?\UNC\server\share\...);
// everything the user or a caller sees keeps the plain form.
#include <string>
#include <string_view>

namespace ravel {

// The form to hand to a file-system call: the path itself while it is short
// enough, else its full, normalised extended-length form.
std::wstring osPath(std::wstring_view plain);

// The extended-length form of an absolute path, always.
std::wstring extendedPath(std::wstring_view plain);

// The absolute form of a path, relative to the working folder when it is
// relative ("." and ".." folded, as GetFullPathNameW does); the path as
// given when the system cannot make one.
std::wstring fullPath(std::wstring_view plain);

// Strips an extended-length prefix: \\?\C:\x -> C:\x, \\?\UNC\s\h -> \\s\h.
std::wstring plainPath(std::wstring_view path);

}  // namespace ravel
