#include <gtest/gtest.h>

#include <thread>

#include "engine/space_lists.h"
#include "engine/space_tree.h"

namespace ravel {
namespace {

constexpr FileTime kDay = kTicksPerDay;

NewSpaceEntry file(std::wstring_view name, int64_t size, FileTime time = 0, uint8_t flags = 0) {
  return {name, SpaceKind::file, size, time, flags};
}
NewSpaceEntry folder(std::wstring_view name) { return {name, SpaceKind::folder, 0, 0, 0}; }
NewSpaceEntry link(std::wstring_view name) { return {name, SpaceKind::link, 999, 0, 0}; }

// D:\data
//   a\        x.MP4 (100, old)  y.txt (10)  link  cloud.doc (500, cloud only)
//     deep\   z.mp4 (100)  README (7)
//   b\        big.iso (300)
//   top.txt (1)
struct Fixture {
  SpaceTree tree{L"D:\\data"};
  SpaceIndex a, b, deep, x, y, z, readme, big, top, cloud, lnk;
  FileTime now = 1000 * kDay;

  Fixture() {
    const NewSpaceEntry rootKids[] = {folder(L"a"), folder(L"b"), file(L"top.txt", 1, now)};
    a = tree.addChildren(kSpaceRoot, rootKids);
    b = a + 1;
    top = a + 2;
    const NewSpaceEntry aKids[] = {file(L"cloud.doc", 500, now, spaceFlag::cloudOnly), folder(L"deep"), link(L"link"),
                                   file(L"x.MP4", 100, now - 400 * kDay), file(L"y.txt", 10, now)};
    cloud = tree.addChildren(a, aKids);
    deep = cloud + 1;
    lnk = cloud + 2;
    x = cloud + 3;
    y = cloud + 4;
    const NewSpaceEntry deepKids[] = {file(L"README", 7, now - 40 * kDay), file(L"z.mp4", 100, now)};
    readme = tree.addChildren(deep, deepKids);
    z = readme + 1;
    const NewSpaceEntry bKids[] = {file(L"big.iso", 300, now)};
    big = tree.addChildren(b, bKids);
  }
};

TEST(SpaceTree, FoldersSumTheirSubtreeAndCountWhatTheyHold) {
  Fixture f;
  const SpaceTotals root = f.tree.totals(kSpaceRoot);
  EXPECT_EQ(root.size, 1 + 100 + 10 + 7 + 100 + 300);
  EXPECT_EQ(root.fileCount, 6);
  EXPECT_EQ(root.folderCount, 3);
  EXPECT_EQ(root.linkCount, 1);
  EXPECT_EQ(root.cloudFileCount, 1);
  EXPECT_EQ(root.cloudSize, 500);
  const SpaceTotals a = f.tree.totals(f.a);
  EXPECT_EQ(a.size, 217);
  EXPECT_EQ(a.fileCount, 4);
  EXPECT_EQ(a.folderCount, 1);
  EXPECT_EQ(f.tree.size(f.lnk), 0);  // a link never has a size
  EXPECT_EQ(f.tree.fileCount(f.cloud), 0);
  EXPECT_EQ(f.tree.size(f.cloud), 500);  // its own logical size, kept apart
}

TEST(SpaceTree, PathsNamesAndLookups) {
  Fixture f;
  EXPECT_EQ(f.tree.path(kSpaceRoot), L"D:\\data");
  EXPECT_EQ(f.tree.path(f.z), L"D:\\data\\a\\deep\\z.mp4");
  EXPECT_EQ(f.tree.find(L"A\\DEEP\\readme"), f.readme);
  EXPECT_EQ(f.tree.find(L"a\\nothing"), kNoSpaceEntry);
  EXPECT_EQ(f.tree.parent(f.deep), f.a);
  SpaceTree drive(L"C:\\");
  const NewSpaceEntry kids[] = {file(L"中文名.txt", 3)};
  const SpaceIndex i = drive.addChildren(kSpaceRoot, kids);
  EXPECT_EQ(drive.path(i), L"C:\\中文名.txt");
  EXPECT_EQ(drive.name(i), L"中文名.txt");
  EXPECT_EQ(drive.nameUtf8(i), "中文名.txt");
}

TEST(SpaceTree, ChildrenBySizeLargestFirstThenByName) {
  Fixture f;
  const std::vector<SpaceIndex> kids = f.tree.childrenBySize(f.a);
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_EQ(kids[0], f.cloud);  // its own size, 500, though it is not local space
  EXPECT_EQ(kids[1], f.deep);   // 107
  EXPECT_EQ(kids[2], f.x);      // 100
  EXPECT_EQ(kids[3], f.y);
  EXPECT_EQ(kids[4], f.lnk);
}

TEST(SpaceTree, DropTakesAnEntryAndItsSubtreeOutOfEveryTotalAndList) {
  Fixture f;
  EXPECT_TRUE(f.tree.drop(f.deep));
  EXPECT_FALSE(f.tree.drop(f.deep));  // once
  EXPECT_FALSE(f.tree.drop(kSpaceRoot));
  EXPECT_TRUE(f.tree.has(f.z, spaceFlag::removed));
  EXPECT_EQ(f.tree.size(f.a), 110);
  EXPECT_EQ(f.tree.totals(kSpaceRoot).fileCount, 4);
  EXPECT_EQ(f.tree.totals(kSpaceRoot).folderCount, 2);
  EXPECT_TRUE(f.tree.drop(f.lnk));
  EXPECT_TRUE(f.tree.drop(f.cloud));
  const SpaceTotals root = f.tree.totals(kSpaceRoot);
  EXPECT_EQ(root.linkCount, 0);
  EXPECT_EQ(root.cloudFileCount, 0);
  EXPECT_EQ(root.cloudSize, 0);
  for (SpaceIndex i : largestFiles(f.tree, 10)) EXPECT_NE(i, f.z);
  for (SpaceIndex i : largestFolders(f.tree, 10)) EXPECT_NE(i, f.deep);
  EXPECT_EQ(f.tree.childrenBySize(f.a).size(), 2u);
}

TEST(SpaceLists, RankBySizeThenPathAndCutAtTop) {
  Fixture f;
  EXPECT_EQ(largestFolders(f.tree, 10), (std::vector<SpaceIndex>{f.b, f.a, f.deep}));
  EXPECT_EQ(largestFolders(f.tree, 1), (std::vector<SpaceIndex>{f.b}));
  // x.MP4 and z.mp4 tie at 100: by path, "D:\data\a\deep\z.mp4" first.
  EXPECT_EQ(largestFiles(f.tree, 4), (std::vector<SpaceIndex>{f.big, f.z, f.x, f.y}));
  EXPECT_TRUE(largestFiles(f.tree, 0).empty());
}

TEST(SpaceLists, FileFiltersByAgeAndType) {
  Fixture f;
  SpaceFileFilter old;
  old.modifiedBefore = f.now - 30 * kDay;
  EXPECT_EQ(largestFiles(f.tree, 10, old), (std::vector<SpaceIndex>{f.x, f.readme}));
  old.modifiedBefore = f.now - 365 * kDay;
  EXPECT_EQ(largestFiles(f.tree, 10, old), (std::vector<SpaceIndex>{f.x}));
  SpaceFileFilter mp4;
  mp4.byType = true;
  mp4.type = L".mp4";
  EXPECT_EQ(largestFiles(f.tree, 10, mp4), (std::vector<SpaceIndex>{f.z, f.x}));
  SpaceFileFilter none;
  none.byType = true;
  EXPECT_EQ(largestFiles(f.tree, 10, none), (std::vector<SpaceIndex>{f.readme}));
}

TEST(SpaceLists, TypesAreLowerCaseExtensionsOfLocalFiles) {
  Fixture f;
  const std::vector<SpaceType> types = spaceTypes(f.tree);
  ASSERT_EQ(types.size(), 4u);  // no ".doc": the cloud-only file takes no space
  EXPECT_EQ(types[0].type, L".iso");
  EXPECT_EQ(types[1].type, L".mp4");
  EXPECT_EQ(types[1].size, 200);
  EXPECT_EQ(types[1].fileCount, 2);
  EXPECT_EQ(types[2].type, L".txt");
  EXPECT_EQ(types[2].size, 11);
  EXPECT_EQ(types[3].type, L"");
  struct Case {
    const wchar_t* name;
    const wchar_t* type;
  } const kCases[] = {{L"a.tar.GZ", L".gz"}, {L"README", L""}, {L".gitignore", L".gitignore"},
                      {L"trailing.", L""},   {L"视频.MKV", L".mkv"}, {L"x.Ä", L".ä"}};
  for (const Case& c : kCases) EXPECT_EQ(spaceTypeOf(c.name), c.type) << c.name;
}

// A reader on another thread sees each folder's listing whole or not at
// all, and totals that only grow, while the writer appends.
TEST(SpaceTree, ReadersSeeWholeListingsWhileItGrows) {
  SpaceTree tree(L"D:\\grow");
  constexpr int kFolders = 2000;
  std::atomic<bool> writing{true};
  std::thread reader([&] {
    int64_t lastSize = 0;
    while (writing.load()) {
      const SpaceChildren kids = tree.children(kSpaceRoot);
      for (SpaceIndex i = kids.first; i < kids.end(); ++i) {
        const SpaceChildren sub = tree.children(i);
        ASSERT_TRUE(sub.count == 0 || sub.count == 3);
        for (SpaceIndex j = sub.first; j < sub.end(); ++j) ASSERT_EQ(tree.size(j), 5);
      }
      const int64_t size = tree.size(kSpaceRoot);
      ASSERT_GE(size, lastSize);
      lastSize = size;
    }
  });
  std::vector<std::wstring> names;
  std::vector<NewSpaceEntry> top;
  for (int i = 0; i < kFolders; ++i) names.push_back(L"f" + std::to_wstring(i));
  for (const std::wstring& n : names) top.push_back(folder(n));
  const SpaceIndex first = tree.addChildren(kSpaceRoot, top);
  const NewSpaceEntry three[] = {file(L"1", 5), file(L"2", 5), file(L"3", 5)};
  for (int i = 0; i < kFolders; ++i) tree.addChildren(first + i, three);
  writing = false;
  reader.join();
  EXPECT_EQ(tree.size(kSpaceRoot), 5 * 3 * kFolders);
  EXPECT_EQ(tree.totals(kSpaceRoot).fileCount, 3 * kFolders);
}

}  // namespace
}  // namespace ravel
