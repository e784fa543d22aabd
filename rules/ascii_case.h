#pragma once
// Rules-file keys, flags and variable names are ASCII compared without
// regard to case.
#include <string>
#include <string_view>

namespace ravel {

inline std::wstring asciiLowered(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return out;
}

}  // namespace ravel
