#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/clean_category.h"
#include "engine/resolvers.h"
#include "settings/process_settings.h"
#include "staging/batch_stager.h"
#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

std::unique_ptr<Category> testCategory(std::string id, bool stage, std::vector<scanUnit> units) {
  auto c = std::make_unique<Category>();
  c->ID = std::move(id);
  c->Name = widen(c->ID);
  c->Stage = stage;
  c->Checked = true;
  c->buildUnits = [units] { return units; };
  return c;
}

// Every clean test gets a data folder of its own and a live settings
// record (guard on), both gone afterwards.
class Clean : public ::testing::Test {
 protected:
  void SetUp() override { installProcessSettings(&settings_); }
  void TearDown() override { installProcessSettings(nullptr); }

  batchManifest newBatch() {
    batchManifest b;
    b.ID = newBatchId();
    b.CreatedAt = nowLocal();
    return b;
  }

  test::TempTree t;
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"AppData")};
  Settings settings_;
};

TEST_F(Clean, ProgressIsReportedAtEveryTwentyFifthFileAndAtTheEnd) {
  const struct {
    int files;
    std::vector<int64_t> calls;
  } cases[] = {{0, {}}, {1, {1}}, {26, {1, 26}}, {27, {1, 26, 27}}, {51, {1, 26, 51}}};
  for (const auto& c : cases) {
    std::wstring loc = t.dir(L"p" + std::to_wstring(c.files));
    for (int i = 0; i < c.files; ++i) test::writeFile(loc + L"\\f" + std::to_wstring(i), "x");
    auto category = testCategory("direct", false, {scanUnit{loc}});
    batchManifest batch = newBatch();
    std::vector<int64_t> calls;
    catResult r = cleanCategory(*category, batch, [&](int64_t n) { calls.push_back(n); });
    EXPECT_EQ(calls, c.calls) << c.files << " files";
    EXPECT_EQ(r.Files, c.files);
    EXPECT_EQ(r.Skipped, 0);
    EXPECT_TRUE(r.Err.empty());
    EXPECT_TRUE(test::pathExists(loc));  // the location's root stays
  }
}

TEST_F(Clean, FilesInUseAreSkippedWithTheFirstReason) {
  std::wstring a = t.file(L"loc\\a.bin", "aaaa");
  std::wstring b = t.file(L"loc\\b.bin", "bbbb");
  t.file(L"loc\\c.bin", "cc");
  // Held open without delete sharing: a real in-use failure.
  UniqueFile holdA(::CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  UniqueFile holdB(::CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holdA && holdB);
  for (bool stage : {false, true}) {
    auto category = testCategory("c", stage, {scanUnit{t.path(L"loc")}});
    batchManifest batch = newBatch();
    catResult r = cleanCategory(*category, batch);
    EXPECT_EQ(r.Skipped, 2);
    EXPECT_EQ(r.Files, 1);
    EXPECT_EQ(r.Freed, 2);
    EXPECT_EQ(r.Staged, stage);
    // The first failure's reason, shortened as the report shows it.
    EXPECT_EQ(r.Err, errText(fileError(L"open", a, ERROR_SHARING_VIOLATION)));
    EXPECT_TRUE(test::pathExists(a));
    EXPECT_TRUE(test::pathExists(b));
    t.file(L"loc\\c.bin", "cc");
  }
}

TEST_F(Clean, ReadOnlyFilesAreDeleted) {
  std::wstring ro = t.file(L"loc\\ro.txt", "r");
  ::SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY);
  auto category = testCategory("c", false, {scanUnit{t.path(L"loc")}});
  batchManifest batch = newBatch();
  catResult r = cleanCategory(*category, batch);
  EXPECT_EQ(r.Files, 1);
  EXPECT_FALSE(test::pathExists(ro));
}

TEST_F(Clean, StagedNumbersRunOnAcrossCategoriesOfOneRun) {
  for (int i = 0; i < 3; ++i) t.file(L"one\\f" + std::to_wstring(i), "1");
  t.file(L"two\\g0", "22");
  t.file(L"two\\g1", "22");
  CategoryList cats;
  cats.push_back(testCategory("one", true, {scanUnit{t.path(L"one")}}));
  cats.push_back(testCategory("direct", false, {scanUnit{t.dir(L"direct")}}));
  cats.push_back(testCategory("two", true, {scanUnit{t.path(L"two")}}));
  CleanRunResult run = runClean(cats);
  ASSERT_TRUE(run.batch);
  ASSERT_EQ(run.batch->Entries.size(), 5u);
  EXPECT_EQ(run.batch->Entries[3].Orig, t.path(L"two\\g0"));
  EXPECT_EQ(run.batch->Entries[3].Staged, stagedPathFor(run.batch->ID, 3));
  EXPECT_EQ(run.results.size(), 3u);
  // The manifest on disk lists the same entries.
  auto listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Entries.size(), 5u);
  EXPECT_EQ(test::readFile(stagedPathFor(run.batch->ID, 4)), std::optional<std::string>("22"));
}

TEST_F(Clean, EmptiedFoldersGoDeepestFirstButRootsAndFoldersWithRecentFilesStay) {
  t.file(L"loc\\a\\b\\c\\old.tmp");
  t.file(L"loc\\a\\x.tmp");
  t.file(L"loc\\keep\\recent.tmp", "new", test::hoursAgo(1));
  t.dir(L"loc\\empty\\inner");
  auto category = testCategory("c", false, {scanUnit{t.path(L"loc")}});
  batchManifest batch = newBatch();
  catResult r = cleanCategory(*category, batch);
  EXPECT_EQ(r.Files, 2);
  EXPECT_FALSE(test::pathExists(t.path(L"loc\\a")));
  EXPECT_FALSE(test::pathExists(t.path(L"loc\\empty")));
  EXPECT_TRUE(test::pathExists(t.path(L"loc\\keep\\recent.tmp")));
  EXPECT_TRUE(test::pathExists(t.path(L"loc")));
}

TEST_F(Clean, NothingToCleanGivesAnEmptyResult) {
  auto category = testCategory("c", true, {scanUnit{t.path(L"missing")}});
  batchManifest batch = newBatch();
  int calls = 0;
  catResult r = cleanCategory(*category, batch, [&](int64_t) { ++calls; });
  EXPECT_EQ(r.Freed + r.Files + r.Skipped, 0);
  EXPECT_TRUE(r.Err.empty());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(batch.Entries.empty());
}

// The link fixtures (planted before the tests): loc holds junk.tmp,
// sub\junk2.tmp, a folder link "link" to ..\target and "filelink.txt", a
// link to target\precious.txt.
TEST_F(Clean, AFolderLinkInsideALocationLeavesItsTargetWhole) {
  for (const auto& [name, stage] : {std::pair{L"clean-direct", false}, std::pair{L"clean-staged", true}}) {
    const std::wstring base = test::linkFixtures() + L"\\" + name;
    auto category = testCategory("c", stage, {scanUnit{base + L"\\loc"}});
    batchManifest batch = newBatch();
    catResult r = cleanCategory(*category, batch);
    EXPECT_EQ(test::readFile(base + L"\\target\\precious.txt"), std::optional<std::string>("keep me"));
    EXPECT_EQ(test::readFile(base + L"\\target\\deep\\precious2.txt"), std::optional<std::string>("keep me too"));
    EXPECT_FALSE(test::pathExists(base + L"\\loc\\junk.tmp"));
    EXPECT_FALSE(test::pathExists(base + L"\\loc\\sub\\junk2.tmp"));
    EXPECT_EQ(r.Files, 2) << "only the two junk files are taken";
    EXPECT_GE(r.Skipped, 1) << "the links Wine cannot remove are skipped";
    for (const batchEntry& e : batch.Entries) EXPECT_EQ(e.Orig.find(L"target"), std::wstring::npos);
  }
}

TEST_F(Clean, AFolderSwappedForALinkAfterTheWalkIsNotFollowed) {
  // Wine cannot swap a folder for a link while the test runs (renaming a
  // link moves its target), so the walk's findings are amended instead: the
  // walk is made to have seen "link" as a real folder holding junk2.tmp,
  // while on disk "link" leads to the target, whose junk2.tmp must survive.
  const std::wstring base = test::linkFixtures() + L"\\swap";
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "staged" : "direct");
    auto category = testCategory("c", stage, {scanUnit{base + L"\\loc"}});
    batchManifest batch = newBatch();
    CleanControl control;
    control.afterWalk = [&](Collection& found) { found.files.add(base + L"\\loc\\link\\junk2.tmp", 16, 0, 0); };
    catResult r = cleanCategory(*category, batch, {}, control);
    EXPECT_EQ(test::readFile(base + L"\\target\\junk2.tmp"), std::optional<std::string>("victim of a swap"));
    EXPECT_GE(r.Skipped, 1);
    EXPECT_NE(r.Err.find(L"链接或联接点"), std::wstring::npos) << narrow(r.Err);
    for (const batchEntry& e : batch.Entries) EXPECT_EQ(e.Orig.find(L"link\\junk2"), std::wstring::npos);
  }
}

TEST_F(Clean, AStagingFolderThatIsALinkReceivesNothing) {
  const std::wstring base = test::linkFixtures() + L"\\staging-link";
  test::ScopedEnv data(L"LOCALAPPDATA", base + L"\\AppData");
  t.file(L"loc\\a.tmp", "a");
  t.file(L"loc\\b.tmp", "b");
  auto category = testCategory("c", true, {scanUnit{t.path(L"loc")}});
  batchManifest batch = newBatch();
  catResult r = cleanCategory(*category, batch);
  EXPECT_EQ(r.Files, 0);
  EXPECT_EQ(r.Skipped, 2);
  EXPECT_TRUE(batch.Entries.empty());
  EXPECT_EQ(test::readFile(t.path(L"loc\\a.tmp")), std::optional<std::string>("a"));
  EXPECT_EQ(test::readFile(t.path(L"loc\\b.tmp")), std::optional<std::string>("b"));
}

// An exclusion may name one file: that file stays, its neighbours and a
// file of the same name elsewhere go.
TEST_F(Clean, AnExclusionNamingAFileKeepsThatFileAlone) {
  const std::wstring important = t.file(L"loc\\important.txt", "keep");
  t.file(L"loc\\other.txt");
  t.file(L"loc\\sub\\important.txt");
  settings_.Exclusions = {t.path(L"LOC\\.\\important.TXT")};
  installExclusions(settings_);
  for (const bool stage : {false, true}) {
    auto category = testCategory(stage ? "staged" : "direct", stage, {scanUnit{t.path(L"loc")}});
    category->scan();
    EXPECT_EQ(category->Count, stage ? 0 : 2);
    batchManifest batch = newBatch();
    const catResult r = cleanCategory(*category, batch);
    EXPECT_EQ(r.Files, stage ? 0 : 2);
    EXPECT_EQ(test::readFile(important), "keep");
  }
  EXPECT_FALSE(test::pathExists(t.path(L"loc\\other.txt")));
  EXPECT_FALSE(test::pathExists(t.path(L"loc\\sub\\important.txt")));
}

class RecycleClean : public Clean {
 protected:
  void SetUp() override {
    Clean::SetUp();
    test::removeTree(root_);
    bin_ = root_ + L"\\" + currentUserSID();
  }
  void TearDown() override {
    test::removeTree(root_);
    Clean::TearDown();
  }
  const std::wstring root_ = L"C:\\$Recycle.Bin";
  std::wstring bin_;
};

TEST_F(RecycleClean, DeletesEveryFileWhateverItsAgeWithProgressPerTwentyFive) {
  for (int i = 0; i < 26; ++i) test::writeFile(bin_ + L"\\$R" + std::to_wstring(i), "xy", test::hoursAgo(0.5));
  test::writeFile(bin_ + L"\\$RDIR\\inner.txt", "z", test::hoursAgo(0.5));
  Category recycle;
  recycle.Name = L"回收站";
  recycle.special = "recycle";
  batchManifest batch = newBatch();
  std::vector<int64_t> calls;
  catResult r = cleanCategory(recycle, batch, [&](int64_t n) { calls.push_back(n); });
  EXPECT_EQ(r.Files, 27);
  EXPECT_EQ(r.Freed, 53);
  EXPECT_EQ(calls, (std::vector<int64_t>{25, 27}));
  EXPECT_FALSE(test::pathExists(bin_ + L"\\$RDIR"));
  EXPECT_TRUE(test::pathExists(bin_));
  EXPECT_TRUE(batch.Entries.empty());
}

// The shell empties a drive's bin whatever the user excluded: a bin an
// exclusion reaches is left to the walk, and the report says so. Wine's
// shell leaves C:\\$Recycle.Bin alone, so what the shell is asked to empty
// is seen through the seam: every bin while nothing is excluded, never
// the excluded drive's.
TEST_F(RecycleClean, AnExcludedBinIsNotEmptiedAndTheReportSaysSo) {
  std::vector<std::wstring> asked;
  const RecycleBinEmptier recorder = [&](const std::wstring& driveRoot) -> MaybeError {
    asked.push_back(driveRoot);
    return std::nullopt;
  };
  setRecycleBinEmptier(&recorder);
  Category recycle;
  recycle.Name = L"回收站";
  recycle.special = "recycle";
  for (const bool excluded : {false, true}) {
    SCOPED_TRACE(excluded ? "bin excluded" : "nothing excluded");
    test::writeFile(bin_ + L"\\$Rkeep.txt", "keep");
    settings_.Exclusions = excluded ? std::vector<std::wstring>{root_} : std::vector<std::wstring>{};
    installExclusions(settings_);
    asked.clear();
    batchManifest batch = newBatch();
    const catResult r = cleanCategory(recycle, batch);
    if (!excluded) {
      EXPECT_EQ(asked, std::vector<std::wstring>{L""});  // every drive's bin, in one call
      EXPECT_EQ(r.Note, L"");
      continue;
    }
    for (const std::wstring& driveRoot : asked) {
      EXPECT_NE(driveRoot, L"") << "every bin emptied, the excluded one too";
      EXPECT_FALSE(samePathText(driveRoot, L"C:\\")) << "the excluded bin's drive emptied";
    }
    EXPECT_EQ(r.Files, 0);
    EXPECT_EQ(test::readFile(bin_ + L"\\$Rkeep.txt"), "keep");
    EXPECT_EQ(r.Note, L"含排除位置的回收站未整个清空：C:");
    EXPECT_NE(reportLine(r).find(r.Note), std::wstring::npos);
  }
  setRecycleBinEmptier(nullptr);
}

TEST_F(RecycleClean, EmptyBinsStillReportProgressOnce) {
  Category recycle;
  recycle.special = "recycle";
  batchManifest batch = newBatch();
  std::vector<int64_t> calls;
  cleanCategory(recycle, batch, [&](int64_t n) { calls.push_back(n); });
  EXPECT_EQ(calls, std::vector<int64_t>{0});
}

// Runs alone (ctest test clean_recycle_link_test), after a folder link to
// C:\\ravel-links\\recycle\\target was planted in this user's recycle bin.
TEST(RecycleLink, AFolderLinkInsideABinLeavesItsTargetWhole) {
  const std::wstring bin = L"C:\\$Recycle.Bin\\" + currentUserSID();
  const std::wstring target = test::linkFixtures() + L"\\recycle\\target";
  if (!test::pathExists(bin + L"\\$RLINK")) GTEST_SKIP() << "the link is planted only for this test's own run";
  test::writeFile(bin + L"\\$RJUNK", "junk");
  Category recycle;
  recycle.special = "recycle";
  batchManifest batch;
  catResult r = cleanCategory(recycle, batch);
  EXPECT_EQ(test::readFile(target + L"\\precious.txt"), std::optional<std::string>("keep me"));
  EXPECT_EQ(test::readFile(target + L"\\deep\\precious2.txt"), std::optional<std::string>("keep me too"));
  EXPECT_FALSE(test::pathExists(bin + L"\\$RJUNK"));
  EXPECT_EQ(r.Skipped, 1);
}

TEST_F(Clean, ACancelledRunRecordsWhatItStagedAndRestoresIt) {
  test::ScopedEnv temp(L"TEMP", t.path(L"loc"));  // a restore goes back only into a staged location
  for (int i = 0; i < 60; ++i) t.file(L"loc\\f" + std::to_wstring(i), "content " + std::to_string(i));
  CategoryList cats;
  cats.push_back(testCategory("one", true, {scanUnit{t.path(L"loc")}}));
  cats.push_back(testCategory("two", true, {scanUnit{t.dir(L"loc2")}}));
  std::atomic<bool> cancel{false};
  CleanRunResult run = runClean(cats, [&](const Category&, int64_t done) {
    if (done >= 26) cancel = true;  // the window is closed midway
  }, &cancel);
  ASSERT_TRUE(run.batch);
  EXPECT_EQ(run.batch->Entries.size(), 26u);
  EXPECT_EQ(run.results.size(), 1u);
  auto listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0].Entries.size(), 26u);
  RestoreCounts counts = restoreBatch(listed[0]);
  EXPECT_EQ(counts.restored, 26);
  EXPECT_EQ(counts.skipped, 0);
  for (int i = 0; i < 60; ++i)
    EXPECT_EQ(test::readFile(t.path(L"loc\\f" + std::to_wstring(i))), "content " + std::to_string(i)) << i;
}

TEST_F(Clean, TwoRunsInOneSecondGetTwoBatches) {
  CategoryList cats;
  cats.push_back(testCategory("one", true, {scanUnit{t.path(L"loc")}}));
  t.file(L"loc\\a", "1");
  CleanRunResult first = runClean(cats);
  t.file(L"loc\\b", "2");
  CleanRunResult second = runClean(cats);
  ASSERT_TRUE(first.batch && second.batch);
  EXPECT_NE(first.batch->ID, second.batch->ID);
  EXPECT_EQ(loadManifests().size(), 2u);
  EXPECT_EQ(test::readFile(second.batch->Entries[0].Staged), std::optional<std::string>("2"));
  EXPECT_EQ(test::readFile(first.batch->Entries[0].Staged), std::optional<std::string>("1"));
}

TEST_F(Clean, ARunOfDirectCategoriesMakesNoBatch) {
  t.file(L"loc\\a", "1");
  CategoryList cats;
  cats.push_back(testCategory("d", false, {scanUnit{t.path(L"loc")}}));
  CleanRunResult run = runClean(cats);
  EXPECT_FALSE(run.batch);
  EXPECT_FALSE(test::pathExists(batchesDir()));
  EXPECT_FALSE(test::pathExists(stagingRoot()));
}

TEST(ErrText, ShowsAShortReasonAloneAndALongOneWhole) {
  const std::wstring denied = systemMessage(ERROR_ACCESS_DENIED);
  const struct {
    Error error;
    std::wstring whole;
    std::wstring shown;
  } cases[] = {
      {fileError(L"remove", L"C:\\a\\b.tmp", ERROR_ACCESS_DENIED), L"remove C:\\a\\b.tmp: " + denied, denied},
      {programError(L"stage", L"", ErrorKind::stagingUnavailable, ERROR_NOT_READY), L"stage: 暂存区不可用",
       L"暂存区不可用"},
      {programError(L"open", L"C:\\f", ErrorKind::isLink, ERROR_CANT_ACCESS_FILE),
       L"open C:\\f: 这是一个链接或联接点，不会进入", L"这是一个链接或联接点，不会进入"},  // 45 bytes: characters are not bytes
      {programError(L"open", L"C:\\f", ErrorKind::leadsElsewhere, ERROR_CANT_ACCESS_FILE),
       L"open C:\\f: 路径已指向别处（链接或联接点）", L"路径已指向别处（链接或联接点）"},
      {programError(L"copy", L"C:\\x", ErrorKind::sizeMismatch, ERROR_WRITE_FAULT), L"copy C:\\x: 复制的大小与原文件不符",
       L"复制的大小与原文件不符"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorText(c.error), c.whole);
    EXPECT_EQ(errText(c.error), c.shown) << narrow(c.whole);
  }
}

// A system reason longer than 46 bytes brings its operation and path along.
TEST(ErrText, ShowsALongSystemReasonWithItsPlace) {
  // The first system code whose message is that long (the texts differ
  // between systems).
  DWORD code = 1;
  while (code < 2000 && narrow(systemMessage(code)).size() <= 46) ++code;
  const std::wstring reason = systemMessage(code);
  ASSERT_GT(narrow(reason).size(), 46u);
  EXPECT_EQ(errText(fileError(L"remove", L"C:\\a", code)), L"remove C:\\a: " + reason);
}

}  // namespace
}  // namespace ravel
