#pragma once
// What a manifest may name. A manifest is read from the user's data folder
// by an elevated program, so its contents are outside input: only a plain
// batch id, staged paths of the numbered form directly inside that batch's
// own staging folder, and absolute original paths without "." or ".."
// elements are acted on.
#include <cstdint>
#include <string_view>

namespace ravel {

// A name that stays inside the batches and staging folders: not empty, no
// separator, drive or stream colon, wildcard or control character, no "..",
// no trailing dot or space, and no device name (CON, NUL, COM1, ...).
bool isPlainBatchId(std::wstring_view id);

// True when `staged` is stagedPathFor(id, n) for some n >= 0 (the folder
// part compared regardless of letter case, the number exactly).
bool isOwnStagedPath(std::wstring_view id, std::wstring_view staged);

// A drive path ("C:\...") or a network path ("\\server\share\...") with a
// name after the volume, no "." or ".." element, no empty element and no
// colon after the drive: a place a restore may write to.
bool isRestorablePath(std::wstring_view orig);

}  // namespace ravel
