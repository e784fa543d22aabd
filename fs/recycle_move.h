#pragma once
// Moving files and folders to the recycle bin through the shell's own
// engine (IFileOperation with the recycle flag), so that the bin's rules,
// its size limit and its dialogs are the system's. Where an item cannot be
// recycled (too large for the bin, a drive without one) the shell asks
// before it deletes it for good: that question is never switched off.
#include <windows.h>

#include <string>
#include <vector>

#include "win/error.h"

namespace ravel {

struct RecycleResult {
  std::vector<std::wstring> gone;  // the paths that are no longer there
  std::vector<Error> errors;       // why the others stayed
  bool aborted = false;            // the user cancelled in a shell dialog
};

// Recycles the paths (full, plain) in one shell operation; `owner` parents
// the shell's dialogs (may be null). Runs COM on the calling thread as a
// single-threaded apartment: call it from a worker, never the UI thread.
RecycleResult moveToRecycleBin(const std::vector<std::wstring>& paths, HWND owner);

}  // namespace ravel
