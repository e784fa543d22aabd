#include "desktop/placement.h"

#include <cmath>

#include "desktop/dpi.h"
#include "desktop/placement_math.h"

namespace ravel {

winBounds workArea() {
  RECT r{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return {0, 0, 1600, 900};
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

winBounds windowBounds(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  double scale = dpiScale(windowDpi(window));
  auto units = [scale](LONG px) { return static_cast<int64_t>(std::lround(px / scale)); };
  return {units(r.left), units(r.top), units(r.right - r.left), units(r.bottom - r.top)};
}

void setWindowBounds(HWND window, const winBounds& b) {
  double scale = dpiScale(windowDpi(window));
  auto px = [scale](int64_t units) { return static_cast<int>(std::lround(static_cast<double>(units) * scale)); };
  ::SetWindowPos(window, nullptr, px(b.X), px(b.Y), px(b.W), px(b.H), SWP_NOZORDER | SWP_NOACTIVATE);
}

void applyStartupBounds(HWND mainWindow, const Settings* settings) {
  if (!mainWindow) return;
  winBounds area = dipWorkArea(workArea(), dpiScale(windowDpi(mainWindow)));
  std::optional<winBounds> remembered = settings ? settings->Bounds : std::nullopt;
  setWindowBounds(mainWindow, startupBounds(area, remembered));
}

void saveBoundsNow(HWND mainWindow, Settings* settings) {
  if (!mainWindow || !settings) return;
  auto keep = boundsToRemember(windowBounds(mainWindow), ::IsIconic(mainWindow), ::IsZoomed(mainWindow));
  if (!keep) return;
  settings->Bounds = *keep;
  saveSettings(*settings);
}

void centerDialog(HWND dialog, HWND owner, int width, int height) {
  if (!dialog || !owner) return;
  setWindowBounds(dialog, centeredBounds(windowBounds(owner), width, height));
}

winBounds monitorWorkArea(HWND window) {
  MONITORINFO info{sizeof info};
  HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  if (!monitor || !::GetMonitorInfoW(monitor, &info)) return workArea();
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void placeWithinWorkArea(HWND dialog, HWND owner, int width, int height) {
  if (!dialog) return;
  const double scale = dpiScale(windowDpi(dialog));
  const winBounds pixels = monitorWorkArea(owner ? owner : dialog);
  const auto units = [scale](int64_t px) { return static_cast<int64_t>(std::floor(static_cast<double>(px) / scale)); };
  const winBounds area{units(pixels.X), units(pixels.Y), units(pixels.W), units(pixels.H)};
  const winBounds over = owner ? windowBounds(owner) : area;
  setWindowBounds(dialog, fittedBounds(over, area, width, height));
}

}  // namespace ravel
