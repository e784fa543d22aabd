#pragma once
// The treemap on screen: a child window that shows the latest picture from
// a cached bitmap (a paint is one copy, whatever the tree holds), outlines
// the selected entry, and tells its owner where the pointer is, what was
// clicked, and when it wants a picture of a new size. It never lays out
// or draws the map itself: its owner makes pictures off the UI thread.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ui/controls/treemap_picture.h"

namespace ravel {

// The entries are the layout's nodes.
struct TreemapViewEvents {
  std::function<void(uint32_t node)> hovered;   // kNoNode once the pointer leaves
  std::function<void(uint32_t node)> clicked;
  std::function<void(uint32_t node)> doubleClicked;
  std::function<void(UINT key)> keyDown;       // a key pressed while the map has the focus
  std::function<void(int width, int height)> resized;
  std::function<void(POINT screen)> contextMenu;  // the right button, or Shift+F10 / the menu key
};

// A tab stop child of `parent` with the id `id`.
HWND createTreemapView(HWND parent, UINT id, TreemapViewEvents events);
// Shows the picture from now on (null: an empty map). The outline was a
// tile of the picture before, so it is cleared.
void setTreemapImage(HWND view, std::shared_ptr<const TreemapImage> image);
// Outlines a tile of the current picture (nothing: none).
void setTreemapOutline(HWND view, std::optional<TreemapRect> tile);
// The current picture, or null.
std::shared_ptr<const TreemapImage> treemapImage(HWND view);

}  // namespace ravel
