#pragma once
// A window's rectangle as the program keeps it, apart from any window.
#include <cstdint>

namespace ravel {

// The main window's last normal rectangle, in 96-dpi pixels.
struct winBounds {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t W = 0;
  int64_t H = 0;
  bool operator==(const winBounds&) const = default;
};

}  // namespace ravel
