#include "engine/space_actions.h"

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/clean_category.h"
#include "engine/location_roots.h"
#include "fs/canonical_path.h"
#include "fs/file_query.h"
#include "fs/held_folder.h"
#include "fs/known_folders.h"

namespace ravel {

namespace {

bool present(std::wstring_view path) { return probePath(path) != PathKind::nothing; }

std::wstring canonicalOrEmpty(const std::wstring& path) { return path.empty() ? path : canonicalPath(path); }

// Why the path lies in or holds the folder, or empty when it does neither.
std::wstring inOrHolding(const std::wstring& path, const std::wstring& folder, const std::wstring& what) {
  if (folder.empty()) return {};
  if (isSameOrBelow(path, folder)) return L"在" + what + L"之内";
  if (isSameOrBelow(folder, path)) return L"包含" + what;
  return {};
}

std::wstring refused(std::wstring_view path, const std::wstring& why) {
  return std::wstring(path) + L"：" + why;
}

}  // namespace

std::wstring stageRefusal(std::wstring_view path) {
  const std::wstring canonical = canonicalPath(path);
  if (canonical.empty() || !present(canonical)) return refused(path, L"不存在");
  const std::wstring profile = boundedProfileFolder();
  if (profile.empty()) return refused(path, L"无法确定你的用户文件夹");
  if (!isSameOrBelow(canonical, profile) || canonical.size() == profile.size())
    return refused(path, L"只能暂存你的用户文件夹（" + profile + L"）之内的文件和文件夹");
  if (std::wstring why = inOrHolding(canonical, canonicalOrEmpty(dataDir()), L"本程序的数据文件夹"); !why.empty())
    return refused(path, why);
  return {};
}

std::wstring deleteRefusal(std::wstring_view path) {
  const std::wstring canonical = canonicalPath(path);
  if (canonical.empty() || !present(canonical)) return refused(path, L"不存在");
  if (isVolumeRoot(canonical)) return refused(path, L"是整个磁盘的根目录");
  for (const std::wstring& system : systemFolders())
    if (std::wstring why = inOrHolding(canonical, system, L"系统文件夹 " + system); !why.empty())
      return refused(path, why);
  if (std::wstring why = inOrHolding(canonical, canonicalOrEmpty(dataDir()), L"本程序的数据文件夹"); !why.empty())
    return refused(path, why);
  // Inside the folder of profiles only the current user's own files may go
  // (the system's names for both, not the environment's).
  const std::wstring own = canonicalOrEmpty(knownUserFolder(UserFolder::profile));
  const std::wstring profiles = canonicalOrEmpty(knownUserFolder(UserFolder::profiles));
  if (!profiles.empty() && isSameOrBelow(profiles, canonical)) return refused(path, L"包含所有用户的文件夹");
  if (!own.empty() && isSameOrBelow(own, canonical)) return refused(path, L"是你的用户文件夹本身或包含它");
  if (!profiles.empty() && isSameOrBelow(canonical, profiles) && (own.empty() || !isSameOrBelow(canonical, own)))
    return refused(path, L"在其他用户的文件夹之内");
  return {};
}

scanUnit chosenUnit(const std::wstring& path, FolderCleanup folders) {
  scanUnit unit;
  unit.path = path;
  unit.kind = dirExists(path) ? unitTree : unitFile;
  unit.exempt = true;
  unit.folders = unit.kind == unitTree ? folders : FolderCleanup::none;
  return unit;
}

SpaceActionResult deleteForGood(const std::vector<std::wstring>& paths, const std::atomic<bool>* cancel,
                                const std::function<void(int64_t filesDone)>& progress) {
  SpaceActionResult result;
  Category chosen;
  chosen.ID = "space";
  chosen.Name = L"彻底删除";
  chosen.Stage = false;
  std::vector<scanUnit> units;
  for (const std::wstring& path : paths) {
    if (!deleteRefusal(path).empty()) {
      ++result.failed;
      continue;
    }
    units.push_back(chosenUnit(path, FolderCleanup::everyAndSelf));
  }
  chosen.buildUnits = [units] { return units; };
  CleanControl control;
  control.cancel = cancel;
  const catResult done = cleanCategory(chosen, nullptr, progress, control);
  result.files = done.Files;
  result.bytes = done.Freed;
  result.failed += done.Skipped;
  result.error = done.Err;
  for (const std::wstring& path : paths)
    if (!present(path)) result.gone.push_back(path);
  return result;
}

}  // namespace ravel
