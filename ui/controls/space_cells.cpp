#include "ui/controls/space_cells.h"

#include <algorithm>

#include "desktop/dpi.h"
#include "ui/controls/colours.h"
#include "ui/controls/painting.h"
#include "win/gdi_guard.h"

namespace ravel {

namespace {

COLORREF colourOf(uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

// The cell's background as the list has it, and the room inside its margin.
RECT cellBack(HDC dc, const RECT& cell, bool selected, unsigned dpi) {
  ::FillRect(dc, &cell, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT inner = cell;
  ::InflateRect(&inner, -dip(3, dpi), -dip(3, dpi));
  return inner;
}

}  // namespace

void paintShareCell(HDC dc, const RECT& cell, double share, const wchar_t* text, bool selected, unsigned dpi) {
  RECT inner = cellBack(dc, cell, selected, dpi);
  RECT bar = inner;
  bar.right = bar.left + static_cast<LONG>((inner.right - inner.left) * std::clamp(share, 0.0, 1.0));
  fillColour(dc, bar, colours::shareBar);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::DrawTextW(dc, text, -1, &inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void paintSwatchCell(HDC dc, const RECT& cell, uint32_t rgb, bool selected, unsigned dpi) {
  RECT inner = cellBack(dc, cell, selected, dpi);
  inner.right = std::min(inner.right, inner.left + dip(36, dpi));
  fillColour(dc, inner, colourOf(rgb));
}

void paintLegend(HDC dc, const RECT& area, HFONT font, const std::vector<LegendKey>& keys, unsigned dpi) {
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  SelectedObject selected(dc, font);
  const int swatch = dip(12, dpi), gap = dip(4, dpi), space = dip(14, dpi);
  int x = area.left;
  for (const LegendKey& key : keys) {
    const auto end = paintKey(dc, area, x, swatch, gap, colourOf(key.rgb), key.text);
    if (!end) break;
    x = *end + space;
  }
}

}  // namespace ravel
