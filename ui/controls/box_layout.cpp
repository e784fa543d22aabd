#include "ui/controls/box_layout.h"

#include <algorithm>

#include "desktop/dpi.h"

namespace ravel {

SizeHint fixedHint(int width, int height) {
  return [width, height](unsigned dpi) { return SIZE{dip(width, dpi), dip(height, dpi)}; };
}

namespace {

int scaledLimit(int units, unsigned dpi) { return units == INT_MAX ? INT_MAX : dip(units, dpi); }

// The extent of the main axis (width of a horizontal box) of a size.
int along(const SIZE& s, bool horizontal) { return horizontal ? s.cx : s.cy; }
int across(const SIZE& s, bool horizontal) { return horizontal ? s.cy : s.cx; }

}  // namespace

Box& Box::add(HWND widget, SizeHint hint, ItemLimits limits) {
  items_.push_back(Item{widget, std::move(hint), nullptr, limits});
  return *this;
}

Box& Box::add(std::unique_ptr<Box> box, ItemLimits limits) {
  items_.push_back(Item{nullptr, {}, std::move(box), limits});
  return *this;
}

Box& Box::addSpacer(ItemLimits limits) {
  items_.push_back(Item{nullptr, {}, nullptr, limits});
  return *this;
}

bool Box::shows(const Item& item) const {
  return !item.widget || (::GetWindowLongPtrW(item.widget, GWL_STYLE) & WS_VISIBLE);
}

SIZE Box::itemHint(const Item& item, unsigned dpi) const {
  SIZE s{0, 0};
  if (item.box) s = item.box->hint(dpi);
  else if (item.widgetHint) s = item.widgetHint(dpi);
  const ItemLimits& l = item.limits;
  s.cx = std::clamp<LONG>(s.cx, dip(l.minWidth, dpi), std::max(dip(l.minWidth, dpi), scaledLimit(l.maxWidth, dpi)));
  s.cy = std::clamp<LONG>(s.cy, dip(l.minHeight, dpi), std::max(dip(l.minHeight, dpi), scaledLimit(l.maxHeight, dpi)));
  return s;
}

SIZE Box::hint(unsigned dpi) const {
  bool h = direction_ == horizontal;
  int main = 0, cross = 0, shown = 0;
  for (const Item& item : items_) {
    if (!shows(item)) continue;
    SIZE s = itemHint(item, dpi);
    main += along(s, h);
    cross = std::max(cross, int(across(s, h)));
    ++shown;
  }
  if (shown > 1) main += (shown - 1) * dip(spacing_, dpi);
  int mx = dip(margins_.left, dpi) + dip(margins_.right, dpi);
  int my = dip(margins_.top, dpi) + dip(margins_.bottom, dpi);
  return h ? SIZE{main + mx, cross + my} : SIZE{cross + mx, main + my};
}

void Box::place(const RECT& rect, unsigned dpi, HDWP& positions, std::vector<PaintedArea>& painted) const {
  if (hasBackground_) painted.push_back({rect, background_});
  bool h = direction_ == horizontal;
  RECT inner{rect.left + dip(margins_.left, dpi), rect.top + dip(margins_.top, dpi),
             rect.right - dip(margins_.right, dpi), rect.bottom - dip(margins_.bottom, dpi)};
  int mainLength = std::max<int>(0, h ? inner.right - inner.left : inner.bottom - inner.top);
  int crossLength = std::max<int>(0, h ? inner.bottom - inner.top : inner.right - inner.left);

  struct Slot {
    const Item* item;
    int size, min, max;
  };
  std::vector<Slot> slots;
  for (const Item& item : items_) {
    if (!shows(item)) continue;
    const ItemLimits& l = item.limits;
    int min = dip(h ? l.minWidth : l.minHeight, dpi);
    int max = std::max(min, scaledLimit(h ? l.maxWidth : l.maxHeight, dpi));
    slots.push_back({&item, along(itemHint(item, dpi), h), min, max});
  }
  if (slots.empty()) return;
  int room = mainLength - int(slots.size() - 1) * dip(spacing_, dpi);
  int used = 0;
  for (const Slot& s : slots) used += s.size;

  // Share out what is left (or missing) by stretch, a round at a time, so
  // that an item stopped by its limit hands its share to the others.
  int left = room - used;
  for (int round = 0; left != 0 && round < 8; ++round) {
    int stretch = 0;
    for (const Slot& s : slots) {
      bool canMove = left > 0 ? s.size < s.max : s.size > s.min;
      if (canMove) stretch += s.item->limits.stretch;
    }
    // Too little room and nothing stretchable: everything gives way.
    bool everyone = stretch == 0 && left < 0;
    if (stretch == 0 && !everyone) break;
    int total = everyone ? int(slots.size()) : stretch;
    int handed = 0, share = left;
    for (Slot& s : slots) {
      int weight = everyone ? 1 : s.item->limits.stretch;
      bool canMove = left > 0 ? s.size < s.max : s.size > s.min;
      if (!canMove || weight == 0) continue;
      int want = int(static_cast<long long>(share) * weight / total);
      if (want == 0) want = share > 0 ? 1 : -1;  // the remainder goes one pixel at a time
      if ((share > 0 && handed + want > share) || (share < 0 && handed + want < share)) want = share - handed;
      int next = std::clamp(s.size + want, s.min, s.max);
      handed += next - s.size;
      s.size = next;
      if (handed == share) break;
    }
    left -= handed;
    if (handed == 0) break;
  }

  int pos = h ? inner.left : inner.top;
  for (const Slot& s : slots) {
    const Item& item = *s.item;
    const ItemLimits& l = item.limits;
    int crossMin = dip(h ? l.minHeight : l.minWidth, dpi);
    int crossMax = std::max(crossMin, scaledLimit(h ? l.maxHeight : l.maxWidth, dpi));
    int crossSize = std::clamp(crossLength, crossMin, crossMax);
    int crossStart = (h ? inner.top : inner.left) + (crossLength - crossSize) / 2;  // centred
    RECT r = h ? RECT{pos, crossStart, pos + s.size, crossStart + crossSize}
               : RECT{crossStart, pos, crossStart + crossSize, pos + s.size};
    if (item.box) {
      item.box->place(r, dpi, positions, painted);
    } else if (item.widget && positions) {
      // No copied bits: a widget moved before it has painted (the table
      // when the drive band appears at start) would otherwise keep the
      // pixels of whatever stood at its old place as its own.
      positions = ::DeferWindowPos(positions, item.widget, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    pos += s.size + dip(spacing_, dpi);
  }
}

}  // namespace ravel
