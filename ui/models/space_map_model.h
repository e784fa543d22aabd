#pragma once
// The space map's picture as a model: the size tree seen as a treemap
// source (entries a removal or the cloud took away have no size), each
// file's colour by its type, and a picture made from it off the UI thread.
//
// The colours: each file's type is read once, when the entry first shows
// up (the tree only grows, and an entry's name never changes), and its
// bytes added to its type's total; the largest types take the palette's
// colours in order, every other type the colour of "其他". A picture
// carries the legend it was drawn with, so the map and its key agree.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/space_tree.h"
#include "engine/treemap_layout.h"
#include "ui/controls/treemap_picture.h"

namespace ravel {

// The map's nodes are the tree's entries, "none" included.
static_assert(kNoNode == kNoSpaceEntry);

// Files by type, and which types have a colour of their own. Filled by
// one thread at a time (the picture job that owns it).
class SpaceTypeColours {
 public:
  // Reads the types of the entries the tree gained since the last call and
  // ranks the types again.
  void catchUp(const SpaceTree& tree);
  // The colour class of an entry (a file's type's; another type's "other").
  uint16_t colourOf(SpaceIndex entry) const;
  // The colour class of a type, as spaceTypeOf writes it.
  uint16_t colourOfType(const std::wstring& type) const;

  struct Ranked {
    std::wstring type;
    int64_t size = 0;
    uint16_t colour = 0;
  };
  // The types that have a colour of their own, largest first.
  const std::vector<Ranked>& coloured() const { return coloured_; }

 private:
  static constexpr uint16_t kNoType = 0xFFFF;
  std::vector<uint16_t> typeOf_;  // per entry read so far; kNoType for folders and links
  std::unordered_map<std::string, uint16_t> ids_;  // a type's UTF-8 text → its id
  std::vector<std::wstring> names_;
  std::vector<int64_t> sizes_;
  std::vector<uint16_t> classOf_;  // a type's id → its colour class
  std::vector<Ranked> coloured_;
};

// The tree as the layout reads it, with the colours of `colours`.
class SpaceMapSource : public TreemapSource {
 public:
  SpaceMapSource(const SpaceTree& tree, const SpaceTypeColours& colours) : tree_(tree), colours_(colours) {}
  uint32_t childCount(uint32_t node) const override;
  uint32_t child(uint32_t node, uint32_t index) const override;
  uint64_t size(uint32_t node) const override;
  uint32_t parent(uint32_t node) const override;
  uint16_t colour(uint32_t node) const override;
  uint64_t countBelow(uint32_t node) const override;

 private:
  const SpaceTree& tree_;
  const SpaceTypeColours& colours_;
};

// A finished picture of the map: the layout (for pointing at entries),
// its pixels and the key to its colours.
struct SpaceMapPicture : TreemapImage {
  SpaceIndex root = kNoSpaceEntry;
  std::vector<SpaceTypeColours::Ranked> legend;
};

// Lays out the subtree of `root` in width × height pixels and draws it,
// the colours caught up with the tree first. Any thread, one call at a
// time per `colours`.
std::unique_ptr<SpaceMapPicture> drawSpaceMap(const SpaceTree& tree, SpaceTypeColours& colours, SpaceIndex root,
                                              int width, int height);

}  // namespace ravel
