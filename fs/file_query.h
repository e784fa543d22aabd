#pragma once
// Existence tests shared by the engine, the staging area and the UI. Both
// follow links: a link to a folder counts as a folder.
#include <cstdint>
#include <string_view>

namespace ravel {

bool dirExists(std::wstring_view path);
bool fileExists(std::wstring_view path);

// True for a path on the network: a UNC path (\\host\share\..., and any
// other path that starts with two separators) or one on a drive the system
// reports as remote. The program reads and cleans no network place, and a
// probe of one would reach the host as the elevated program.
// `remoteDrives` as remoteDriveLetters() gives them, read once for many
// paths.
bool isNetworkPath(std::wstring_view path, uint32_t remoteDrives);
// Bit n set: drive 'A' + n is a network drive.
uint32_t remoteDriveLetters();

}  // namespace ravel
