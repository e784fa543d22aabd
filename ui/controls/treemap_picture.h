#pragma once
// The treemap's picture: each tile drawn whole shaded as a cushion, lit
// from the upper left, in its colour class's colour. Pure arithmetic into a
// 32-bit pixel buffer (0x00RRGGBB, top row first), which the window keeps
// as its cached bitmap and copies to the screen on every paint.
#include <cstdint>
#include <vector>

#include "engine/treemap_layout.h"

namespace ravel {

// Distinct colours for the largest file types, in order; files of any
// other type take kOtherTypeColour, folders too small to open
// kFolderTileColour.
const std::vector<uint32_t>& treemapPalette();
constexpr uint32_t kOtherTypeColour = 0x9AA3AD;
constexpr uint32_t kFolderTileColour = 0xB8B0A0;
constexpr uint32_t kMapBackground = 0xF4F6F9;

// The colour of a colour class.
uint32_t treemapColour(uint16_t colour);

// A picture of a treemap and the layout it was drawn from, as a window
// keeps it: the layout answers which entry is under the pointer.
struct TreemapImage {
  int width = 0, height = 0;
  TreemapLayout layout;
  std::vector<uint32_t> pixels;  // width × height
};

// Lays out the subtree of `root` into `layout` and draws it into `pixels`
// (width × height, filled first with the background) in the same pass. A
// tile covers the pixels whose centres lie inside it.
void drawTreemap(TreemapLayout& layout, const TreemapSource& source, uint32_t root, int width, int height,
                 uint32_t* pixels, const TreemapOptions& options = {});

}  // namespace ravel
