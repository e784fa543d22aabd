// The treemap without a window: the squarified layout of a tree of sizes
// (areas, nesting, sizes of 0, the way down to a point or an entry) and the
// cushion picture drawn from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "engine/treemap_layout.h"
#include "engine/space_tree.h"
#include "ui/controls/treemap_picture.h"
#include "ui/models/space_map_model.h"

// The heap as the layout uses it: while `counting` is set, every
// allocation in this program is counted with its bytes.
namespace heap {
bool counting = false;
size_t allocations = 0;
size_t bytes = 0;
}  // namespace heap

// These replace the program's own operators, malloc paired with free; the
// compiler cannot see that pairing when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (heap::counting) ++heap::allocations, heap::bytes += size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace ravel {
namespace {

// A tree held as plain vectors; a folder's size is the sum of its children.
class TestTree : public TreemapSource {
 public:
  uint32_t add(uint32_t parentNode, uint64_t size, uint16_t colour = 0) {
    const auto node = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({parentNode, size, colour, {}});
    if (parentNode != kNoNode) nodes_[parentNode].children.push_back(node);
    for (uint32_t up = parentNode; up != kNoNode; up = nodes_[up].parent) nodes_[up].size += size;
    return node;
  }
  uint32_t childCount(uint32_t node) const override { return static_cast<uint32_t>(nodes_[node].children.size()); }
  uint32_t child(uint32_t node, uint32_t index) const override { return nodes_[node].children[index]; }
  uint64_t size(uint32_t node) const override {
    ++sizeReads;
    return nodes_[node].size;
  }
  uint32_t parent(uint32_t node) const override { return nodes_[node].parent; }
  uint16_t colour(uint32_t node) const override { return nodes_[node].colour; }
  size_t count() const { return nodes_.size(); }
  mutable size_t sizeReads = 0;

 private:
  struct Node {
    uint32_t parent;
    uint64_t size;
    uint16_t colour;
    std::vector<uint32_t> children;
  };
  std::vector<Node> nodes_;
};

// A tree with folders of very different sizes, a few deep chains, files
// from 1 byte to gigabytes and some of size 0, the same for every run.
TestTree mixedTree() {
  TestTree tree;
  const uint32_t root = tree.add(kNoNode, 0);
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int f = 0; f < 12; ++f) {
    const uint32_t folder = tree.add(root, 0);
    for (int s = 0; s < f % 4; ++s) {
      const uint32_t sub = tree.add(folder, 0);
      for (int i = 0; i < 30; ++i) tree.add(sub, (next() % 7 == 0) ? 0 : uint64_t(next()) << (next() % 12), i % 5);
    }
    for (int i = 0; i < 40 * (f + 1); ++i) tree.add(folder, next() % 100000, i % 7);
  }
  tree.add(root, uint64_t(3) << 32, 1);  // one large file beside the folders
  tree.add(root, 0, 2);
  return tree;
}

constexpr float kWidth = 1360, kHeight = 960;

float area(const TreemapTile& t) { return (t.x1 - t.x0) * (t.y1 - t.y0); }

// Every tile of a layout of the whole tree, as the layout hands them out.
std::vector<TreemapTile> layOut(TreemapLayout& map, const TreemapSource& tree, uint32_t root, float w, float h,
                                const TreemapOptions& options = {}) {
  std::vector<TreemapTile> tiles;
  map.layout(tree, root, w, h, options, [&tiles](const TreemapTile& t) { tiles.push_back(t); });
  return tiles;
}

bool sameRect(const TreemapRect& r, const TreemapTile& t) {
  return r.node == t.node && r.x0 == t.x0 && r.y0 == t.y0 && r.x1 == t.x1 && r.y1 == t.y1 && r.depth == t.depth &&
         r.opened == t.opened;
}

// The pixels a tile covers: those whose centres lie inside it.
int64_t pixelArea(const TreemapTile& t) {
  const auto edge = [](float v) { return static_cast<int64_t>(std::ceil(v - 0.5f)); };
  return std::max<int64_t>(0, edge(t.x1) - edge(t.x0)) * std::max<int64_t>(0, edge(t.y1) - edge(t.y0));
}

TEST(TreemapLayout, AreasAreProportionalToSizesAndNestInsideTheirFolders) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  const std::vector<TreemapTile> tiles = layOut(map, tree, 0, kWidth, kHeight);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(map.tileCount(), tiles.size());
  const double perByte = double(kWidth) * kHeight / double(tree.size(0));
  std::map<uint32_t, TreemapTile> byNode;
  int64_t leafPixels = 0;
  for (const TreemapTile& t : tiles) {
    EXPECT_TRUE(byNode.emplace(t.node, t).second) << "node " << t.node << " handed out twice";
    const double expected = double(tree.size(t.node)) * perByte;
    EXPECT_NEAR(area(t), expected, 1e-4 * expected + 1e-3) << "node " << t.node;
    // Rounded to whole pixels, each edge moves by half a pixel at most.
    const double w = t.x1 - t.x0, h = t.y1 - t.y0;
    EXPECT_LE(std::abs(double(pixelArea(t)) - expected), w + h + 1) << "node " << t.node;
    if (!t.opened) leafPixels += pixelArea(t);
  }
  // A folder's tile comes before its entries', and holds them.
  for (const TreemapTile& c : tiles) {
    if (c.node == 0) continue;
    const auto parent = byNode.find(tree.parent(c.node));
    ASSERT_NE(parent, byNode.end()) << "node " << c.node;
    const TreemapTile& t = parent->second;
    EXPECT_TRUE(t.opened);
    EXPECT_EQ(c.depth, t.depth + 1);
    EXPECT_TRUE(c.x0 >= t.x0 && c.y0 >= t.y0 && c.x1 <= t.x1 && c.y1 <= t.y1) << "node " << c.node;
  }
  // The tiles drawn whole cover the map once: no gap, no overlap.
  EXPECT_EQ(leafPixels, int64_t(kWidth) * int64_t(kHeight));

  // The places the layout finds again are the places it handed out.
  size_t found = 0;
  map.forEachRect([&](const TreemapRect& r) {
    const auto t = byNode.find(r.node);
    ASSERT_NE(t, byNode.end()) << "node " << r.node;
    EXPECT_TRUE(sameRect(r, t->second)) << "node " << r.node;
    ++found;
  });
  EXPECT_EQ(found, tiles.size());
}

TEST(TreemapLayout, SizesOfZeroGetNoTile) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  std::set<uint32_t> laidOut;
  for (const TreemapTile& t : layOut(map, tree, 0, kWidth, kHeight)) laidOut.insert(t.node);
  for (uint32_t node = 0; node < tree.count(); ++node) {
    if (tree.size(node) == 0) {
      EXPECT_FALSE(laidOut.count(node)) << "node " << node;
    }
  }

  // A tree of nothing but empty entries is its root alone.
  TestTree empty;
  const uint32_t root = empty.add(kNoNode, 0);
  empty.add(empty.add(root, 0), 0);
  const std::vector<TreemapTile> alone = layOut(map, empty, root, kWidth, kHeight);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_FALSE(alone[0].opened);
  EXPECT_EQ(alone[0].colour, kFolderColour);
  ASSERT_TRUE(map.tileAt(1, 1));
  EXPECT_EQ(map.tileAt(1, 1)->node, root);
  // A rectangle of no area has no tiles.
  EXPECT_TRUE(layOut(map, tree, 0, 0, kHeight).empty());
  EXPECT_EQ(map.tileCount(), 0u);
  EXPECT_FALSE(map.tileAt(1, 1));
  EXPECT_FALSE(map.tileOf(tree, 0));
}

TEST(TreemapLayout, EqualSizesMakeSquares) {
  const struct {
    int files;
    float side;
    float tileSide;
  } cases[] = {{4, 100, 50}, {16, 400, 100}, {9, 300, 100}};
  for (const auto& c : cases) {
    TestTree tree;
    const uint32_t root = tree.add(kNoNode, 0);
    for (int i = 0; i < c.files; ++i) tree.add(root, 1000);
    TreemapLayout map;
    const std::vector<TreemapTile> tiles = layOut(map, tree, root, c.side, c.side);
    ASSERT_EQ(tiles.size(), size_t(c.files) + 1);
    for (size_t i = 1; i < tiles.size(); ++i) {
      const TreemapTile& t = tiles[i];
      EXPECT_NEAR(t.x1 - t.x0, c.tileSide, 1e-3) << c.files << " files, tile " << i;
      EXPECT_NEAR(t.y1 - t.y0, c.tileSide, 1e-3) << c.files << " files, tile " << i;
    }
  }
}

TEST(TreemapLayout, PointsAndEntriesFindTheirTiles) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  std::map<uint32_t, TreemapTile> drawn;
  for (const TreemapTile& t : layOut(map, tree, 0, kWidth, kHeight)) drawn.emplace(t.node, t);
  for (float y = 0.5f; y < kHeight; y += 37) {
    for (float x = 0.5f; x < kWidth; x += 41) {
      const std::optional<TreemapRect> hit = map.tileAt(x, y);
      ASSERT_TRUE(hit) << x << "," << y;
      // The tile drawn under the point, exactly.
      EXPECT_FALSE(hit->opened);
      ASSERT_TRUE(drawn.count(hit->node));
      EXPECT_TRUE(sameRect(*hit, drawn.at(hit->node))) << "node " << hit->node;
      EXPECT_TRUE(x >= hit->x0 && x < hit->x1 && y >= hit->y0 && y < hit->y1);
      const std::optional<TreemapRect> same = map.tileOf(tree, hit->node);
      ASSERT_TRUE(same);
      EXPECT_TRUE(sameRect(*same, drawn.at(hit->node))) << "node " << hit->node;
    }
  }
  for (const auto& [x, y] : {std::pair{-1.0f, 5.0f}, {5.0f, -0.01f}, {kWidth, 5.0f}, {5.0f, kHeight}})
    EXPECT_FALSE(map.tileAt(x, y)) << x << "," << y;
  // A folder opened inside another is found as itself.
  const uint32_t deep = tree.child(tree.child(0, 1), 0);
  ASSERT_TRUE(drawn.count(deep));
  ASSERT_TRUE(map.tileOf(tree, deep));
  EXPECT_TRUE(sameRect(*map.tileOf(tree, deep), drawn.at(deep)));

  // An entry too small to be laid out is found as its nearest ancestor.
  TreemapLayout coarse;
  const std::vector<TreemapTile> whole = layOut(coarse, tree, 0, kWidth, kHeight, {.minFolderArea = 1e9f});
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0].opened);
  ASSERT_TRUE(coarse.tileOf(tree, 40));
  EXPECT_EQ(coarse.tileOf(tree, 40)->node, 0u);
  // An entry outside the laid-out subtree has no tile.
  const uint32_t folder = tree.child(0, 0);
  map.layout(tree, folder, kWidth, kHeight);
  EXPECT_EQ(map.root(), folder);
  EXPECT_FALSE(map.tileOf(tree, tree.child(0, 1)));
}

// A large tree is laid out in work that grows with its size, not with its
// square: each entry's size is read a bounded number of times, and the
// tiles are not copied once per folder (reserving room folder by folder
// did that, and a million files then took minutes). Counted, not timed.
TEST(TreemapLayout, WorkGrowsWithTheTreeNotItsSquare) {
  TestTree tree;
  const uint32_t root = tree.add(kNoNode, 0);
  uint32_t seed = 99;
  for (int f = 0; f < 400; ++f) {
    const uint32_t folder = tree.add(root, 0);
    for (int i = 0; i < 50; ++i) tree.add(folder, (seed = seed * 1103515245u + 12345u) >> 12 | 1);
  }
  // One file as large as all the rest, and a folder of many files: rows of
  // very unequal lengths.
  tree.add(root, tree.size(root));
  const uint32_t wide = tree.add(root, 0);
  for (int i = 0; i < 5000; ++i) tree.add(wide, 1 + i % 97);

  TreemapLayout map;
  tree.sizeReads = 0;
  heap::allocations = heap::bytes = 0;
  heap::counting = true;
  map.layout(tree, root, kWidth, kHeight);
  heap::counting = false;
  const size_t tiles = map.tileCount();
  ASSERT_EQ(tiles, tree.count());  // every entry has a size and a tile
  EXPECT_LE(tree.sizeReads, 2 * tree.count());
  // What the layout keeps is 8 bytes an entry, not a tile each; with one
  // folder's scratch and a level of folders waiting, each grown by
  // doubling, it is a few times that, in a few dozen allocations.
  constexpr size_t kFolders = 402, kWidest = 5002;
  EXPECT_LE(heap::bytes, 4 * tiles * 8 + 4 * kWidest * 16 + 4 * kFolders * 64);
  EXPECT_LE(heap::allocations, 100u);
}

// Each channel of `pixel` over the same channel of `colour`: equal ratios
// mean the pixel is the colour, lit more or less.
std::vector<double> litBy(uint32_t pixel, uint32_t colour) {
  std::vector<double> ratios;
  for (int shift : {16, 8, 0}) ratios.push_back(double(pixel >> shift & 0xFF) / double(colour >> shift & 0xFF));
  return ratios;
}

TEST(TreemapPicture, CushionsAreLitFromTheUpperLeftInTheirTypesColour) {
  const int w = 200, h = 100;
  const auto brightness = [](uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF); };
  std::vector<uint32_t> pixels(w * h, 0);
  TreemapLayout map;

  // One file: the middle of its cushion faces the light almost squarely.
  TestTree single;
  single.add(single.add(kNoNode, 0), 100, 3);
  drawTreemap(map, single, 0, w, h, pixels.data());
  for (double ratio : litBy(pixels[50 * w + 100], treemapPalette()[3])) EXPECT_NEAR(ratio, 1.0, 0.06);

  // Two files side by side, the second of a type past the palette ("other").
  TestTree two;
  const uint32_t root = two.add(kNoNode, 0);
  two.add(root, 100, 0);
  two.add(root, 100, 500);
  drawTreemap(map, two, root, w, h, pixels.data());
  for (const auto& [left, colour] : {std::pair{0, treemapPalette()[0]}, {100, kOtherTypeColour}}) {
    EXPECT_GT(brightness(pixels[10 * w + left + 10]), brightness(pixels[90 * w + left + 90])) << left;
    const std::vector<double> ratios = litBy(pixels[50 * w + left + 50], colour);
    EXPECT_NEAR(ratios[0], ratios[1], 0.05) << left;
    EXPECT_NEAR(ratios[1], ratios[2], 0.05) << left;
  }
}

}  // namespace
}  // namespace ravel

namespace ravel {
namespace {

TEST(SpaceMapPicture, TheLargestTypesHaveColoursOfTheirOwn) {
  SpaceTree tree(L"C:\\map");
  const NewSpaceEntry top[] = {{L"hiberfil.sys", SpaceKind::file, 6000, 0, 0},
                               {L"movie.MP4", SpaceKind::file, 3000, 0, 0},
                               {L"users", SpaceKind::folder, 0, 0, 0}};
  const SpaceIndex first = tree.addChildren(kSpaceRoot, top);
  const NewSpaceEntry below[] = {{L"a.mp4", SpaceKind::file, 500, 0, 0}, {L"notes", SpaceKind::file, 100, 0, 0}};
  tree.addChildren(first + 2, below);
  tree.setState(SpaceWalkState::done);
  SpaceTypeColours colours;
  const auto picture = drawSpaceMap(tree, colours, kSpaceRoot, 300, 200);
  ASSERT_EQ(picture->legend.size(), 3u);
  EXPECT_EQ(picture->legend[0].type, L".sys");
  EXPECT_EQ(picture->legend[1].type, L".mp4");
  EXPECT_EQ(picture->legend[1].size, 3500);
  EXPECT_EQ(picture->legend[2].type, L"");
  EXPECT_EQ(colours.colourOf(first + 1), picture->legend[1].colour);
}

}  // namespace
}  // namespace ravel
