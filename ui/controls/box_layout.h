#pragma once
// A small box layout: vertical and horizontal boxes of widgets, nested
// boxes and spacers, with margins, spacing, stretch factors, size limits
// and background colours. Every length is in 96-dpi units and scaled when
// the layout runs; hints are in pixels.
#include <windows.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace ravel {

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The size a widget would like, in pixels at the given DPI.
using SizeHint = std::function<SIZE(unsigned dpi)>;
// A hint of a fixed size, given in 96-dpi units.
SizeHint fixedHint(int width, int height);

struct ItemLimits {
  int stretch = 0;  // share of the room left over; 0 takes none
  int minWidth = 0, minHeight = 0;
  int maxWidth = INT_MAX, maxHeight = INT_MAX;
};

class Box;

// A coloured rectangle that the owner window paints behind its children.
struct PaintedArea {
  RECT rect;
  COLORREF colour;
};

class Box {
 public:
  enum Direction { horizontal, vertical };

  Box(Direction direction, Margins margins, int spacing) : direction_(direction), margins_(margins), spacing_(spacing) {}

  Box& background(COLORREF colour) {
    background_ = colour;
    hasBackground_ = true;
    return *this;
  }
  // A widget; a hidden one (without WS_VISIBLE) takes no room.
  Box& add(HWND widget, SizeHint hint, ItemLimits limits = {});
  Box& add(std::unique_ptr<Box> box, ItemLimits limits = {});
  // Empty room; with a stretch it takes what the others leave.
  Box& addSpacer(ItemLimits limits = {.stretch = 1});

  // The box's preferred size in pixels.
  SIZE hint(unsigned dpi) const;
  // Lays the box out in `rect` (pixels): widgets move through the deferred
  // positioning handle, coloured areas are added to `painted`.
  void place(const RECT& rect, unsigned dpi, HDWP& positions, std::vector<PaintedArea>& painted) const;

 private:
  struct Item {
    HWND widget = nullptr;
    SizeHint widgetHint;
    std::unique_ptr<Box> box;  // neither widget nor box: a spacer
    ItemLimits limits;
  };
  bool shows(const Item& item) const;
  SIZE itemHint(const Item& item, unsigned dpi) const;

  Direction direction_;
  Margins margins_;
  int spacing_;
  bool hasBackground_ = false;
  COLORREF background_ = 0;
  std::vector<Item> items_;
};

}  // namespace ravel
