#pragma once
// Staging chosen files and folders (the space map's "移入暂存区" and the
// console's `stage`): all of them into one new batch, restorable with the
// others for 7 days. Every path must pass stageRefusal (the profile
// bound); when one does not, nothing is moved at all.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/space_actions.h"
#include "staging/manifest.h"

namespace ravel {

struct StagePathsResult {
  // The first path refused, with why; when set, nothing was moved.
  std::wstring refused;
  SpaceActionResult moved;
  std::optional<batchManifest> batch;  // none when nothing was staged
};

StagePathsResult stagePaths(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel = nullptr,
                            const std::function<void(int64_t filesDone)>& progress = {});

}  // namespace ravel
