#pragma once
// Windows path text, looked at without touching the disk.
#include <cstddef>
#include <string_view>

namespace ravel {

inline bool isPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The length of the path's volume: 2 for "C:...", the length of
// "\\server\share" for a network path with both names, else 0.
size_t volumeLength(std::wstring_view path);

// Equal as Windows compares names: ordinal, regardless of letter case.
bool samePathText(std::wstring_view a, std::wstring_view b);

}  // namespace ravel
