// Where a clean and a restore may act, against what the environment and a
// hostile local process can set up: locations from the user's environment,
// links that were there all along, a staging folder swapped mid-run, links
// in the data folder, and paths past 260 characters. Each case checks what
// the disk holds afterwards, outside the fixture too.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "engine/catalogue.h"
#include "engine/location_roots.h"
#include "fs/canonical_path.h"
#include "settings/process_settings.h"
#include "settings/settings.h"
#include "staging/batch_paths.h"
#include "staging/batch_stager.h"
#include "staging/clean_run.h"
#include "staging/history.h"
#include "staging/running_batch.h"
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
  EXPECT_EQ(counts.restored, 1) << narrow(restoreSkipsText(counts));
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
  EXPECT_EQ(counts.restored, 2) << narrow(restoreSkipsText(counts));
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
    EXPECT_EQ(counts.restored, 1) << narrow(restoreSkipsText(counts));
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
  // Inside the data folder: an earlier batch's staged files.
  const std::wstring insideData = data.path(L"AppData\\Ravelmoss\\staging\\20261215-102030");
  test::writeFile(holdsData + L"\\Ravelmoss\\settings.json", "{}", test::longAgo());
  EXPECT_FALSE(refusedUserRootReason(canonicalPath(systemDrive + L"\\")).empty());
  for (const std::wstring& root : {inWindows, inProgramFiles, inProgramData, holdsData, insideData}) {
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
    if (root != holdsData && root != insideData) test::removeTree(root);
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

// Every name in a folder, and every name one level below it.
std::vector<std::wstring> namesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      for (const std::wstring& inner : namesIn(folder + L"\\" + name)) names.push_back(name + L"\\" + inner);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// Damaged settings, history and manifests behind a link at the data
// folder's path, or at its batches folder's, are neither read, listed nor
// set aside: every file there keeps its name and its bytes.
TEST_F(UserTemp, NothingBehindALinkInTheDataFolderIsReadOrSetAside) {
  for (const wchar_t* name : {L"data-link-corrupt", L"batches-link-corrupt"}) {
    SCOPED_TRACE(narrow(name));
    const std::wstring base = test::linkFixtures() + L"\\" + name;
    const std::wstring outside = base + L"\\outside";
    const std::vector<std::wstring> before = namesIn(outside);
    ASSERT_FALSE(before.empty()) << "plant_links.sh has not run";
    test::ScopedEnv dataHere(L"LOCALAPPDATA", base + L"\\AppData");

    EXPECT_TRUE(loadSettings()->Tray.load());  // the defaults
    EXPECT_TRUE(loadHistory().empty());
    appendHistory(1);
    EXPECT_TRUE(loadManifests().empty()) << "a manifest was listed through the link";
    EXPECT_EQ(purgeOldBatches(), 0);

    EXPECT_EQ(namesIn(outside), before);
    EXPECT_EQ(test::readFile(outside + (std::wstring(name) == L"data-link-corrupt" ? L"\\batches" : L"") +
                             L"\\20261215-102030.json"),
              "{\"id\": \"20261215-102030\", ");
  }
}

// A running mark planted as a link to a file elsewhere: the target is
// never touched. Where a link opens as itself, the link goes and the mark
// is made; under Wine, where it opens as its target, the mark is refused.
TEST(RunningMark, ALinkAtItsNameLeavesItsTargetAlone) {
  const std::wstring base = test::linkFixtures() + L"\\running-link";
  ASSERT_TRUE(test::pathExists(base + L"\\outside\\victim.txt")) << "plant_links.sh has not run";
  test::ScopedEnv dataHere(L"LOCALAPPDATA", base + L"\\AppData");
  {
    const RunningBatchMark mark = markBatchRunning(L"20261215-102030");
    if (!mark) {
      EXPECT_TRUE(mark.error().has_value()) << "a mark that is not made says why";
    }
  }
  EXPECT_EQ(test::readFile(base + L"\\outside\\victim.txt"), "keep me");
}

// A file whose name a restore could not give back (under Wine a Unix name
// with a stream colon) stays where it is; the rest of its folder is staged.
TEST_F(UserTemp, AFileARestoreCouldNotPutBackIsNotTaken) {
  const std::wstring temp = test::linkFixtures() + L"\\stream-name\\Temp";
  const std::vector<std::wstring> before = namesIn(temp);
  ASSERT_EQ(before.size(), 2u) << "plant_links.sh has not run";
  test::ScopedEnv tempHere(L"TEMP", temp);
  CleanRunResult run = runClean(cats_);
  ASSERT_TRUE(run.batch);
  for (const batchEntry& e : run.batch->Entries) EXPECT_TRUE(isRestorablePath(e.Orig)) << narrow(e.Orig);
  const std::vector<std::wstring> after = namesIn(temp);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], L"b.tmp");
  EXPECT_EQ(test::readFile(temp + L"\\" + after[0]), "colon");
  batchManifest batch = *run.batch;
  EXPECT_EQ(restoreBatch(batch).skipped, 0);
  EXPECT_EQ(test::readFile(temp + L"\\b.tmp"), "plain");
}

}  // namespace
}  // namespace ravel
