#include "staging/stage_paths.h"

#include <memory>

#include "engine/category.h"
#include "fs/file_query.h"
#include "fs/held_folder.h"
#include "staging/clean_run.h"

namespace ravel {

StagePathsResult stagePaths(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel,
                            const std::function<void(int64_t filesDone)>& progress) {
  StagePathsResult result;
  std::vector<scanUnit> units;
  for (const std::wstring& path : paths) {
    if (std::wstring why = stageRefusal(path); !why.empty()) {
      result.refused = std::move(why);
      return result;
    }
    // Only folders this move empties go: an empty folder that was there
    // before has no place in the batch and could not come back.
    units.push_back(chosenUnit(path, FolderCleanup::emptiedAndSelf));
  }

  CategoryList one;
  auto chosen = std::make_unique<Category>();
  chosen->ID = "space";
  chosen->Name = L"移入暂存区";
  chosen->Stage = true;
  chosen->Checked = true;
  chosen->buildUnits = [units] { return units; };
  one.push_back(std::move(chosen));
  RunProgressFn forward;
  if (progress) forward = [&progress](const Category&, int64_t done) { progress(done); };
  CleanRunResult run = runClean(one, forward, cancel);
  if (!run.results.empty()) {
    const catResult& done = run.results.front();
    result.moved.files = done.Files;
    result.moved.bytes = done.Freed;
    result.moved.failed = done.Skipped;
    result.moved.error = done.Err;
  }
  for (const std::wstring& path : paths)
    if (probePath(path) == PathKind::nothing) result.moved.gone.push_back(path);
  result.batch = std::move(run.batch);
  return result;
}

}  // namespace ravel
