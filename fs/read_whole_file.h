#pragma once
// Reading a file the user names (a rules file to import, the imported copy
// in the data folder) whole into memory, with a ceiling so that a huge or
// endless file cannot exhaust the program.
#include <cstddef>
#include <string>

#include "win/error.h"

namespace ravel {

// Reads the file at a plain path; refuses one larger than `limit` bytes.
[[nodiscard]] MaybeError readWholeFile(const std::wstring& path, size_t limit, std::string& out);

}  // namespace ravel
