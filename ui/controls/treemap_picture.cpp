#include "ui/controls/treemap_picture.h"

#include <algorithm>
#include <cmath>

namespace ravel {

namespace {

// The light comes from the upper left and a little in front; the ambient
// part keeps a cushion's edges from going black.
constexpr float kLightX = -0.09759f, kLightY = -0.19518f, kLightZ = 0.97590f;  // (−1, −2, 10), normalised
constexpr float kAmbient = 0.15f, kDiffuse = 0.9f;

// The first pixel whose centre is at or after `edge`.
int pixelEdge(float edge, int limit) { return std::clamp(static_cast<int>(std::ceil(edge - 0.5f)), 0, limit); }

// One tile drawn whole, shaded by its cushion.
void paintTile(const TreemapTile& t, int width, int height, uint32_t* pixels) {
  const int left = pixelEdge(t.x0, width), right = pixelEdge(t.x1, width);
  const int top = pixelEdge(t.y0, height), bottom = pixelEdge(t.y1, height);
  if (left >= right || top >= bottom) return;
  const uint32_t colour = treemapColour(t.colour);
  const float red = float(colour >> 16 & 0xFF), green = float(colour >> 8 & 0xFF), blue = float(colour & 0xFF);
  for (int py = top; py < bottom; ++py) {
    // The surface's slope across y is the same along the whole row.
    const float ny = -(2 * t.c * (py + 0.5f) + t.d);
    uint32_t* row = pixels + static_cast<size_t>(py) * width;
    for (int px = left; px < right; ++px) {
      const float nx = -(2 * t.a * (px + 0.5f) + t.b);
      const float cosine = (nx * kLightX + ny * kLightY + kLightZ) / std::sqrt(nx * nx + ny * ny + 1);
      const float light = kAmbient + kDiffuse * std::max(cosine, 0.0f);
      const auto channel = [light](float c) { return static_cast<uint32_t>(std::min(c * light, 255.0f)); };
      row[px] = channel(red) << 16 | channel(green) << 8 | channel(blue);
    }
  }
}

}  // namespace

const std::vector<uint32_t>& treemapPalette() {
  static const std::vector<uint32_t> palette = {
      0x4A8FE7, 0xE8783C, 0x4CB86B, 0xD9534F, 0x9B6BD6, 0xE6B33A,
      0x3BB3B3, 0xD96BA8, 0x8C9E3A, 0x6B7FD9, 0xC08550, 0x5AA9E6,
  };
  return palette;
}

uint32_t treemapColour(uint16_t colour) {
  if (colour == kFolderColour) return kFolderTileColour;
  const auto& palette = treemapPalette();
  return colour < palette.size() ? palette[colour] : kOtherTypeColour;
}

void drawTreemap(TreemapLayout& layout, const TreemapSource& source, uint32_t root, int width, int height,
                 uint32_t* pixels, const TreemapOptions& options) {
  std::fill(pixels, pixels + static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), kMapBackground);
  layout.layout(source, root, float(width), float(height), options, [&](const TreemapTile& t) {
    if (!t.opened) paintTile(t, width, height, pixels);
  });
}

}  // namespace ravel
