#include <gtest/gtest.h>

#include "data/data_folder.h"
#include "engine/space_actions.h"
#include "fs/known_folders.h"
#include "fs/recycle_move.h"
#include "staging/stage_paths.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

// A profile of its own (USERPROFILE) with the data folder inside it
// (LOCALAPPDATA), as on a real machine.
class SpaceProfile : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv home{L"USERPROFILE", t.path(L"Home")};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"Home\\AppData\\Local")};
  void SetUp() override { test::makeDirs(t.path(L"Home\\AppData\\Local\\Ravelmoss")); }
};

TEST_F(SpaceProfile, DeleteRefusesSystemPlacesRootsOtherProfilesAndTheDataFolder) {
  const std::wstring windows = systemFolders().front();
  const std::wstring profiles = knownUserFolder(UserFolder::profiles);
  const std::wstring own = knownUserFolder(UserFolder::profile);
  test::makeDirs(profiles + L"\\someone-else\\Documents");
  const std::wstring mine = own + L"\\ravel-delete-refusal-" + std::to_wstring(::GetCurrentProcessId());
  test::writeFile(mine + L"\\a.txt", "a");
  struct Case {
    std::wstring path;
    const wchar_t* why;  // a word of the refusal; empty when it is allowed
  } const kCases[] = {
      {L"C:\\", L"根目录"},
      {windows, L"系统文件夹"},
      {windows + L"\\system32", L"系统文件夹"},
      {L"C:\\Program Files", L"系统文件夹"},
      {L"C:\\ProgramData", L"系统文件夹"},
      {dataDir(), L"数据文件夹"},
      {t.path(L"Home\\AppData"), L"数据文件夹"},  // holds it
      {profiles + L"\\someone-else\\Documents", L"其他用户"},
      {profiles, L"所有用户"},
      {own, L"用户文件夹本身"},
      {t.path(L"missing"), L"不存在"},
      {mine, L""},
      {mine + L"\\a.txt", L""},
      {t.path(L"Home"), L"数据文件夹"},
      {t.file(L"Elsewhere\\x.bin"), L""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::wstring why = deleteRefusal(c.path);
    if (!*c.why) {
      EXPECT_EQ(why, L"");
      continue;
    }
    EXPECT_NE(why.find(c.why), std::wstring::npos) << why;
    EXPECT_NE(why.find(c.path), std::wstring::npos) << why;  // it names the path
  }
  test::removeTree(mine);
  test::removeTree(profiles + L"\\someone-else");
}

TEST_F(SpaceProfile, StageTakesOnlyWhatLiesInsideTheProfileAndOutsideTheDataFolder) {
  t.file(L"Home\\Videos\\a.mp4");
  t.file(L"Elsewhere\\b.bin");
  EXPECT_EQ(stageRefusal(t.path(L"Home\\Videos")), L"");
  EXPECT_EQ(stageRefusal(t.path(L"Home\\Videos\\a.mp4")), L"");
  EXPECT_NE(stageRefusal(t.path(L"Home")).find(L"只能暂存"), std::wstring::npos);
  EXPECT_NE(stageRefusal(t.path(L"Elsewhere\\b.bin")).find(L"只能暂存"), std::wstring::npos);
  EXPECT_NE(stageRefusal(dataDir()).find(L"数据文件夹"), std::wstring::npos);
  EXPECT_NE(stageRefusal(t.path(L"Home\\AppData")).find(L"数据文件夹"), std::wstring::npos);
}

// One path outside the bound refuses the whole request: nothing moves.
TEST_F(SpaceProfile, AStageWithOnePathOutsideMovesNothing) {
  const std::wstring inside = t.file(L"Home\\Videos\\a.mp4", "movie");
  const std::wstring outside = t.file(L"Elsewhere\\b.bin", "bin");
  const StagePathsResult result = stagePaths({inside, outside});
  EXPECT_NE(result.refused.find(outside), std::wstring::npos);
  EXPECT_FALSE(result.batch);
  EXPECT_EQ(test::readFile(inside), "movie");
  EXPECT_EQ(test::readFile(outside), "bin");
}

TEST_F(SpaceProfile, StagedFilesAndFoldersComeBackByteForByte) {
  const std::string big(200'000, 'b');
  const std::wstring folder = t.path(L"Home\\Downloads\\安装包");
  t.file(L"Home\\Downloads\\安装包\\setup.exe", big, test::hoursAgo(1));  // recent: taken all the same
  t.file(L"Home\\Downloads\\安装包\\sub\\readme.txt", "read me");
  const std::wstring single = t.file(L"Home\\Videos\\clip.mp4", "clip");
  const StagePathsResult result = stagePaths({folder, single});
  ASSERT_TRUE(result.refused.empty()) << result.refused;
  ASSERT_TRUE(result.batch);
  EXPECT_EQ(result.moved.files, 3);
  EXPECT_EQ(result.moved.bytes, static_cast<int64_t>(big.size() + 7 + 4));
  EXPECT_EQ(result.moved.failed, 0);
  EXPECT_EQ(result.moved.gone, (std::vector<std::wstring>{folder, single}));
  EXPECT_FALSE(test::pathExists(folder));

  batchManifest batch = *result.batch;
  const RestoreCounts counts = restoreBatch(batch);
  EXPECT_EQ(counts.restored, 3);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_EQ(test::readFile(folder + L"\\setup.exe"), big);
  EXPECT_EQ(test::readFile(folder + L"\\sub\\readme.txt"), "read me");
  EXPECT_EQ(test::readFile(single), "clip");
}

// Deleting a folder takes its files and folders, empty ones too, and a
// link inside goes as a link: what it leads to stays. (Wine cannot remove
// its links, which are counted as failures and stay.)
TEST_F(SpaceProfile, DeleteForGoodTakesTheFolderWholeAndNeverFollowsALink) {
  const std::wstring base = test::linkFixtures() + L"\\space-delete";
  test::makeDirs(base + L"\\loc\\empty\\deeper");
  const SpaceActionResult result = deleteForGood({base + L"\\loc"});
  EXPECT_EQ(result.files, 2);
  EXPECT_EQ(result.bytes, 4 + 9);
  EXPECT_FALSE(test::pathExists(base + L"\\loc\\junk.tmp"));
  EXPECT_FALSE(test::pathExists(base + L"\\loc\\sub"));
  EXPECT_FALSE(test::pathExists(base + L"\\loc\\empty"));
  EXPECT_EQ(test::readFile(base + L"\\target\\precious.txt"), "keep me");
  EXPECT_EQ(test::readFile(base + L"\\target\\deep\\precious2.txt"), "keep me too");
}

TEST_F(SpaceProfile, DeleteForGoodLeavesRefusedPathsAlone) {
  const SpaceActionResult result = deleteForGood({dataDir()});
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.files, 0);
  EXPECT_TRUE(test::pathExists(dataDir()));
}

// The shell's recycle operation: the file leaves its place (into the bin)
// or, where the shell cannot do it, stays with a reason.
TEST_F(SpaceProfile, RecycleMovesTheFileOrSaysWhyItStayed) {
  const std::wstring file = t.file(L"Home\\old.bin", "old");
  const RecycleResult result = moveToRecycleBin({file}, nullptr);
  if (result.gone.empty()) {
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].path, file);
    EXPECT_EQ(test::readFile(file), "old");
  } else {
    EXPECT_EQ(result.gone, std::vector<std::wstring>{file});
    EXPECT_TRUE(result.errors.empty());
    EXPECT_FALSE(test::pathExists(file));
  }
}

}  // namespace
}  // namespace ravel
