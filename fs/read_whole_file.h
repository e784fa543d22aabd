#pragma once
// Reading a file whole into memory, with a ceiling so that a huge or
// endless file cannot exhaust the program, and only a file on a disk: a
// path the user controls may lead to a pipe, whose server could then act
// as the elevated program (every open here asks for identification only,
// and a handle that is not a disk file is refused).
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "win/error.h"

namespace ravel {

// Reads the file at a plain path (a rules file the user names to import);
// refuses one larger than `limit` bytes, and one that is not on a disk.
[[nodiscard]] MaybeError readWholeFile(const std::wstring& path, size_t limit, std::string& out);
// The same for a file already open (`shownPath` names it in errors).
[[nodiscard]] MaybeError readWholeFrom(HANDLE file, const std::wstring& shownPath, size_t limit, std::string& out);

// Refuses a handle that is not a file on a disk (a pipe, a console, a
// device), as GetFileType tells.
[[nodiscard]] MaybeError requireDiskFile(HANDLE file, std::wstring_view shownPath);

}  // namespace ravel
