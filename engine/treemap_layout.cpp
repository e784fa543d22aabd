#include "engine/treemap_layout.h"

#include <algorithm>
#include <cmath>

namespace ravel {

namespace {

// The cushion's surface gains a parabolic ridge over [from, to] of this
// height: z += −4h/(to−from)·x² + 4h(to+from)/(to−from)·x.
void addRidge(double from, double to, double height, double& square, double& linear) {
  const double length = to - from;
  if (length <= 0) return;
  square -= 4 * height / length;
  linear += 4 * height * (to + from) / length;
}

// The worse of the longest-to-shortest side ratios of a row of rectangles
// whose areas sum to `sum`, the largest `largest` and the smallest
// `smallest`, laid along a side of length `side`.
double worstRatio(double largest, double smallest, double sum, double side) {
  const double side2 = side * side, sum2 = sum * sum;
  return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

}  // namespace

void TreemapLayout::layout(const TreemapSource& source, uint32_t root, float width, float height,
                           const TreemapOptions& options) {
  tiles_.clear();
  if (root == kNoNode || !(width > 0) || !(height > 0)) return;
  double a = 0, b = 0, c = 0, d = 0;
  addRidge(0, width, options.height, a, b);
  addRidge(0, height, options.height, c, d);
  const bool folder = source.childCount(root) > 0;
  tiles_.reserve(static_cast<size_t>(std::min<uint64_t>(source.countBelow(root), kNoNode - 1)) + 1);
  tiles_.push_back({0, 0, width, height, float(a), float(b), float(c), float(d), root, 0, 0,
                    folder ? kFolderColour : source.colour(root), 0});
  // Breadth first: each tile's children are appended together, after
  // everything laid out before them.
  for (uint32_t i = 0; i < tiles_.size(); ++i) subdivide(source, i, options);
}

void TreemapLayout::subdivide(const TreemapSource& source, uint32_t index, const TreemapOptions& options) {
  const TreemapTile parent = tiles_[index];  // a copy: the vector grows below
  const uint32_t count = source.childCount(parent.node);
  if (count == 0) return;
  double x = parent.x0, y = parent.y0, w = double(parent.x1) - parent.x0, h = double(parent.y1) - parent.y0;
  if (!(w * h > 0) || w * h < options.minFolderArea) return;

  scratch_.clear();
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t node = source.child(parent.node, i);
    const uint64_t size = source.size(node);
    if (size == 0) continue;
    scratch_.push_back({size, node});
    total += size;
  }
  if (scratch_.empty()) return;
  std::sort(scratch_.begin(), scratch_.end(),
            [](const Sized& l, const Sized& r) { return l.size != r.size ? l.size > r.size : l.node < r.node; });

  const double scale = w * h / double(total);  // pixels² per byte
  const double childHeight = double(options.height) * std::pow(double(options.falloff), parent.depth + 1);
  const auto first = static_cast<uint32_t>(tiles_.size());
  tiles_[index].firstChild = first;
  tiles_[index].childCount = static_cast<uint32_t>(scratch_.size());
  // No reserve for this folder's children: reserving exactly what each
  // folder adds would move every tile laid out so far once per folder,
  // work that grows with the square of the tree. The vector's own
  // doubling moves each tile a few times at most.

  const size_t n = scratch_.size();
  size_t start = 0;
  uint64_t left = total;  // bytes not yet placed
  while (start < n) {
    // A wide rectangle takes a column at its left, a tall one a row at its top.
    const bool column = w >= h;
    const double side = column ? h : w;
    size_t end = start;
    uint64_t rowBytes = 0;
    double best = INFINITY;
    while (end < n) {
      const uint64_t bytes = rowBytes + scratch_[end].size;
      const double worst = worstRatio(double(scratch_[start].size) * scale, double(scratch_[end].size) * scale,
                                      double(bytes) * scale, side);
      if (end > start && worst > best) break;
      best = worst;
      rowBytes = bytes;
      ++end;
    }
    left -= rowBytes;
    // The last row takes what is left exactly, so no rounding leaves a gap.
    const double thickness = left == 0 ? (column ? w : h) : double(rowBytes) * scale / side;
    double along = column ? y : x;
    const double limit = along + side;
    for (size_t i = start; i < end; ++i) {
      const double next = i + 1 == end ? limit : along + double(scratch_[i].size) * scale / thickness;
      TreemapTile t{};
      const double tx0 = column ? x : along, ty0 = column ? along : y;
      const double tx1 = column ? x + thickness : next, ty1 = column ? next : y + thickness;
      t.x0 = float(tx0);
      t.y0 = float(ty0);
      t.x1 = float(tx1);
      t.y1 = float(ty1);
      double a = parent.a, b = parent.b, c = parent.c, d = parent.d;
      addRidge(tx0, tx1, childHeight, a, b);
      addRidge(ty0, ty1, childHeight, c, d);
      t.a = float(a);
      t.b = float(b);
      t.c = float(c);
      t.d = float(d);
      t.node = scratch_[i].node;
      t.colour = source.childCount(t.node) > 0 ? kFolderColour : source.colour(t.node);
      t.depth = static_cast<uint16_t>(parent.depth + 1);
      tiles_.push_back(t);
      along = next;
    }
    if (column) {
      x += thickness;
      w -= thickness;
    } else {
      y += thickness;
      h -= thickness;
    }
    start = end;
  }
}

uint32_t TreemapLayout::tileAt(float x, float y) const {
  const auto inside = [x, y](const TreemapTile& t) { return x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1; };
  if (tiles_.empty() || !inside(tiles_[0])) return kNoNode;
  uint32_t at = 0;
  for (;;) {
    const TreemapTile& t = tiles_[at];
    uint32_t next = kNoNode;
    for (uint32_t i = t.firstChild; i < t.firstChild + t.childCount; ++i) {
      if (inside(tiles_[i])) {
        next = i;
        break;
      }
    }
    if (next == kNoNode) return at;
    at = next;
  }
}

uint32_t TreemapLayout::tileOf(const TreemapSource& source, uint32_t node) const {
  if (tiles_.empty()) return kNoNode;
  // The way down from the root, read upwards from the node.
  std::vector<uint32_t> way;
  for (uint32_t n = node; n != tiles_[0].node; n = source.parent(n)) {
    if (n == kNoNode) return kNoNode;
    way.push_back(n);
  }
  uint32_t at = 0;
  for (auto step = way.rbegin(); step != way.rend(); ++step) {
    const TreemapTile& t = tiles_[at];
    uint32_t next = kNoNode;
    for (uint32_t i = t.firstChild; i < t.firstChild + t.childCount; ++i) {
      if (tiles_[i].node == *step) {
        next = i;
        break;
      }
    }
    if (next == kNoNode) break;
    at = next;
  }
  return at;
}

}  // namespace ravel
