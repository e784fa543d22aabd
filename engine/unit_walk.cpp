// The walk of one location as scans and cleans see it: the location's own
// filter and the user's exclusions applied around the plain walk.
#include <algorithm>

#include "engine/exclusions.h"
#include "engine/walk.h"
#include "fs/file_stamp.h"

namespace ravel {

namespace {

// Old enough for a unit that takes only files older than `olderThan`:
// written and created before it. The creation time is asked only of files
// whose last write is old, and a file whose creation time cannot be read
// is not taken.
bool oldEnough(const scanUnit& unit, std::wstring_view path, FileTime modTime) {
  if (!unit.olderThan) return true;
  if (modTime >= unit.olderThan) return false;
  const std::optional<FileTime> created = creationTimeOf(path);
  return created && *created < unit.olderThan;
}

}  // namespace

int64_t walkUnit(const scanUnit& unit, const VisitFn& visit, std::vector<std::wstring>* folders,
                 const WalkControl& control) {
  const std::shared_ptr<const ExclusionList> exclusions = activeExclusions();
  const bool excluding = exclusions && !exclusions->empty();
  if (!unit.keep && !unit.olderThan && !excluding) return walkUnit(unit.path, unit.kind, unit.match, unit.exempt, visit, folders, control);

  // Files come folder by folder, so the folder part is judged once per
  // folder; only the patterns are tried per file.
  std::wstring lastFolder(1, L'\0');  // no real folder
  ExclusionList::FolderVerdict verdict;
  const VisitFn filtered = [&](std::wstring_view path, int64_t size, FileTime modTime) {
    if (unit.keep && !unit.keep(path)) return;
    if (!oldEnough(unit, path, modTime)) return;
    if (excluding) {
      const size_t slash = path.find_last_of(L'\\');
      if (slash == std::wstring_view::npos) return;  // no full path: nothing the walks report
      const std::wstring_view folder = path.substr(0, slash);
      if (folder != lastFolder) {
        lastFolder.assign(folder);
        verdict = exclusions->judgeFolder(folder);
      }
      if (verdict.excludesName(path.substr(slash + 1))) return;
    }
    visit(path, size, modTime);
  };
  // What the walk passes over is told only when the filters would have
  // let it through: a file the location does not take, or one the user
  // excluded, is no business of anyone's.
  WalkControl told = control;
  if (control.passedOver)
    told.passedOver = [&](std::wstring_view path, int64_t size, FileTime modTime, PassedOver why) {
      if (unit.keep && !unit.keep(path)) return;
      if (unit.olderThan && size >= 0 && modTime >= unit.olderThan) return;  // too young to be taken anyway
      if (excluding && (exclusions->excludesFile(path) || exclusions->coversFolder(path))) return;
      control.passedOver(path, size, modTime, why);
    };
  const size_t before = folders ? folders->size() : 0;
  const int64_t skips = walkUnit(unit.path, unit.kind, unit.match, unit.exempt, filtered, folders, told);
  // An excluded folder is never removed, even when empty.
  if (folders && excluding)
    folders->erase(std::remove_if(folders->begin() + static_cast<std::ptrdiff_t>(before), folders->end(),
                                  [&](const std::wstring& f) { return exclusions->coversFolder(f); }),
                   folders->end());
  return skips;
}

}  // namespace ravel
