#pragma once
// Files of the data folder are written whole (and read as streams:
// common/json_stream.h). A write goes to a temporary file beside the target
// ("~name.<pid>-<n>.tmp", a name no loader takes), created and renamed
// relative to the held folder that is to hold it, flushed to the disk and
// then moved over the target, so that a crash or a full disk leaves either
// the old file or the new one, and a link planted at the folder's path
// leads the write nowhere.
#include <windows.h>

#include <string>
#include <string_view>

#include "fs/held_folder.h"
#include "win/error.h"

namespace ravel {

// Writes all the bytes at the file's position, then flushes them to the
// disk: what must survive a crash once this returns.
[[nodiscard]] MaybeError writeAllFlushed(HANDLE file, const std::wstring& path, std::string_view bytes);

// Replaces (or creates) the file `name` in `folder` with exactly these
// bytes. On failure the old file is untouched and no temporary file stays.
[[nodiscard]] MaybeError writeWholeFile(const HeldFolder& folder, std::wstring_view name, std::string_view bytes);

}  // namespace ravel
