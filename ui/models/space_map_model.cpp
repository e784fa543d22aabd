#include "ui/models/space_map_model.h"

#include <algorithm>
#include <numeric>

#include "engine/space_lists.h"
#include "ui/controls/treemap_picture.h"
#include "win/utf.h"

namespace ravel {

namespace {

// A folder's tile smaller than this many pixels is drawn whole: its
// entries would be too small to see or to point at.
constexpr float kMinFolderArea = 6;

// The type of a UTF-8 name as spaceTypeOf gives it, ASCII letters lowered
// here; a name whose extension has other letters goes through spaceTypeOf
// itself, which lowers them as Windows does.
std::string typeKey(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  std::string key(name.substr(dot));
  for (char& c : key) {
    if (static_cast<unsigned char>(c) >= 0x80) return narrow(spaceTypeOf(widen(name)));
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

void SpaceTypeColours::catchUp(const SpaceTree& tree) {
  const SpaceIndex count = tree.entryCount();
  const auto from = static_cast<SpaceIndex>(typeOf_.size());
  if (count <= from) return;
  typeOf_.resize(count, kNoType);
  for (SpaceIndex i = from; i < count; ++i) {
    if (tree.kind(i) != SpaceKind::file) continue;
    std::string key = typeKey(tree.nameUtf8(i));
    auto [at, added] = ids_.try_emplace(std::move(key), static_cast<uint16_t>(names_.size()));
    if (added) {
      if (names_.size() >= kNoType - 1) {  // more types than ids: the rest share "other"
        ids_.erase(at);
        continue;
      }
      names_.push_back(widen(at->first));
      sizes_.push_back(0);
    }
    typeOf_[i] = at->second;
    if (!tree.has(i, spaceFlag::cloudOnly)) sizes_[at->second] += tree.size(i);
  }

  std::vector<uint16_t> order(names_.size());
  std::iota(order.begin(), order.end(), uint16_t{0});
  const size_t colours = std::min(order.size(), treemapPalette().size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(colours), order.end(),
                    [this](uint16_t a, uint16_t b) { return sizes_[a] != sizes_[b] ? sizes_[a] > sizes_[b] : names_[a] < names_[b]; });
  const auto other = static_cast<uint16_t>(treemapPalette().size());
  classOf_.assign(names_.size(), other);
  coloured_.clear();
  for (size_t rank = 0; rank < colours; ++rank) {
    if (sizes_[order[rank]] <= 0) break;
    classOf_[order[rank]] = static_cast<uint16_t>(rank);
    coloured_.push_back({names_[order[rank]], sizes_[order[rank]], static_cast<uint16_t>(rank)});
  }
}

uint16_t SpaceTypeColours::colourOf(SpaceIndex entry) const {
  if (entry >= typeOf_.size() || typeOf_[entry] == kNoType) return static_cast<uint16_t>(treemapPalette().size());
  return classOf_[typeOf_[entry]];
}

uint16_t SpaceTypeColours::colourOfType(const std::wstring& type) const {
  for (const Ranked& r : coloured_) {
    if (r.type == type) return r.colour;
  }
  return static_cast<uint16_t>(treemapPalette().size());
}

uint32_t SpaceMapSource::childCount(uint32_t node) const {
  return tree_.isFolder(node) ? tree_.children(node).count : 0;
}

uint32_t SpaceMapSource::child(uint32_t node, uint32_t index) const { return tree_.children(node).first + index; }

uint64_t SpaceMapSource::size(uint32_t node) const {
  const uint8_t flags = tree_.flags(node);
  if (flags & (spaceFlag::removed | spaceFlag::cloudOnly)) return 0;
  const int64_t bytes = tree_.size(node);
  return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

uint32_t SpaceMapSource::parent(uint32_t node) const { return tree_.parent(node); }

uint16_t SpaceMapSource::colour(uint32_t node) const { return colours_.colourOf(node); }

uint64_t SpaceMapSource::countBelow(uint32_t node) const {
  const SpaceTotals t = tree_.totals(node);
  return static_cast<uint64_t>(t.fileCount + t.folderCount + t.linkCount + t.cloudFileCount);
}

std::unique_ptr<SpaceMapPicture> drawSpaceMap(const SpaceTree& tree, SpaceTypeColours& colours, SpaceIndex root,
                                              int width, int height) {
  colours.catchUp(tree);
  auto picture = std::make_unique<SpaceMapPicture>();
  picture->root = root;
  picture->width = std::max(width, 0);
  picture->height = std::max(height, 0);
  const SpaceMapSource source(tree, colours);
  picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
  drawTreemap(picture->layout, source, root, picture->width, picture->height, picture->pixels.data(),
              {.minFolderArea = kMinFolderArea});
  picture->legend = colours.coloured();
  return picture;
}

}  // namespace ravel
