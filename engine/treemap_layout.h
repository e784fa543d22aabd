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
// Pure arithmetic on the tree's sizes: no window, no file. The layout
// hands every tile to its caller as it is made (the picture paints it
// then) and keeps only what finds a tile again: each opened folder's
// rectangle and its entries' areas, 8 bytes an entry. A million tiles of
// their own would be 48 MB of fresh memory for every picture, and writing
// that much new memory costs more than laying the tiles out.
#include <cstdint>
#include <functional>
#include <optional>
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
  // say. The layout reserves room for that many entries' areas at once
  // rather than growing step by step.
  virtual uint64_t countBelow(uint32_t) const { return 0; }
};

constexpr uint32_t kNoNode = 0xFFFFFFFFu;
// The colour class of a folder drawn whole.
constexpr uint16_t kFolderColour = 0xFFFF;

// A tile as the layout makes it, for drawing.
struct TreemapTile {
  float x0, y0, x1, y1;  // pixels; [x0, x1) × [y0, y1)
  // The cushion's surface z = a·x² + b·x + c·y² + d·y, summed over this
  // tile's ridges and its ancestors'.
  float a, b, c, d;
  uint32_t node;
  uint16_t colour;
  uint16_t depth;  // 0 for the root tile
  bool opened;     // its entries are laid out inside it; false: drawn whole
};

// Where a tile lies, as the layout finds it again.
struct TreemapRect {
  float x0, y0, x1, y1;
  uint32_t node;
  uint16_t depth;
  bool opened;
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
  using TileVisitor = std::function<void(const TreemapTile&)>;

  // Lays out the subtree of `root` in a width × height rectangle at the
  // origin, handing each tile to `visit` once, a folder's before its
  // entries'. Entries of size 0 get no tile.
  void layout(const TreemapSource& source, uint32_t root, float width, float height,
              const TreemapOptions& options = {}, const TileVisitor& visit = {});

  uint32_t root() const { return hasRoot_ ? root_.node : kNoNode; }
  // The tiles the last layout made, the root's included.
  uint64_t tileCount() const { return tileCount_; }

  // The deepest tile under the point, or nothing when it is outside.
  std::optional<TreemapRect> tileAt(float x, float y) const;
  // The deepest tile on the way to `node` (the node's own, or the nearest
  // ancestor's when it is too small to have one); nothing when the node is
  // not below the root.
  std::optional<TreemapRect> tileOf(const TreemapSource& source, uint32_t node) const;
  // Every tile's place, a folder's before its entries'.
  void forEachRect(const std::function<void(const TreemapRect&)>& visit) const;

 private:
  struct Entry {
    uint32_t node;
    float area;  // pixels², as laid out
  };
  // A folder whose entries are laid out inside it.
  struct Folder {
    TreemapRect rect;
    uint32_t firstEntry, entryCount;    // into entries_, largest first
    uint32_t firstFolder, folderCount;  // its opened folders, into folders_, in entry order
  };
  struct Pending;

  bool open(const TreemapSource& source, const TreemapTile& tile, uint32_t parentFolder, const TreemapOptions& options,
            const TileVisitor& visit, std::vector<Pending>& next);
  // The places of a folder's entries, in entry order: place(index, rect),
  // until a place answers true.
  template <typename Place>
  void placeEntries(const Folder& folder, Place&& place) const;
  // The folder among `folder`'s opened ones for `node`, or kNoNode.
  uint32_t openedChild(const Folder& folder, uint32_t node) const;

  TreemapRect root_{};
  bool hasRoot_ = false;
  uint64_t tileCount_ = 0;
  std::vector<Folder> folders_;  // breadth first; the root's first when it is opened
  std::vector<Entry> entries_;
  struct Sized {
    uint64_t size;
    uint32_t node;
  };
  std::vector<Sized> scratch_;  // one folder's entries, reused
};

}  // namespace ravel
