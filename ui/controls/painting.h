#pragma once
// What the program's own widgets paint with: a rectangle of a colour, a
// key (a square of a colour and its meaning after it), and a bitmap copied
// or blended onto a DC. The drive band, the space map's cells and legend,
// the picture views and the main window's menu pictures all paint these.
#include <windows.h>

#include <optional>
#include <string_view>

namespace ravel {

// Fills the rectangle with the colour; nothing for an empty rectangle.
void fillColour(HDC dc, const RECT& r, COLORREF colour);

// A square of `side` pixels in the colour, centred on the line's height at
// `x`, then the text `gap` pixels after it in the DC's font and text
// colour. Returns the x just after the text; nullopt, and nothing painted,
// when the key would pass the line's right edge.
std::optional<int> paintKey(HDC dc, const RECT& line, int x, int side, int gap, COLORREF colour, std::wstring_view text);

// Copies `bitmap` (width × height) onto the DC at (x, y); with `blend`, by
// its premultiplied alpha.
void drawBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, bool blend);

}  // namespace ravel
