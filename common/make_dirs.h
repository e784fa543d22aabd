#pragma once
#include <string_view>

#include "win/error.h"

namespace ravel {

// Creates a folder with every missing parent ("mkdir path: reason" on
// failure). Long paths are fine; an existing folder is success.
[[nodiscard]] MaybeError makeDirs(std::wstring_view path);

}  // namespace ravel
