#pragma once
// Writing a virtual list's cell into the list view's own buffer, without
// allocating: the list asks for every visible cell on every paint.
#include <cstddef>
#include <string_view>

#include "common/file_time.h"

namespace ravel {

// Copies `text` into `out` (room for `room` characters, the terminating
// zero included), cut short when it does not fit.
void copyCut(std::wstring_view text, wchar_t* out, size_t room);

// "2026-12-15 08:15:02" in this machine's local time; empty when the time
// cannot be shown.
void writeLocalTime(FileTime t, wchar_t* out, size_t room);

}  // namespace ravel
