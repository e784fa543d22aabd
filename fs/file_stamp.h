#pragma once
// What an open file is now (its size, times and identity) and reading its
// bytes at a place: what the duplicate search compares, and what a clean
// checks again before it stages a copy the search chose.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/file_time.h"
#include "win/error.h"

namespace ravel {

struct FileStamp {
  int64_t size = 0;
  FileTime lastWrite = 0;
  FileTime created = 0;
  // The file's number on its volume: two names of one file (hard links)
  // on one volume share it. 0 when the file system has none.
  uint64_t index = 0;
};

// The open file's stamp; `path` names it in the error.
[[nodiscard]] MaybeError stampOf(HANDLE file, std::wstring_view path, FileStamp& out);
// The serial number of the volume holding the open file or folder. Asked
// once per folder a search starts from, not per file: it costs a query of
// the whole volume.
[[nodiscard]] MaybeError volumeSerialOf(HANDLE file, std::wstring_view path, uint32_t& out);

// Reads exactly `bytes` bytes at `offset` into `buffer`; a file that ends
// sooner is an error (ERROR_HANDLE_EOF).
[[nodiscard]] MaybeError readAt(HANDLE file, std::wstring_view path, int64_t offset, char* buffer, size_t bytes);

// The creation time of the file at a plain path, as itself (a link is not
// followed); none when it cannot be read.
std::optional<FileTime> creationTimeOf(std::wstring_view path);

}  // namespace ravel
