#pragma once
// The data folder's own folders (the data folder, batches\, staging\ and
// each batch's staging folder), reached so that no link is ever followed:
// anyone who can write the user's data folder can plant a link or junction
// in it, and the program runs elevated. The data folder is opened by its
// path, refused when that path itself is a link (its parents may be links:
// a profile relocated with a junction), and everything below it is opened
// relative to it, one element at a time, never through a link.
#include <string_view>

#include "fs/held_folder.h"
#include "win/error.h"

namespace ravel {

// The folder `relative` below the data folder ("staging\\<id>",
// "batches"; empty for the data folder itself), held; with `create`,
// missing folders are made, the data folder included.
[[nodiscard]] MaybeError openDataFolder(std::wstring_view relative, bool create, HeldFolder& out);

// Deletes the file `name` in the folder `relative` below the data folder,
// as itself (a link is removed, never its target). A file already gone is
// done.
[[nodiscard]] MaybeError removeDataFile(std::wstring_view relative, std::wstring_view name);

// Writes the file at `path` (below the data folder) whole, through held
// folders: created with its folders when missing, replaced atomically.
[[nodiscard]] MaybeError writeDataFile(const std::wstring& path, std::string_view bytes);

}  // namespace ravel
