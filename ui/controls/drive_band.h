#pragma once
// The drive band under the main window's header: one bar per fixed drive
// that a category touches, "C: 可用 12.3 GB / 共 237.9 GB", the used part
// in one colour and the part the last scan found to clean in another. The
// drives are measured on a background task; a drive that cannot be
// measured has no bar. The band is hidden while it has none.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/category.h"
#include "engine/drive_use.h"

namespace ravel {

struct AppState;

struct DriveBar {
  std::wstring Drive;  // "C:"
  int64_t Free = 0;
  int64_t Total = 0;
  int64_t Cleanable = 0;  // what the last scan found on the drive, staged and direct
};

// The bars for measured drives: each with the bytes the categories' last
// scan found on it. UI thread (it reads the records' atomics only).
std::vector<DriveBar> driveBars(const std::vector<MeasuredDrive>& measured, const CategoryList& cats);

// The band as a child of `parent`, hidden until it has bars. It draws in
// the font it is given (WM_SETFONT) at its window's DPI.
HWND createDriveBand(HWND parent);
// Replaces the bars and repaints; shows the band, or hides it for none.
void setDriveBars(HWND band, std::vector<DriveBar> bars);
// The band's height in pixels at this DPI.
int driveBandHeight(unsigned dpi);

// Measures the drives the categories touch on a task, then shows them in
// the main window's band with what the last scan found; the window lays
// itself out again when the band appears or goes.
void refreshDriveBand(AppState& state);

}  // namespace ravel
