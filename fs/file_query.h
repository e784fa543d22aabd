#pragma once
// Existence tests shared by the engine, the staging area and the UI. Both
// follow links: a link to a folder counts as a folder.
#include <string_view>

namespace ravel {

bool dirExists(std::wstring_view path);
bool fileExists(std::wstring_view path);

}  // namespace ravel
