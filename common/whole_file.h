#pragma once
// Files of the data folder are read and written whole. A write goes to a
// temporary file beside the target ("~name.<pid>-<n>.tmp", a name no loader
// takes), is flushed to the disk and then moved over the target, so that a
// crash or a full disk leaves either the old file or the new one.
#include <optional>
#include <string>
#include <string_view>

#include "win/error.h"

namespace ravel {

// The file's bytes; empty when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::wstring& path);

// Replaces (or creates) the file with exactly these bytes. The folder must
// exist. On failure the old file is untouched and no temporary file stays.
MaybeError writeFileAtomic(const std::wstring& path, std::string_view bytes);

}  // namespace ravel
