#pragma once
// Windows path text, looked at without touching the disk: the one place
// that knows what a volume, an element and "below" are.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravel {

inline bool isPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The length of the path's volume: 2 for "C:...", the length of
// "\\server\share" for a network path with both names, else 0.
size_t volumeLength(std::wstring_view path);

// True for a volume itself: "C:", "C:\", "\\server\share\".
bool isVolumeRoot(std::wstring_view path);

// True for "X:\..." and "\\server\share...": paths that do not depend on
// the working folder.
bool isAbsolutePath(std::wstring_view path);

// Equal as Windows compares names: ordinal, regardless of letter case.
bool samePathText(std::wstring_view a, std::wstring_view b);

// The folder that holds `path` (the path without its last element); empty
// when there is no separator.
std::wstring parentPath(std::wstring_view path);

// The last element: what follows the last separator, or the whole path.
std::wstring leafName(std::wstring_view path);

// Joins with exactly one backslash between the parts.
std::wstring joinPath(std::wstring_view base, std::wstring_view name);

// The part of `path` after `anchor` and a separator when `path` lies
// strictly below `anchor` (compared as Windows compares names); none when
// it is `anchor` itself or lies elsewhere. The view is into `path`.
std::optional<std::wstring_view> relativeBelow(std::wstring_view path, std::wstring_view anchor);

}  // namespace ravel
