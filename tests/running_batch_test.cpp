// The mark of a batch that a clean run is still writing: seen while the run
// holds it, gone with the run, and never confused with a file left behind.
#include <gtest/gtest.h>

#include "staging/data_dir.h"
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

TEST_F(RunningBatch, IdsThatLeaveTheFolderAreRefused) {
  EXPECT_FALSE(markBatchRunning(L"..\\x"));
  EXPECT_FALSE(markBatchRunning(L""));
  EXPECT_FALSE(batchIsRunning(L"..\\x"));
}

}  // namespace
}  // namespace ravel
