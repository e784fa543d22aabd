#pragma once
// The fixed drives the categories clean, and their space before and after
// a clean. A drive that cannot be measured is left out, never counted as
// empty or full.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/category.h"
#include "fs/drive_space.h"

namespace ravel {

// The fixed drives ("C:", ...) that the categories' locations lie on now,
// A to Z, each once. Reads the environment and asks the system: not for
// the UI thread.
std::vector<std::wstring> drivesTouched(const std::vector<const Category*>& cats);

struct MeasuredDrive {
  std::wstring Drive;  // "C:"
  DriveSpace Space;
};
// Each drive that can be measured now, in the order given.
std::vector<MeasuredDrive> measureDrives(const std::vector<std::wstring>& drives);

// A drive's free space before and after a clean.
struct DriveChange {
  std::wstring Drive;
  int64_t FreeBefore = 0;
  int64_t FreeAfter = 0;
  int64_t Total = 0;  // as measured after
};
// The drives measured both times, in the order of `before`.
std::vector<DriveChange> driveChanges(const std::vector<MeasuredDrive>& before, const std::vector<MeasuredDrive>& after);

}  // namespace ravel
