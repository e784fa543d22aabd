#include "engine/location_roots.h"

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/resolvers.h"
#include "fs/canonical_path.h"
#include "fs/held_folder.h"
#include "fs/known_folders.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// Another user's profile: below the folder of every user's profiles and
// outside the profile of the user the process token names.
bool inAnotherUsersProfile(const std::wstring& root) {
  const std::wstring profiles = canonicalPath(profilesFolder());
  if (profiles.empty() || !isSameOrBelow(root, profiles)) return false;
  const std::wstring own = canonicalPath(tokenProfileFolder());
  return own.empty() || !isSameOrBelow(root, own);
}

}  // namespace

std::wstring refusedUserRootReason(const std::wstring& root) {
  if (root.empty()) return L"位置无法解析";
  if (isVolumeRoot(root)) return L"位置是整个磁盘的根目录";
  for (const std::wstring& system : systemFolders())
    if (isSameOrBelow(root, system)) return L"位置在系统文件夹 " + system + L" 之内";
  if (inAnotherUsersProfile(root)) return L"位置在另一个用户的配置文件夹之内";
  // A root that holds the data folder, or lies inside it, would take the
  // staging area's own files.
  const std::wstring data = canonicalPath(dataDir());
  if (!data.empty() && isSameOrBelow(data, root)) return L"位置包含本程序的数据文件夹";
  if (!data.empty() && isSameOrBelow(root, data)) return L"位置在本程序的数据文件夹之内";
  return {};
}

bool reachedThroughLink(const std::wstring& path) {
  const std::wstring parent = parentPath(foldedPath(path));
  if (parent.size() <= volumeLength(parent) + 1) return false;  // a drive's root: nothing on the way
  const std::wstring canonical = canonicalPath(parent);
  return canonical.empty() || !samePathText(canonical, parent);
}

std::vector<scanUnit> resolvedUnits(const Category& category) {
  std::vector<scanUnit> units;
  if (!category.buildUnits) return units;
  for (scanUnit& unit : category.buildUnits()) {
    // A root that is itself a link stays as spelled: the walk never enters it.
    if (probePath(unit.path) == PathKind::link) {
      units.push_back(std::move(unit));
      continue;
    }
    std::wstring canonical = canonicalPath(unit.path);
    if (canonical.empty()) {
      if (unit.userRoot) continue;  // what cannot be resolved cannot be bounded
      canonical = unit.path;
    }
    // A single file is judged by the folder that holds it.
    if (unit.userRoot &&
        !refusedUserRootReason(unit.kind == unitFile ? parentPath(canonical) : canonical).empty())
      continue;
    unit.path = std::move(canonical);
    units.push_back(std::move(unit));
  }
  return units;
}

std::vector<scanUnit> restorableUnits(const Category& category) {
  std::vector<scanUnit> units;
  for (scanUnit& unit : resolvedUnits(category)) {
    if (unit.kind != unitFile && probePath(unit.path) == PathKind::link) {
      std::wstring target = canonicalPath(unit.path);
      if (target.empty() || !refusedUserRootReason(target).empty()) continue;
      unit.path = std::move(target);
    }
    units.push_back(std::move(unit));
  }
  return units;
}

std::wstring boundedProfileFolder() {
  const std::wstring home = homeDir();
  const std::wstring profile = home.empty() ? std::wstring() : canonicalPath(home);
  if (profile.empty() || isVolumeRoot(profile)) return {};
  for (const std::wstring& system : systemFolders())
    if (isSameOrBelow(profile, system) || isSameOrBelow(system, profile)) return {};
  if (inAnotherUsersProfile(profile)) return {};
  return profile;
}

}  // namespace ravel
