#pragma once
// What the space map paints itself: the share bar of a tree row, the
// colour swatch of a type row, and the key to the map's colours.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ravel {

// A list cell with a bar of `share` (0 to 1) behind its text, right-aligned.
void paintShareCell(HDC dc, const RECT& cell, double share, const wchar_t* text, bool selected, unsigned dpi);
// A list cell with a swatch of the colour (0x00RRGGBB) at its left.
void paintSwatchCell(HDC dc, const RECT& cell, uint32_t rgb, bool selected, unsigned dpi);

struct LegendKey {
  uint32_t rgb;
  std::wstring text;
};
// The keys from left to right in `font`, as many as fit in `area`.
void paintLegend(HDC dc, const RECT& area, HFONT font, const std::vector<LegendKey>& keys, unsigned dpi);

}  // namespace ravel
