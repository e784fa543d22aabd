// The space map ("空间分析") over the real main window on the virtual
// display: its walk of a planted tree, the map and the tree pointing at
// the same entries, and the actions on a selection checked against what
// the disk holds afterwards (a stage restored byte for byte, the refusals,
// a delete for good that the map drops without a new walk).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>

#include "common/fmt_size.h"
#include "desktop/placement.h"
#include "staging/manifest.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/controls/treemap_view.h"
#include "ui/dialogs/space_window.h"
#include "ui/dialogs/modal_loop.h"
#include "win/unique_handle.h"

namespace ravel {
namespace {

// The user's profile folder, as the system has it.
std::wstring profileFolder() {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) out = path;
  ::CoTaskMemFree(path);
  return out;
}

class SpaceWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    recordMessages();
    open();
  }
  void TearDown() override {
    if (map && ::IsWindow(map)) ::SendMessageW(map, WM_CLOSE, 0, 0);
    if (!inProfile.empty()) test::removeTree(inProfile);
    MainWindowTest::TearDown();
  }

  // A folder of this test inside the user's profile, where staging may take files.
  std::wstring profileTree() {
    const std::wstring profile = profileFolder();
    EXPECT_FALSE(profile.empty());
    inProfile = profile + L"\\ravel-space-" + std::to_wstring(::GetCurrentProcessId());
    test::removeTree(inProfile);
    test::makeDirs(inProfile);
    return inProfile;
  }

  // Opens the map on `root` and waits until its walk, lists and picture are in.
  void openMap(const std::wstring& root) {
    map = openSpaceMap(state, window, root);
    ASSERT_TRUE(map);
    ASSERT_TRUE(pumpMap([&] { return spaceMapSettled(map); }));
    treeList = ::GetDlgItem(map, kSpaceTreeListId);
    view = ::GetDlgItem(map, kSpaceMapId);
    ASSERT_TRUE(treeList && view);
  }
  template <typename Condition>
  bool pumpMap(Condition done, int timeoutMs = 30000) {
    return pumpUntil(done, timeoutMs, [this](MSG& msg) { return handleModalKeys(map, msg); });
  }
  const SpaceTree& mapped() { return *spaceMapTree(map); }
  SpaceIndex entryOf(const std::wstring& path, const std::wstring& root) {
    return mapped().find(std::wstring_view(path).substr(root.size() + 1));
  }
  // Selects the entry and runs the action as its menu item would.
  void actOn(const std::wstring& path, UINT action) {
    ASSERT_TRUE(selectSpaceEntry(map, path)) << std::string(path.begin(), path.end());
    ::SendMessageW(map, WM_COMMAND, action, 0);
  }
  // The texts of the tree's name column, as the list shows them.
  std::vector<std::wstring> treeNames() {
    std::vector<std::wstring> names;
    for (int row = 0; row < ListView_GetItemCount(treeList); ++row) names.push_back(itemText(treeList, row, 0));
    return names;
  }
  bool treeShows(const std::wstring& name) {
    const auto names = treeNames();
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return n.find(name) != std::wstring::npos; });
  }

  HWND map = nullptr, treeList = nullptr, view = nullptr;
  std::wstring inProfile;
};

TEST_F(SpaceWindowTest, StageFromTheMapThenRestoreGivesTheSameBytes) {
  const std::wstring root = profileTree();
  const std::string photo(30000, 'p'), scan = "扫描件 " + std::string(5000, 's');
  test::writeFile(root + L"\\照片\\海边.jpg", photo);
  test::writeFile(root + L"\\照片\\旧\\scan.pdf", scan);
  test::writeFile(root + L"\\留下.txt", "stays");
  openMap(root);
  EXPECT_TRUE(treeShows(L"照片"));

  actOn(root + L"\\照片", kSpaceStageId);
  ASSERT_TRUE(pumpMap([&] { return messages.size() >= 2; }));
  // The question names the space, which comes back only with the batch's purge.
  EXPECT_NE(messages[0].text.find(L"2 个文件"), std::wstring::npos) << std::string(messages[0].text.begin(), messages[0].text.end());
  EXPECT_NE(messages[0].text.find(L"空间才会释放"), std::wstring::npos);
  EXPECT_NE(messages[1].text.find(L"已移入暂存区：2 个文件"), std::wstring::npos);
  EXPECT_FALSE(test::pathExists(root + L"\\照片\\海边.jpg"));
  EXPECT_TRUE(test::pathExists(root + L"\\留下.txt"));
  // The tree and the map drop the folder without a new walk.
  ASSERT_TRUE(pumpMap([&] { return spaceMapSettled(map) && !treeShows(L"照片"); }));
  EXPECT_EQ(mapped().totals(kSpaceRoot).fileCount, 1);

  // The batch is one like any other: restored, the files are back as they were.
  std::vector<batchManifest> batches = loadManifests();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].Entries.size(), 2u);
  const RestoreCounts restored = restoreBatch(batches[0]);
  EXPECT_EQ(restored.restored, 2);
  EXPECT_EQ(restored.skipped, 0);
  EXPECT_EQ(test::readFile(root + L"\\照片\\海边.jpg"), photo);
  EXPECT_EQ(test::readFile(root + L"\\照片\\旧\\scan.pdf"), scan);
}

TEST_F(SpaceWindowTest, StagingOutsideTheProfileIsRefusedAndMovesNothing) {
  const std::wstring root = tree.dir(L"elsewhere");
  test::writeFile(root + L"\\big.iso", std::string(20000, 'i'));
  openMap(root);
  actOn(root + L"\\big.iso", kSpaceStageId);
  pumpMap([] { return false; }, 300);
  ASSERT_EQ(messages.size(), 1u);  // the refusal only: no question, no report
  EXPECT_EQ(messages[0].style & MB_ICONWARNING, UINT(MB_ICONWARNING));
  EXPECT_NE(messages[0].text.find(L"big.iso"), std::wstring::npos);
  EXPECT_TRUE(test::pathExists(root + L"\\big.iso"));
  EXPECT_TRUE(loadManifests().empty());
  EXPECT_FALSE(mapped().has(entryOf(root + L"\\big.iso", root), spaceFlag::removed));
}

TEST_F(SpaceWindowTest, DeleteForGoodAsksWithCountAndSizeThenTheMapDropsIt) {
  const std::wstring root = tree.dir(L"del");
  test::writeFile(root + L"\\旧安装包\\a.msi", std::string(4096, 'a'));
  test::writeFile(root + L"\\旧安装包\\b.msi", std::string(8192, 'b'));
  test::writeFile(root + L"\\旧安装包\\c.msi", std::string(1024, 'c'));
  test::writeFile(root + L"\\keep.txt", "keep");
  openMap(root);
  const SpaceIndex installers = entryOf(root + L"\\旧安装包", root);

  // Answered "No": nothing happens.
  answer = IDNO;
  actOn(root + L"\\旧安装包", kSpaceDeleteId);
  pumpMap([] { return false; }, 300);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(L"3 个文件"), std::wstring::npos);
  EXPECT_NE(messages[0].text.find(fmtSize(4096 + 8192 + 1024)), std::wstring::npos);
  EXPECT_TRUE(test::pathExists(root + L"\\旧安装包\\a.msi"));

  answer = IDYES;
  messages.clear();
  actOn(root + L"\\旧安装包", kSpaceDeleteId);
  ASSERT_TRUE(pumpMap([&] { return messages.size() >= 2; }));
  EXPECT_NE(messages[1].text.find(L"已彻底删除：3 个文件"), std::wstring::npos);
  EXPECT_FALSE(test::pathExists(root + L"\\旧安装包"));
  ASSERT_TRUE(pumpMap([&] { return spaceMapSettled(map) && !treeShows(L"旧安装包"); }));
  EXPECT_TRUE(mapped().has(installers, spaceFlag::removed));
  EXPECT_EQ(mapped().size(kSpaceRoot), 4);
  // The map's new picture has no tile for it.
  const auto image = treemapImage(view);
  ASSERT_TRUE(image);
  image->layout.forEachRect([&](const TreemapRect& t) { EXPECT_NE(t.node, installers); });
}

TEST_F(SpaceWindowTest, DeleteInTheWindowsFolderIsRefused) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(::GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::wstring root = std::wstring(windows) + L"\\ravel-space-" + std::to_wstring(::GetCurrentProcessId());
  test::writeFile(root + L"\\system.dat", "system");
  openMap(root);
  actOn(root + L"\\system.dat", kSpaceDeleteId);
  pumpMap([] { return false; }, 300);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].style & MB_ICONWARNING, UINT(MB_ICONWARNING));
  EXPECT_TRUE(test::pathExists(root + L"\\system.dat"));
  ::SendMessageW(map, WM_CLOSE, 0, 0);
  test::removeTree(root);
}

TEST_F(SpaceWindowTest, TheMapAndTheTreePointAtTheSameEntries) {
  const std::wstring root = tree.dir(L"map");
  test::writeFile(root + L"\\视频\\片段.mp4", std::string(60000, 'v'));
  test::writeFile(root + L"\\视频\\预告.mp4", std::string(20000, 'v'));
  test::writeFile(root + L"\\notes.txt", std::string(30000, 'n'));
  openMap(root);
  const SpaceIndex clip = entryOf(root + L"\\视频\\片段.mp4", root);
  const SpaceIndex videos = entryOf(root + L"\\视频", root);

  // A click on a file's tile selects it in the tree.
  auto image = treemapImage(view);
  ASSERT_TRUE(image);
  std::optional<TreemapRect> tile;
  image->layout.forEachRect([&](const TreemapRect& t) {
    if (t.node == clip) tile = t;
  });
  ASSERT_TRUE(tile);
  const LPARAM middle = MAKELPARAM(int((tile->x0 + tile->x1) / 2), int((tile->y0 + tile->y1) / 2));
  ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  ::SendMessageW(view, WM_LBUTTONUP, 0, middle);
  const int selected = ListView_GetNextItem(treeList, -1, LVNI_SELECTED);
  ASSERT_GE(selected, 0);
  EXPECT_NE(itemText(treeList, selected, 0).find(L"片段.mp4"), std::wstring::npos);

  // A double click zooms into its folder; Backspace goes back up.
  ::SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, middle);
  ASSERT_TRUE(pumpMap([&] { return treemapImage(view) && treemapImage(view)->layout.root() == videos; }));
  ::SendMessageW(view, WM_KEYDOWN, VK_BACK, 0);
  ASSERT_TRUE(pumpMap([&] { return treemapImage(view) && treemapImage(view)->layout.root() == kSpaceRoot; }));

  // Every file's tile has an area in proportion to its size.
  image = treemapImage(view);
  const double perByte = double(image->width) * image->height / double(mapped().size(kSpaceRoot));
  size_t tiles = 0;
  image->layout.forEachRect([&](const TreemapRect& t) {
    const double area = double(t.x1 - t.x0) * (t.y1 - t.y0);
    EXPECT_NEAR(area, double(mapped().size(t.node)) * perByte, 1.0 + 1e-4 * area);
    ++tiles;
  });
  EXPECT_EQ(tiles, image->layout.tileCount());
}

// At 200 % the window as designed, and even its least size, are larger
// than the display: it opens inside the work area, and can be sized down
// to no more than it.
TEST_F(SpaceWindowTest, AtAHighDpiTheWindowFitsTheDisplay) {
  const std::wstring root = tree.dir(L"dpi");
  test::writeFile(root + L"\\a.bin", std::string(1000, 'a'));
  test::ScopedEnv dpi(L"RAVEL_DPI", L"192");
  openMap(root);
  const winBounds area = monitorWorkArea(map);
  RECT r{};
  ::GetWindowRect(map, &r);
  EXPECT_GE(r.left, area.X);
  EXPECT_GE(r.top, area.Y);
  EXPECT_LE(r.right, area.X + area.W);
  EXPECT_LE(r.bottom, area.Y + area.H);
  MINMAXINFO limits{};
  ::SendMessageW(map, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_GT(limits.ptMinTrackSize.x, 0);
  EXPECT_LE(limits.ptMinTrackSize.x, area.W);
  EXPECT_LE(limits.ptMinTrackSize.y, area.H);
}

}  // namespace
}  // namespace ravel
