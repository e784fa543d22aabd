#pragma once
// The space map's actions on a selection: each says what it will do in a
// box before it does anything ("打开所在位置" and "复制路径" say it in their
// names), refuses what its core refuses with the core's reason, runs its
// file work on a task, and reports what went. The map then drops what
// left, with no new walk.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ravel {

struct AppState;

enum class SpaceAction { openLocation, copyPath, stage, recycle, erase };

// What the user chose: full paths, and the local files and bytes beneath.
struct SpaceSelection {
  std::vector<std::wstring> paths;
  int64_t files = 0;
  int64_t bytes = 0;
};

// Called on the UI thread once an action's task has ended and its report
// was shown; the map then asks the disk what is gone.
using SpaceActionDone = std::function<void()>;

// Runs the action, its boxes owned by `owner`. False when nothing was
// started (refused, not confirmed, or nothing chosen); `done` then never runs.
bool runSpaceAction(AppState& state, HWND owner, SpaceAction action, const SpaceSelection& selection,
                    SpaceActionDone done);

}  // namespace ravel
