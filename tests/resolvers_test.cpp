#include <gtest/gtest.h>

#include <windows.h>

#include "engine/resolvers.h"
#include "fs/known_folders.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

std::vector<std::wstring> unitPaths(const std::vector<scanUnit>& units) {
  std::vector<std::wstring> paths;
  for (const scanUnit& u : units) {
    EXPECT_EQ(u.kind, unitTree);
    EXPECT_FALSE(u.exempt);
    paths.push_back(u.path);
  }
  return paths;
}

TEST(BrowserCacheUnits, TakesProfileFoldersByExactName) {
  test::TempTree t;
  for (const wchar_t* taken : {L"Default", L"Profile 1", L"Profile 12", L"Profile x", L"Guest Profile", L"System Profile"})
    t.dir(taken);
  for (const wchar_t* ignored : {L"profile 1", L"Profile", L"default", L"Crashpad"}) t.dir(ignored);
  t.file(L"Local State");
  test::writeFile(t.path(L"Profile 9"), "a file, not a folder");

  auto paths = unitPaths(browserCacheUnits(t.root()));
  std::vector<std::wstring> expected;
  for (const wchar_t* p : {L"Default", L"Guest Profile", L"Profile 1", L"Profile 12", L"Profile x", L"System Profile"}) {
    expected.push_back(t.path(p) + L"\\Cache");
    expected.push_back(t.path(p) + L"\\Code Cache");
  }
  EXPECT_EQ(paths, expected);
}

TEST(BrowserCacheUnits, MissingUserDataFolderGivesNothing) {
  test::TempTree t;
  EXPECT_TRUE(browserCacheUnits(t.path(L"not installed")).empty());
}

TEST(BrowserCacheUnits, AProfileThatIsALinkIsNotAProfile) {
  // C:\ravel-links\scan\loc holds "link", a folder link; rename-free check:
  // only real folders count, so a user-data folder of links yields nothing.
  test::TempTree t;
  EXPECT_TRUE(browserCacheUnits(test::linkFixtures() + L"\\scan\\loc").empty());
}

TEST(WechatUnits, OneCacheUnitPerSubFolderOfEitherRoot) {
  test::TempTree t;
  test::ScopedEnv home(L"USERPROFILE", t.root());
  t.dir(L"Documents\\WeChat Files\\wxid_a");
  t.dir(L"Documents\\WeChat Files\\All Users");
  t.file(L"Documents\\WeChat Files\\note.txt");
  t.dir(L"xwechat_files\\wxid_b");
  EXPECT_EQ(unitPaths(wechatUnits()),
            (std::vector<std::wstring>{t.path(L"Documents\\WeChat Files\\All Users\\FileStorage\\Cache"),
                                       t.path(L"Documents\\WeChat Files\\wxid_a\\FileStorage\\Cache"),
                                       t.path(L"xwechat_files\\wxid_b\\FileStorage\\Cache")}));
}

TEST(DevCacheUnits, FourDefaultPlacesInOrder) {
  test::ScopedEnv local(L"LOCALAPPDATA", L"C:\\L");
  test::ScopedEnv home(L"USERPROFILE", L"C:\\H");
  EXPECT_EQ(unitPaths(devCacheUnits()),
            (std::vector<std::wstring>{L"C:\\L\\go-build", L"C:\\H\\go\\pkg\\mod\\cache\\download", L"C:\\L\\npm-cache",
                                       L"C:\\L\\pip\\Cache"}));
}

// The user's places follow the environment, within reason; the system's
// never do (the user sets the environment, the program runs elevated).
TEST(Roots, UserPlacesFallBackWhenVariablesAreUnsetOrRelativeAndSystemPlacesIgnoreThem) {
  wchar_t windows[MAX_PATH] = {};
  const std::wstring systemWindows(windows, ::GetSystemWindowsDirectoryW(windows, MAX_PATH));
  const struct {
    const char* name;
    std::optional<std::wstring> local, profile, systemRoot, systemDriveVar, programData;
    std::wstring expectLocal;
  } cases[] = {
      {"all set", L"D:\\Loc", L"D:\\Users\\u", L"E:\\Win", L"E:", L"F:\\PD", L"D:\\Loc"},
      {"local unset", std::nullopt, L"D:\\Users\\u", std::nullopt, std::nullopt, std::nullopt,
       L"D:\\Users\\u\\AppData\\Local"},
      {"local empty", L"", L"D:\\Users\\u", L"", L"", L"", L"D:\\Users\\u\\AppData\\Local"},
      {"relative values", L"rel\\local", L"rel", L"Windows", L"nonsense", L"pd", L""},
  };
  for (const auto& c : cases) {
    test::ScopedEnv a(L"LOCALAPPDATA", c.local), b(L"USERPROFILE", c.profile), d(L"SystemRoot", c.systemRoot),
        e(L"SystemDrive", c.systemDriveVar), f(L"ProgramData", c.programData);
    EXPECT_EQ(localAppData(), c.expectLocal) << c.name;
    EXPECT_EQ(windowsDir(), systemWindows) << c.name;
    EXPECT_EQ(systemDrive(), systemWindows.substr(0, 2)) << c.name;
    EXPECT_EQ(programDataDir(), knownSystemFolder(SystemFolder::programData)) << c.name;
  }
}

TEST(Roots, NoHomeMeansNoLocationUnderIt) {
  test::ScopedEnv a(L"LOCALAPPDATA", std::nullopt), b(L"USERPROFILE", std::nullopt);
  EXPECT_TRUE(devCacheUnits().empty());
  EXPECT_TRUE(wechatUnits().empty());
}

TEST(CurrentUserSid, IsTheTokenUsersStringForm) {
  std::wstring sid = currentUserSID();
  EXPECT_EQ(sid.rfind(L"S-1-5-", 0), 0u);
  EXPECT_EQ(currentUserSID(), sid);
}

class RecycleBins : public ::testing::Test {
 protected:
  // The test prefix's own C: drive; removed again afterwards.
  const std::wstring root_ = L"C:\\$Recycle.Bin";
  void TearDown() override { test::removeTree(root_); }
};

TEST_F(RecycleBins, UsesTheUsersOwnFolderWhenItExistsElseTheWholeRoot) {
  test::removeTree(root_);
  EXPECT_TRUE(recycleBinDirs().empty() || recycleBinDirs().front() != root_);
  test::writeFile(root_ + L"\\S-1-5-21-9-9-9-500\\$RABC.txt", "other user");
  EXPECT_EQ(recycleRoots(), std::vector<std::wstring>{root_});
  EXPECT_EQ(recycleBinDirs(), std::vector<std::wstring>{root_});  // no folder of ours: the whole root
  test::writeFile(root_ + L"\\" + currentUserSID() + L"\\$RDEF.txt", "ours");
  EXPECT_EQ(recycleBinDirs(), std::vector<std::wstring>{root_ + L"\\" + currentUserSID()});
}

}  // namespace
}  // namespace ravel
