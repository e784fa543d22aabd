#pragma once
// File operations on the data folder's own files (staged files, batch
// folders, manifests) that can never be led elsewhere. Anyone who can write
// the user's data folder can plant a link or junction in it; the program
// runs elevated, so every such file is opened without following a link and
// acted on only through a handle whose final path is the expected one.
#include <windows.h>

#include <string>

#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

// Opens a file (or, with `folder`, a folder) that lies below the data
// folder, never following a link: the handle is returned only when it is
// no reparse point and its final path is the data folder's final path
// followed by the rest of `path`. A link anywhere between the data folder
// and the file therefore makes it fail.
UniqueFile openInDataDir(const std::wstring& path, DWORD access, bool folder = false);

// Deletes the file behind a handle opened with DELETE and
// FILE_WRITE_ATTRIBUTES access, clearing the read-only attribute first
// when it is set. The file goes when the last handle closes.
MaybeError deleteByHandle(HANDLE file, const std::wstring& path);

// Removes a folder below the data folder with every file in it, descending
// only into real folders; links met inside are left where they are (and
// keep the folder), and a folder that is itself reached through a link is
// not touched. A folder already gone is done.
void removeDataFolder(const std::wstring& folder);

}  // namespace ravel
