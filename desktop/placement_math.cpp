#include "desktop/placement_math.h"

#include <algorithm>

namespace ravel {

double dpiScale(unsigned dpi) {
  double scale = dpi / 96.0;
  return scale > 0 ? scale : 1.0;
}

winBounds dipWorkArea(const winBounds& pixels, double scale) {
  auto scaled = [scale](int64_t v) { return static_cast<int64_t>(static_cast<double>(v) / scale); };
  if (scaled(pixels.W) >= 400 && scaled(pixels.H) >= 300) {
    return {scaled(pixels.X), scaled(pixels.Y), scaled(pixels.W), scaled(pixels.H)};
  }
  return pixels;
}

winBounds startupBounds(const winBounds& area, const std::optional<winBounds>& remembered) {
  if (remembered && remembered->W >= 720 && remembered->W <= 4000 && remembered->H >= 480 &&
      remembered->H <= 3000) {
    return *remembered;
  }
  int64_t w = std::min<int64_t>(1120, area.W - 32);
  if (w < 720) w = area.W;
  int64_t h = std::min<int64_t>(760, area.H - 32);
  if (h < 520) h = area.H;
  return {area.X + (area.W - w) / 2, area.Y + (area.H - h) / 2, w, h};
}

std::optional<winBounds> boundsToRemember(const winBounds& current, bool minimised, bool maximised) {
  if (minimised || maximised || current.W < 720 || current.H < 480) return std::nullopt;
  return current;
}

winBounds centeredBounds(const winBounds& owner, int64_t width, int64_t height) {
  int64_t x = std::max(owner.X + (owner.W - width) / 2, owner.X);
  int64_t y = std::max(owner.Y + (owner.H - height) / 2, owner.Y);
  return {x, y, width, height};
}

winBounds fittedBounds(const winBounds& owner, const winBounds& area, int64_t width, int64_t height) {
  const int64_t w = std::min(width, area.W), h = std::min(height, area.H);
  const int64_t x = std::clamp(owner.X + (owner.W - w) / 2, area.X, area.X + area.W - w);
  const int64_t y = std::clamp(owner.Y + (owner.H - h) / 2, area.Y, area.Y + area.H - h);
  return {x, y, w, h};
}

}  // namespace ravel
