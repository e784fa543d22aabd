// The mark of a batch that a clean run is still writing: seen while the run
// holds it, gone with the run, and never confused with a file left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "data/data_folder.h"
#include "fs/folder_listing.h"
#include "settings/process_settings.h"
#include "staging/clean_run.h"
#include "staging/manifest.h"
#include "staging/running_batch.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

class RunningBatch : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::ScopedEnv local{L"LOCALAPPDATA", tree.path(L"appdata")};
};

TEST_F(RunningBatch, SeenWhileHeldAndGoneWithTheRun) {
  EXPECT_FALSE(batchIsRunning(L"20261215-102030"));
  {
    RunningBatchMark mark = markBatchRunning(L"20261215-102030");
    ASSERT_TRUE(mark);
    EXPECT_TRUE(batchIsRunning(L"20261215-102030"));
    EXPECT_FALSE(batchIsRunning(L"20261215-102031"));
    // A second run cannot take the same batch.
    EXPECT_FALSE(markBatchRunning(L"20261215-102030"));
  }
  EXPECT_FALSE(batchIsRunning(L"20261215-102030"));
  EXPECT_FALSE(test::pathExists(runningMarkPath(L"20261215-102030")));
}

TEST_F(RunningBatch, AFileLeftBehindIsNoRunAndIsReplaced) {
  test::writeFile(runningMarkPath(L"20261215-102030"), "left by a run that lost its power");
  EXPECT_FALSE(batchIsRunning(L"20261215-102030"));
  RunningBatchMark mark = markBatchRunning(L"20261215-102030");
  ASSERT_TRUE(mark);
  EXPECT_TRUE(batchIsRunning(L"20261215-102030"));
}

// A real run marks its batch from its start: while it writes, the batch is
// marked as running and not listed (its manifest comes at the end, and
// recovery leaves a running batch alone); the mark goes when the run
// returns.
TEST_F(RunningBatch, ACleanRunMarksItsBatchWhileItWrites) {
  Settings settings;
  installProcessSettings(&settings);
  tree.file(L"a\\old.tmp", "a");
  tree.file(L"b\\old.tmp", "b");
  CategoryList cats;
  for (const wchar_t* name : {L"a", L"b"}) {
    auto c = std::make_unique<Category>();
    c->ID = name == std::wstring(L"a") ? "a" : "b";
    c->Name = name;
    c->Stage = true;
    c->Checked = true;
    c->buildUnits = [path = tree.path(name)] { return std::vector<scanUnit>{scanUnit{path}}; };
    cats.push_back(std::move(c));
  }
  std::wstring markedId;
  bool listed = true;
  CleanRunResult run = runClean(cats, [&](const Category& c, int64_t) {
    if (c.ID != "b") return;
    FolderListing batches;
    if (listFolder(batchesDir(), batches))
      for (const ListedEntry& e : batches.entries) {
        const std::wstring name(batches.name(e));
        if (name.ends_with(L".running")) markedId = name.substr(0, name.size() - 8);
      }
    listed = !loadManifests().empty();
  });
  installProcessSettings(nullptr);
  ASSERT_TRUE(run.batch);
  EXPECT_EQ(markedId, run.batch->ID);
  EXPECT_FALSE(listed);
  EXPECT_FALSE(batchIsRunning(run.batch->ID));
  EXPECT_FALSE(test::pathExists(runningMarkPath(run.batch->ID)));
  EXPECT_EQ(loadManifests().size(), 1u);
}

TEST_F(RunningBatch, IdsThatLeaveTheFolderAreRefused) {
  EXPECT_FALSE(markBatchRunning(L"..\\x"));
  EXPECT_FALSE(markBatchRunning(L""));
  EXPECT_FALSE(batchIsRunning(L"..\\x"));
}

// The ids a run starting within the next `seconds` can take, as
// newBatchId spells them.
std::vector<std::wstring> comingBatchIds(int seconds) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  std::vector<std::wstring> ids;
  for (int s = 0; s < seconds; ++s) {
    ULARGE_INTEGER at{{now.dwLowDateTime, now.dwHighDateTime}};
    at.QuadPart += static_cast<ULONGLONG>(s) * 10'000'000;
    const FILETIME utc{at.LowPart, at.HighPart};
    FILETIME local;
    SYSTEMTIME t;
    ::FileTimeToLocalFileTime(&utc, &local);
    ::FileTimeToSystemTime(&local, &t);
    wchar_t id[32];
    std::swprintf(id, std::size(id), L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    ids.push_back(id);
  }
  return ids;
}

// Something that will not go stands at the name of the run's mark (here a
// folder holding a file): the run moves nothing and says why, rather than
// staging a batch a restore could undo meanwhile.
TEST_F(RunningBatch, ARunWhoseMarkCannotBeMadeMovesNothing) {
  Settings settings;
  installProcessSettings(&settings);
  const std::wstring file = tree.file(L"a\\old.tmp", "a");
  for (const std::wstring& id : comingBatchIds(30)) test::writeFile(runningMarkPath(id) + L"\\inside", "x");
  CategoryList cats;
  auto c = std::make_unique<Category>();
  c->ID = "a";
  c->Name = L"a";
  c->Stage = true;
  c->Checked = true;
  c->buildUnits = [path = tree.path(L"a")] { return std::vector<scanUnit>{scanUnit{path}}; };
  cats.push_back(std::move(c));
  CleanRunResult run = runClean(cats);
  installProcessSettings(nullptr);
  EXPECT_FALSE(run.batch);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].Files, 0);
  EXPECT_FALSE(run.results[0].Err.empty());
  EXPECT_EQ(test::readFile(file), "a");
}

}  // namespace
}  // namespace ravel
