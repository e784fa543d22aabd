#include "ui/controls/painting.h"

#include "win/gdi_guard.h"
#include "win/unique_handle.h"

namespace ravel {

void fillColour(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  UniqueBrush brush(::CreateSolidBrush(colour));
  if (brush) ::FillRect(dc, &r, brush.get());
}

std::optional<int> paintKey(HDC dc, const RECT& line, int x, int side, int gap, COLORREF colour, std::wstring_view text) {
  const int length = static_cast<int>(text.size());
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.data(), length, &extent);
  const int end = x + side + gap + extent.cx;
  if (end > line.right) return std::nullopt;
  const int top = (line.top + line.bottom - side) / 2;
  fillColour(dc, RECT{x, top, x + side, top + side}, colour);
  RECT room{x + side + gap, line.top, line.right, line.bottom};
  ::DrawTextW(dc, text.data(), length, &room, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  return end;
}

void drawBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, bool blend) {
  if (!bitmap) return;
  UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  if (!memory) return;
  SelectedObject selected(memory.get(), bitmap);
  if (blend) {
    BLENDFUNCTION alpha{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, width, height, memory.get(), 0, 0, width, height, alpha);
  } else {
    ::BitBlt(dc, x, y, width, height, memory.get(), 0, 0, SRCCOPY);
  }
}

}  // namespace ravel
