#pragma once
// The wildcards of rules and exclusions: `*` and `?`, letter case ignored
// as Windows ignores it in names, and `*.*` taking every name, dotted or
// not.
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

bool hasWildcard(std::wstring_view text);

// True when the name (one path element) matches the pattern.
bool matchesPattern(std::wstring_view name, const std::wstring& pattern);
// True when it matches any of them.
bool matchesAnyPattern(std::wstring_view name, const std::vector<std::wstring>& patterns);

// The folders (or, with `lastMayBeFile`, the entries) whose paths match
// `pattern`, a full path whose elements may hold wildcards. Each element
// with a wildcard is matched against a listing of the folder above it,
// where only real folders (never links) are taken on the way; an element
// without one is joined as written, whether it exists or not.
std::vector<std::wstring> expandPathPattern(const std::wstring& pattern, bool lastMayBeFile);

}  // namespace ravel
