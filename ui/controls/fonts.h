#pragma once
// The window font and its sizes, and how much room a label's text needs.
#include <windows.h>

#include "win/unique_handle.h"

namespace ravel {

// "Microsoft YaHei" at `points`, for a window at `dpi`.
UniqueFont makeUiFont(int points, bool bold, unsigned dpi);

// A label's preferred size in pixels: its current text in its own font,
// each line feed starting a new line, at least one line high; no width
// when it has no text.
SIZE labelTextSize(HWND label);

}  // namespace ravel
