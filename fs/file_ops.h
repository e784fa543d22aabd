#pragma once
// The file operations that act through handles: delete, the verified copy
// and the one rename-else-copy. Each acts on exactly the file or folder
// that was opened, whatever has become of the path it was opened by.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "fs/held_folder.h"
#include "win/error.h"

namespace ravel {

// Deletes the file (or empty folder, or link) behind a handle opened with
// DELETE and FILE_WRITE_ATTRIBUTES access, clearing the read-only attribute
// first when it is set. It goes when the last handle closes.
[[nodiscard]] MaybeError deleteByHandle(HANDLE file, std::wstring_view path);


// Copies the source (opened for reading) from its start into `copy` (a new
// file, opened for writing and deletion), flushes, checks the size, and on
// any failure deletes the copy again. `afterFirstBlock` runs once, right
// after the first block reached the copy (a seam for tests).
[[nodiscard]] MaybeError copyVerified(HANDLE source, std::wstring_view sourcePath, UniqueFile& copy,
                                      std::wstring_view copyPath, const std::function<void()>& afterFirstBlock = {});

// Moves an open file (opened with GENERIC_READ, DELETE and
// FILE_WRITE_ATTRIBUTES) to `name` in `dest`: a rename on one volume, else
// a verified copy and then the source's deletion. A link or folder is moved
// by a rename or not at all (a copy would take a link's target). With
// `replace` false nothing standing at the name is ever replaced. On failure
// the source is where it was.
[[nodiscard]] MaybeError moveOpenFile(HANDLE file, std::wstring_view fromPath, const HeldFolder& dest,
                                      std::wstring_view name, bool replace);

}  // namespace ravel
