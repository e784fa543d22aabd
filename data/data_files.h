#pragma once
// The data folder's files and folders (the data folder, batches\,
// staging\ and each batch's staging folder), reached so that no link is
// ever followed: anyone who can write the user's data folder can plant a
// link or junction in it, and the program runs elevated. The data folder is
// opened by its path, refused when that path itself is a link (its parents
// may be links: a profile relocated with a junction), and everything below
// it is opened, created, renamed and deleted relative to it, one element at
// a time, never through a link. Files are written whole (fs/whole_file.h)
// and read as streams (common/json_stream.h).
#include <string>
#include <string_view>

#include "common/json_stream.h"
#include "fs/held_folder.h"
#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

// The folder `relative` below the data folder ("staging\\<id>",
// "batches"; empty for the data folder itself), held; with `create`,
// missing folders are made, the data folder and its parents included.
[[nodiscard]] MaybeError openDataFolder(std::wstring_view relative, bool create, HeldFolder& out);

// Deletes the file `name` in the folder `relative` below the data folder,
// as itself (a link is removed, never its target). A file already gone is
// done.
[[nodiscard]] MaybeError removeDataFile(std::wstring_view relative, std::wstring_view name);

// Writes the file at `path` (below the data folder) whole, through held
// folders: created with its folders when missing, replaced atomically.
[[nodiscard]] MaybeError writeDataFile(const std::wstring& path, std::string_view bytes);

// Opens a data file for reading, through its folder held: a folder whose
// path is itself a link, or a file that is a link, is unreadable. A file
// held open by another program is retried for about half a second before
// it counts as busy. `ok` with the file, or missing, busy or unreadable.
ReadStatus openJsonFile(const std::wstring& path, UniqueFile& file);
// Streams the file through the reader, in blocks, with no limit on its
// size: openJsonFile, then readJsonFrom.
ReadStatus readJsonFile(const std::wstring& path, JsonReader& reader);

// Reads a data file whole (the rules file), opened as openJsonFile opens
// it; one larger than `limit` bytes is unreadable.
ReadStatus readWholeDataFile(const std::wstring& path, size_t limit, std::string& out);

// Moves a data file that could not be read out of the way, to
// "<name>.bad" (or "<name>.bad2" ... when that is taken), within its folder
// held as for reading, so that the next write does not destroy what may
// still be rescued by hand. True when it moved.
bool setAsideUnreadable(const std::wstring& path);

}  // namespace ravel
