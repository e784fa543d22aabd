// Where a clean and a restore may act, against what the environment and a
// hostile local process can set up: locations from the user's environment,
// links that were there all along, a staging folder swapped mid-run, links
// in the data folder, and paths past 260 characters. Each case checks what
// the disk holds afterwards, outside the fixture too.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/catalogue.h"
#include "engine/location_roots.h"
#include "fs/canonical_path.h"
#include "settings/process_settings.h"
#include "staging/batch_stager.h"
#include "staging/clean_run.h"
#include "staging/data_dir.h"
#include "staging/guarded_file.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {
namespace {

// The real catalogue with only the user's temporary files ticked, a data
// folder of the test's own and the recent-files guard on.
class UserTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    installProcessSettings(&settings_);
    cats_ = buildCategories();
    for (const auto& c : cats_) c->Checked = c->ID == "usertemp";
  }
  void TearDown() override { installProcessSettings(nullptr); }

  Category& userTemp() { return *findCategory(cats_, "usertemp"); }

  // Cleans, then restores the batch from its manifest on disk.
  RestoreCounts cleanAndRestore(size_t expectStaged) {
    CleanRunResult run = runClean(cats_);
    EXPECT_TRUE(run.batch);
    if (!run.batch) return {};
    EXPECT_EQ(run.batch->Entries.size(), expectStaged);
    std::vector<batchManifest> listed = loadManifests();
    EXPECT_EQ(listed.size(), 1u);
    if (listed.empty()) return {};
    return restoreBatch(listed[0]);
  }

  test::TempTree t;
  test::TempTree data;
  test::ScopedEnv local_{L"LOCALAPPDATA", data.path(L"AppData")};
  Settings settings_;
  CategoryList cats_;
};

TEST_F(UserTemp, AFileBeyond260CharactersIsCleanedAndRestoredByteForByte) {
  const std::wstring deep = L"loc\\" + std::wstring(100, L'a') + L"\\" + std::wstring(100, L'b') + L"\\" +
                            std::wstring(90, L'c') + L"\\long.bin";
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::wstring file = t.file(deep, bytes, test::longAgo());
  ASSERT_GT(file.size(), 300u);
  test::ScopedEnv temp(L"TEMP", t.path(L"loc"));
  RestoreCounts counts = cleanAndRestore(1);
  EXPECT_EQ(counts.restored, 1) << narrow(counts.firstReason);
  EXPECT_EQ(test::readFile(file), bytes);

  // A direct clean deletes it too.
  auto category = std::make_unique<Category>();
  category->buildUnits = [&] { return std::vector<scanUnit>{scanUnit{t.path(L"loc")}}; };
  batchManifest none;
  catResult r = cleanCategory(*category, none);
  EXPECT_EQ(r.Files, 1) << narrow(r.Err);
  EXPECT_FALSE(test::pathExists(file));
}

TEST_F(UserTemp, ATempFolderBehindAFolderLinkIsCleanedAndEveryFileRestored) {
  const std::wstring base = test::linkFixtures() + L"\\temp-behind-link";
  ASSERT_TRUE(test::pathExists(base + L"\\real\\Temp\\one.tmp")) << "plant_links.sh has not run";
  test::ScopedEnv temp(L"TEMP", base + L"\\profile\\Temp");
  RestoreCounts counts = cleanAndRestore(2);
  EXPECT_EQ(counts.restored, 2) << narrow(counts.firstReason);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_EQ(test::readFile(base + L"\\real\\Temp\\one.tmp"), "one");
  EXPECT_EQ(test::readFile(base + L"\\real\\Temp\\sub\\two.tmp"), "two");
}

TEST_F(UserTemp, ARootSpelledWithDotsAndDoubledSeparatorsRecordsPathsARestoreAccepts) {
  const std::wstring file = t.file(L"loc\\sub\\f.tmp", "dots", test::longAgo());
  for (const std::wstring& spelled : {t.path(L"loc\\.\\sub\\..\\"), t.path(L"x\\..\\loc"), t.path(L"loc") + L"\\\\"}) {
    SCOPED_TRACE(narrow(spelled));
    test::ScopedEnv temp(L"TEMP", spelled);
    CleanRunResult run = runClean(cats_);
    ASSERT_TRUE(run.batch);
    ASSERT_EQ(run.batch->Entries.size(), 1u);
    EXPECT_EQ(run.batch->Entries[0].Orig, file);
    RestoreCounts counts = restoreBatch(*run.batch);
    EXPECT_EQ(counts.restored, 1) << narrow(counts.firstReason);
    EXPECT_EQ(test::readFile(file), "dots");
  }
}

TEST_F(UserTemp, RootsOutOfBoundsShowNothingAndLoseNothing) {
  // Fixture folders inside each bound; a drive root is judged without a
  // walk (a fault there would reach the whole drive).
  wchar_t windows[MAX_PATH] = {};
  ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring systemDrive = std::wstring(windows, 2);
  const std::wstring inWindows = joinPath(windows, L"ravel-bound-test");
  const std::wstring inProgramFiles = systemDrive + L"\\Program Files\\ravel-bound-test";
  const std::wstring inProgramData = systemDrive + L"\\ProgramData\\ravel-bound-test";
  const std::wstring holdsData = data.path(L"AppData");
  test::writeFile(holdsData + L"\\Ravelmoss\\settings.json", "{}", test::longAgo());
  EXPECT_FALSE(refusedUserRootReason(canonicalPath(systemDrive + L"\\")).empty());
  for (const std::wstring& root : {inWindows, inProgramFiles, inProgramData, holdsData}) {
    SCOPED_TRACE(narrow(root));
    const std::wstring marker = joinPath(root, L"keep.dll");
    test::writeFile(marker, "keep", test::longAgo());
    test::ScopedEnv temp(L"TEMP", root);
    userTemp().scan();
    EXPECT_FALSE(userTemp().Exists);
    EXPECT_EQ(userTemp().Count.load(), 0);
    EXPECT_FALSE(userTemp().Checked);
    userTemp().Checked = true;  // ticked by hand all the same
    CleanRunResult run = runClean(cats_);
    EXPECT_FALSE(run.batch);
    EXPECT_EQ(test::readFile(marker), "keep");
    if (root != holdsData) test::removeTree(root);
  }
  EXPECT_EQ(test::readFile(holdsData + L"\\Ravelmoss\\settings.json"), "{}");
}

TEST_F(UserTemp, TheStagingFolderCannotBeSwappedBetweenTwoMoves) {
  for (int i = 0; i < 5; ++i) t.file(L"loc\\f" + std::to_wstring(i), std::to_string(i), test::longAgo());
  auto category = std::make_unique<Category>();
  category->Stage = true;
  category->buildUnits = [&] { return std::vector<scanUnit>{scanUnit{t.path(L"loc")}}; };
  batchManifest batch;
  batch.ID = newBatchId();
  batch.CreatedAt = nowLocal();
  const std::wstring folder = batchStagingDir(batch.ID);
  const std::wstring aside = folder + L"-aside";
  int swaps = 0;
  CleanControl control;
  control.staged = [&] {  // between two moves, someone tries to move the folder away
    if (::MoveFileExW(folder.c_str(), aside.c_str(), 0)) ++swaps;
  };
  catResult r = cleanCategory(*category, batch, {}, control);
  EXPECT_EQ(swaps, 0) << "the staging folder was moved away while held";
  EXPECT_FALSE(test::pathExists(aside));
  ASSERT_EQ(batch.Entries.size(), 5u) << narrow(r.Err);
  for (size_t i = 0; i < batch.Entries.size(); ++i)
    EXPECT_EQ(test::readFile(batch.Entries[i].Staged), std::to_string(i)) << i;
}

TEST_F(UserTemp, LinksInTheDataFolderLeadNothingOutside) {
  for (const wchar_t* name : {L"data-link", L"batches-link"}) {
    SCOPED_TRACE(narrow(name));
    const std::wstring base = test::linkFixtures() + L"\\" + name;
    ASSERT_TRUE(test::pathExists(base + L"\\outside")) << "plant_links.sh has not run";
    test::ScopedEnv dataHere(L"LOCALAPPDATA", base + L"\\AppData");
    t.file(L"loc\\a.tmp", "a", test::longAgo());
    test::ScopedEnv temp(L"TEMP", t.path(L"loc"));
    CleanRunResult run = runClean(cats_);
    EXPECT_TRUE(writeDataFile(historyPath(), "[]").has_value() == (std::wstring(name) == L"data-link"));
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileExW((base + L"\\outside\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                  nullptr, 0);
    int entries = 0;
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (std::wstring_view(found.cFileName) != L"." && std::wstring_view(found.cFileName) != L"..") ++entries;
      } while (::FindNextFileW(h, &found));
      ::FindClose(h);
    }
    EXPECT_EQ(entries, 0) << "something was written through the link";
    EXPECT_FALSE(run.batch);
    EXPECT_EQ(test::readFile(t.path(L"loc\\a.tmp")), "a");  // nothing is staged without a place for its record
  }
}

}  // namespace
}  // namespace ravel
