#pragma once
// A manifest read in the one layout manifestJson writes, many times faster
// than the general JSON reader: a batch can hold a million entries, and
// every look at the staging area loads them all.
//
// The text is taken line by line, in blocks (memory stays bounded by the
// entries read, with no cap on the file's size), and each line is matched
// against the exact text the writer puts there: the same keys in the same
// case and order, the same indentation, only the escapes the writer emits,
// strict UTF-8, and sizes written as the writer writes them. Anything else
// (another layout, an unknown or repeated key, a null, a negative or
// oversized number, invalid UTF-8, a truncated file, a file that cannot be
// read) is "not mine": readManifestFile then reads the same file again from
// the start with the general JSON reader, which decides every such file as
// it always has. So this reader only ever answers "this manifest, read
// whole and sound" or nothing, and every status and recovery path stays
// the general reader's.
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "staging/manifest.h"

namespace ravel {

// Blocks of this size keep the reads few and the buffer in the cache.
constexpr size_t kManifestReadBlock = size_t{1} << 18;

// The manifest in the open file, from its current position; empty when the
// text is not exactly the writer's layout or the file cannot be read.
std::optional<batchManifest> readManifestLayout(HANDLE file, size_t block = kManifestReadBlock);
// The same over a text handed over `block` bytes at a time.
std::optional<batchManifest> readManifestLayout(std::string_view text, size_t block = kManifestReadBlock);

}  // namespace ravel
