// What the elevated program trusts: anything running as the user may set
// the environment, the profile folders, the data folder and the rules file,
// and none of them may widen what the program touches. Each case plants
// what such a process could, and checks what the disk holds afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "engine/location_roots.h"
#include "engine/resolvers.h"
#include "fs/canonical_path.h"
#include "fs/known_folders.h"
#include "fs/read_whole_file.h"
#include "rules/rule_category.h"
#include "rules/rule_set.h"
#include "settings/process_settings.h"
#include "staging/clean_run.h"
#include "staging/staging_ops.h"
#include "tests/support/staged_batch.h"
#include "tests/support/temp_tree.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

std::wstring systemWindows() {
  wchar_t windows[MAX_PATH] = {};
  const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows, n);
}

// A data folder of its own, as on a real machine, with empty settings.
class Trust : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv profile{L"USERPROFILE", t.path(L"profile")};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"profile\\AppData\\Local")};
  test::ScopedEnv temp{L"TEMP", t.path(L"profile\\AppData\\Local\\Temp")};
  Settings settings_;

  void SetUp() override {
    t.dir(L"profile\\AppData\\Local\\Ravelmoss");
    t.dir(L"profile\\AppData\\Local\\Temp");
    installProcessSettings(&settings_);
  }
  void TearDown() override { installProcessSettings(nullptr); }
};

// A file planted outside the test's tree, removed with its folder at the
// end of the scope.
struct Planted {
  std::wstring folder;
  std::wstring file;
  Planted(std::wstring f, std::wstring_view name) : folder(std::move(f)), file(folder + L"\\" + std::wstring(name)) {
    test::writeFile(file, "precious");
  }
  ~Planted() { test::removeTree(folder); }
};

TEST_F(Trust, AProfileNamingASystemFolderADriveRootOrAnotherUsersProfileLetsNoRuleAct) {
  const std::wstring windows = systemWindows();
  const std::wstring drive = windows.substr(0, 2);
  for (const std::wstring& named : {windows, drive + L"\\", drive + L"\\Program Files", drive + L"\\users\\ravel-other"}) {
    SCOPED_TRACE(narrow(named));
    Planted victim(joinPath(named, L"ravel-trust-x"), L"victim.dll");
    test::ScopedEnv home(L"USERPROFILE", named);
    EXPECT_EQ(boundedProfileFolder(), L"");
    const RuleSet rules = prepareRules(L"[X *]\nFileKey1=%UserProfile%\\ravel-trust-x|*.*\n");
    ASSERT_EQ(rules.entries.size(), 1u);
    EXPECT_EQ(rules.entries[0].usableFileKeys(), 0u);
    EXPECT_TRUE(ruleCategories(rules).empty());
    EXPECT_EQ(test::readFile(victim.file), "precious");
  }
  // The bound itself still holds a profile of the user's own.
  EXPECT_EQ(boundedProfileFolder(), canonicalPath(t.path(L"profile")));
}

TEST_F(Trust, SystemPlacesComeFromTheSystemWhateverTheEnvironmentSays) {
  const std::wstring windows = canonicalPath(systemWindows());
  const std::wstring fake = t.dir(L"fake");
  test::ScopedEnv root(L"SystemRoot", fake);
  test::ScopedEnv windir(L"windir", fake);
  test::ScopedEnv drive(L"SystemDrive", L"Q:");
  test::ScopedEnv data(L"ProgramData", fake);
  EXPECT_TRUE(samePathText(canonicalPath(windowsDir()), windows));
  EXPECT_EQ(systemDrive(), windows.substr(0, 2));
  EXPECT_TRUE(samePathText(canonicalPath(programDataDir()), canonicalPath(windows.substr(0, 2) + L"\\ProgramData")));
  for (const auto& category : buildCategories())
    for (const scanUnit& unit : category->buildUnits()) EXPECT_FALSE(isSameOrBelow(unit.path, fake)) << narrow(unit.path);
  t.file(L"fake\\ravel-fake-marker");
  const RuleSet detected = prepareRules(L"[D *]\nDetectFile=%WinDir%\\ravel-fake-marker\nFileKey1=%LocalAppData%\\X|*.*\n");
  EXPECT_FALSE(detected.entries[0].Detected);
}

TEST_F(Trust, ARestoreWithProgramDataInTheSystemFolderWritesNothingThere) {
  const std::wstring system32 = joinPath(systemWindows(), L"system32");
  const std::wstring target = joinPath(system32, L"Microsoft\\Windows\\WER\\ravel-trust");
  test::ScopedEnv data(L"ProgramData", system32);
  batchManifest m = test::stageBatch(L"20261215-102030", "2026-12-15T10:20:30Z", {{t.path(L"staged.txt"), "evil"}});
  m.Entries[0].Orig = joinPath(target, L"evil.dll");
  ASSERT_FALSE(saveManifest(m));
  const RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 0);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_FALSE(test::pathExists(target));
}

// A system place reached through a link on its way is not the system's.
TEST(SystemPlaces, AUnitReachedThroughAFolderLinkIsLeftOut) {
  const std::wstring base = test::linkFixtures() + L"\\scan";
  if (!test::pathExists(base + L"\\loc\\junk.tmp")) GTEST_SKIP() << "plant_links.sh has not run";
  EXPECT_TRUE(reachedThroughLink(base + L"\\rootlink\\deep"));
  EXPECT_TRUE(reachedThroughLink(base + L"\\loc\\link\\deep\\precious2.txt"));
  EXPECT_FALSE(reachedThroughLink(base + L"\\rootlink"));  // the walk never enters a root link
  EXPECT_FALSE(reachedThroughLink(base + L"\\loc\\sub"));
  EXPECT_FALSE(reachedThroughLink(base + L"\\loc\\absent\\x"));
  EXPECT_FALSE(reachedThroughLink(L"C:\\Windows.old"));
}

// Runs alone (ctest test trust_system_link_test), after a folder link was
// planted on the way to the update cache in the Windows folder: a system
// place reached through a link is not the system's, so nothing behind the
// link is weighed or cleaned.
class SystemLink : public Trust {};
TEST_F(SystemLink, NothingBehindALinkOnTheWayToASystemPlaceIsWeighedOrCleaned) {
  const std::wstring behind = test::linkFixtures() + L"\\system-link\\target\\Download\\precious.cab";
  if (!test::pathExists(behind)) GTEST_SKIP() << "plant_system_link.sh has not run";
  CategoryList cats = buildCategories();
  Category* update = findCategory(cats, "winupdate");
  ASSERT_TRUE(update);
  update->scan();
  EXPECT_EQ(update->Count, 0);
  for (auto& c : cats) c->Checked = c.get() == update;
  const CleanRunResult run = runClean(cats);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].Files, 0);
  EXPECT_EQ(test::readFile(behind), "behind the link");
}

// TEMP naming another user's folder: below the profiles folder, outside
// the profile the process token names.
TEST_F(Trust, ATempInAnotherUsersProfileIsRefusedWithItsReason) {
  const std::wstring profiles = profilesFolder();
  ASSERT_FALSE(profiles.empty());
  Planted other(joinPath(profiles, L"ravel-other"), L"Documents\\secret.docx");
  test::setModTime(other.file, test::longAgo());
  const std::wstring documents = joinPath(other.folder, L"Documents");
  EXPECT_EQ(refusedUserRootReason(canonicalPath(documents)), L"位置在另一个用户的配置文件夹之内");
  EXPECT_EQ(refusedUserRootReason(canonicalPath(profiles)), L"位置在另一个用户的配置文件夹之内");
  const std::wstring own = canonicalPath(tokenProfileFolder());
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(refusedUserRootReason(joinPath(own, L"AppData\\Local\\Temp")), L"");

  test::ScopedEnv named(L"TEMP", documents);
  CategoryList cats = buildCategories();
  for (auto& c : cats) c->Checked = c->ID == "usertemp";
  const CleanRunResult run = runClean(cats);
  EXPECT_EQ(run.results.at(0).Files, 0);
  EXPECT_EQ(test::readFile(other.file), "precious");
}

// The rules file is a data file: read through the data folder, a link at
// it or at the data folder itself is not followed.
TEST(RulesFileTrust, ARulesFileOrDataFolderThatIsALinkIsNotRead) {
  for (const wchar_t* fixture : {L"rules-file-link", L"rules-folder-link"}) {
    SCOPED_TRACE(narrow(fixture));
    const std::wstring base = test::linkFixtures() + L"\\" + fixture;
    if (!test::pathExists(base + L"\\outside\\winapp2.ini")) GTEST_SKIP() << "plant_links.sh has not run";
    test::ScopedEnv local(L"LOCALAPPDATA", base + L"\\AppData");
    EXPECT_TRUE(loadRules().entries.empty());
  }
}

// A pipe's server could act as the program that opened it: only a file on
// a disk is read.
TEST(RulesFileTrust, AHandleThatIsNotADiskFileIsRefused) {
  const std::wstring name = L"\\\\.\\pipe\\ravel-trust-" + std::to_wstring(::GetCurrentProcessId());
  UniqueFile server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(server);
  UniqueFile client(::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(client);
  std::string bytes;
  const MaybeError e = readWholeFrom(client.get(), name, 1 << 20, bytes);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, static_cast<DWORD>(ERROR_BAD_FILE_TYPE));
  test::TempTree t;
  UniqueFile file(::CreateFileW(t.file(L"disk.txt", "on a disk").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(readWholeFrom(file.get(), L"disk.txt", 1 << 20, bytes));
  EXPECT_EQ(bytes, "on a disk");
}

}  // namespace
}  // namespace ravel
