#include "engine/drive_use.h"

#include <algorithm>
#include <set>

#include "engine/clean_category.h"
#include "engine/outside_cleaner.h"

namespace ravel {

std::vector<std::wstring> drivesTouched(const std::vector<const Category*>& cats) {
  std::set<std::wstring> drives;
  for (const Category* c : cats) {
    if (c->outside) drives.insert(c->outside->drive());
    for (const scanUnit& unit : unitsToClean(*c)) {
      std::wstring drive = driveOf(unit.path);
      if (!drive.empty()) drives.insert(std::move(drive));
    }
  }
  std::vector<std::wstring> fixed;
  for (const std::wstring& d : drives)
    if (isFixedDrive(d)) fixed.push_back(d);
  return fixed;
}

std::vector<MeasuredDrive> measureDrives(const std::vector<std::wstring>& drives) {
  std::vector<MeasuredDrive> measured;
  for (const std::wstring& d : drives)
    if (std::optional<DriveSpace> space = measureDrive(d)) measured.push_back({d, *space});
  return measured;
}

std::vector<DriveChange> driveChanges(const std::vector<MeasuredDrive>& before, const std::vector<MeasuredDrive>& after) {
  std::vector<DriveChange> changes;
  for (const MeasuredDrive& b : before) {
    auto a = std::find_if(after.begin(), after.end(), [&](const MeasuredDrive& m) { return m.Drive == b.Drive; });
    if (a != after.end()) changes.push_back({b.Drive, b.Space.Free, a->Space.Free, a->Space.Total});
  }
  return changes;
}

}  // namespace ravel
