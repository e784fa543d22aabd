#pragma once
// Pictures as plain pixels: the built-in PNG pictures decoded, scaled and
// turned into icons or into bitmaps that GDI can blend.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win/unique_handle.h"

namespace ravel {

// Rows top to bottom, each pixel 0xAARRGGBB with straight (not
// premultiplied) alpha.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};

// A built-in resource (RCDATA) of the running program; empty when absent.
std::span<const uint8_t> builtinData(int resourceId);

// Decodes PNG data; empty for anything that is not a readable PNG.
std::optional<Picture> decodePng(std::span<const uint8_t> png);

// The picture scaled to width x height by area averaging (with the colours
// weighted by their alpha, so that transparent pixels lend no colour to
// the edges).
Picture resizePicture(const Picture& picture, int width, int height);

// An icon of the picture at its own size; null on failure.
UniqueIcon iconFromPicture(const Picture& picture);
// The pixels of an icon at its own size; empty on failure.
std::optional<Picture> pictureFromIcon(HICON icon);

// A 32-bit top-down DIB section with premultiplied alpha, the form that
// AlphaBlend and menu item bitmaps take; null on failure.
UniqueBitmap premultipliedBitmap(const Picture& picture);

}  // namespace ravel
