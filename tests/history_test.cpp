#include <gtest/gtest.h>

#include "staging/data_dir.h"
#include "staging/history.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

class History : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"AppData")};
};

TEST_F(History, FirstAppendCreatesTheFolderAndOneEntry) {
  EXPECT_TRUE(loadHistory().empty());
  appendHistory(0);  // a run that freed nothing still counts
  appendHistory(1536);
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0].FreedBytes, 0);
  EXPECT_EQ(ledger[1].FreedBytes, 1536);
  EXPECT_LE(ledger[0].Time, ledger[1].Time);
}

TEST_F(History, FileHasTheExactLayout) {
  test::writeFile(historyPath(), "[\n  {\n    \"time\": \"2026-12-01T08:00:00.5+08:00\",\n    \"freedBytes\": 42\n  }\n]");
  appendHistory(7);
  std::string text = *test::readFile(historyPath());
  EXPECT_EQ(text.rfind("[\n  {\n    \"time\": \"2026-12-01T08:00:00.5+08:00\",\n    \"freedBytes\": 42\n  },\n  {\n    \"time\": \"", 0), 0u)
      << text;
  EXPECT_TRUE(text.ends_with("\",\n    \"freedBytes\": 7\n  }\n]")) << text;
}

TEST_F(History, UnreadableContentCountsAsEmptyAndIsReplacedByTheNextAppend) {
  const char* corrupt[] = {"[{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": 1}", "{\"time\": \"x\"}",
                           "[{\"time\": \"yesterday\", \"freedBytes\": 1}]", "[{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": \"1\"}]",
                           "[{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": 1.5}]", "null"};
  for (const char* text : corrupt) {
    test::writeFile(historyPath(), text);
    EXPECT_TRUE(loadHistory().empty()) << text;
  }
  appendHistory(9);
  ASSERT_EQ(loadHistory().size(), 1u);
}

TEST_F(History, KeysMatchRegardlessOfCaseAndUnknownOnesAreIgnored) {
  test::writeFile(historyPath(), "[{\"TIME\": \"2026-12-01T08:00:00Z\", \"FreedBytes\": 5, \"note\": 1}]");
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].FreedBytes, 5);
}

}  // namespace
}  // namespace ravel
