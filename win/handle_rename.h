#pragma once
#include <windows.h>

#include <string>

#include "win/error.h"

namespace ravel {

// Renames the file behind an open handle (opened with DELETE access) to
// `to`, replacing a file there only when `replaceExisting`. Acting through
// the handle moves exactly the file that was opened, whatever has become
// of the path it was opened by. Fails with the system's error, such as
// ERROR_NOT_SAME_DEVICE for another volume ("rename from: reason").
MaybeError renameByHandle(HANDLE file, const std::wstring& from, const std::wstring& to, bool replaceExisting);

}  // namespace ravel
