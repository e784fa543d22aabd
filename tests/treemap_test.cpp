// The treemap without a window: the squarified layout of a tree of sizes
// (areas, nesting, sizes of 0, the way down to a point or an entry) and the
// cushion picture drawn from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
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

// The pixels a tile covers: those whose centres lie inside it.
int64_t pixelArea(const TreemapTile& t) {
  const auto edge = [](float v) { return static_cast<int64_t>(std::ceil(v - 0.5f)); };
  return std::max<int64_t>(0, edge(t.x1) - edge(t.x0)) * std::max<int64_t>(0, edge(t.y1) - edge(t.y0));
}

TEST(TreemapLayout, AreasAreProportionalToSizesAndNestInsideTheirFolders) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  map.layout(tree, 0, kWidth, kHeight);
  const auto& tiles = map.tiles();
  ASSERT_FALSE(tiles.empty());
  const double perByte = double(kWidth) * kHeight / double(tree.size(0));
  int64_t leafPixels = 0;
  for (const TreemapTile& t : tiles) {
    const double expected = double(tree.size(t.node)) * perByte;
    EXPECT_NEAR(area(t), expected, 1e-4 * expected + 1e-3) << "node " << t.node;
    // Rounded to whole pixels, each edge moves by half a pixel at most.
    const double w = t.x1 - t.x0, h = t.y1 - t.y0;
    EXPECT_LE(std::abs(double(pixelArea(t)) - expected), w + h + 1) << "node " << t.node;
    for (uint32_t i = t.firstChild; i < t.firstChild + t.childCount; ++i) {
      const TreemapTile& c = tiles[i];
      EXPECT_EQ(tree.parent(c.node), t.node);
      EXPECT_EQ(c.depth, t.depth + 1);
      EXPECT_TRUE(c.x0 >= t.x0 && c.y0 >= t.y0 && c.x1 <= t.x1 && c.y1 <= t.y1) << "node " << c.node;
    }
    if (!t.childCount) leafPixels += pixelArea(t);
  }
  // The tiles drawn whole cover the map once: no gap, no overlap.
  EXPECT_EQ(leafPixels, int64_t(kWidth) * int64_t(kHeight));
}

TEST(TreemapLayout, SizesOfZeroGetNoTile) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  map.layout(tree, 0, kWidth, kHeight);
  std::set<uint32_t> laidOut;
  for (const TreemapTile& t : map.tiles()) laidOut.insert(t.node);
  for (uint32_t node = 0; node < tree.count(); ++node) {
    if (tree.size(node) == 0) {
      EXPECT_FALSE(laidOut.count(node)) << "node " << node;
    }
  }

  // A tree of nothing but empty entries is its root alone.
  TestTree empty;
  const uint32_t root = empty.add(kNoNode, 0);
  empty.add(empty.add(root, 0), 0);
  map.layout(empty, root, kWidth, kHeight);
  ASSERT_EQ(map.tiles().size(), 1u);
  EXPECT_EQ(map.tiles()[0].childCount, 0u);
  EXPECT_EQ(map.tiles()[0].colour, kFolderColour);
  // A rectangle of no area has no tiles.
  map.layout(tree, 0, 0, kHeight);
  EXPECT_TRUE(map.tiles().empty());
  EXPECT_EQ(map.tileAt(1, 1), kNoNode);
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
    map.layout(tree, root, c.side, c.side);
    ASSERT_EQ(map.tiles().size(), size_t(c.files) + 1);
    for (size_t i = 1; i < map.tiles().size(); ++i) {
      const TreemapTile& t = map.tiles()[i];
      EXPECT_NEAR(t.x1 - t.x0, c.tileSide, 1e-3) << c.files << " files, tile " << i;
      EXPECT_NEAR(t.y1 - t.y0, c.tileSide, 1e-3) << c.files << " files, tile " << i;
    }
  }
}

TEST(TreemapLayout, PointsAndEntriesFindTheirTiles) {
  const TestTree tree = mixedTree();
  TreemapLayout map;
  map.layout(tree, 0, kWidth, kHeight);
  const auto& tiles = map.tiles();
  for (float y = 0.5f; y < kHeight; y += 37) {
    for (float x = 0.5f; x < kWidth; x += 41) {
      const uint32_t hit = map.tileAt(x, y);
      ASSERT_NE(hit, kNoNode);
      const TreemapTile& t = tiles[hit];
      EXPECT_EQ(t.childCount, 0u);
      EXPECT_TRUE(x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1);
      EXPECT_EQ(map.tileOf(tree, t.node), hit);
    }
  }
  for (const auto& [x, y] : {std::pair{-1.0f, 5.0f}, {5.0f, -0.01f}, {kWidth, 5.0f}, {5.0f, kHeight}})
    EXPECT_EQ(map.tileAt(x, y), kNoNode) << x << "," << y;

  // An entry too small to be laid out is found as its nearest ancestor.
  TreemapLayout coarse;
  coarse.layout(tree, 0, kWidth, kHeight, {.minFolderArea = 1e9f});
  ASSERT_EQ(coarse.tiles()[0].childCount, 0u);
  EXPECT_EQ(coarse.tileOf(tree, 40), 0u);
  // An entry outside the laid-out subtree has no tile.
  const uint32_t folder = tree.child(0, 0);
  map.layout(tree, folder, kWidth, kHeight);
  EXPECT_EQ(map.tiles()[0].node, folder);
  EXPECT_EQ(map.tileOf(tree, tree.child(0, 1)), kNoNode);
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
  const size_t tiles = map.tiles().size();
  ASSERT_EQ(tiles, tree.count());  // every entry has a size and a tile
  EXPECT_LE(tree.sizeReads, 2 * tree.count());
  // The tiles' vector and one folder's scratch, each grown by doubling:
  // a few times the final tiles' bytes, in a few dozen allocations.
  EXPECT_LE(heap::bytes, 4 * tiles * sizeof(TreemapTile) + 4 * 5002 * 16);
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
  map.layout(single, 0, w, h);
  paintTreemap(map, w, h, pixels.data());
  for (double ratio : litBy(pixels[50 * w + 100], treemapPalette()[3])) EXPECT_NEAR(ratio, 1.0, 0.06);

  // Two files side by side, the second of a type past the palette ("other").
  TestTree two;
  const uint32_t root = two.add(kNoNode, 0);
  two.add(root, 100, 0);
  two.add(root, 100, 500);
  map.layout(two, root, w, h);
  paintTreemap(map, w, h, pixels.data());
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
