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

bool inside(const TreemapRect& r, float x, float y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

}  // namespace

// A folder's tile waiting for its entries to be laid out, with the opened
// folder it lies in.
struct TreemapLayout::Pending {
  TreemapTile tile;
  uint32_t parentFolder;
};

// The squarified rows of a folder's entries (largest first) inside its
// rectangle. Laying out and finding a tile again both come here, so a tile
// is found exactly where it was drawn. A `place` that answers true stops
// the placing: the tile it looked for is found.
template <typename Place>
void TreemapLayout::placeEntries(const Folder& folder, Place&& place) const {
  const Entry* entries = entries_.data() + folder.firstEntry;
  const size_t n = folder.entryCount;
  double x = folder.rect.x0, y = folder.rect.y0;
  double w = double(folder.rect.x1) - folder.rect.x0, h = double(folder.rect.y1) - folder.rect.y0;
  // The areas are kept as floats; scaled so that they sum to the folder's
  // area exactly, their rounding does not pile up in the last row.
  double stored = 0;
  for (size_t i = 0; i < n; ++i) stored += entries[i].area;
  const double fit = stored > 0 ? w * h / stored : 0;
  const auto areaOf = [entries, fit](size_t i) { return double(entries[i].area) * fit; };
  size_t start = 0;
  while (start < n) {
    // A wide rectangle takes a column at its left, a tall one a row at its top.
    const bool column = w >= h;
    const double side = column ? h : w;
    size_t end = start;
    double rowArea = 0;
    double best = INFINITY;
    while (end < n) {
      const double area = rowArea + areaOf(end);
      const double worst = worstRatio(areaOf(start), areaOf(end), area, side);
      if (end > start && worst > best) break;
      best = worst;
      rowArea = area;
      ++end;
    }
    // The last row takes what is left exactly, so no rounding leaves a gap.
    const double thickness = end == n ? (column ? w : h) : rowArea / side;
    double along = column ? y : x;
    const double limit = along + side;
    for (size_t i = start; i < end; ++i) {
      const double next = i + 1 == end ? limit : along + areaOf(i) / thickness;
      const bool found = column ? place(i, x, along, x + thickness, next) : place(i, along, y, next, y + thickness);
      if (found) return;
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

void TreemapLayout::layout(const TreemapSource& source, uint32_t root, float width, float height,
                           const TreemapOptions& options, const TileVisitor& visit) {
  hasRoot_ = false;
  tileCount_ = 0;
  folders_.clear();
  entries_.clear();
  if (root == kNoNode || !(width > 0) || !(height > 0)) return;
  // Room is reserved, not touched: pages that are never written cost nothing.
  entries_.reserve(static_cast<size_t>(std::min<uint64_t>(source.countBelow(root), kNoNode - 1)));

  double a = 0, b = 0, c = 0, d = 0;
  addRidge(0, width, options.height, a, b);
  addRidge(0, height, options.height, c, d);
  const bool folder = source.childCount(root) > 0;
  const TreemapTile top{0, 0, width, height, float(a), float(b), float(c), float(d), root,
                        folder ? kFolderColour : source.colour(root), 0, false};
  root_ = {0, 0, width, height, root, 0, false};
  hasRoot_ = true;
  tileCount_ = 1;

  // Breadth first, a level at a time: a folder's entries are laid out
  // together, so the folders they open are stored side by side.
  std::vector<Pending> level, next;
  if (folder) level.push_back({top, kNoNode});
  else if (visit) visit(top);
  while (!level.empty()) {
    next.clear();
    for (const Pending& p : level) {
      if (open(source, p.tile, p.parentFolder, options, visit, next)) continue;
      if (visit) visit(p.tile);  // drawn whole
    }
    level.swap(next);
  }
  root_.opened = !folders_.empty();
}

bool TreemapLayout::open(const TreemapSource& source, const TreemapTile& tile, uint32_t parentFolder,
                         const TreemapOptions& options, const TileVisitor& visit, std::vector<Pending>& next) {
  const double w = double(tile.x1) - tile.x0, h = double(tile.y1) - tile.y0;
  if (!(w * h > 0) || w * h < options.minFolderArea) return false;
  const uint32_t count = source.childCount(tile.node);
  scratch_.clear();
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t node = source.child(tile.node, i);
    const uint64_t size = source.size(node);
    if (size == 0) continue;
    scratch_.push_back({size, node});
    total += size;
  }
  if (scratch_.empty()) return false;
  std::sort(scratch_.begin(), scratch_.end(),
            [](const Sized& l, const Sized& r) { return l.size != r.size ? l.size > r.size : l.node < r.node; });

  const auto index = static_cast<uint32_t>(folders_.size());
  if (parentFolder != kNoNode) {
    Folder& parent = folders_[parentFolder];
    if (parent.folderCount++ == 0) parent.firstFolder = index;
  }
  const double scale = w * h / double(total);  // pixels² per byte
  const auto first = static_cast<uint32_t>(entries_.size());
  for (const Sized& s : scratch_) entries_.push_back({s.node, float(double(s.size) * scale)});
  folders_.push_back({{tile.x0, tile.y0, tile.x1, tile.y1, tile.node, tile.depth, true},
                      first,
                      static_cast<uint32_t>(scratch_.size()),
                      0,
                      0});
  if (visit) {
    TreemapTile opened = tile;
    opened.opened = true;
    visit(opened);
  }

  const double childHeight = double(options.height) * std::pow(double(options.falloff), tile.depth + 1);
  const auto depth = static_cast<uint16_t>(std::min(tile.depth + 1, 0xFFFF));
  placeEntries(folders_.back(), [&](size_t i, double x0, double y0, double x1, double y1) {
    double a = tile.a, b = tile.b, c = tile.c, d = tile.d;
    addRidge(x0, x1, childHeight, a, b);
    addRidge(y0, y1, childHeight, c, d);
    const uint32_t node = entries_[first + i].node;
    const bool folder = source.childCount(node) > 0;
    const TreemapTile t{float(x0), float(y0), float(x1), float(y1), float(a), float(b), float(c), float(d),
                        node, folder ? kFolderColour : source.colour(node), depth, false};
    ++tileCount_;
    if (folder) next.push_back({t, index});
    else if (visit) visit(t);
    return false;
  });
  return true;
}

uint32_t TreemapLayout::openedChild(const Folder& folder, uint32_t node) const {
  for (uint32_t i = folder.firstFolder; i < folder.firstFolder + folder.folderCount; ++i) {
    if (folders_[i].rect.node == node) return i;
  }
  return kNoNode;
}

std::optional<TreemapRect> TreemapLayout::tileAt(float x, float y) const {
  if (!hasRoot_ || !inside(root_, x, y)) return std::nullopt;
  if (folders_.empty()) return root_;
  uint32_t at = 0;
  for (;;) {
    const Folder& f = folders_[at];
    std::optional<TreemapRect> hit;
    placeEntries(f, [&](size_t i, double x0, double y0, double x1, double y1) {
      const TreemapRect r{float(x0), float(y0), float(x1), float(y1), entries_[f.firstEntry + i].node,
                          static_cast<uint16_t>(f.rect.depth + 1), false};
      if (inside(r, x, y)) hit = r;
      return hit.has_value();
    });
    if (!hit) return f.rect;  // a sliver of rounding between its entries
    const uint32_t below = openedChild(f, hit->node);
    if (below == kNoNode) return hit;
    at = below;
  }
}

std::optional<TreemapRect> TreemapLayout::tileOf(const TreemapSource& source, uint32_t node) const {
  if (!hasRoot_) return std::nullopt;
  // The way down from the root, read upwards from the node.
  std::vector<uint32_t> way;
  for (uint32_t n = node; n != root_.node; n = source.parent(n)) {
    if (n == kNoNode) return std::nullopt;
    way.push_back(n);
  }
  if (folders_.empty()) return root_;
  uint32_t at = 0;
  for (auto step = way.rbegin(); step != way.rend(); ++step) {
    const Folder& f = folders_[at];
    if (const uint32_t below = openedChild(f, *step); below != kNoNode) {
      at = below;
      continue;
    }
    std::optional<TreemapRect> found;
    placeEntries(f, [&](size_t i, double x0, double y0, double x1, double y1) {
      if (entries_[f.firstEntry + i].node == *step)
        found = TreemapRect{float(x0), float(y0), float(x1), float(y1), *step, static_cast<uint16_t>(f.rect.depth + 1), false};
      return found.has_value();
    });
    return found ? found : f.rect;
  }
  return folders_[at].rect;
}

void TreemapLayout::forEachRect(const std::function<void(const TreemapRect&)>& visit) const {
  if (!hasRoot_) return;
  visit(root_);
  for (const Folder& f : folders_) {
    // The opened folders among the entries come in the entries' order.
    uint32_t opened = f.firstFolder;
    placeEntries(f, [&](size_t i, double x0, double y0, double x1, double y1) {
      const uint32_t node = entries_[f.firstEntry + i].node;
      const bool isOpened = opened < f.firstFolder + f.folderCount && folders_[opened].rect.node == node;
      if (isOpened) ++opened;
      visit({float(x0), float(y0), float(x1), float(y1), node, static_cast<uint16_t>(f.rect.depth + 1), isOpened});
      return false;
    });
  }
}

}  // namespace ravel
