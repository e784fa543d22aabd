// The mark of a batch that a clean run is still writing: seen while the run
// holds it, gone with the run, and never confused with a file left behind.
#include <gtest/gtest.h>

#include "fs/folder_listing.h"
#include "settings/process_settings.h"
#include "staging/clean_run.h"
#include "staging/data_dir.h"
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

}  // namespace
}  // namespace ravel
