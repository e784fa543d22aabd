#include "engine/category.h"

#include "common/path_text.h"
#include "engine/clean_category.h"
#include "engine/location_roots.h"
#include "engine/outside_cleaner.h"
#include "engine/resolvers.h"
#include "engine/walk.h"
#include "fs/drive_space.h"
#include "fs/file_query.h"
#include "win/long_path.h"

namespace ravel {

void Category::scan() { scan(WalkControl{}); }

void Category::scan(const WalkControl& walk) {
  Size = 0;
  Count = 0;
  ScanSkips = 0;
  Exists = false;
  for (std::atomic<int64_t>& bytes : DriveBytes) bytes = 0;
  // Totals grow as the walk goes, so a repaint mid-scan shows progress.
  std::atomic<int64_t>* onDrive = nullptr;  // the slot of the location being walked
  VisitFn add = [this, &onDrive](std::wstring_view, int64_t size, FileTime) {
    Size.fetch_add(size, std::memory_order_relaxed);
    Count.fetch_add(1, std::memory_order_relaxed);
    if (onDrive) onDrive->fetch_add(size, std::memory_order_relaxed);
  };
  auto driveSlot = [this](const std::wstring& path) -> std::atomic<int64_t>* {
    const std::wstring drive = driveOf(path);
    return drive.empty() ? nullptr : &DriveBytes[drive[0] - L'A'];
  };
  if (outside) {
    outside->weigh(*this, walk.cancel);
  } else if (isRecycle()) {
    for (const std::wstring& dir : recycleBinDirs()) {
      Exists = true;
      onDrive = driveSlot(dir);
      ScanSkips += walkUnit(scanUnit{dir, unitTree, {}, true}, add, nullptr, walk);
    }
  } else if (choose) {
    // Only the chosen files count, and they are known once every location
    // is walked.
    for (const scanUnit& unit : resolvedUnits(*this))
      if (unitExists(unit)) Exists = true;
    const Collection chosen = chooseFiles(*this, collectFiles(*this, walk), walk);
    std::wstring path;
    for (size_t i = 0; i < chosen.files.size(); ++i) {
      chosen.files.fullPath(i, path);
      onDrive = driveSlot(path);
      add(path, chosen.files.fileSize(i), chosen.files.modTime(i));
    }
  } else {
    for (const scanUnit& unit : resolvedUnits(*this)) {
      if (unitExists(unit)) Exists = true;
      onDrive = driveSlot(unit.path);
      ScanSkips += walkUnit(unit, add, nullptr, walk);
    }
  }
  Checked = DefaultOn && !Disabled && Exists && Size > 0;
}

// Of several folders, the one holding the most bytes now (the first of
// equals): where a user looking for the space goes. Each is walked again,
// so callers ask off the UI thread.
std::wstring Category::primaryPath() const {
  if (isRecycle()) return {};
  std::wstring best;
  int64_t bestBytes = -1;
  for (const scanUnit& unit : resolvedUnits(*this)) {
    const std::wstring folder = dirExists(unit.path) ? unit.path : fileExists(unit.path) ? parentPath(unit.path) : std::wstring();
    if (folder.empty()) continue;
    int64_t bytes = 0;
    walkUnit(unit, [&bytes](std::wstring_view, int64_t size, FileTime) { bytes += size; }, nullptr, WalkControl{});
    if (bytes > bestBytes) {
      best = folder;
      bestBytes = bytes;
    }
  }
  return best;
}

std::wstring Category::modeText() const { return Stage ? L"暂存" : L"直接"; }

}  // namespace ravel
