#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/space_hidden.h"
#include "engine/space_walk.h"
#include "engine/walk_faults.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

bool endsWith(std::wstring_view text, std::wstring_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Every entry as "path|kind|size|flags" in tree order, for comparing walks.
std::vector<std::wstring> dump(const SpaceTree& tree) {
  std::vector<std::wstring> out;
  for (SpaceIndex i = 0; i < tree.entryCount(); ++i)
    out.push_back(tree.path(i) + L"|" + std::to_wstring(static_cast<int>(tree.kind(i))) + L"|" +
                  std::to_wstring(tree.size(i)) + L"|" + std::to_wstring(tree.flags(i)));
  return out;
}

// The planted link case "space" (loc\junk.tmp 4 bytes, loc\sub\junk2.tmp 9,
// loc\filelink.txt 7 as Wine lists a file link, loc\link a folder link to
// files that must not count), with these added: a non-ASCII folder and
// name, a cloud-only file (its attribute added through the walk's seam, as
// Wine keeps none), a path beyond 260 characters, and a folder that cannot
// be listed (through the seam).
class SpaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeFile(loc + L"\\视频\\电影 2024.mp4", std::string(1000, 'v'));
    test::writeFile(loc + L"\\云\\online.docx", std::string(5000, 'c'));
    std::wstring rel;
    for (int i = 0; i < 6; ++i) rel += L"long-folder-name-" + std::to_wstring(i) + L"-abcdefghijklmnopqrstuvwxyz\\";
    longFile = loc + L"\\" + rel + L"long.bin";
    test::writeFile(longFile, std::string(300, 'l'));
    test::writeFile(loc + L"\\locked\\secret.txt", std::string(50, 's'));
    faults.listingFails = [](std::wstring_view folder) { return endsWith(folder, L"\\locked"); };
    faults.extraAttributes = [](std::wstring_view entry) -> unsigned long {
      return endsWith(entry, L"online.docx") ? 0x00400000 : 0;  // RECALL_ON_DATA_ACCESS
    };
    setWalkFaults(&faults);
  }
  void TearDown() override { setWalkFaults(nullptr); }

  const std::wstring loc = test::linkFixtures() + L"\\space\\loc";
  std::wstring longFile;
  WalkFaults faults;
};

TEST_F(SpaceFixture, TheTreeHoldsExactlyWhatTheFixtureHolds) {
  std::shared_ptr<SpaceTree> tree = newSpaceTree(spaceRootPath(loc));
  EXPECT_EQ(walkSpace(*tree), SpaceWalkState::done);
  const SpaceTotals t = tree->totals(kSpaceRoot);
  EXPECT_EQ(t.size, 4 + 9 + 7 + 1000 + 300);
  EXPECT_EQ(t.fileCount, 5);
  EXPECT_EQ(t.folderCount, 4 + 6);  // sub, 视频, 云, locked and the long chain
  EXPECT_EQ(t.linkCount, 1);
  EXPECT_EQ(t.unreadableCount, 1);
  EXPECT_EQ(t.cloudFileCount, 1);
  EXPECT_EQ(t.cloudSize, 5000);

  const SpaceIndex link = tree->find(L"link");
  ASSERT_NE(link, kNoSpaceEntry);
  EXPECT_EQ(tree->kind(link), SpaceKind::link);
  EXPECT_EQ(tree->children(link).count, 0u);
  const SpaceIndex movie = tree->find(L"视频\\电影 2024.mp4");
  ASSERT_NE(movie, kNoSpaceEntry);
  EXPECT_EQ(tree->path(movie), loc + L"\\视频\\电影 2024.mp4");
  EXPECT_EQ(tree->size(movie), 1000);
  EXPECT_TRUE(tree->has(tree->find(L"云\\online.docx"), spaceFlag::cloudOnly));

  bool sawLong = false;
  for (SpaceIndex i = 0; i < tree->entryCount(); ++i) sawLong |= tree->path(i) == longFile;
  EXPECT_TRUE(sawLong);
  EXPECT_GT(longFile.size(), 260u);

  const std::vector<UnreadableFolder> unreadable = tree->unreadableFolders();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(tree->path(unreadable[0].entry), loc + L"\\locked");
  EXPECT_EQ(unreadable[0].code, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(unreadable[0].reason.empty());
  for (SpaceIndex i = 0; i < tree->entryCount(); ++i) {
    EXPECT_TRUE(!tree->isFolder(i) || tree->isComplete(i)) << tree->path(i);
  }
}

TEST_F(SpaceFixture, ManyThreadsBuildTheSameTreeAsOne) {
  std::shared_ptr<SpaceTree> one = newSpaceTree(spaceRootPath(loc));
  std::shared_ptr<SpaceTree> four = newSpaceTree(spaceRootPath(loc));
  WalkControl single;
  single.threads = 1;
  WalkControl pool;
  pool.threads = 4;
  walkSpace(*one, single);
  walkSpace(*four, pool);
  EXPECT_EQ(dump(*one), dump(*four));
}

// The walk pauses inside one folder's listing (the seam blocks there) while
// this thread reads the tree: what was listed is there, whole, and the
// walk is still running; then it runs to the end, or stops on a cancel.
TEST_F(SpaceFixture, TheTreeCanBeReadWhileTheWalkRunsAndACancelStopsIt) {
  for (bool cancelAtPause : {false, true}) {
    SCOPED_TRACE(cancelAtPause);
    std::promise<void> paused;
    std::promise<void> resume;
    std::shared_future<void> resumed = resume.get_future().share();
    std::atomic<bool> cancel{false};
    faults.listingFails = [&](std::wstring_view folder) {
      if (endsWith(folder, L"\\视频")) {
        paused.set_value();
        resumed.wait();
      }
      return endsWith(folder, L"\\locked");
    };
    std::shared_ptr<SpaceTree> tree = newSpaceTree(spaceRootPath(loc));
    WalkControl control;
    control.threads = 1;
    control.cancel = &cancel;
    std::thread walker([&] { walkSpace(*tree, control); });
    paused.get_future().wait();
    EXPECT_EQ(tree->state(), SpaceWalkState::walking);
    const SpaceChildren top = tree->children(kSpaceRoot);
    EXPECT_EQ(top.count, 8u);  // the root's listing, whole
    EXPECT_EQ(tree->path(tree->currentFolder()), loc + L"\\视频");
    EXPECT_LT(tree->fileCount(kSpaceRoot), 5);
    EXPECT_FALSE(tree->isComplete(kSpaceRoot));
    if (cancelAtPause) cancel = true;
    resume.set_value();
    walker.join();
    EXPECT_EQ(tree->state(), cancelAtPause ? SpaceWalkState::cancelled : SpaceWalkState::done);
    EXPECT_EQ(tree->fileCount(kSpaceRoot) < 5, cancelAtPause);
    EXPECT_EQ(tree->currentFolder(), kNoSpaceEntry);
  }
}

TEST(SpaceRoot, DrivesFoldersAndWhatCannotBeMapped) {
  test::TempTree t;
  const std::wstring file = t.file(L"f.txt");
  EXPECT_EQ(spaceRootPath(L"c:"), L"C:\\");
  EXPECT_EQ(spaceRootPath(L"C:/"), L"C:\\");
  EXPECT_EQ(spaceRootPath(t.root() + L"\\.\\"), t.root());
  EXPECT_TRUE(spaceRootProblem(t.root()).empty());
  EXPECT_NE(spaceRootProblem(t.path(L"missing")).find(L"不存在"), std::wstring::npos);
  EXPECT_NE(spaceRootProblem(file).find(L"不是文件夹"), std::wstring::npos);
  EXPECT_NE(spaceRootProblem(file).find(file), std::wstring::npos);
}

TEST(SpaceRoot, EntriesGoneFindsWhatLeftTheDisk) {
  test::TempTree t;
  t.file(L"keep\\a.txt");
  t.file(L"keep\\b.txt");
  t.file(L"gone\\c.txt");
  std::shared_ptr<SpaceTree> tree = newSpaceTree(t.root());
  walkSpace(*tree);
  test::removeTree(t.path(L"gone"));
  ::DeleteFileW(t.path(L"keep\\b.txt").c_str());
  const std::vector<SpaceIndex> gone = entriesGone(*tree, {tree->find(L"keep"), tree->find(L"gone")});
  ASSERT_EQ(gone.size(), 2u);
  EXPECT_EQ(gone[0], tree->find(L"keep\\b.txt"));
  EXPECT_EQ(gone[1], tree->find(L"gone"));
}

// The system drive's hidden consumers, from a tree of a folder standing in
// for the drive's root: the planted files and folders are found where the
// root's listing and the system's Windows folder (relative to the root)
// say.
TEST(SpaceHidden, PlantedHibernationAndPageFilesAndTheSystemFolders) {
  test::TempTree t;
  t.file(L"hiberfil.sys", std::string(2048, 'h'));
  t.file(L"pagefile.sys", std::string(1024, 'p'));
  t.file(L"windows\\WinSxS\\amd64_x\\x.dll", std::string(100, 'x'));
  t.file(L"windows\\Installer\\a.msi", std::string(50, 'm'));
  t.file(L"locked\\x", "x");
  WalkFaults faults;
  faults.listingFails = [](std::wstring_view folder) { return endsWith(folder, L"\\locked"); };
  setWalkFaults(&faults);
  std::shared_ptr<SpaceTree> tree = newSpaceTree(t.root());
  walkSpace(*tree);
  setWalkFaults(nullptr);
  const int64_t counted = tree->size(kSpaceRoot);
  ASSERT_EQ(counted, 2048 + 1024 + 100 + 50);

  const std::vector<HiddenConsumer> hidden =
      hiddenConsumers(*tree, DriveSpace{1'000'000, 10'000'000}, ShadowStorage{700'000, L""});
  std::vector<std::string> kinds;
  for (const HiddenConsumer& h : hidden) kinds.push_back(h.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"hibernation", "pagefile", "shadowCopies", "componentStore",
                                             "installerCache", "unseen"}));
  for (const HiddenConsumer& h : hidden) {
    SCOPED_TRACE(h.kind);
    EXPECT_FALSE(h.title.empty());
    EXPECT_FALSE(h.what.empty());
    EXPECT_FALSE(h.reclaim.empty());
    EXPECT_TRUE(h.measured);
  }
  EXPECT_EQ(hidden[0].path, t.path(L"hiberfil.sys"));
  EXPECT_EQ(hidden[0].size, 2048);
  EXPECT_NE(hidden[0].reclaim.find(L"powercfg /h off"), std::wstring::npos);
  EXPECT_EQ(hidden[1].size, 1024);
  EXPECT_EQ(hidden[2].size, 700'000);
  EXPECT_EQ(hidden[3].path, t.path(L"windows\\WinSxS"));
  EXPECT_EQ(hidden[3].size, 100);
  EXPECT_TRUE(hidden[3].overCounted);
  EXPECT_EQ(hidden[4].size, 50);
  EXPECT_FALSE(hidden[4].overCounted);
  EXPECT_EQ(hidden[5].size, 9'000'000 - counted - 700'000);
  ASSERT_EQ(hidden[5].unreadable.size(), 1u);
  EXPECT_EQ(tree->path(hidden[5].unreadable[0].entry), t.path(L"locked"));

  // Without the drive's figures or the shadow storage, each says why.
  const std::vector<HiddenConsumer> unknown =
      hiddenConsumers(*tree, std::nullopt, ShadowStorage{std::nullopt, L"需要以管理员身份运行"});
  EXPECT_FALSE(unknown[2].measured);
  EXPECT_EQ(unknown[2].note, L"需要以管理员身份运行");
  EXPECT_FALSE(unknown.back().measured);
  EXPECT_FALSE(unknown.back().note.empty());
}

TEST(SpaceHidden, ShadowStorageSaysWhyWhenItCannotBeAsked) {
  const ShadowStorage shadow = measureShadowStorage(L"C:");
  if (shadow.used) GTEST_SKIP() << "the shadow-copy service answered";  // on Windows, elevated
  EXPECT_FALSE(shadow.problem.empty());
}

TEST(SpaceHidden, TheSystemDriveRootIsTheOneWindowsIsOn) {
  const std::wstring root = systemDriveRoot();
  EXPECT_EQ(root.size(), 3u);
  EXPECT_TRUE(isSystemDriveRoot(root));
  EXPECT_TRUE(isSystemDriveRoot(root.substr(0, 2)));
  EXPECT_FALSE(isSystemDriveRoot(root + L"Windows"));
  EXPECT_FALSE(isSystemDriveRoot(root[0] == L'Z' ? L"Y:\\" : L"Z:\\"));
}

}  // namespace
}  // namespace ravel
