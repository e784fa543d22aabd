#pragma once
// The treemap of a tree of sizes: every entry a rectangle whose area is its
// share of the whole, nested inside its folder's rectangle. Siblings are
// laid out by the squarified method (Bruls, Huizing and van Wijk, 2000):
// largest first, in rows along the shorter side, a row closed as soon as
// one more entry would make its rectangles less square. Each rectangle
// also carries the cushion (van Wijk and van de Wetering, 1999) that shows
// its nesting when shaded: a parabolic ridge per level in each direction,
// lower at each level down.
//
// Pure arithmetic on the tree's sizes: no window, no file. Tiles are laid
// out breadth first and the children of a tile are contiguous, so a point
// finds its entry by walking down from the root, one level at a time.
#include <cstdint>
#include <vector>

namespace ravel {

// What the layout reads of a tree. Nodes are 32-bit indices; an entry
// without children is drawn in its own colour, a folder too small to open
// in the folder colour.
class TreemapSource {
 public:
  virtual ~TreemapSource() = default;
  virtual uint32_t childCount(uint32_t node) const = 0;
  virtual uint32_t child(uint32_t node, uint32_t index) const = 0;
  virtual uint64_t size(uint32_t node) const = 0;
  // kNoNode for the tree's root.
  virtual uint32_t parent(uint32_t node) const = 0;
  // The colour class of a file (its type), an index into the palette.
  virtual uint16_t colour(uint32_t node) const = 0;
  // How many entries lie below `node`, or more; 0 when the source cannot
  // say. The layout takes room for that many tiles at once: growing a
  // million tiles' worth step by step copies them and touches fresh memory
  // again at every step, which costs more than laying them out.
  virtual uint64_t countBelow(uint32_t) const { return 0; }
};

constexpr uint32_t kNoNode = 0xFFFFFFFFu;
// The colour class of a folder drawn whole.
constexpr uint16_t kFolderColour = 0xFFFF;

struct TreemapTile {
  float x0, y0, x1, y1;  // pixels; [x0, x1) × [y0, y1)
  // The cushion's surface z = a·x² + b·x + c·y² + d·y, summed over this
  // tile's ridges and its ancestors'.
  float a, b, c, d;
  uint32_t node;
  uint32_t firstChild;  // the first child tile; children are contiguous
  uint32_t childCount;  // 0: drawn whole
  uint16_t colour;
  uint16_t depth;  // 0 for the root tile
};

struct TreemapOptions {
  // A folder's tile smaller than this (pixels²) is drawn whole, its
  // entries not laid out: they could not be seen. 0 lays out everything
  // that has any area.
  float minFolderArea = 0;
  // The cushion's ridge height at the root, and the factor per level down.
  float height = 0.5f;
  float falloff = 0.75f;
};

class TreemapLayout {
 public:
  // Lays out the subtree of `root` in a width × height rectangle at the
  // origin. Entries of size 0 get no tile.
  void layout(const TreemapSource& source, uint32_t root, float width, float height, const TreemapOptions& options = {});

  const std::vector<TreemapTile>& tiles() const { return tiles_; }
  uint32_t root() const { return tiles_.empty() ? kNoNode : tiles_[0].node; }

  // The deepest tile under the point, or kNoNode when it is outside.
  uint32_t tileAt(float x, float y) const;
  // The deepest laid-out tile on the way to `node` (the node's own, or the
  // nearest ancestor's when it is too small to have one); kNoNode when the
  // node is not below the root.
  uint32_t tileOf(const TreemapSource& source, uint32_t node) const;

 private:
  void subdivide(const TreemapSource& source, uint32_t tile, const TreemapOptions& options);

  std::vector<TreemapTile> tiles_;
  struct Sized {
    uint64_t size;
    uint32_t node;
  };
  std::vector<Sized> scratch_;  // one folder's children, reused
};

}  // namespace ravel
